// The collaborators channel of two users against the stand-in backend on 127.0.0.1.
#include "ui/quillane/business_logic/collaborators/collaborator_teams_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/http/testing/await_network.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/realtime/quillane_channel.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/utils/ulid.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

// One user's engine: socket, database, account state, users and teams rows, and the service.
struct Side {
    // Members are initialised in the order they are declared, not in the order of this list: the
    // directory exists before the database file is placed in it, and the service comes after the
    // objects it is given.
    Side(const devserver::testing::DevServerProcess& server, const devserver::testing::DevServerToken& token,
         std::shared_ptr<RecordingErrorReportingService> errors)
        : socket(devServerSocket(server, token.token, errors)),
          database(std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName))),
          account(std::make_shared<ZynAccountRepository>(
              AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())))),
          users(std::make_shared<ZynDatabaseUsersRepository>(*database)),
          teams(std::make_shared<ZynDatabaseCollaboratorTeamsRepository>(*database)),
          service(socket, account, teams, users, errors),
          userId(token.userId) {
        // Must happen before a join, because join() builds its topic from the account id.
        account->setAccountId(token.userId);
    }
    // Declared first, so it is destroyed last: the directory is removed only after this side's
    // service, repositories and database pointers have been released.
    QTemporaryDir dir;
    std::shared_ptr<PhoenixQuillaneUserSocket> socket;
    std::shared_ptr<ZynDatabase> database;
    std::shared_ptr<ZynAccountRepository> account;
    std::shared_ptr<ZynDatabaseUsersRepository> users;
    std::shared_ptr<ZynDatabaseCollaboratorTeamsRepository> teams;
    // Held by value and declared after its collaborators, so it is destroyed before this side lets
    // go of them.
    ZynCollaboratorsService service;
    QString userId;
};

// Each test gets a fresh server and two connected users with a database each, so no rows carry
// over from one test to the next. Neither service is joined yet: whether the join comes before or
// after a share is part of what the tests check.
class CollaboratorsServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on both
        // sides being there.
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        const auto a = server.mintToken(QStringLiteral("alice@example.com"));
        const auto b = server.mintToken(QStringLiteral("bob@example.com"));
        ASSERT_TRUE(a && b);
        alice = std::make_unique<Side>(server, *a, errors);
        bob = std::make_unique<Side>(server, *b, errors);
        waitFor(alice->socket->connect());
        waitFor(bob->socket->connect());
    }
    template <class T>
    T waitFor(QCoro::Task<T> task) {
        return kit::testing::awaitNetwork(std::move(task));
    }
    // For effects with nothing to await, such as rows written by the detached writes of an
    // "Updates" listener. The result tells whether the condition was met, so it has to be
    // asserted.
    template <class Pred>
    bool until(Pred done) {
        return kit::testing::networkUntil(done);
    }
    // Alice creates a task and shares it with Bob, through her own tasks channel.
    void aliceSharesATaskWithBob() {
        // Uses a tasks channel directly, so neither side's collaborators service has to be joined
        // for the share to happen.
        auto tasks = alice->socket->channel(QStringLiteral("tasks:") + alice->userId);
        waitFor(tasks->join());
        const std::string task = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        const kit::Json created{{"uuid", task}, {"ulid", UlidGenerator::create().toStdString()},
                                {"taskCreated", {{"title", "Together"}, {"seen", "UNSEEN"}}}};
        // Carries the uuid of the task created above, so the grant applies to that task, but a
        // ulid of its own as a separate event.
        const kit::Json granted{{"uuid", task}, {"ulid", UlidGenerator::create().toStdString()},
                                {"taskAccessGranted", {{"userUuid", bob->userId.toStdString()}}}};
        // A failed ASSERT returns from this helper only; the calling test goes on and fails at its
        // next check.
        ASSERT_TRUE(std::holds_alternative<QuillaneChannelPushResponseSuccess>(waitFor(tasks->push("TaskEvent", created))));
        ASSERT_TRUE(std::holds_alternative<QuillaneChannelPushResponseSuccess>(waitFor(tasks->push("TaskEvent", granted))));
    }
    // Empty when that side has no row for the id.
    static std::optional<User> userOf(Side& side, const QString& id) { return kit::testing::awaitNetwork(side.users->getUserById(id)); }

    // Both sides report into this one recorder, so a single check for no reports covers Alice and
    // Bob.
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    devserver::testing::DevServerProcess server;
    // The sides are declared after the server, so they are destroyed, sockets included, while the
    // server object still exists.
    std::unique_ptr<Side> alice;
    std::unique_ptr<Side> bob;
};

