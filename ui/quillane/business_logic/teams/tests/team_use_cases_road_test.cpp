// The team use cases over the real teams sync engines of two users' devices against the
// stand-in backend on 127.0.0.1: an invitation the server accepted reaches the invitee, the
// invitee's acceptance reaches the team's author, a deletion takes the team out of the hidden
// spaces, and a fresh device builds the same rows from the server's snapshot.
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/fake_clock.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/send_event_to_server_job.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/realtime/testing/stand_in_road.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/teams/team_sync_parts.h"
#include "ui/quillane/business_logic/teams/team_sync_engine.h"
#include "ui/quillane/business_logic/teams/teams_service.h"
#include "ui/quillane/business_logic/updates/testing/feed_channel_listener.h"
#include "ui/quillane/database/zyn_database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace quillane::testing {
namespace {

using namespace std::chrono_literals;

// The use case is a local and the arguments are taken by value, so all of them stay in the
// coroutine frame until the awaited call has ended.
QCoro::Task<> takeOutOfHiddenSpaces(std::shared_ptr<AccountRepository> account, std::shared_ptr<SpacesRepository> spaces,
                                    std::shared_ptr<TeamsRepository> teams, QString teamId) {
    const UpdateDisabledSpacesWhenDeletingTeamUseCase useCase(std::move(account), std::move(spaces), std::move(teams));
    co_await useCase.call(std::move(teamId));
}

// One device of one user: its database file, preferences, socket, teams service, job queue and
// teams sync engine, assembled as the helper assembles them.
struct TeamsDevice {
    // The order follows the dependencies: the handler and the service need the deleter, the engine
    // needs them and the queue, and the job kind needs the engine. Several lambdas capture this,
    // so a device must stay at its address while its engine or queue can still run.
    TeamsDevice(const devserver::testing::DevServerProcess& server, const devserver::testing::DevServerToken& token) : user(token) {
        account->setAccountId(token.userId);
        socket = devServerSocket(server, token.token, errors);
        deleter = std::make_shared<TeamDeleter>(checker, teams, [this](QString id) { return takeOutOfHiddenSpaces(account, spaces, teams, std::move(id)); });
        handler = std::make_shared<TeamEventHandler>(deleter, teams);
        service = std::make_shared<TeamsService>(socket, deleter, account, errors, std::make_shared<WebsocketErrorLogger>(errors));
        // The queue gets the reviver before a job kind is registered with it, because the kind
        // needs the engine and the engine needs the queue. The database file lies in a new
        // temporary directory, so no job from an earlier run is waiting. Failed jobs land in the
        // same reports the tests expect to be empty.
        queue = std::make_unique<RecoveringPersistentJobQueue>(
            JobReviver({reviver.asFunction()}), std::make_shared<ZynDatabaseJobPersistence>(*database),
            [this](std::exception_ptr e, QString) { errors->reports.push_back({kit::describeException(e), {}, {}}); });
        SyncEngineParts<TeamEvent> parts;
        parts.debugLog = debugLog;
        // The database and the queue are passed as raw pointers: the device keeps owning them and
        // must outlive the engine's use of them.
        parts.database = database.get();
        parts.errorReporting = errors;
        parts.checker = checker;
        parts.defaultUpdater = [updater = TeamEventDefaultUpdater(account)](const TeamEvent& e) { return updater.call(e); };
        parts.eventHandler = [h = handler](const TeamEvent& e) { return h->call(e); };
        parts.referencesProvider = std::make_shared<TeamsEventReferencesProvider>(teams);
        parts.jobQueue = queue.get();
        parts.name = TeamEvent::baseName();
        parts.deleter = deleter;
        parts.service = service;
        parts.socket = socket;
        engine = std::make_shared<ZynSyncEngine<TeamEvent>>(std::move(parts));
        reviver.registerKind<TeamEvent>(deleter, service, SendEventJobDiagnostics{errors, debugLog}, engine->refetchedHandler());
    }

    // Reads the rows directly, past the repository. A pending invitation shows as false, a user
    // who is no member has no key, and an unknown team gives an empty map.
    std::map<QString, bool> members(const QString& teamId) {
        std::map<QString, bool> found;
        for (const auto& row : database->sql().select(QStringLiteral("SELECT user_id, invite_accepted FROM teams_users WHERE team_id = ?1"), {teamId}))
            found[row.text("user_id")] = row.integer("invite_accepted") != 0;
        return found;
    }
    // Has no filter on deletion, so a count of one also rules out a leftover row marked as
    // deleted.
    std::vector<kit::SqlRow> teamRows() { return database->sql().select(QStringLiteral("SELECT * FROM teams ORDER BY id")); }

