// The signed-in connection's life over fakes of the socket, the monitor and the catch-up, on a
// fake clock.
#include "ui/quillane/business_logic/app_state/authenticated_service.h"
#include "ui/quillane/business_logic/app_state/tests/connection_fakes.h"

#include "kit/async/random.h"
#include "ui/quillane/business_logic/account/join_account_channel_forbidden_exception.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <functional>

namespace quillane {
namespace {

using namespace std::chrono_literals;
using testing::FakeStep;

// Each test drives a real ZynAuthenticatedService whose edges are fakes that write the name of
// each step into one shared log. A test scripts the fakes (refusals, hangs, failures, monitor
// values), starts the connection, moves the fake clock with elapse, and then checks counts and
// order in the log, the state and the recorded reports. The use cases around the socket and the
// monitor are the real ones, so their logic runs as well.
class AuthenticatedServiceTest : public testing::IpcFixture {
protected:
    // The body runs after all members below have been initialised, so the fakes exist by now. The
    // service gets shared pointers to them, which lets a test go on scripting the same objects
    // afterwards.
    AuthenticatedServiceTest() {
        ZynAuthenticatedService::Collaborators c;
        // The running app counts as 2.14.0+1. The upgrade test depends on this: a required 9.0.0
        // lies above it and a required 2.0.0 below it.
        c.getUpgradeNeeded = std::make_shared<GetUpgradeNeededUseCase>(monitor, QStringLiteral("2.14.0+1"), reports);
        c.watchUpgradeNeeded = std::make_shared<WatchUpgradeNeededUseCase>(monitor, QStringLiteral("2.14.0+1"), reports);
        c.userSocket = socket;
        c.getMaintenanceMode = std::make_shared<GetMaintenanceModeUseCase>(monitor);
        c.watchMaintenanceMode = std::make_shared<WatchMaintenanceModeUseCase>(monitor);
        c.connectToServer = std::make_shared<ConnectToServerUseCase>(socket, reports);
        c.disconnectFromServer = std::make_shared<DisconnectFromServerUseCase>(socket);
        c.joinMonitorChannel = std::make_shared<JoinMonitorChannelUseCase>(monitor);
        c.leaveMonitorChannel = std::make_shared<LeaveMonitorChannelUseCase>(monitor);
        c.joinChannels = join;
        c.leaveChannels = leave;
        c.syncWithServer = sync;
        c.accounts = accounts;
        c.setupUser = std::make_shared<testing::FakeSetup>(log);
        c.logout = logout;
        c.errorReporting = reports;
        c.jobQueue = std::make_shared<testing::FakeJobQueue>(log);
        service = std::make_shared<ZynAuthenticatedService>(std::move(c));
    }

    // Starts the connection without waiting for it.
    void start() { kit::startDetached(service->startConnection()); }
    AuthenticatedState state() { return await(service->getState()); }
    std::int64_t nowMs() const { return clock_.nowMicros() / 1000; }
    // Matches on a part, because a report holds more text than the piece a test cares about.
    bool reported(const QString& part) const {
        return std::any_of(reports->reports.begin(), reports->reports.end(), [&](const QString& r) { return r.contains(part); });
    }