TEST_F(CollaboratorsServiceTest, ASharedTaskMakesEachAUsersRowOfTheOther) {
    // Declared before the subscription, whose callback refers to it, so that it outlives the
    // subscription.
    std::vector<SyncingStatus> statuses;
    const auto listening = bob->service.syncingStatus().listen([&](SyncingStatus s) { statuses.push_back(s); });
    // Nobody shares anything yet; joining twice joins once, and the since point is still none.
    waitFor(bob->service.join());
    // Returns at the first channel check, before a status is added, which is why the list below
    // has three entries and not five.
    waitFor(bob->service.join());
    // The join reply named nobody, so no users row was written and there is no date to start from.
    EXPECT_EQ(waitFor(bob->users->getLastUpdatedAt()), std::nullopt);
    EXPECT_EQ(statuses, (std::vector<SyncingStatus>{SyncingStatus::initial, SyncingStatus::syncing, SyncingStatus::notSyncing}));

    // Alice shares a task with Bob: Bob's joined channel hears "Updates" with her.
    aliceSharesATaskWithBob();
    // Bob's row comes through the listener's detached write, so it is polled for. ASSERT is needed
    // because the next line dereferences the row.
    ASSERT_TRUE(until([&] { return userOf(*bob, alice->userId).has_value(); }));
    const User aliceAtBob = *userOf(*bob, alice->userId);
    EXPECT_EQ(aliceAtBob.email, "alice@example.com");
    EXPECT_EQ(aliceAtBob.status, UserStatus::active);
    ASSERT_TRUE(aliceAtBob.updatedAt.has_value());
    // Alice is the only person in Bob's rows, so her updatedAt is the since point his next request
    // would send.
    EXPECT_EQ(waitFor(bob->users->getLastUpdatedAt()), aliceAtBob.updatedAt);

    // Alice joins after the share: the join reply already names Bob.
    waitFor(alice->service.join());
    // No polling here: join() finishes only after the reply's rows are stored.
    const auto bobAtAlice = userOf(*alice, bob->userId);
    ASSERT_TRUE(bobAtAlice.has_value());
    EXPECT_EQ(bobAtAlice->email, "bob@example.com");

    // A request during a sync gives the directory as an update, which handling writes.
    const CollaboratorsUpdate requested = waitFor(alice->service.requestSyncEvents());
    ASSERT_EQ(requested.users.size(), 1u);
    EXPECT_EQ(requested.users[0].id, bob->userId);
    // The request alone has written nothing. The users write is awaited inside, so the row can be
    // compared straight away, updatedAt included.
    waitFor(alice->service.handleSyncEvents(requested));
    EXPECT_EQ(userOf(*alice, bob->userId), requested.users[0]);

    waitFor(alice->service.leave());
    // The second call finds no channel and returns.
    waitFor(alice->service.leave());
    // leave() hides a failure from its caller but reports it, so the empty list is what shows that
    // both calls went well.
    EXPECT_TRUE(errors->reports.empty());
}

// Bob's own account events (names, photo, deletion) change the directory of those he shares
// with: Alice's joined channel hears "Updates", and her row of Bob follows each one.
TEST_F(CollaboratorsServiceTest, ANewNameAPhotoAndADeletionReachThoseWhoShareWithTheAccount) {
    aliceSharesATaskWithBob();
    waitFor(alice->service.join());
    // The share came before the join, so the reply itself brought Bob's row.
    ASSERT_TRUE(userOf(*alice, bob->userId).has_value());
    auto account = bob->socket->channel(QStringLiteral("account:") + bob->userId);
    waitFor(account->join());
    // The event's kind is the key its fields stand under: "profileChanged" gives {"ulid": ...,
    // "profileChanged": {...}}. The result is true only for a success reply, so a timeout counts
    // as a failed push.
    const auto push = [&](const char* kind, const kit::Json& fields) {
        const kit::Json event{{"ulid", UlidGenerator::create().toStdString()}, {kind, fields}};
        return std::holds_alternative<QuillaneChannelPushResponseSuccess>(waitFor(account->push("Event", event)));
    };
    // A missing row becomes an empty User, so the polls below simply compare unequal instead of
    // dereferencing nothing.
    const auto bobAtAlice = [&] { return userOf(*alice, bob->userId).value_or(User{}); };

    ASSERT_TRUE(push("profileChanged", {{"firstName", "Robert"}, {"lastName", "Brown"}}));
    EXPECT_TRUE(until([&] { return bobAtAlice().firstName == "Robert"; })) << bobAtAlice().toString().toStdString();
    // Needs no wait of its own: both names belong to one row, and the poll above has already seen
    // that row written.
    EXPECT_EQ(bobAtAlice().lastName, "Brown");
    EXPECT_EQ(bobAtAlice().status, UserStatus::active);

    ASSERT_TRUE(push("avatarChanged", {{"photoUrl", "https://example.com/bob.png"}}));
    EXPECT_TRUE(until([&] { return bobAtAlice().photoUrl == "https://example.com/bob.png"; })) << bobAtAlice().toString().toStdString();
    // Decoding fills a whole row from each message, so the name survives only if the photo's
    // message carries it too.
    EXPECT_EQ(bobAtAlice().firstName, "Robert") << "a later event keeps the names";

    ASSERT_TRUE(push("deleted", kit::Json::object()));
    EXPECT_TRUE(until([&] { return bobAtAlice().status == UserStatus::deleted; })) << bobAtAlice().toString().toStdString();
    // A deletion changes the status and leaves the person's row and email in place.
    EXPECT_EQ(bobAtAlice().email, "bob@example.com");

    // Bob's own directory does not name him, and Alice's row is what a fresh join reads.
    const CollaboratorsUpdate requested = waitFor(alice->service.requestSyncEvents());
    ASSERT_EQ(requested.users.size(), 1u);
    EXPECT_EQ(requested.users[0].firstName, "Robert");
    EXPECT_EQ(requested.users[0].status, UserStatus::deleted);
    EXPECT_TRUE(errors->reports.empty());
}