    devserver::testing::DevServerToken user;
    // The declaration order matters: the database needs the directory's path, the account and the
    // spaces need the preferences, and the teams repository needs the database. Destruction runs
    // backwards, so this device lets go of the engine and the queue before the database, and the
    // directory is removed last.
    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    std::shared_ptr<StreamingPreferences> preferences = std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>());
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(AccountSharedPreferences(preferences));
    std::shared_ptr<SharedPreferencesSpacesRepository> spaces = std::make_shared<SharedPreferencesSpacesRepository>(preferences);
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<ZynTeamsRepository> teams = std::make_shared<ZynTeamsRepository>(*database);
    std::shared_ptr<EventConsistencyChecker> checker = std::make_shared<EventConsistencyChecker>();
    std::shared_ptr<AddDebugLogEntryUseCase> debugLog = std::make_shared<AddDebugLogEntryUseCase>(std::make_shared<ZynDebugLogRepository>());
    std::shared_ptr<PhoenixQuillaneUserSocket> socket;
    std::shared_ptr<TeamDeleter> deleter;
    std::shared_ptr<TeamEventHandler> handler;
    std::shared_ptr<TeamsService> service;
    SendEventJobReviver reviver;
    std::unique_ptr<RecoveringPersistentJobQueue> queue;
    std::shared_ptr<ZynSyncEngine<TeamEvent>> engine;
};

class TeamUseCasesRoad : public StandInRoad<TeamsDevice> {
protected:
    TeamUseCasesRoad() : StandInRoad(zyn::UtcDateTime(2026, 12, 17, 9, 0).microsecondsSinceEpoch()) {}
};

TEST_F(TeamUseCasesRoad, AnInvitationTheServerAcceptedIsAcceptedByTheInviteeAndTheTeamGoesFromEveryone) {
    auto a = online("alice@example.com");
    auto b = online("bob@example.com");
    const QString team = QStringLiteral("7e1f2a3b-4c5d-4e6f-8a9b-0c1d2e3f4a5b");
    const QString alice = a->user.userId;
    const QString bob = b->user.userId;

    waitFor(CreateTeamUseCase(a->engine, a->teams).call(team, "Crew", "", "", {}));
    // Queued, then given its sequence id by the server.
    ASSERT_TRUE(until([&] { return waitFor(a->teams->getAllTeamsReferences()).size() == 1; }));
    // Invitations are sent synchronously, so once this returns Alice's rows already hold Bob as
    // pending and can be checked without waiting. Bob's device hears of it over its own socket,
    // hence the until() for his rows.
    waitFor(InviteTeamMemberUseCase(a->engine).call(team, bob));
    EXPECT_EQ(a->members(team), (std::map<QString, bool>{{alice, true}, {bob, false}}));
    ASSERT_TRUE(until([&] { return b->members(team) == std::map<QString, bool>{{alice, true}, {bob, false}}; }));

    std::vector<bool> memberOnB;
    auto watching = WatchIsUserTeamMemberUseCase(b->account, b->teams).call(team).listen([&](bool v) { memberOnB.push_back(v); });
    // Waits for the first value, since back() on an empty vector is undefined. That value is false
    // although Bob already has a row: a pending invitation does not make him a member.
    ASSERT_TRUE(until([&] { return !memberOnB.empty(); }));
    EXPECT_FALSE(memberOnB.back());
    waitFor(AcceptTeamInviteUseCase(b->engine, b->account).call(team));
    // Applied on Bob's device at once.
    EXPECT_TRUE(until([&] { return memberOnB.back(); }));
    EXPECT_EQ(b->members(team)[bob], true);
    ASSERT_TRUE(until([&] { return a->members(team) == std::map<QString, bool>{{alice, true}, {bob, true}}; }));

    // A fresh device of Bob, with the server folding the team's events into one snapshot.
    server.control(QStringLiteral("snapshots"), {{"kind", "teams"}, {"enabled", true}});
    auto fresh = online("bob@example.com");
    // Fetching and applying are separate steps, run here by hand so that the events can be listed
    // before they are applied.
    const auto events = waitFor(fresh->engine->requestSyncEvents());
    QStringList received;
    for (const auto& e : events) received << e.toString();
    ASSERT_FALSE(events.empty());
    waitFor(fresh->engine->handleSyncEvents(events));
    // Stays in force until the end of the test, so a failure in any check below also prints the
    // events the fresh device received.
    SCOPED_TRACE(received.join(QStringLiteral("\n")).toStdString());
    EXPECT_EQ(fresh->members(team), b->members(team));
    ASSERT_EQ(fresh->teamRows().size(), 1u);
    EXPECT_EQ(fresh->teamRows()[0].text("name"), "Crew");

    // Bob hid the team and his personal space; the deletion by Alice takes both out.
    waitFor(b->spaces->setDisabledSpaces({"personal_space", team}));
    // Crew is Bob's one team, so with it gone no team is left to show and the personal space must
    // come back too: the hidden list goes from the personal space and Crew to empty.
    waitFor(DeleteTeamUseCase(a->engine).call(team));
    EXPECT_FALSE(waitFor(a->teams->getTeamById(team)));
    ASSERT_TRUE(until([&] { return !waitFor(b->teams->getTeamById(team)).has_value(); }));
    // Needs no until(): the deleter cleans the hidden spaces before it removes the team, so once
    // the team is gone on Bob's device the list is already written.
    EXPECT_EQ(waitFor(b->spaces->getDisabledSpaces()), QStringList{});
    // The socket, the service, the engine and the queue of a device share one error service, so a
    // failure any of them reported along the way shows up here.
    EXPECT_TRUE(a->errors->reports.empty());
    EXPECT_TRUE(b->errors->reports.empty());
}