    // A fixed seed keeps random draws the same from run to run. It is declared before the scope
    // that refers to it, so it also outlives that scope.
    kit::SeededRandom seeded{5};
    kit::RandomScope randomScope{seeded};
    // Must stay above the fakes: members are initialised in the order of declaration, and their
    // initialisers read this pointer.
    std::shared_ptr<testing::Log> log = std::make_shared<testing::Log>();
    std::shared_ptr<testing::FakeSocket> socket = std::make_shared<testing::FakeSocket>(log);
    std::shared_ptr<testing::FakeMonitor> monitor = std::make_shared<testing::FakeMonitor>(log);
    std::shared_ptr<FakeStep> join = std::make_shared<FakeStep>(log, QStringLiteral("join channels"));
    std::shared_ptr<FakeStep> leave = std::make_shared<FakeStep>(log, QStringLiteral("leave channels"));
    std::shared_ptr<FakeStep> sync = std::make_shared<FakeStep>(log, QStringLiteral("sync"));
    std::shared_ptr<FakeStep> logout = std::make_shared<FakeStep>(log, QStringLiteral("logout"));
    // A real repository over a store in memory. Tests that expect the state ok after a sync first
    // set the initial sync flag here; without it the state is initialLoading.
    std::shared_ptr<ZynAccountRepository> accounts = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<testing::MemoryPreferencesStore>())));
    std::shared_ptr<testing::RecordingReports> reports = std::make_shared<testing::RecordingReports>();
    // Declared last, so the fixture lets go of the service before it lets go of the fakes.
    std::shared_ptr<ZynAuthenticatedService> service;
};

TEST_F(AuthenticatedServiceTest, ConnectsJoinsSetsUpAndSyncsOnce) {
    await(accounts->updateInitialSyncDone(true));
    start();
    // The second call joins the start already under way: it leaves a breadcrumb but causes no
    // second connect, join, setup or sync.
    start();
    elapse(500ms);
    EXPECT_EQ(log->count(QStringLiteral("connect")), 1);
    EXPECT_EQ(log->entries.mid(0, 2), (QStringList{QStringLiteral("connect"), QStringLiteral("join monitor")}));
    EXPECT_EQ(log->count(QStringLiteral("join channels")), 1);
    EXPECT_EQ(log->count(QStringLiteral("setup")), 1);
    EXPECT_EQ(log->count(QStringLiteral("sync")), 1);
    EXPECT_EQ(log->entries.back(), "wake jobs");
    EXPECT_EQ(state(), AuthenticatedState::ok);
    EXPECT_TRUE(std::count(reports->breadcrumbs.begin(), reports->breadcrumbs.end(),
                           QStringLiteral("AuthenticatedService: AuthenticatedService.startConnection() was already called")) == 1);

    // Two reconnections within three seconds sync once; a later one syncs again.
    socket->status.add(SocketConnectionStatus::disconnected);
    socket->status.add(SocketConnectionStatus::connected);
    elapse(1s);
    socket->status.add(SocketConnectionStatus::disconnected);
    socket->status.add(SocketConnectionStatus::connected);
    elapse(1s);
    // Still the sync of the start itself: the reconnections came 0.5 s and 1.5 s after the start,
    // both inside the three seconds.
    EXPECT_EQ(log->count(QStringLiteral("sync")), 1);
    elapse(2s);
    // The clock now stands 4.5 s after the start, so this reconnection falls outside the window
    // and syncs.
    socket->status.add(SocketConnectionStatus::disconnected);
    socket->status.add(SocketConnectionStatus::connected);
    elapse(500ms);
    EXPECT_EQ(log->count(QStringLiteral("sync")), 2);
    // The three reconnections of the socket did not join the channels again.
    EXPECT_EQ(log->count(QStringLiteral("join channels")), 1);
}

TEST_F(AuthenticatedServiceTest, RefusedConnectsWaitLongerEachTimeAndTheCounterResetsOnlyAfterASync) {
    // Eight refusals mean that the ninth connect is the one that succeeds.
    socket->refuseConnects = 8;
    std::vector<std::int64_t> connectsAt;
    const std::int64_t begin = nowMs();
    start();
    // At most 120 s in steps of 100 ms. The waits add up to 0+1+2+4+8+16+32+32 = 95 s, so the sync
    // comes well before the limit.
    for (int i = 0; i < 1200 && log->count(QStringLiteral("sync")) == 0; ++i) {
        const int before = log->count(QStringLiteral("connect"));
        elapse(100ms);
        // One entry per step, even when two connects fall in it. The division drops the fraction
        // of a second that the step adds, so a retry due at 3 s and seen at 3.1 s is recorded as
        // 3.
        if (log->count(QStringLiteral("connect")) > before) connectsAt.push_back((nowMs() - begin) / 1000);
        // Where a step ends between the ninth connect and its sync, the counter must still hold
        // the eight refusals.
        if (log->count(QStringLiteral("connect")) == 9 && log->count(QStringLiteral("sync")) == 0) {
            EXPECT_EQ(service->reconnectAttempts(), 8);
        }
    }
    std::vector<std::int64_t> gaps;
    for (std::size_t i = 1; i < connectsAt.size(); ++i) gaps.push_back(connectsAt[i] - connectsAt[i - 1]);
    // The first retry is at once (inside the same step as the first connect).
    EXPECT_EQ(gaps, (std::vector<std::int64_t>{1, 2, 4, 8, 16, 32, 32}));
    EXPECT_EQ(log->count(QStringLiteral("connect")), 9);
    EXPECT_EQ(service->reconnectAttempts(), 0);
}

