// The update schedule and last seen version over the IPC, and the host updater's channel.
#include "ui/quillane/business_logic/settings/app_update_repositories.h"
#include "ui/quillane/business_logic/settings/app_update_service.h"

#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

namespace quillane {
namespace {

// Serves both repositories over one store. The schedule goes through StreamingPreferences, as its
// entry is watched; the version repository takes the store directly.
class AppUpdateTest : public testing::IpcFixture {
protected:
    AppUpdateTest() {
        handlers_.push_back(std::make_shared<IpcAppUpdateScheduleRepositoryHandler>(
            *server_, std::make_shared<SharedPreferencesAppUpdateScheduleRepository>(std::make_shared<StreamingPreferences>(store_))));
        handlers_.push_back(std::make_shared<IpcAppVersionRepositoryHandler>(*server_, std::make_shared<SharedPreferencesAppVersionRepository>(store_)));
    }

    std::shared_ptr<testing::MemoryPreferencesStore> store_ = std::make_shared<testing::MemoryPreferencesStore>();
    std::vector<std::shared_ptr<void>> handlers_;
};

TEST_F(AppUpdateTest, TheNextCheckIsDueAtOnceUntilSetAndReachesEveryWindow) {
    IpcAppUpdateScheduleRepository first(startClient());
    IpcAppUpdateScheduleRepository second(startClient());
    // Times are collected as microseconds since the epoch, so the 0 expected below is the epoch
    // itself: the default of an entry not yet set, and a time already past, hence due at once.
    std::vector<std::int64_t> seen;
    auto watching = second.watchNextCheckTime().listen([&](const zyn::UtcDateTime& t) { seen.push_back(t.microsecondsSinceEpoch()); });
    pump();
    const auto tomorrow = zyn::UtcDateTime(2031, 2, 3, 4, 5, 6, 789);
    await(first.setNextCheckTime(tomorrow));
    pump();
    EXPECT_EQ(seen, (std::vector<std::int64_t>{0, tomorrow.microsecondsSinceEpoch()}));
    // The store holds milliseconds, the microseconds divided by 1000. The watcher still got the
    // exact time, as it has no part below a millisecond.
    EXPECT_EQ(store_->values.value(AppUpdateScheduleRepository::kNextCheckKey), QString::number(tomorrow.microsecondsSinceEpoch() / 1000));
}

TEST_F(AppUpdateTest, TheLastSeenVersionIsAbsentOnAFreshInstallation) {
    IpcAppVersionRepository window(startClient());
    EXPECT_EQ(await(window.getLastSeenAppVersion()), std::nullopt);
    await(window.setLastSeenAppVersion(QStringLiteral("2.4.1+77")));
    EXPECT_EQ(await(window.getLastSeenAppVersion()), QStringLiteral("2.4.1+77"));
    EXPECT_EQ(store_->values.value(AppVersionRepository::kLastSeenAppVersionKey), "2.4.1+77");
}

TEST(AppUpdateServiceTest, OnlyTheLatestStreamHearsTheUpdaterAndCancellingAnOlderOneKeepsIt) {
    kit::EngineInstance engine;
    SparkleAppUpdateService service(engine.uiMessenger());
    // Plays the host's end of the channel: it records what the service calls and, through tell(),
    // calls the service as the updater would.
    const kit::MethodChannel host(engine.binaryMessenger(), SparkleAppUpdateService::kChannel);
    std::vector<std::string> hostCalls;
    host.setMethodCallHandler([&](panecraft::MethodCall call) -> QCoro::Task<panecraft::Value> {
        hostCalls.push_back(call.method);
        co_return panecraft::Value();
    });
    const auto tell = [&](bool pending) {
        try {
            // Runs the posted work until the call is done, so what the listener got can be checked
            // right after tell() returns.
            kit::runPostedUntilDone(host.invokeMethod("appUpdatePending", panecraft::Value(pending)));
        } catch (const std::exception&) {
            // No handler on the engine's side: nobody listens.
        }
    };

    std::vector<bool> older, newer;
    auto first = service.watchUpdateAvailable().listen([&](const bool& v) { older.push_back(v); });
    // The later listener takes over from the first, so tell(true) reaches `newer` alone although
    // `first` is not yet cancelled.
    auto second = service.watchUpdateAvailable().listen([&](const bool& v) { newer.push_back(v); });
    tell(true);
    first.cancel();
    // Sent after the older subscription is cancelled: `newer` gets false as its second value only
    // if that cancel left the current listener in place.
    tell(false);
    EXPECT_TRUE(older.empty());
    EXPECT_EQ(newer, (std::vector<bool>{true, false}));
    second.cancel();
    tell(true);
    EXPECT_EQ(newer.size(), 2u);

    kit::runPostedUntilDone(service.requestUpdateCheck());
    kit::runPostedUntilDone(service.updateApp());
    // requestUpdateCheck() reaches the host as probeForUpdates and updateApp() as checkForUpdates,
    // recorded in the order they were made.
    EXPECT_EQ(hostCalls, (std::vector<std::string>{"probeForUpdates", "checkForUpdates"}));

    bool ended = false;
    auto noop = NoopAppUpdateService().watchUpdateAvailable().listen([](const bool&) {}, {}, [&] { ended = true; });
    // Checked without running posted work, so the stream has to end within listen() itself.
    EXPECT_TRUE(ended);
}

}  // namespace
}  // namespace quillane