// The invitee's feed channel: the invitation becomes her "invitedToTeam" entry, naming the team
// and the one who invited her.
TEST_F(TeamUseCasesRoad, AnInvitationBecomesTheInviteesFeedEntry) {
    auto a = online("alice@example.com");
    auto b = online("bob@example.com");
    // Joined before the team exists, so the entry must arrive as a live message on the channel.
    FeedChannelListener feed(b->socket, b->account, b->errors, *b->database);
    waitFor(feed.join());
    // A reference to the listener's own list, so until() below sees entries as they arrive.
    const auto& entries = feed.entries;

    const QString team = QStringLiteral("3c4d5e6f-7a8b-4c9d-8e0f-1a2b3c4d5e6f");
    waitFor(CreateTeamUseCase(a->engine, a->teams).call(team, "Crew", "", "", {}));
    ASSERT_TRUE(until([&] { return waitFor(a->teams->getAllTeamsReferences()).size() == 1; }));
    waitFor(InviteTeamMemberUseCase(a->engine).call(team, b->user.userId));

    ASSERT_TRUE(until([&] { return !entries.empty(); }));
    // Null when the entry is of another kind. The assertion stops the test before the pointer is
    // used and prints the entry that came instead.
    const auto* created = entries.front().as<UpdateEvent::Created>();
    ASSERT_NE(created, nullptr) << entries.front().toString().toStdString();
    EXPECT_EQ(created->type.kind(), UpdateType::Kind::invitedToTeam);
    EXPECT_EQ(created->type.teamId(), team);
    EXPECT_EQ(created->type.actorId(), a->user.userId);
    waitFor(feed.store(entries.front()));
    EXPECT_EQ(b->database->sql().select(QStringLiteral("SELECT * FROM updates")).size(), 1u);
    EXPECT_TRUE(a->errors->reports.empty());
    EXPECT_TRUE(b->errors->reports.empty());
}

TEST_F(TeamUseCasesRoad, AnInvitationOfflineFailsAndChangesNothing) {
    auto a = online("carol@example.com");
    const QString team = QStringLiteral("1a2b3c4d-5e6f-4a7b-8c9d-0e1f2a3b4c5d");
    waitFor(CreateTeamUseCase(a->engine, a->teams).call(team, "Solo", "", "", {}));
    // Creating a team is queued and works without the server, but an invitation needs its answer.
    // With the socket closed first, the call must throw instead of leaving the invitation in the
    // queue.
    waitFor(a->socket->disconnect());
    EXPECT_THROW(waitFor(InviteTeamMemberUseCase(a->engine).call(team, "someone")), CannotReachServerException);
    // The creation has put carol in as accepted author. No row for the invited user means the
    // failed call wrote nothing ahead of the server's answer.
    EXPECT_EQ(a->members(team), (std::map<QString, bool>{{a->user.userId, true}}));
}

}  // namespace
}  // namespace quillane::testing
