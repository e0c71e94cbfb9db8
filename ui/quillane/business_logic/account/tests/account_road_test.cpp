// The account's sync engine on two devices of one user against the stand-in backend on
// 127.0.0.1, each device with its own db.sqlite and preferences.json: what one device changes
// reaches a fresh device through the server's folded snapshot and then live, with rising
// sequence ids; a join the server refuses with 403 signs the user out.
#include "ui/quillane/business_logic/account/account_event_handler.h"
#include "ui/quillane/business_logic/account/account_service.h"
#include "ui/quillane/business_logic/account/account_sync_engine.h"
#include "ui/quillane/business_logic/account/account_sync_parts.h"
#include "ui/quillane/business_logic/account/join_account_channel_forbidden_exception.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"

#include "kit/json/json_parse.h"
#include "ui/quillane/business_logic/analytics/preferences_store.h"
#include "ui/quillane/business_logic/app_state/authenticated_service.h"
#include "ui/quillane/business_logic/app_state/tests/connection_fakes.h"
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/send_event_to_server_job.h"
#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/realtime/testing/stand_in_road.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/database/zyn_database.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

// One device of the user: its database file, preferences file, socket, account service, job
// queue and account sync engine, assembled as the helper assembles them.
struct AccountDevice {
    // The member initializers have already run when this body starts, so the database, the
    // repositories and the error recorder exist here; the body builds what needs the server, the
    // token or one another. Several callbacks capture this, so a device has to stay at its address
    // while its engine or queue can still run.
    AccountDevice(const devserver::testing::DevServerProcess& server, const devserver::testing::DevServerToken& token) : user(token) {
        // Stored before the parts that share the repository are built, so the deleter, the
        // handler, the service and the references provider start from a repository that already
        // names the user.
        account->setAccountId(token.userId);
        socket = devServerSocket(server, token.token, errors);
        deleter = std::make_shared<AccountDeleter>(checker, account);
        handler = std::make_shared<AccountEventHandler>(
            account, users,
            []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("ada@example.com"); },
            [this]() -> QCoro::Task<> {
                // A sign-out asked for by the event handler is merely counted. The socket, the
                // files and the repository stay as they were, so a test can still inspect the
                // device afterwards.
                ++logouts;
                co_return;
            },
            [](const QString&) {});
        service = std::make_shared<AccountService>(socket, account, errors, std::make_shared<WebsocketErrorLogger>(errors));
        // The queue, the engine and the reviver need one another: the queue takes the reviver's
        // function, the engine takes the queue, and the reviver's account entry takes a handler
        // from the engine. The queue is therefore built first, with no event kind registered yet.
        // Its error callback writes into the same recorder as the other parts, so a test that
        // expects no reports also covers failures in the queue.
        queue = std::make_unique<RecoveringPersistentJobQueue>(
            JobReviver({reviver.asFunction()}), std::make_shared<ZynDatabaseJobPersistence>(*database),
            [this](std::exception_ptr e, QString) { errors->reports.push_back({kit::describeException(e), {}, {}}); });
        SyncEngineParts<AccountEvent> parts;
        parts.debugLog = debugLog;
        // A plain pointer, as is the one to the queue further down: the engine shares ownership of
        // neither, so both have to outlive it.
        parts.database = database.get();
        parts.errorReporting = errors;
        parts.checker = checker;
        // The updater is moved into the callback and lives as long as it does; the event handler
        // below is captured as a shared pointer, so the engine and this device hold the same one.
        parts.defaultUpdater = [updater = AccountEventDefaultUpdater(account)](const AccountEvent& e) { return updater.call(e); };
        parts.eventHandler = [h = handler](const AccountEvent& e) { return h->call(e); };
        parts.referencesProvider = std::make_shared<AccountEventReferencesProvider>(account);
        parts.jobQueue = queue.get();
        parts.name = AccountEvent::baseName();
        parts.deleter = deleter;
        parts.service = service;
        parts.socket = socket;
        parts.reappliedWhileWaiting = accountEventReappliedWhileWaiting;
        engine = std::make_shared<ZynSyncEngine<AccountEvent>>(std::move(parts));
        // Comes last because the handler it passes belongs to the engine built just above. The
        // queue must not have to revive a stored account event before this line has run.
        reviver.registerKind<AccountEvent>(deleter, service, SendEventJobDiagnostics{errors, debugLog}, engine->refetchedHandler());
    }

    // The "account" entry as the preferences file holds it on disk.
    kit::Json storedAccount() const {
        // The entry is encoded twice: the file is a JSON object whose "account" value is a string
        // that itself holds JSON, so {"account":"{\"sequenceId\":0}"} yields an object with
        // sequenceId 0. Reading the file instead of asking the repository proves that a value was
        // really written. A missing file, a root that is no object, or an entry that is absent or
        // no string gives a null value.
        QFile file(dir.filePath(QStringLiteral("preferences.json")));
        if (!file.open(QIODevice::ReadOnly)) return nullptr;
        const kit::Json all = kit::parseJsonOrDiscarded(file.readAll().toStdString());
        if (!all.is_object() || !all.contains("account") || !all["account"].is_string()) return nullptr;
        return kit::parseJsonOrDiscarded(all["account"].get<std::string>());
    }

    // The order of these members matters. The directory must exist before the database and the
    // preferences take their paths from it, and destruction runs backwards: the engine is released
    // before the queue and the database it points at, and the directory goes after the objects
    // that keep files in it.
    devserver::testing::DevServerToken user;
    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    std::shared_ptr<StreamingPreferences> preferences = std::make_shared<StreamingPreferences>(
        std::make_shared<JsonFilePreferencesStore>(dir.filePath(QStringLiteral("preferences.json"))));
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(AccountSharedPreferences(preferences));
    std::shared_ptr<ZynDatabaseUsersRepository> users = std::make_shared<ZynDatabaseUsersRepository>(*database);
    // One recorder for the socket, the service, the engine and the queue, so a single list shows
    // what went wrong anywhere on the device.
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<EventConsistencyChecker> checker = std::make_shared<EventConsistencyChecker>();
    std::shared_ptr<AddDebugLogEntryUseCase> debugLog = std::make_shared<AddDebugLogEntryUseCase>(std::make_shared<ZynDebugLogRepository>());
    // Empty until the constructor body fills it, as are the deleter, handler, service, queue and
    // engine below.
    std::shared_ptr<PhoenixQuillaneUserSocket> socket;
    std::shared_ptr<AccountDeleter> deleter;
    std::shared_ptr<AccountEventHandler> handler;
    std::shared_ptr<AccountService> service;
    // Declared before the queue, which holds a function obtained from it, so that it is destroyed
    // after the queue.
    SendEventJobReviver reviver;
    std::unique_ptr<RecoveringPersistentJobQueue> queue;
    std::shared_ptr<ZynSyncEngine<AccountEvent>> engine;
    int logouts = 0;
};

