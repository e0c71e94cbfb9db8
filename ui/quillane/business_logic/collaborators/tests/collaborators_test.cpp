// The collaborators' update decoding, the collaborator-teams rows and both IPC pairs.
#include "ui/quillane/business_logic/collaborators/collaborator_teams_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"

#include "kit/async/operation_errors.h"
#include "kit/json/json_parse.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"
#include "ui/zyn_logger/logger.h"
#include "ui/zyn_logger/logger_registry.h"

#include <QTemporaryDir>

namespace quillane::testing {
namespace {

// The avatar address is built from the id, so two calls with the same id, name and status give
// equal teams, and expected values can be rebuilt in place instead of being kept.
CollaboratorTeam team(const char* id, const char* name, CollaboratorTeamStatus status = CollaboratorTeamStatus::active) {
    return CollaboratorTeam{id, name, status, QStringLiteral("https://example.com/%1.png").arg(QLatin1String(id))};
}

// One message carries the ordinary and the sparse cases together: missing names, a missing status,
// labels, an unknown status and keys the decoder does not know, both inside a person and at the
// top level. Unknown keys must not make decoding fail.
TEST(CollaboratorsUpdateTest, EveryPersonAndTeamBecomesARowAndAnUnknownPersonStatusIsSkipped) {
    // Decoding stamps each user with the current time. The fake clock holds that time still, so
    // the expected users can be built from the same reading after decoding.
    kit::FakeClock clock(1'765'000'000'000'000);
    kit::ClockScope scope(clock, clock);
    const kit::Json payload = kit::parseJson(R"({
      "collaborators": [
        {"uuid": "p", "email": "p@example.com", "firstName": "Pat", "status": "PENDING"},
        {"uuid": "a", "email": "a@example.com", "firstName": "Ada", "lastName": "L", "photoUrl": "https://x/a.png",
         "status": "ACTIVE", "labels": ["vip", "service_account"]},
        {"uuid": "r", "email": "r@example.com", "status": "REMOVED"},
        {"uuid": "d", "status": "DELETED", "unknownKey": 1},
        {"uuid": "n"}
      ],
      "teams": [{"uuid": "t1", "name": "One", "avatarUrl": "https://x/t1.png"},
                {"uuid": "t2", "name": "Two", "status": "DELETED"}],
      "notAField": true
    })");
    const CollaboratorsUpdate update = decodeCollaboratorsUpdate(payload);

    const DateTime now = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(clock.nowMicros());
    // Builds an expected user with the shared stamp. The service flag is true just for "a", whose
    // labels include service_account beside another label; a person without labels gets false.
    const auto user = [&](const char* id, const char* email, const char* first, const char* last, const char* photo, UserStatus status,
                          bool service) {
        return User{id, email, first, last, photo, status, service, now};
    };
    // The REMOVED person is left out; the others keep the message's order (no status is PENDING).
    EXPECT_EQ(update.users, (std::vector<User>{user("p", "p@example.com", "Pat", "", "", UserStatus::pending, false),
                                               user("a", "a@example.com", "Ada", "L", "https://x/a.png", UserStatus::active, true),
                                               user("d", "", "", "", "", UserStatus::deleted, false),
                                               user("n", "", "", "", "", UserStatus::pending, false)}));
    // Each team covers one default: t1 has no status and becomes active, t2 has no avatarUrl and
    // gets an empty string.
    EXPECT_EQ(update.collaboratorTeams,
              (std::vector<CollaboratorTeam>{CollaboratorTeam{"t1", "One", CollaboratorTeamStatus::active, "https://x/t1.png"},
                                             CollaboratorTeam{"t2", "Two", CollaboratorTeamStatus::deleted, ""}}));
    // Its JSON form, as it crosses the IPC, reads back equal.
    EXPECT_EQ(CollaboratorsUpdate::fromJson(update.toJson()), update);
    EXPECT_TRUE(update.toString().startsWith("CollaboratorsUpdate{users: [")) << update.toString().toStdString();
}

// Fixes the exact text of the two log lines, users first and teams second, and checks that the
// logger's level decides whether they appear at all.
TEST(CollaboratorsUpdateTest, TheUpdateIsLoggedAsOneLinePerListAtInfoAndNotBelowTheLevel) {
    kit::FakeClock clock(1'765'000'000'000'000);
    kit::ClockScope scope(clock, clock);
    zyn::LoggerRegistry registry;
    // The decoder takes no logger as an argument, so the test's own registry is made current for
    // this scope; the listener on its root then receives what decoding logs.
    zyn::LoggerRegistryScope current(registry);
    std::vector<zyn::LogRecord> records;
    registry.root().onRecord([&](const zyn::LogRecord& record) { records.push_back(record); });
    const kit::Json payload = kit::parseJson(R"({
      "collaborators": [{"uuid": "p", "email": "p@example.com", "firstName": "Pat", "status": "PENDING"},
                        {"uuid": "a", "email": "a@example.com", "lastName": "L", "status": "ACTIVE"}],
      "teams": [{"uuid": "t1", "name": "One", "avatarUrl": "https://x/t1.png"}]
    })");
    const CollaboratorsUpdate update = decodeCollaboratorsUpdate(payload);
    // A fatal assertion, because the checks below index into records and would read past its end
    // if a line were missing.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].level, zyn::Level::INFO);
    EXPECT_EQ(records[0].message, "Received 2 updates\n[" + update.users[0].toString() + ", " + update.users[1].toString() + "]");
    // Fields absent from the message print as nothing between the label and the comma, as
    // firstName and photoUrl do here.
    EXPECT_EQ(update.users[1].toString(),
              "User(id: a, email: a@example.com, firstName: , lastName: L, photoUrl: , status: UserStatus.active, serviceAccount: false, "
              "updatedAt: " + zyn::UtcDateTime::fromMicrosecondsSinceEpoch(clock.nowMicros()).toIso8601String() + ")");
    EXPECT_EQ(records[1].message,
              "Received 1 collaborator teams\n[CollaboratorTeam(id: t1, name: One, status: CollaboratorTeamStatus.active, "
              "avatarUrl: https://x/t1.png)]");

    // Above INFO the lines are neither written nor made; an empty update still names its counts.
    registry.root().setLevel(zyn::Level::WARNING);
    // Run only for its logging, or rather the lack of it: the count must stay at the 2 records of
    // the first decode.
    decodeCollaboratorsUpdate(payload);
    EXPECT_EQ(records.size(), 2u);
    registry.root().setLevel(zyn::Level::INFO);
    // With the level back at INFO, empty lists still produce both lines, so the total goes from 2
    // to 4 and the new ones sit at indexes 2 and 3.
    decodeCollaboratorsUpdate(kit::parseJson(R"({"collaborators": [], "teams": []})"));
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[2].message, "Received 0 updates\n[]");
    EXPECT_EQ(records[3].message, "Received 0 collaborator teams\n[]");
}

// The line is sized from its first row: later rows far longer than it still appear whole.
TEST(CollaboratorsUpdateTest, RowsLongerThanTheFirstAreLoggedWhole) {
    zyn::LoggerRegistry registry;
    zyn::LoggerRegistryScope current(registry);
    std::vector<zyn::LogRecord> records;
    registry.root().onRecord([&](const zyn::LogRecord& record) { records.push_back(record); });
    kit::Json people = kit::Json::array();
    kit::Json teams = kit::Json::array();
    // Row 0 has an empty first name and an empty team name, so it is the shortest and a poor guide
    // to the rest. Lengths grow with i: the last row, 39, has 39 * 25 = 975 letters in its first
    // name and 39 * 40 = 1560 in its team name. The accented letter takes more than one byte in
    // UTF-8 but is one QString character, so sizes in bytes and in characters differ.
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        people.push_back({{"uuid", "p" + n}, {"firstName", std::string(std::size_t(i) * 25, 'a')}, {"lastName", "\u00e9" + n}, {"status", "ACTIVE"}});
        teams.push_back({{"uuid", "t" + n}, {"name", std::string(std::size_t(i) * 40, 'b')}});
    }
    const CollaboratorsUpdate update = decodeCollaboratorsUpdate(kit::Json{{"collaborators", people}, {"teams", teams}});
    ASSERT_EQ(records.size(), 2u);
    QStringList users, teamTexts;
    // The expected lines are joined from the decoded rows' own texts, so each updatedAt matches
    // whatever the time was and no fake clock is needed.
    for (const auto& user : update.users) users << user.toString();
    for (const auto& team : update.collaboratorTeams) teamTexts << team.toString();
    EXPECT_EQ(records[0].message, "Received 40 updates\n[" + users.join(", ") + "]");
    EXPECT_EQ(records[1].message, "Received 40 collaborator teams\n[" + teamTexts.join(", ") + "]");
    // Comparing with toString() alone would miss a text cut short on both sides, so the longest
    // first name is also looked for in full.
    EXPECT_TRUE(users.back().contains(QString(975, u'a')));
}

