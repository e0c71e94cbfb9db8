// The small settings over the real preferences file: the cover image and its tracking, the
// dialogs never shown again and the switched-off spaces, each read back from the file.
#include "ui/quillane/business_logic/app_services/small_settings_use_cases.h"

#include "kit/async/wait.h"
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/analytics_service.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/app_services/marketing_service.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace quillane {
namespace {

// Stands where the backend's analytics endpoint is: keeps the names it was asked to track.
struct RecordingAnalytics final : AnalyticsService {
    std::vector<QString> tracked;
    QCoro::Task<> trackEvent(QString name, QString, AnalyticsContext, std::optional<kit::Json>) override {
        // Keeps the name and drops the other arguments, so the tests can compare the order of
        // events but not their properties.
        tracked.push_back(name);
        co_return;
    }
};

template <class T>
T run(QCoro::Task<T> task) {
    return kit::runPostedUntilDone(std::move(task));
}

// Runs the posted work until `done` holds; no real time passes.
template <class Pred>
bool settle(Pred done) {
    // The condition is checked before each round, so one that already holds costs nothing. After
    // 1000 rounds the loop gives up, and the last check tells the caller whether it was met. A
    // condition that is always false uses up all the rounds, which the tests use to let late
    // notifications arrive before they check that none did.
    for (int round = 0; round < 1000 && !done(); ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    return done();
}

class SmallSettings : public ::testing::Test {
protected:
    // The value the file holds under `key`, as its stored text.
    std::optional<QString> stored(const QString& key) {
        // Opens a separate store over the same path at each call, so the answer comes from what
        // was written to disk and not from the fixture's own store object.
        return JsonFilePreferencesStore(dir.filePath(QStringLiteral("preferences.json"))).getString(key);
    }

    QTemporaryDir dir;
    // One store object serves both the settings and the analytics repository below, so the two do
    // not write the file through separate copies. The directory is declared first and is therefore
    // removed after the stores are gone.
    std::shared_ptr<JsonFilePreferencesStore> file = std::make_shared<JsonFilePreferencesStore>(dir.filePath(QStringLiteral("preferences.json")));
    std::shared_ptr<StreamingPreferences> preferences = std::make_shared<StreamingPreferences>(file);
    std::shared_ptr<SettingsRepository> settings = std::make_shared<LocalSettingsRepository>(std::make_shared<LocalSettings>(preferences));
    std::shared_ptr<SpacesRepository> spaces = std::make_shared<SharedPreferencesSpacesRepository>(preferences);
    std::shared_ptr<RecordingAnalytics> analytics = std::make_shared<RecordingAnalytics>();
    std::shared_ptr<TrackEventUseCase> tracking = std::make_shared<TrackEventUseCase>(
        std::make_shared<SharedPreferencesAnalyticsRepository>(file), analytics,
        std::make_shared<DeviceInfoPlusService>());
};

TEST_F(SmallSettings, TogglingTheCoverImageTwiceRestoresItTrackingHideThenShow) {
    std::vector<bool> seen;
    // The listener gets the current value while it is being attached: the next line checks it with
    // no events run in between. With nothing stored yet that value is true. The vector is declared
    // before the watch, so it outlives the listener that refers to it.
    auto watch = WatchShowCoverImageUseCase(settings).call().listen([&](bool shown) { seen.push_back(shown); });
    ASSERT_EQ(seen, std::vector<bool>{true});

    const ToggleShowCoverImageUseCase toggle(settings, tracking);
    toggle.call();
    // The call hands back nothing that is waited for here, so the test waits for both effects, the
    // tracked event and the watch's new value. The second toggle may start only then, since it
    // flips the value the first one left.
    ASSERT_TRUE(settle([&] { return analytics->tracked.size() == 1 && seen.size() == 2; }));
    EXPECT_FALSE(settings->showCoverImage());
    EXPECT_EQ(stored(QStringLiteral("show_cover_image")), QStringLiteral("false"));

    toggle.call();
    ASSERT_TRUE(settle([&] { return analytics->tracked.size() == 2 && seen.size() == 3; }));
    EXPECT_TRUE(settings->showCoverImage());
    EXPECT_EQ(stored(QStringLiteral("show_cover_image")), QStringLiteral("true"));
    // The event is named after the state reached: going from true to false tracks the hiding, and
    // going back tracks the showing.
    EXPECT_EQ(analytics->tracked, (std::vector<QString>{"Hide cover image", "Show cover image"}));
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));

    // The same value stored again is no change for the watch.
    run(settings->updateShowCoverImage(true));
    // There is no event to wait for when nothing should happen, so all the rounds run before the
    // count is checked.
    settle([] { return false; });
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(SmallSettings, DialogsAreAddedOnceInTheOrderAsked) {
    const GetDoNotShowAgainDialogsUseCase get(settings);
    const AddDoNotShowAgainDialogUseCase add(settings);
    EXPECT_EQ(run(get.call()), DialogSet{});
    // Reading the empty set must not write it: the key is still absent from the file.
    EXPECT_EQ(stored(QStringLiteral("do_not_show_again_dialogs")), std::nullopt);

    const struct {
        DoNotShowAgainDialogType added;
        DialogSet expected;
    } cases[] = {
        {DoNotShowAgainDialogType::deleteTaskConfirmation, {DoNotShowAgainDialogType::deleteTaskConfirmation}},
        {DoNotShowAgainDialogType::talkTutorial, {DoNotShowAgainDialogType::deleteTaskConfirmation, DoNotShowAgainDialogType::talkTutorial}},
        // One stored already leaves the set as it is.
        {DoNotShowAgainDialogType::deleteTaskConfirmation, {DoNotShowAgainDialogType::deleteTaskConfirmation, DoNotShowAgainDialogType::talkTutorial}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(dialogTypeName(c.added).toStdString());
        run(add.call(c.added));
        EXPECT_EQ(run(get.call()), c.expected);
    }
    // Stored as a JSON array of type names in the order they were added. The third call in the
    // table left neither a duplicate nor a changed order behind.
    EXPECT_EQ(stored(QStringLiteral("do_not_show_again_dialogs")), QStringLiteral(R"(["deleteTaskConfirmation","talkTutorial"])"));
    // A new repository over the same file reads the same set.
    auto reread = std::make_shared<LocalSettingsRepository>(std::make_shared<LocalSettings>(std::make_shared<StreamingPreferences>(
        std::make_shared<JsonFilePreferencesStore>(dir.filePath(QStringLiteral("preferences.json"))))));
    EXPECT_EQ(run(GetDoNotShowAgainDialogsUseCase(reread).call()), cases[2].expected);
}

// The repository keeps a list in the order given, while the watch compares sets. A reordering
// therefore changes the file but does not reach the listener.
TEST_F(SmallSettings, DisabledSpacesAreWatchedAsSetsAndStoredFromAnyCollection) {
    using Ids = QSet<QString>;
    std::vector<Ids> seen;
    auto watch = WatchDisabledSpacesUseCase(spaces).call().listen([&](const Ids& ids) { seen.push_back(ids); });
    ASSERT_EQ(seen, std::vector<Ids>{Ids{}});

    const SetDisabledSpacesUseCase set(spaces);
    const struct {
        // A function rather than a value, because the rows pass different collection types, a
        // string list, a vector and a std::set, to the same call.
        std::function<QCoro::Task<>()> store;
        QStringList inFile;
        // The running total of sets seen, counting the empty one delivered on listening. The
        // totals 2, 2, 3 and 4 mean that the second row adds none.
        size_t watched;
    } cases[] = {
        {[&] { return set.call(QStringList{"personal_space", "T1"}); }, {"personal_space", "T1"}, 2},
        // The same ids in another order: stored as given, no new set.
        {[&] { return set.call(std::vector<QString>{"T1", "personal_space"}); }, {"T1", "personal_space"}, 2},
        {[&] { return set.call(std::set<QString>{"T2"}); }, {"T2"}, 3},
        {[&] { return set.call(QStringList{}); }, {}, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inFile.join(',').toStdString());
        run(c.store());
        // The second row expects no notification, so waiting for the expected count would pass at
        // once there and prove nothing. Running all the rounds suits all four rows.
        settle([] { return false; });
        EXPECT_EQ(run(spaces->getDisabledSpaces()), c.inFile);
        EXPECT_EQ(seen.size(), c.watched);
    }
    EXPECT_EQ(seen, (std::vector<Ids>{Ids{}, Ids{"personal_space", "T1"}, Ids{"T2"}, Ids{}}));
    // An empty collection is written as an empty array, and the key stays in the file.
    EXPECT_EQ(stored(QStringLiteral("disabledSpaces")), QStringLiteral("[]"));
}

TEST(NoopMarketingService, AnswersAnAttributionWithoutData) {
    NoopMarketingService service;
    const auto attribution = run(service.getAttribution());
    // The attribution is an object with empty data rather than null, so a caller can ask it for
    // its data.
    ASSERT_NE(attribution, nullptr);
    EXPECT_TRUE(attribution->data().isEmpty());
}

}  // namespace
}  // namespace quillane