// A start asked for before the sign-in fails for want of it and backs off ever longer; asked for
// again once signed in, it connects at once rather than at the end of the back-off it reached.
TEST_F(AuthenticatedServiceTest, AStartAskedForAgainWhileItWaitsToRetryConnectsAtOnce) {
    // More refusals than the 40 s can use up, so the service is certainly waiting to retry at the
    // second start.
    socket->refuseConnects = 100;
    start();
    elapse(40s);  // refused at 0, 0, 1, 3, 7, 15 and 31 s: the next retry would be at 63 s
    ASSERT_EQ(log->count(QStringLiteral("connect")), 7);
    ASSERT_EQ(log->count(QStringLiteral("sync")), 0);
    socket->refuseConnects = 0;  // signed in: the socket takes the connection now
    start();
    elapse(500ms);
    // The eighth connect comes within half a second, some 23 s before the back-off would have
    // ended.
    EXPECT_EQ(log->count(QStringLiteral("connect")), 8);
    EXPECT_EQ(log->count(QStringLiteral("sync")), 1);
    // The connection is complete; the state is initialLoading because this test never sets the
    // initial sync flag.
    EXPECT_EQ(state(), AuthenticatedState::initialLoading);
    EXPECT_EQ(service->reconnectAttempts(), 0);
    // Connected, a further call changes nothing.
    start();
    elapse(500ms);
    EXPECT_EQ(log->count(QStringLiteral("connect")), 8);
}

// How a start call ended: not yet, with success (an empty failure), or with its failure.
struct StartOutcome {
    bool ended = false;
    // The class name of the failure as text, so that a failure from the service and one that came
    // over the IPC can be compared in the same way.
    QString type;
    QString failure;
};

// Both parameters are taken by value because the coroutine is started detached: its frame must own
// the callable and the outcome after the calling statement has ended.
QCoro::Task<> startAndRecord(std::function<QCoro::Task<>()> start, std::shared_ptr<StartOutcome> outcome) {
    try {
        co_await start();
    } catch (const RemoteException& e) {
        // Over the IPC the failure arrives wrapped. Taking the original class name out of it lets
        // the same expectations serve the service and its client.
        outcome->type = e.originalExceptionClass();
        outcome->failure = e.message();
    } catch (const kit::Exception& e) {
        outcome->type = e.typeName();
        outcome->failure = e.message();
    }
    // Set last, on success and on a caught failure alike, so a test that sees ended also sees the
    // other fields filled. An exception of another kind would escape and leave it false.
    outcome->ended = true;
}