// A team's new name and its deletion change its members' directories.
TEST_F(CollaboratorsServiceTest, ATeamsNewNameAndItsDeletionReachItsMembers) {
    // Bob joins before the team exists, so its creation, renaming and deletion reach him as
    // "Updates" events and not in a join reply.
    waitFor(bob->service.join());
    std::optional<CollaboratorTeam> crew;
    // The id is chosen here, so the watch can start before there is a row for it.
    const std::string team = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    const auto watching = bob->teams->watchCollaboratorTeamById(QString::fromStdString(team)).listen([&](const std::optional<CollaboratorTeam>& row) {
        crew = row;
    });
    auto teams = alice->socket->channel(QStringLiteral("teams:") + alice->userId);
    waitFor(teams->join());
    // Unlike an account event, a team event also names its subject in "uuid", the same one for all
    // three pushes below.
    const auto push = [&](const char* kind, const kit::Json& fields) {
        const kit::Json event{{"uuid", team}, {"ulid", UlidGenerator::create().toStdString()}, {kind, fields}};
        return std::holds_alternative<QuillaneChannelPushResponseSuccess>(waitFor(teams->push("Event", event)));
    };

    ASSERT_TRUE(push("created", {{"name", "Crew"}, {"memberUuids", {bob->userId.toStdString()}}}));
    // The first half of the condition guards the second: the watch gives an empty value until the
    // row is written.
    ASSERT_TRUE(until([&] { return crew && crew->name == "Crew"; })) << (crew ? crew->name.toStdString() : "no row");
    EXPECT_EQ(crew->status, CollaboratorTeamStatus::active);
    ASSERT_TRUE(push("nameChanged", {{"name", "Crew 2"}}));
    EXPECT_TRUE(until([&] { return crew && crew->name == "Crew 2"; })) << (crew ? crew->name.toStdString() : "no row");
    // A deleted team leaves the watch; its row stays, marked.
    ASSERT_TRUE(push("deleted", kit::Json::object()));
    // Reads the table itself, because a deleted team is no longer visible through the watch. Name
    // and status are joined by a space, as in "Crew 2 deleted"; a missing row gives an empty text,
    // which does not match.
    const auto status = [&] {
        const auto rows = bob->database->sql().select(QStringLiteral("SELECT name, status FROM collaborator_teams WHERE id = ?1"),
                                                      {QString::fromStdString(team)});
        return rows.empty() ? QString() : rows[0].text("name") + u' ' + rows[0].text("status");
    };
    EXPECT_TRUE(until([&] { return status() == "Crew 2 deleted"; })) << status().toStdString();
    // The watch hears the written row after the write itself.
    EXPECT_TRUE(until([&] { return !crew; })) << crew->name.toStdString();
    EXPECT_TRUE(errors->reports.empty());
}

TEST_F(CollaboratorsServiceTest, ARefusedJoinFailsAndTheNextJoinTriesAgain) {
    // The test relies on this fault hitting one join only, since the join further down must
    // succeed against the same server.
    server.control(QStringLiteral("join-fault"), {{"kind", "collaborators"}, {"payload", {{"status", 500}, {"detail", "busy"}}}});
    // The original exception type arrives because join() rethrows after releasing its channel.
    EXPECT_THROW(waitFor(bob->service.join()), FailedToJoinChannelException);
    // The refused channel is not kept: the next join joins, and its reply is written.
    aliceSharesATaskWithBob();
    waitFor(bob->service.join());
    // The reply is already stored when join() returns, so the row is read without polling.
    EXPECT_TRUE(userOf(*bob, alice->userId).has_value());
    // Without a joined channel a request fails and leaves the status not syncing.
    waitFor(bob->service.leave());
    // The status goes to syncing before the missing channel is noticed, and the catch in
    // requestSyncEvents sets it back.
    EXPECT_ANY_THROW(waitFor(bob->service.requestSyncEvents()));
    std::vector<SyncingStatus> statuses;
    // A new listener hears the current status first, so one entry is expected and not the changes
    // that led to it.
    const auto listening = bob->service.syncingStatus().listen([&](SyncingStatus s) { statuses.push_back(s); });
    QCoreApplication::processEvents();
    EXPECT_EQ(statuses, std::vector<SyncingStatus>{SyncingStatus::notSyncing});
}

}  // namespace
}  // namespace quillane::testing