using AccountRoad = StandInRoad<AccountDevice>;

TEST_F(AccountRoad, AFreshDeviceBuildsTheAccountFromTheSnapshotThenFollowsLive) {
    auto first = online("ada@example.com");
    const QString ada = first->user.userId;
    const AccountSettings dark{Appearance::dark, true, std::nullopt, std::nullopt};
    // A finished sendEvent does not mean the server has the event, since the event travels through
    // the job queue. That is why the repository is polled after the three sends: ids 1, 2 and 3
    // are given in turn, and reaching 3 means the last one was acknowledged.
    waitFor(first->engine->sendEvent(AccountEvent(AccountEvent::ProfileChanged{"Ada", "Lovelace"})));
    waitFor(first->engine->sendEvent(AccountEvent(AccountEvent::SettingsChanged{dark})));
    waitFor(first->engine->sendEvent(AccountEvent(AccountEvent::BannerDismissed{"welcome"})));
    // Each acknowledged with the sequence id the server gave it.
    ASSERT_TRUE(until([&] { return first->account->sequenceId() == 3; }));

    server.control(QStringLiteral("snapshots"), {{"kind", "account"}, {"enabled", true}});
    auto second = online("ada@example.com");
    // The fallback of -1 tells a missing key from a stored 0. Zero means the second device has
    // applied nothing so far, so whatever it shows later came through the sync below.
    EXPECT_EQ(second->storedAccount().value("sequenceId", -1), 0);
    // The three events come as the one folded snapshot at the last one's sequence id.
    auto events = waitFor(second->engine->requestSyncEvents());
    // Requesting and handling are separate calls, so the snapshot can be examined before it is
    // applied. The list is moved away at the end of this block, so checks on it have to come
    // before that. The size check is fatal because the first element is read next.
    ASSERT_EQ(events.size(), 1u);
    const auto* snapshot = events[0].as<AccountEvent::Snapshot>();
    ASSERT_NE(snapshot, nullptr) << events[0].toString().toStdString();
    EXPECT_EQ(events[0].sequenceId(), std::optional<std::int64_t>(3));
    waitFor(second->engine->handleSyncEvents(std::move(events)));

    // Read straight after the handling, without polling: the sequence id, account id and settings
    // must be on disk by the time handleSyncEvents finishes. The dismissed banners are given time
    // to follow.
    const kit::Json stored = second->storedAccount();
    ASSERT_TRUE(stored.is_object()) << stored.dump();
    EXPECT_EQ(stored["sequenceId"], 3) << stored.dump();
    EXPECT_EQ(stored["accountId"], ada.toStdString());
    EXPECT_EQ(stored["accountSettings"]["appearance"], "dark") << stored.dump();
    EXPECT_EQ(stored["accountSettings"]["lastViewedListsEnabled"], true);
    ASSERT_TRUE(until([&] { return second->storedAccount()["dismissedBannerIds"] == kit::Json::array({"welcome"}); }))
        << second->storedAccount().dump();
    // The name from the snapshot is kept in the users table of the database and not in the account
    // entry, so it is checked through the other repository.
    const auto row = waitFor(second->users->getUserById(ada));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->firstName, "Ada");
    EXPECT_EQ(row->lastName, "Lovelace");
    EXPECT_EQ(row->email, "ada@example.com");
    EXPECT_EQ(row->status, UserStatus::active);

    // Live after the snapshot: the next change arrives with the next sequence id.
    waitFor(first->engine->sendEvent(AccountEvent(AccountEvent::ProfileChanged{"Augusta", "Lovelace"})));
    ASSERT_TRUE(until([&] { return second->account->sequenceId() == 4; }));
    // The row gets a wait of its own, because seeing sequence id 4 in the repository does not
    // prove that the users table has been written. Dereferencing the result relies on the row
    // found earlier.
    EXPECT_TRUE(until([&] { return waitFor(second->users->getUserById(ada))->firstName == "Augusta"; }));
    EXPECT_EQ(second->storedAccount()["sequenceId"], 4);
    EXPECT_EQ(first->logouts + second->logouts, 0);
    EXPECT_TRUE(first->errors->reports.empty());
    EXPECT_TRUE(second->errors->reports.empty());
}