TEST_F(AuthenticatedServiceTest, RetriesWhileOfflineDoNotPileUpAndTheCallerHearsOfThemAfterTheBound) {
    socket->refuseConnects = 12;
    const auto first = std::make_shared<StartOutcome>();
    const std::int64_t begin = nowMs();
    kit::startDetached(startAndRecord([this] { return service->startConnection(); }, first));
    // What holds the service while it waits to retry, after the 8th and after the 12th refusal:
    // a call per retry kept waiting would hold it once more each time.
    std::map<int, long> holdersAfter;
    std::int64_t endedAfterMs = -1;
    for (int i = 0; i < 400 && log->count(QStringLiteral("sync")) == 0; ++i) {
        const int before = log->count(QStringLiteral("connect"));
        elapse(1s);
        const int connects = log->count(QStringLiteral("connect"));
        // Samples only in the step where the count changes, so both are taken at the same point of
        // a 32 s wait and differ only by the four retries between them.
        if (connects > before && (connects == 8 || connects == 12)) holdersAfter[connects] = service.use_count();
        // Keeps the first step in which the call had ended, so the value is exact to one second.
        if (first->ended && endedAfterMs < 0) endedAfterMs = nowMs() - begin;
    }
    // Needed before the comparison: operator[] on the map yields 0 for a missing key, so two
    // missed samples would count as equal.
    ASSERT_EQ(holdersAfter.size(), 2u);
    EXPECT_EQ(holdersAfter[12], holdersAfter[8]);
    EXPECT_EQ(log->count(QStringLiteral("connect")), 13);
    EXPECT_EQ(log->count(QStringLiteral("sync")), 1);
    // The caller heard, once the bound had passed, why there was no connection yet.
    EXPECT_EQ(endedAfterMs, 30000);
    EXPECT_EQ(first->type, "ConnectionNotStartedException");
    // The bound ends the caller's wait but not the attempts, which go on to the 13th connect. The
    // text carries the latest refusal as the reason.
    EXPECT_EQ(first->failure, "The connection did not start within 30 s; it is still trying (last failure: StateError: refused)");
    // Once connected, a call answers at once.
    const auto later = std::make_shared<StartOutcome>();
    kit::startDetached(startAndRecord([this] { return service->startConnection(); }, later));
    pump();
    EXPECT_TRUE(later->ended);
    EXPECT_EQ(later->failure, QString());
}

TEST_F(AuthenticatedServiceTest, AStopEndsTheAttemptsAndTellsTheWindowThatWaitsForTheStart) {
    IpcAuthenticatedServiceHandler handler(*server_, [this] { return service; });
    IpcAuthenticatedService client(startClient());
    socket->refuseConnects = 1000;
    const auto outcome = std::make_shared<StartOutcome>();
    kit::startDetached(startAndRecord([&client] { return client.startConnection(); }, outcome));
    // Well inside the 30 s bound, so the call is still open, while the retries at 0, 1 and 3 s
    // have had time to happen.
    elapse(5s);
    ASSERT_FALSE(outcome->ended);
    ASSERT_GE(log->count(QStringLiteral("connect")), 3);
    await(client.stopConnection());
    // The waiting start has its own answer, apart from that of the stop, and it still has to reach
    // the client.
    pump();
    EXPECT_TRUE(outcome->ended);
    EXPECT_EQ(outcome->type, "ConnectionNotStartedException");
    EXPECT_EQ(outcome->failure, "The connection was stopped before it started");
    // No attempt follows the stop.
    const int connects = log->count(QStringLiteral("connect"));
    // Longer than three of the longest 32 s waits, so a retry left over from before the stop would
    // show up.
    elapse(120s);
    EXPECT_EQ(log->count(QStringLiteral("connect")), connects);
    EXPECT_EQ(log->count(QStringLiteral("sync")), 0);

    // A start after the stop begins anew and answers once connected.
    socket->refuseConnects = 0;
    const auto again = std::make_shared<StartOutcome>();
    kit::startDetached(startAndRecord([&client] { return client.startConnection(); }, again));
    elapse(500ms);
    EXPECT_TRUE(again->ended);
    EXPECT_EQ(again->failure, QString());
    // One connect is enough: the new start does not wait out the back-off of the stopped one.
    EXPECT_EQ(log->count(QStringLiteral("connect")), connects + 1);
    EXPECT_EQ(log->count(QStringLiteral("sync")), 1);
}

