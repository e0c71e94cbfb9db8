// The update notice over the host updater's channel and the preference-backed schedule and
// version, on the fake clock.
#include "ui/quillane/business_logic/app_services/app_update_use_cases.h"

#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"
#include "ui/quillane/business_logic/settings/app_update_repositories.h"
#include "ui/quillane/business_logic/settings/app_update_service.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

namespace quillane {
namespace {

using namespace std::chrono_literals;

class PendingAppUpdate : public ::testing::Test {
protected:
    PendingAppUpdate() {
        host.setMethodCallHandler([this](panecraft::MethodCall call) -> QCoro::Task<panecraft::Value> {
            hostCalls.push_back(call.method);
            co_return panecraft::Value();
        });
    }
    void pump() {
        for (int i = 0; i < 20; ++i) {
            clock.flush();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    void elapse(std::chrono::seconds by) {
        clock.elapse(by);
        pump();
    }
    // The updater tells the engine what its last silent check found.
    void tell(bool pending) { kit::runPostedUntilDone(host.invokeMethod("appUpdatePending", panecraft::Value(pending))); }
    std::int64_t storedNextCheckMillis() { return store->values.value(AppUpdateScheduleRepository::kNextCheckKey).toLongLong(); }

    kit::FakeClock clock{zyn::UtcDateTime(2025, 6, 1, 12, 0).microsecondsSinceEpoch()};
    kit::ClockScope scope{clock, clock};
    kit::EngineInstance engine;
    std::shared_ptr<AppUpdateService> updates = std::make_shared<SparkleAppUpdateService>(engine.uiMessenger());
    kit::MethodChannel host{engine.binaryMessenger(), SparkleAppUpdateService::kChannel};
    std::shared_ptr<testing::MemoryPreferencesStore> store = std::make_shared<testing::MemoryPreferencesStore>();
    std::shared_ptr<AppUpdateScheduleRepository> schedule =
        std::make_shared<SharedPreferencesAppUpdateScheduleRepository>(std::make_shared<StreamingPreferences>(store));
    std::vector<std::string> hostCalls;
};

TEST_F(PendingAppUpdate, ProbesAtOnceFirstThenAtEachNextCheckTimeAndKeepsHearingTheUpdater) {
    std::vector<bool> pending;
    auto watch = WatchPendingAppUpdateUseCase(updates, schedule).call().listen([&](const bool& p) { pending.push_back(p); });
    pump();
    // Nothing stored: due at the epoch, so at once.
    EXPECT_EQ(hostCalls, std::vector<std::string>{"probeForUpdates"});
    tell(true);
    EXPECT_EQ(pending, std::vector<bool>{true});

    // A check an hour ahead replaces the old timer: nothing before the hour, one probe after it.
    kit::runPostedUntilDone(schedule->setNextCheckTime(zyn::UtcDateTime::now().add(3600s)));
    pump();
    elapse(3599s);
    EXPECT_EQ(hostCalls.size(), 1u);
    elapse(1s);
    EXPECT_EQ(hostCalls.size(), 2u);

    // Snoozed: stored a day on, probed once that day has passed; the updater's answers still
    // reach the watch through its renewed stream.
    const auto snoozedAt = clock.nowMicros();
    SnoozePendingAppUpdateUseCase(schedule).call();
    pump();
    EXPECT_EQ(storedNextCheckMillis(), (snoozedAt + 86'400'000'000LL) / 1000);
    tell(false);
    EXPECT_EQ(pending, (std::vector<bool>{true, false}));
    elapse(86399s);
    EXPECT_EQ(hostCalls.size(), 2u);
    elapse(1s);
    EXPECT_EQ(hostCalls, (std::vector<std::string>{"probeForUpdates", "probeForUpdates", "probeForUpdates"}));

    // A time already past probes at once; cancelling the watch stops the pending timer.
    kit::runPostedUntilDone(schedule->setNextCheckTime(zyn::UtcDateTime(2020, 1, 1)));
    pump();
    EXPECT_EQ(hostCalls.size(), 4u);
    kit::runPostedUntilDone(schedule->setNextCheckTime(zyn::UtcDateTime::now().add(60s)));
    pump();
    watch.cancel();
    elapse(120s);
    EXPECT_EQ(hostCalls.size(), 4u);

    kit::runPostedUntilDone(UpdateAppUseCase(updates).call());
    EXPECT_EQ(hostCalls.back(), "checkForUpdates");
}

TEST(AppUpdateInstalled, ANewerRunningVersionIsReportedUntilDismissed) {
    auto store = std::make_shared<testing::MemoryPreferencesStore>();
    auto versions = std::make_shared<SharedPreferencesAppVersionRepository>(store);
    QString running = QStringLiteral("2.4.1+300");
    const RunningVersionName name = [&] { return running; };
    const auto installed = [&] { return kit::runPostedUntilDone(AppUpdateInstalledUseCase(versions, name).call()); };

    // First run: nothing seen yet; the running version is taken as seen.
    EXPECT_FALSE(installed());
    QCoreApplication::processEvents();
    EXPECT_EQ(kit::runPostedUntilDone(versions->getLastSeenAppVersion()), QStringLiteral("2.4.1+300"));

    const struct {
        const char* running;
        bool newer;
    } cases[] = {{"2.4.1+300", false}, {"2.4.1+301", true}, {"2.4.1", false}, {"2.4.2-beta+1", true}, {"2.4.0+999", false}};
    for (const auto& c : cases) {
        running = QString::fromLatin1(c.running);
        EXPECT_EQ(installed(), c.newer) << c.running;
    }
    // Reported on every start until dismissed.
    running = QStringLiteral("2.4.1+301");
    EXPECT_TRUE(installed());
    EXPECT_TRUE(installed());
    kit::runPostedUntilDone(DismissAppUpdateInstalledUseCase(versions, name).call());
    EXPECT_FALSE(installed());

    // A version that does not parse fails and stores nothing.
    running = QStringLiteral("garbage");
    EXPECT_THROW(installed(), kit::FormatException);
    EXPECT_EQ(kit::runPostedUntilDone(versions->getLastSeenAppVersion()), QStringLiteral("2.4.1+301"));
}

}  // namespace
}  // namespace quillane
