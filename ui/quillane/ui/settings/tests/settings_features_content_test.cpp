// The features tab over its model in a themed window: the dropdowns list and mark what the model
// says, a toggle's click reaches the model, and the developer tools show only for staff.
#include "ui/quillane/ui/settings/settings_features_content.h"

#include "kit/async/behavior_subject.h"
#include "ui/quillane/ui/settings/tests/settings_test_support.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/form/form_input_dropdown.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace quillane {
namespace {

using Change = FeaturesViewModel::SettingsChange;
using Language = FeaturesViewModel::SupportedLanguage;

// The RecordingFeatures base supplies both ends of each test: values pushed through languages,
// settings and email go into the model, and sent collects the changes the model sends out. The
// widget sits between the two, so a test drives one end and reads the other.
class SettingsFeaturesContentTest : public ::testing::Test, protected testing::RecordingFeatures {
protected:
    // Members are destroyed before the base class, so the window and the content it owns are gone
    // before the RecordingFeatures part that featuresServices() comes from.
    QWidget window;
    std::shared_ptr<FeaturesViewModel> model;
    // Owned by the window as its Qt parent. The pointer is null until open() runs, and a test that
    // deletes the widget must call open() again before using it.
    SettingsFeaturesContent* content = nullptr;

    // Called by each test rather than from SetUp, so that a test can set inputs such as email
    // before the model exists, and can open the tab several times. The theme is provided before
    // the content is built.
    void open() {
        window.resize(900, 900);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        // A widget takes only one layout. On a second open() the window already has it, and the
        // new content joins that one.
        if (!window.layout()) new QVBoxLayout(&window);
        model = std::make_shared<FeaturesViewModel>(featuresServices());
        model->initialize();
        // The builder gives a plain label in place of real developer tools. The staff test needs
        // only to know whether something was built, through staffTools().
        content = new SettingsFeaturesContent(
            model,
            [](QWidget* parent) {
                auto* tools = new QLabel(QStringLiteral("tools"), parent);
                return tools;
            },
            &window);
        window.layout()->addWidget(content);
        window.show();
    }
    // Reads the dropdown's current props, not its painted text. With selectedOnly just the marked
    // entries are kept; with subtitles the second line is returned instead of the title, or an
    // empty string where an entry has none. For German the title is "Deutsch" and the subtitle
    // "DE".
    static QStringList titles(zyn::FormInputDropdown* dropdown, bool selectedOnly = false, bool subtitles = false) {
        QStringList out;
        for (const auto& entry : dropdown->props().entries)
            if (!selectedOnly || entry.isSelected) out << (subtitles ? entry.subtitle.value_or("") : entry.title);
        return out;
    }
};

TEST_F(SettingsFeaturesContentTest, TheDropdownsListTheOptionsAndMarkTheShownOnes) {
    open();
    EXPECT_EQ(titles(content->themeDropdown()), (QStringList{"Light theme", "Dark theme", "Blackout theme", "System preference"}));
    // Nothing has been pushed yet, so these two checks pin the defaults that show before settings
    // and languages arrive.
    EXPECT_EQ(titles(content->themeDropdown(), true), QStringList{"System preference"});
    EXPECT_EQ(titles(content->languageDropdown(), true), QStringList{"English"});

    languages.add({Language{"de", "Deutsch"}, Language{"en", "English"}, Language{"fr", "Français"}});
    AccountSettings stored;
    stored.appearance = Appearance::dark;
    stored.talkLanguageCode = "de";
    // The one push must move both dropdowns: appearance gives "Dark theme" and the code "de" is
    // matched to the entry titled "Deutsch". The checks follow at once, with no event loop run in
    // between.
    settings.add(stored);
    EXPECT_EQ(titles(content->themeDropdown(), true), QStringList{"Dark theme"});
    EXPECT_EQ(titles(content->languageDropdown()), (QStringList{"Deutsch", "English", "Français"}));
    EXPECT_EQ(titles(content->languageDropdown(), false, true), (QStringList{"DE", "EN", "FR"}));
    EXPECT_EQ(titles(content->languageDropdown(), true), QStringList{"Deutsch"});

    // Choosing entries reaches the model, which sends them.
    content->themeDropdown()->props().entries[2].onSelected();
    // Index 2 is the third entry of each list: "Blackout theme" above and "Français" here. The
    // props are read anew from the content for each choice, so no entry is kept across an update.
    content->languageDropdown()->props().entries[2].onSelected();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].appearance, Appearance::blackout);
    EXPECT_EQ(sent[1].talkLanguageCode, "fr");
    // The test has pushed no new settings since the choice and its own stored record still says
    // "de", yet the mark has moved to French.
    EXPECT_EQ(titles(content->languageDropdown(), true), QStringList{"Français"});

    // With no language stored yet the dropdown lists none and still names English.
    languages.add({});
    EXPECT_TRUE(content->languageDropdown()->props().entries.empty());
    // With no entries there is no marked title to show, so the name has to come from the
    // placeholder.
    EXPECT_EQ(content->languageDropdown()->props().placeholder, "English");
}