TEST_F(AuthenticatedServiceTest, AConnectThatNeverAnswersIsBoundedForTheCallerAndEndedByAStop) {
    // The connect neither succeeds nor fails, so no retry follows and only the bound or a stop can
    // end a caller's wait.
    socket->hangConnects = 1;
    const auto outcome = std::make_shared<StartOutcome>();
    kit::startDetached(startAndRecord([this] { return service->startConnection(); }, outcome));
    elapse(29s);
    EXPECT_FALSE(outcome->ended);
    elapse(1s);
    ASSERT_TRUE(outcome->ended);
    EXPECT_EQ(outcome->type, "ConnectionNotStartedException");
    // No last failure is named here, unlike after refusals, because no attempt has failed yet.
    EXPECT_EQ(outcome->failure, "The connection did not start within 30 s; it is still trying");
    EXPECT_EQ(log->count(QStringLiteral("connect")), 1);
    // A second caller joins the same attempt and has its own bound.
    const auto second = std::make_shared<StartOutcome>();
    kit::startDetached(startAndRecord([this] { return service->startConnection(); }, second));
    elapse(10s);
    // 40 s have passed since the first call but only 10 s since this one; a bound shared with the
    // first caller would have ended it already.
    EXPECT_FALSE(second->ended);
    // The stop cuts the hung connect and ends the attempts.
    await(service->stopConnection());
    EXPECT_TRUE(second->ended);
    EXPECT_EQ(second->failure, "The connection was stopped before it started");
    elapse(120s);
    EXPECT_EQ(log->count(QStringLiteral("connect")), 1);
    EXPECT_EQ(log->count(QStringLiteral("sync")), 0);
}

TEST_F(AuthenticatedServiceTest, AFailingDisconnectInsideAReconnectStillReachesTheNextStart) {
    // The refusal forces a reconnect, and the disconnect inside that reconnect is the one that
    // fails. The failure must be reported and must not keep the second connect from happening.
    socket->refuseConnects = 1;
    socket->failDisconnects = 1;
    start();
    elapse(500ms);
    EXPECT_EQ(log->count(QStringLiteral("connect")), 2);
    EXPECT_EQ(log->count(QStringLiteral("sync")), 1);
    EXPECT_TRUE(reported(QStringLiteral("disconnect failed")));
    // A direct stop still hears the failure.
    socket->failDisconnects = 1;
    EXPECT_THROW(await(service->stopConnection()), kit::StateError);
}

TEST_F(AuthenticatedServiceTest, SyncTimeoutsAreRetriedAndAFailedSyncReconnects) {
    // One entry is used up per sync. The timeout is retried on the same connection, the StateError
    // leads to a reconnect, and the third sync succeeds: three syncs but only two connects.
    sync->failures = {std::make_exception_ptr(SyncWithServerTimeoutException(QStringLiteral("tasks"))),
                      std::make_exception_ptr(kit::StateError(QStringLiteral("broken")))};
    start();
    elapse(3s);
    EXPECT_EQ(log->count(QStringLiteral("sync")), 3);
    EXPECT_TRUE(std::count(reports->breadcrumbs.begin(), reports->breadcrumbs.end(),
                           QStringLiteral("AuthenticatedService: Retrying sync with server: tasks")) == 1);
    EXPECT_TRUE(reported(QStringLiteral("FailedToSyncWithServerException")));
    EXPECT_EQ(log->count(QStringLiteral("connect")), 2);
}

TEST_F(AuthenticatedServiceTest, MaintenanceLeavesTheEnginesUntilItEnds) {
    await(accounts->updateInitialSyncDone(true));
    // Added before the start, so that the start itself meets the maintenance and stops short of
    // joining and syncing.
    monitor->maintenance.add(true);
    start();
    elapse(500ms);
    EXPECT_EQ(state(), AuthenticatedState::maintenanceMode);
    EXPECT_EQ(log->count(QStringLiteral("join channels")), 0);
    EXPECT_EQ(log->count(QStringLiteral("sync")), 0);
    monitor->maintenance.add(false);
    elapse(500ms);
    EXPECT_EQ(state(), AuthenticatedState::ok);
    // The end of the maintenance alone brings on the join and the sync; no second start is needed.
    EXPECT_EQ(log->count(QStringLiteral("join channels")), 1);
    EXPECT_EQ(log->count(QStringLiteral("sync")), 1);
    EXPECT_EQ(log->count(QStringLiteral("setup")), 1);
}