// Three kinds of bad input: a top level that is not an object, a uuid of the wrong type, and an
// IPC form holding users alone. Just the failure is required, not a particular exception type.
TEST(CollaboratorsUpdateTest, AMalformedUpdateFails) {
    EXPECT_ANY_THROW(decodeCollaboratorsUpdate(kit::Json::array()));
    EXPECT_ANY_THROW(decodeCollaboratorsUpdate(kit::parseJson(R"({"collaborators": [{"uuid": 5}]})")));
    EXPECT_ANY_THROW(CollaboratorsUpdate::fromJson(kit::parseJson(R"({"users": []})")));
}

// Gives each test a repository over a real database file in its own temporary directory. Members
// are destroyed in reverse order, so the repository and this reference to the database go before
// the directory that holds the file; keep dir declared first.
class CollaboratorTeamsTest : public IpcFixture {
protected:
    CollaboratorTeamsTest() { database->sql(); }
    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    std::shared_ptr<ZynDatabaseCollaboratorTeamsRepository> repository =
        std::make_shared<ZynDatabaseCollaboratorTeamsRepository>(*database);
};

// Deleting is an upsert with status deleted: the watches stop showing the team while the table
// still holds it. The test follows both watches through three writes and then reads the table
// directly.
TEST_F(CollaboratorTeamsTest, ADeletedTeamLeavesBothWatchesAndKeepsItsRow) {
    std::vector<std::vector<CollaboratorTeam>> lists;
    std::vector<std::optional<CollaboratorTeam>> byId;
    // Both watches start, and are pumped once, before any write, so their first values describe
    // the empty table: an empty list and no team.
    const auto listening = repository->watchCollaboratorTeams().listen([&](const auto& teams) { lists.push_back(teams); });
    const auto one = repository->watchCollaboratorTeamById("t1").listen([&](const auto& team) { byId.push_back(team); });
    pump();
    // Each write is awaited and then pumped, so the watches can report it before the next write.
    // The exact sequence of lists checked below depends on this.
    await(repository->upsertCollaboratorTeams({team("t1", "One"), team("t2", "Two")}));
    pump();
    // Written again unchanged: the list of active teams is the same, so no new list.
    await(repository->upsertCollaboratorTeams({team("t2", "Two")}));
    pump();
    await(repository->upsertCollaboratorTeams({team("t1", "One", CollaboratorTeamStatus::deleted)}));
    pump();

    // Three lists for a start and three writes: the initial empty one, one after the first write,
    // none for the unchanged t2, and one after t1 is deleted.
    EXPECT_EQ(lists, (std::vector<std::vector<CollaboratorTeam>>{
                         {}, {team("t1", "One"), team("t2", "Two")}, {team("t2", "Two")}}));
    // The single-team watch is checked more loosely, by its first value, its last and one in
    // between, so repeated values would not fail the test.
    ASSERT_FALSE(byId.empty());
    EXPECT_EQ(byId.front(), std::nullopt);
    EXPECT_TRUE(std::find(byId.begin(), byId.end(), std::optional(team("t1", "One"))) != byId.end());
    EXPECT_EQ(byId.back(), std::nullopt);
    // Goes past the repository to the table itself. Ordering by id puts the deleted t1 in rows[0].
    const auto rows = database->sql().select(QStringLiteral("SELECT id, status FROM collaborator_teams ORDER BY id"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].text("status"), "deleted");
}