// A device's first sync brings the account as the server's snapshot, which lacks the changes
// made here whose jobs have not gone out yet: they stay, and reach the server once the queue
// sends them.
TEST_F(AccountRoad, ChangesWaitingToGoOutSurviveTheFirstSyncsSnapshot) {
    const auto token = server.mintUnregisteredToken(QStringLiteral("ada@example.com"));
    ASSERT_TRUE(token);
    // The server is given the last name Byron, while the device later changes it to Lovelace. The
    // two differ on purpose: a snapshot that overwrote the waiting change would show up as Byron.
    ASSERT_EQ(server.request("POST", QStringLiteral("/account"), devserver::testing::DevServerProcess::clientHeaders(token->token),
                             R"({"first_name":"Ada","last_name":"Byron"})")
                  .status,
              201);
    AccountDevice device(server, *token);
    online(device);  // its queue asleep: what is sent waits in it
    const AccountSettings dark{Appearance::dark, false, std::nullopt, std::nullopt};
    waitFor(device.engine->sendEvent(AccountEvent(AccountEvent::SettingsChanged{dark})));
    waitFor(device.engine->sendEvent(AccountEvent(AccountEvent::ProfileChanged{"Ada", "Lovelace"})));
    waitFor(device.engine->sendEvent(AccountEvent(AccountEvent::BannerDismissed{"welcome"})));

    // The queue has not been woken, so the server still knows nothing of the three changes. Dark,
    // the banner and Lovelace can come from nowhere but this device.
    catchUp(device);
    EXPECT_EQ(device.storedAccount()["accountSettings"]["appearance"], "dark") << device.storedAccount().dump();
    EXPECT_EQ(device.storedAccount()["dismissedBannerIds"], kit::Json::array({"welcome"}));
    auto row = waitFor(device.users->getUserById(token->userId));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->lastName, "Lovelace");
    EXPECT_EQ(row->email, "ada@example.com");

    device.queue->wakeUp();
    // Creating the account took sequence id 1, so the three waiting events end at 4.
    ASSERT_TRUE(until([&] { return device.account->sequenceId() == 4; })) << device.storedAccount().dump();
    EXPECT_EQ(device.storedAccount()["accountSettings"]["appearance"], "dark");
    EXPECT_EQ(waitFor(device.users->getUserById(token->userId))->lastName, "Lovelace");
    EXPECT_TRUE(device.errors->reports.empty());
}