TEST_F(AuthenticatedServiceTest, AClearedUpgradeRejoinsOnlyForADefiniteNo) {
    await(accounts->updateInitialSyncDone(true));
    start();
    elapse(500ms);
    ASSERT_EQ(log->count(QStringLiteral("join channels")), 1);
    // Above the app's 2.14.0+1, so the upgrade is needed and the channels are left.
    monitor->version.add(QStringLiteral("9.0.0"));
    elapse(100ms);
    EXPECT_EQ(state(), AuthenticatedState::upgradeNeeded);
    EXPECT_EQ(log->count(QStringLiteral("leave channels")), 1);

    // A version that cannot be read is reported and keeps the upgrade page.
    monitor->version.add(QStringLiteral("garbage"));
    elapse(100ms);
    EXPECT_EQ(state(), AuthenticatedState::upgradeNeeded);
    EXPECT_TRUE(reported(QStringLiteral("monitor|required version")));
    EXPECT_EQ(log->count(QStringLiteral("join channels")), 1);

    // Below the app's version, which is the definite no: only now are the channels joined a second
    // time.
    monitor->version.add(QStringLiteral("2.0.0"));
    elapse(4s);
    EXPECT_EQ(state(), AuthenticatedState::ok);
    EXPECT_TRUE(reported(QStringLiteral("Bad State: UpgradeNeeded")));
    EXPECT_EQ(log->count(QStringLiteral("join channels")), 2);
    EXPECT_EQ(log->count(QStringLiteral("sync")), 2);
}

TEST_F(AuthenticatedServiceTest, AForbiddenAccountSignsOutWithoutReconnecting) {
    // This failure is final, unlike a refused connect: the service disconnects and logs out once.
    join->failures = {std::make_exception_ptr(JoinAccountChannelForbiddenException(QStringLiteral("gone")))};
    start();
    // Long enough for the retries at 0, 1 and 3 s that an ordinary failure would bring, so a
    // single connect shows that none was made.
    elapse(5s);
    EXPECT_EQ(log->count(QStringLiteral("logout")), 1);
    EXPECT_EQ(log->count(QStringLiteral("connect")), 1);
    EXPECT_EQ(log->count(QStringLiteral("disconnect")), 1);
    EXPECT_EQ(log->count(QStringLiteral("sync")), 0);
}

TEST_F(AuthenticatedServiceTest, TheStateCrossesTheIpcByPosition) {
    IpcAuthenticatedServiceHandler handler(*server_, [this] { return service; });
    IpcAuthenticatedService client(startClient());
    // Before a start the state reads ok, even though the initial sync flag is not set.
    EXPECT_EQ(await(client.getState()), AuthenticatedState::ok);
    std::vector<AuthenticatedState> seen;
    auto watching = client.watchState().listen([&](const AuthenticatedState& s) { seen.push_back(s); });
    pump();
    // Watching does not replay the current state; the listener hears of changes only.
    EXPECT_TRUE(seen.empty());
    monitor->maintenance.add(true);
    // The start answers under maintenance too, although no channels are joined; otherwise this
    // await would not return normally.
    await(client.startConnection());
    pump();
    EXPECT_EQ(await(client.getState()), AuthenticatedState::maintenanceMode);
    EXPECT_EQ(seen, std::vector<AuthenticatedState>{AuthenticatedState::maintenanceMode});
    await(client.stopConnection());
    // The stop puts the job queue to sleep as its last step, the counterpart of the wake that ends
    // a successful start.
    EXPECT_EQ(log->entries.back(), "sleep jobs");
}

}  // namespace
}  // namespace quillane
