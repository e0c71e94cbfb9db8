// The features tab's state over recording services: what it shows before and after the account's
// settings and the talk languages arrive, what each choice sends, the staff check and that a
// disposed model takes no further values.
#include "ui/quillane/ui/settings/features_view_model.h"

#include "kit/async/behavior_subject.h"
#include "ui/quillane/ui/settings/tests/settings_test_support.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillane {
namespace {

using Change = FeaturesViewModel::SettingsChange;
using Language = FeaturesViewModel::SupportedLanguage;

Language language(const QString& code, const QString& name) { return Language{code, name}; }

// Each test gets its own streams and records from the base class, and make() builds a model over
// them. `changes` is not reset when a further model is made, so tests compare it with a count
// taken earlier.
class FeaturesViewModelTest : public ::testing::Test, protected testing::RecordingFeatures {
protected:
    int changes = 0;

    std::unique_ptr<FeaturesViewModel> make() {
        auto model = std::make_unique<FeaturesViewModel>(featuresServices());
        // Added before initialize, so that notifications sent during it would be counted too.
        model->addListener([this] { ++changes; });
        model->initialize();
        return model;
    }
};

TEST_F(FeaturesViewModelTest, ShowsOnAndSystemPreferenceAndEnglishUntilSettingsArriveThenWhatTheySay) {
    auto model = make();
    EXPECT_TRUE(model->lastViewedListsShown());
    EXPECT_TRUE(model->soundShown());
    EXPECT_EQ(FeaturesViewModel::appearanceOption(model->appearance()), "System preference");
    EXPECT_EQ(model->selectedTalkLanguage().displayName, "English");
    EXPECT_EQ(fetched, 1);

    AccountSettings stored;
    stored.appearance = Appearance::blackout;
    stored.lastViewedListsEnabled = false;
    stored.soundEnabled = false;
    stored.talkLanguageCode = "fr";
    // Deutsch is listed twice to test the name list below. The languages go in before the
    // settings, so the stored code fr already has an entry to match.
    languages.add({language("de", "Deutsch"), language("en", "English"), language("fr", "Français"), language("de", "Deutsch")});
    settings.add(stored);
    EXPECT_FALSE(model->lastViewedListsShown());
    EXPECT_FALSE(model->soundShown());
    EXPECT_EQ(FeaturesViewModel::appearanceOption(model->appearance()), "Blackout theme");
    EXPECT_EQ(model->selectedTalkLanguage().displayName, "Français");
    // Each pair is display name first, then code, the reverse of the order in language().
    const std::vector<std::pair<QString, QString>> names{{"Deutsch", "de"}, {"English", "en"}, {"Français", "fr"}};
    EXPECT_EQ(model->supportedLanguageNames(), names) << "an ordered set: the second Deutsch is dropped";

    const int before = changes;
    settings.add(stored);
    EXPECT_EQ(changes, before) << "an equal value is dropped";
    // Absent settings count as all four absent.
    settings.add(std::nullopt);
    // The stored values do not linger: sound goes from false back to true, blackout becomes no
    // appearance, and fr gives way to English although Français is still offered.
    EXPECT_TRUE(model->soundShown());
    EXPECT_FALSE(model->appearance().has_value());
    EXPECT_EQ(model->selectedTalkLanguage().displayName, "English");
}

TEST_F(FeaturesViewModelTest, EachChoiceSendsOnlyItsOwnSetting) {
    // Sets the appearance and leaves the other fields absent. As whole changes are compared with
    // `sent`, a second setting sent along would fail the case.
    const auto appearance = [](Appearance a) {
        Change c;
        c.appearance = a;
        return c;
    };
    // `expected` holds the changes in the order they are sent, and `played` is the number of
    // sounds the choice may cause.
    struct Case {
        const char* name;
        std::function<void(FeaturesViewModel&)> choose;
        std::vector<Change> expected;
        int played;
    } cases[] = {
        {"Blackout theme", [](FeaturesViewModel& m) { m.updateAppearance("Blackout theme"); }, {appearance(Appearance::blackout)}, 0},
        {"System preference", [](FeaturesViewModel& m) { m.updateAppearance("System preference"); }, {appearance(Appearance::systemPreference)}, 0},
        {"a text that is no option", [](FeaturesViewModel& m) { m.updateAppearance("Sepia"); }, {appearance(Appearance::systemPreference)}, 0},
        {"sounds off, then on again (only the second plays)",
         [](FeaturesViewModel& m) {
             // No settings have arrived in this test, so sound starts as on: the first toggle
             // sends false in silence, the second sends true and plays, which makes `played` 1.
             m.toggleSound();
             m.toggleSound();
         },
         {Change{.soundEnabled = false}, Change{.soundEnabled = true}},
         1},
        {"recently viewed lists off", [](FeaturesViewModel& m) { m.toggleLastViewedDocuments(); }, {Change{.lastViewedListsEnabled = false}}, 0},
        {"a talk language", [](FeaturesViewModel& m) { m.updateTalkLanguage("Deutsch"); }, {Change{.talkLanguageCode = "de"}}, 0},
        {"a name no language has", [](FeaturesViewModel& m) { m.updateTalkLanguage("Klingon"); }, {}, 0},
    };
    // Added once, before the models exist; each model made in the loop still receives the list,
    // which is how Deutsch can be turned into de.
    languages.add({language("de", "Deutsch"), language("en", "English")});
    for (const auto& c : cases) {
        // The records belong to the fixture and are shared by the cases. They are emptied before
        // make(), so a change sent by merely starting a model would fail the case too.
        sent.clear();
        played = 0;
        auto model = make();
        c.choose(*model);
        EXPECT_EQ(sent, c.expected) << c.name;
        EXPECT_EQ(played, c.played) << c.name;
    }
}

TEST_F(FeaturesViewModelTest, AStoredLanguageShowsOnlyWhileOffered) {
    AccountSettings stored;
    languages.add({language("de", "Deutsch"), language("en", "English")});
    // The code de is on offer and shows its name; xx is not, so English shows in its place. The
    // settings are sent before make(), so the model starts from them.
    for (const auto& [code, shown] : std::vector<std::pair<QString, QString>>{{"de", "Deutsch"}, {"xx", "English"}}) {
        stored.talkLanguageCode = code;
        settings.add(stored);
        auto model = make();
        EXPECT_EQ(model->selectedTalkLanguage().displayName, shown) << code.toStdString();
    }
    // The settings stream still holds xx from the loop. Choosing an unknown name must therefore
    // leave no code at all, not the stored one.
    auto model = make();
    model->updateTalkLanguage("Klingon");
    EXPECT_FALSE(model->talkLanguageCode().has_value()) << "an unknown name clears the shown code";
    EXPECT_EQ(model->selectedTalkLanguage().displayName, "English");
}

TEST_F(FeaturesViewModelTest, OnlyAStaffAddressIsStaff) {
    // The part after the @ has to match in full: notstaff.example.com merely ends in the staff
    // domain and is refused, as is the bare domain without an @. An absent address is not staff
    // either.
    struct Case {
        std::optional<QString> email;
        bool staff;
    } cases[] = {{"admin@staff.example.com", true}, {"admin@example.com", false}, {"admin@notstaff.example.com", false}, {std::nullopt, false},
                 {"staff.example.com", false}};
    for (const auto& c : cases) {
        email = c.email;
        EXPECT_EQ(make()->isStaff(), c.staff) << c.email.value_or("(absent)").toStdString();
    }
}

TEST_F(FeaturesViewModelTest, TalkRecordingIsReadOnceAndToggledLocally) {
    // Set before make(), because the model takes the preference over when it starts.
    recording = true;
    auto model = make();
    EXPECT_TRUE(model->talkRecordingEnabled());
    const int before = changes;
    model->toggleTalkRecordingEnabled();
    EXPECT_FALSE(model->talkRecordingEnabled());
    // Comparing the whole list shows that the toggle wrote exactly once, and wrote the new value.
    EXPECT_EQ(recordingSet, std::vector<bool>{false});
    EXPECT_EQ(changes, before + 1);
    EXPECT_TRUE(sent.empty()) << "a local preference, not an account setting";
}

TEST_F(FeaturesViewModelTest, ADisposedModelTakesNoFurtherValues) {
    auto model = make();
    // Disposed but not destroyed, so its state can still be read after the streams have moved on.
    model->dispose();
    AccountSettings stored;
    stored.soundEnabled = false;
    settings.add(stored);
    languages.add({language("de", "Deutsch")});
    EXPECT_TRUE(model->soundShown());
    // The size alone would not tell the lists apart, since the one added has a single entry too;
    // the code en on the next line shows that the initial list was kept.
    EXPECT_EQ(model->supportedLanguages().size(), 1u);
    EXPECT_EQ(model->supportedLanguages().front().code, "en");
}

}  // namespace
}  // namespace quillane