// Runs the same repository through its IPC pair: client calls travel over the channel to the
// handler, which serves them from the database-backed repository, and watch values come back the
// same way.
TEST_F(CollaboratorTeamsTest, AWindowReadsAndWritesTheServersRows) {
    IpcCollaboratorTeamsRepositoryHandler handler(*server_, repository);
    EngineContext& window = startClient();
    IpcCollaboratorTeamsRepository client(window);
    std::vector<std::vector<CollaboratorTeam>> lists;
    std::vector<std::optional<CollaboratorTeam>> byId;
    const auto listening = client.watchCollaboratorTeams().listen([&](const auto& teams) { lists.push_back(teams); });
    const auto one = client.watchCollaboratorTeamById("t2").listen([&](const auto& team) { byId.push_back(team); });
    pump();
    await(client.upsertCollaboratorTeams({team("t1", "One"), team("t2", "Two")}));
    pump();
    // Just the latest value of each watch counts here, so the test does not depend on how many
    // snapshots arrive before it.
    ASSERT_FALSE(lists.empty());
    EXPECT_EQ(lists.back(), (std::vector<CollaboratorTeam>{team("t1", "One"), team("t2", "Two")}));
    ASSERT_FALSE(byId.empty());
    EXPECT_EQ(byId.back(), team("t2", "Two"));

    // An unknown stream name ends with the argument error.
    std::vector<QString> errors;
    // A raw channel on a second client, because the typed client offers no way to ask for a stream
    // name the handler does not know.
    ClientMethodChannel raw(startClient(), kCollaboratorTeamsRepositoryChannel);
    const auto bad = raw.receiveBroadcastStream("watchEverything").listen([](const IpcValue&) {},
                                                                           [&](std::exception_ptr e) { errors.push_back(kit::describeException(e)); });
    pump();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains("Cannot handle event sink method!")) << errors[0].toStdString();
}