TEST_F(SettingsFeaturesContentTest, AToggleClickSendsItsSetting) {
    open();
    AccountSettings stored;
    stored.lastViewedListsEnabled = true;
    // Only lastViewedListsEnabled is set here. The sound toggle starts from the default of
    // AccountSettings, which counts as on, since its click below sends false.
    settings.add(stored);
    QTest::mouseClick(content->lastViewedToggle(), Qt::LeftButton, {}, content->lastViewedToggle()->rect().center());
    QTest::mouseClick(content->soundToggle(), Qt::LeftButton, {}, content->soundToggle()->rect().center());
    ASSERT_EQ(sent.size(), 2u);
    // A Change built this way names one field and leaves the others at their defaults: each click
    // is expected to send its own setting and nothing else.
    EXPECT_EQ(sent[0], Change{.lastViewedListsEnabled = false});
    EXPECT_EQ(sent[1], Change{.soundEnabled = false});
    // The setting coming back moves the toggle.
    stored.lastViewedListsEnabled = false;
    settings.add(stored);
    QTest::mouseClick(content->lastViewedToggle(), Qt::LeftButton, {}, content->lastViewedToggle()->rect().center());
    // The click sends the opposite of what the toggle shows. Had the toggle stayed on after the
    // stored false came back, this would be false again.
    EXPECT_EQ(sent.back(), Change{.lastViewedListsEnabled = true});
}

// Three addresses are tried: one at the staff domain, an ordinary one, and none at all, which must
// count as not staff.
TEST_F(SettingsFeaturesContentTest, TheDeveloperToolsShowOnlyForStaff) {
    for (const auto& [address, shown] : std::vector<std::pair<std::optional<QString>, bool>>{
             {QStringLiteral("admin@staff.example.com"), true}, {QStringLiteral("anna@example.com"), false}, {std::nullopt, false}}) {
        // On the first pass content is null and the delete does nothing. Later it removes the
        // previous tab from the window, so that only the one made by open() is left.
        delete content;
        // Set before open(), so that the new model meets this case's address from its start.
        email = address;
        open();
        // The staff check shows from the next change of the model.
        settings.add(AccountSettings{});
        EXPECT_EQ(content->staffTools() != nullptr, shown) << address.value_or("(absent)").toStdString();
        // Takes the stored settings away again, so the next case opens from the same state as the
        // first and not with this case's record already there.
        settings.add(std::nullopt);
    }
}