// The catch-up's join step over the device's real account engine.
class JoinAccountEngine final : public JoinChannelsUseCase {
public:
    explicit JoinAccountEngine(std::shared_ptr<SyncEngine<AccountEvent>> engine) : engine_(std::move(engine)) {}
    // Nothing is caught here. A refused join leaves as the exception the engine raised, and the
    // service running this step gets to act on it.
    QCoro::Task<> call() override { co_await engine_->join(); }

private:
    std::shared_ptr<SyncEngine<AccountEvent>> engine_;
};

// The connection's life over the device's real socket and account engine (the monitor, the
// sync and the sign-out are fakes): the server refuses the account's join with 403, and the
// user is signed out once, the socket closed, no sync run and no reconnect tried.
TEST_F(AccountRoad, AJoinRefusedWith403SignsOut) {
    const auto token = server.mintToken("ada@example.com");
    ASSERT_TRUE(token);
    const QString ada = token->userId;
    AccountDevice device(server, *token);
    // Armed before the connection starts, since otherwise the join could go through first. The
    // user id limits the refusal to this account.
    server.control(QStringLiteral("join-fault"),
                   {{"kind", "account"}, {"userId", ada}, {"payload", {{"status", 403}, {"detail", "account removed"}}}});

    // The fakes write to one shared log under the names given here, and the counts below look
    // entries up by exactly those names.
    const auto log = std::make_shared<Log>();
    const auto monitor = std::make_shared<FakeMonitor>(log);
    const auto logout = std::make_shared<FakeStep>(log, QStringLiteral("logout"));
    const auto sync = std::make_shared<FakeStep>(log, QStringLiteral("sync"));
    ZynAuthenticatedService::Collaborators c;
    c.getUpgradeNeeded = std::make_shared<GetUpgradeNeededUseCase>(monitor, QStringLiteral("2.14.0+1"), device.errors);
    c.watchUpgradeNeeded = std::make_shared<WatchUpgradeNeededUseCase>(monitor, QStringLiteral("2.14.0+1"), device.errors);
    // The same socket goes to the connect and disconnect steps further down, so isConnectedNow on
    // the device shows what the service really did to the connection.
    c.userSocket = device.socket;
    c.getMaintenanceMode = std::make_shared<GetMaintenanceModeUseCase>(monitor);
    c.watchMaintenanceMode = std::make_shared<WatchMaintenanceModeUseCase>(monitor);
    c.connectToServer = std::make_shared<ConnectToServerUseCase>(device.socket, device.errors);
    c.disconnectFromServer = std::make_shared<DisconnectFromServerUseCase>(device.socket);
    c.joinMonitorChannel = std::make_shared<JoinMonitorChannelUseCase>(monitor);
    c.leaveMonitorChannel = std::make_shared<LeaveMonitorChannelUseCase>(monitor);
    c.joinChannels = std::make_shared<JoinAccountEngine>(device.engine);
    c.leaveChannels = std::make_shared<FakeStep>(log, QStringLiteral("leave channels"));
    c.syncWithServer = sync;
    c.accounts = device.account;
    c.setupUser = std::make_shared<FakeSetup>(log);
    // The sign-out is this fake step, so it is counted in the log and not in the device's own
    // logouts.
    c.logout = logout;
    c.errorReporting = device.errors;
    c.jobQueue = std::make_shared<FakeJobQueue>(log);
    const auto connection = std::make_shared<ZynAuthenticatedService>(std::move(c));

    // Started without waiting for it to finish; its progress is watched through the log and the
    // socket. The local pointer keeps the service alive meanwhile.
    kit::startDetached(connection->startConnection());
    ASSERT_TRUE(until([&] { return log->count(QStringLiteral("logout")) == 1; })) << log->entries.join(", ").toStdString();
    // Waited for separately, because the log entry for the sign-out may appear before the socket
    // has closed.
    EXPECT_TRUE(until([&] { return !device.socket->isConnectedNow(); }));
    // Settled: nothing more happens.
    kit::testing::networkUntil(clock, [] { return false; }, 2s);
    EXPECT_EQ(log->count(QStringLiteral("logout")), 1);
    EXPECT_EQ(log->count(QStringLiteral("sync")), 0);
    EXPECT_FALSE(device.socket->isConnectedNow());
    // The refusal was reported as the account's own exception.
    ASSERT_FALSE(device.errors->reports.empty());
    // Just the start is compared, because the exception's text goes on with the detail sent by the
    // server.
    EXPECT_TRUE(device.errors->reports.back().exception.startsWith("JoinAccountChannelForbiddenException"))
        << device.errors->reports.back().exception.toStdString();
}

}  // namespace
}  // namespace quillane::testing