// The server engine's side of the service's channel: records what reaches it.
class RecordingCollaboratorsService final : public CollaboratorsService {
public:
    int joins = 0;
    int leaves = 0;
    std::vector<CollaboratorsUpdate> handled;
    // Set by a test before it calls requestSyncEvents().
    CollaboratorsUpdate toReturn;
    // A behavior subject gives a new listener its current value first, so a listener sees initial
    // before later changes.
    kit::BehaviorSubject<SyncingStatus> status{SyncingStatus::initial};

    QCoro::Task<> join() override {
        ++joins;
        co_return;
    }
    QCoro::Task<> leave() override {
        ++leaves;
        co_return;
    }
    QCoro::Task<CollaboratorsUpdate> requestSyncEvents() override {
        // Returns a copy, leaving toReturn intact for the test to compare with afterwards.
        CollaboratorsUpdate copy = toReturn;
        co_return copy;
    }
    QCoro::Task<> handleSyncEvents(CollaboratorsUpdate update) override {
        handled.push_back(std::move(update));
        co_return;
    }
    kit::Stream<SyncingStatus> syncingStatus() override { return status.stream(); }
    void resetSyncingStatus() override {}
};

// The handler gets a function instead of the service itself, and that function reads the service
// member when called. The service is declared first so that it exists before the handler and
// outlives it.
class CollaboratorsServiceIpcTest : public IpcFixture {
protected:
    std::shared_ptr<RecordingCollaboratorsService> service = std::make_shared<RecordingCollaboratorsService>();
    IpcCollaboratorsServiceHandler handler{*server_, [this] { return service; }};
};

TEST_F(CollaboratorsServiceIpcTest, CallsAndTheStatusCrossTheIpc) {
    EngineContext& window = startClient();
    IpcCollaboratorsService client(window);
    // Awaiting each call means the server side has answered before the counters are read.
    await(client.join());
    await(client.leave());
    EXPECT_EQ(service->joins, 1);
    EXPECT_EQ(service->leaves, 1);

    // The fixed updatedAt lets the equality checks show that the time survives the trip and is not
    // stamped anew, in both directions: as a result of requestSyncEvents() and as an argument of
    // handleSyncEvents().
    const User ada{"a", "a@example.com", "Ada", "L", "", UserStatus::active, false, zyn::UtcDateTime(2026, 12, 17, 8)};
    service->toReturn = CollaboratorsUpdate{{ada}, {team("t1", "One")}};
    EXPECT_EQ(await(client.requestSyncEvents()), service->toReturn);
    await(client.handleSyncEvents(service->toReturn));
    EXPECT_EQ(service->handled, std::vector<CollaboratorsUpdate>{service->toReturn});

    std::vector<SyncingStatus> statuses;
    const auto listening = client.syncingStatus().listen([&](SyncingStatus s) { statuses.push_back(s); });
    // Lets the subscription reach the server before the status changes. Without this pump the
    // subject could already have moved on, and initial would be missing from the list.
    pump();
    service->status.add(SyncingStatus::syncing);
    service->status.add(SyncingStatus::notSyncing);
    pump();
    EXPECT_EQ(statuses, (std::vector<SyncingStatus>{SyncingStatus::initial, SyncingStatus::syncing, SyncingStatus::notSyncing}));

    // This call fails at once in the client, without a task to await. ADD_FAILURE() is reached
    // just when nothing was thrown.
    try {
        client.resetSyncingStatus();
        ADD_FAILURE() << "resetSyncingStatus passed over the IPC";
    } catch (const kit::UnsupportedError& e) {
        EXPECT_EQ(e.message(), "resetSyncingStatus() is not supported over IPC");
    }
    // A method name the handler does not know comes back to the caller as a RemoteException. Again
    // a raw channel is needed, since the typed client cannot send such a name.
    ClientMethodChannel raw(startClient(), kCollaboratorsServiceChannel);
    try {
        await(raw.invokeMethod("subscribe"));
        ADD_FAILURE() << "an unknown method passed";
    } catch (const RemoteException& e) {
        EXPECT_TRUE(e.message().contains("Cannot handle method call!")) << e.message().toStdString();
    }
}

}  // namespace
}  // namespace quillane::testing