// Where the session registers no global key, the tab tells the command to bind instead: a
// selectable line below the talk section, kept across the theme's rebuilds, and the toggles still
// reach the model.
TEST_F(SettingsFeaturesContentTest, TheQuickCommandsCommandShowsOnlyWhenToldAndOutlivesAThemeChange) {
    open();
    EXPECT_EQ(content->quickCommandCommand(), nullptr);
    // Looks through the widget tree by object name as well, so a label that exists but is not
    // handed out by the accessor would also fail.
    EXPECT_EQ(content->findChild<QLabel*>(QStringLiteral("featuresQuickCommandCommand")), nullptr);
    content->showQuickCommandCommand(QStringLiteral("quillane quillane://quick-create"));
    QLabel* command = content->quickCommandCommand();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text(), QStringLiteral("quillane quillane://quick-create"));
    EXPECT_TRUE(command->textInteractionFlags() & Qt::TextSelectableByMouse);
    // Collects every label's text first, so that a failure can print the whole list beside the
    // missing title.
    const QStringList texts = [&] {
        QStringList out;
        for (QLabel* label : content->findChildren<QLabel*>()) out << label->text();
        return out;
    }();
    EXPECT_TRUE(texts.contains(QStringLiteral("Quick command key"))) << texts.join(" | ").toStdString();

    // Providing another theme makes the tab build its parts again. The label is therefore asked
    // for anew below, as the earlier command pointer may no longer be valid.
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    ASSERT_NE(content->quickCommandCommand(), nullptr);
    EXPECT_EQ(content->quickCommandCommand()->text(), QStringLiteral("quillane quillane://quick-create"));
    // No toggle was clicked before this in the test, so anything in sent comes from a rebuilt one.
    QTest::mouseClick(content->soundToggle(), Qt::LeftButton, {}, content->soundToggle()->rect().center());
    EXPECT_FALSE(sent.empty()) << "the rebuilt toggles reach the model";
}

TEST(QuickCreateCommandTest, TheProgramIsNamedBareWhenThePathFindsItElseByItsPathQuotedForAShell) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Creates an empty file and returns its path. The file has to exist for the link below to
    // resolve to it.
    const auto file = [&](const QString& name) {
        const QString path = dir.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        return path;
    };
    const QString program = file(QStringLiteral("quillane"));
    const QString other = file(QStringLiteral("other-quillane"));
    const QString linked = dir.filePath(QStringLiteral("link-to-quillane"));
    // The link gives the same file a second path. Comparing the two paths as text would call them
    // different, though they lead to one program.
    ASSERT_TRUE(QFile::link(program, linked));
    // Only the directories are made for the last two cases, not the programs in them: what is
    // tested there is the quoting of the path.
    QDir(dir.path()).mkdir(QStringLiteral("my apps"));
    const QString spaced = dir.filePath(QStringLiteral("my apps/quillane"));
    QDir(dir.path()).mkdir(QStringLiteral("it's"));
    const QString quoted = dir.filePath(QStringLiteral("it's/quillane"));
    // onPath is what a search of the path found for the program's name, and an empty string means
    // nothing was found.
    struct Case {
        QString program;
        QString onPath;
        QString expected;
    };
    // The link is quoted in every case, since a shell would otherwise treat its question mark as a
    // wildcard.
    const QString link = QStringLiteral(" 'quillane://quick-create?mode=task'");
    // The bare name is right only when the search leads to this very file, directly or by a link;
    // another file or none gives the full path. A space puts the path in single quotes. An
    // apostrophe cannot stand inside those, so it closes them, adds an escaped one and opens them
    // again: it's becomes 'it'\''s'.
    const Case cases[] = {
        {program, program, QStringLiteral("quillane") + link},
        {program, linked, QStringLiteral("quillane") + link},
        {program, other, program + link},
        {program, QString(), program + link},
        {spaced, QString(), QStringLiteral("'") + spaced + QStringLiteral("'") + link},
        {quoted, QString(), QStringLiteral("'") + dir.path() + QStringLiteral("/it'\\''s/quillane'") + link},
    };
    for (const Case& c : cases) EXPECT_EQ(quickCreateCommand(c.program, c.onPath), c.expected) << c.program.toStdString();
}

}  // namespace
}  // namespace quillane
