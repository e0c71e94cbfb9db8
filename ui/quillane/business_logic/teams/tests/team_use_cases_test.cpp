// The team use cases over the real teams rows of a database file: a recording teams engine
// applies what it is sent through the real event handler (as the helper's engine does), and can
// refuse the synchronous sends as an unreachable server does.
#include "ui/quillane/business_logic/teams/use_cases/team_use_cases.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/wait.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/attachments/repositories/attachments_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/teams/team_sync_parts.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/zyn_database.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace quillane::testing {
namespace {

// Both send methods note the event before doing anything else, so a refused event is in the list
// as well. Tests can thus tell what was attempted from what was applied.
class RecordingTeamsSyncEngine final : public SyncEngine<TeamEvent> {
public:
    struct Sent {
        TeamEvent event;
        bool synchronous;
    };
    std::vector<Sent> sent;
    // May be left empty, in which case events are only recorded. The fixture points it at the real
    // handler.
    std::function<QCoro::Task<>(const TeamEvent&)> apply;
    // Fails the synchronous sends (nothing applied), as an unreachable server does.
    std::exception_ptr synchronousFailure;

    kit::Stream<SyncingStatus> syncingStatus() override { return kit::Stream<SyncingStatus>::never(); }
    // Ignores synchronousFailure, as a queued event does not depend on the server being reachable.
    // The event is recorded as the use case built it, before apply adds the actor.
    QCoro::Task<> sendEvent(TeamEvent event, std::optional<QString>) override {
        sent.push_back({event, false});
        if (apply) co_await apply(event);
    }
    QCoro::Task<> sendSynchronousEvent(TeamEvent event, std::optional<QString>) override {
        sent.push_back({event, true});
        // Thrown after the recording and before apply, so the rows stay as they were. Inside a
        // coroutine the exception reaches the caller when the task is awaited.
        if (synchronousFailure) std::rethrow_exception(synchronousFailure);
        if (apply) co_await apply(event);
    }
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<std::vector<TeamEvent>> requestSyncEvents() override { co_return std::vector<TeamEvent>{}; }
    QCoro::Task<> handleSyncEvents(std::vector<TeamEvent>) override { co_return; }
    void resetSyncingStatus() override {}
};

// An engine that only notes its sync steps in a shared list and shows the status it is given.
template <class T>
class SteppingEngine final : public SyncEngine<T> {
public:
    // Keeps a reference to the caller's list, which must outlive the engine. Sharing one list
    // between engines is what makes the order across them visible.
    SteppingEngine(QString name, std::vector<QString>& steps) : name_(std::move(name)), steps_(steps) {}
    // A new listener gets the current value at once. The initial status counts as busy for the
    // sync use case, so a test must add notSyncing before its call can end.
    kit::BehaviorSubject<SyncingStatus> status{SyncingStatus::initial};
    std::exception_ptr requestFailure;

    kit::Stream<SyncingStatus> syncingStatus() override { return status.stream(); }
    QCoro::Task<> sendEvent(T, std::optional<QString>) override { co_return; }
    QCoro::Task<> sendSynchronousEvent(T, std::optional<QString>) override { co_return; }
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    // The step is noted before the failure is thrown, so a failed request still appears as the
    // last step.
    QCoro::Task<std::vector<T>> requestSyncEvents() override {
        steps_.push_back(QStringLiteral("request ") + name_);
        if (requestFailure) std::rethrow_exception(requestFailure);
        co_return std::vector<T>{};
    }
    QCoro::Task<> handleSyncEvents(std::vector<T>) override {
        steps_.push_back(QStringLiteral("handle ") + name_);
        co_return;
    }
    void resetSyncingStatus() override {}

private:
    QString name_;
    std::vector<QString>& steps_;
};

// Blocks until the task is done while posted work keeps running, then returns its result or throws
// its failure. It also takes tasks without a result, since returning a void expression from a void
// function is allowed.
template <class T>
T run(QCoro::Task<T> task) {
    return kit::runPostedUntilDone(std::move(task));
}

// Runs the posted work (the watches' deliveries) without moving time.
void runPostedDeliveries() {
    // A delivery can post further work, which the next round picks up. The fixed number of rounds
    // makes the function return even if something keeps posting.
    for (int round = 0; round < 50; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The hidden spaces' clean-up as the container's deleter runs it: the use case lives as long as
// its call.
QCoro::Task<> updateDisabledSpaces(std::shared_ptr<AccountRepository> account, std::shared_ptr<SpacesRepository> spaces,
                                   std::shared_ptr<TeamsRepository> teams, QString teamId) {
    const UpdateDisabledSpacesWhenDeletingTeamUseCase useCase(std::move(account), std::move(spaces), std::move(teams));
    co_await useCase.call(std::move(teamId));
}

class TeamUseCasesTest : public ::testing::Test {
protected:
    TeamUseCasesTest() {
        database->sql();
        account->setAccountId(QStringLiteral("ada"));
        // The account is read for each event, so after a test switches to bob the later events
        // carry bob as actor. The lambda is itself a coroutine that uses its captures and a
        // reference to the event; both outlive it, because the engine keeps the lambda and awaits
        // it with the event in its own frame.
        engine->apply = [this](const TeamEvent& event) -> QCoro::Task<> {
            // The engine stamps the actor before it applies.
            // Built before the await: g++ 12 destroys the temporaries of a co_await operand twice.
            auto stamped = event.copyWith({.actorId = std::optional<QString>(account->accountId())});
            co_await handler.call(std::move(stamped));
        };
    }

    // A pending member has a row with false and a removed one has no row, so comparing whole maps
    // tells the two apart.
    std::map<QString, bool> members(const QString& teamId) {
        std::map<QString, bool> found;
        for (const auto& row : database->sql().select(QStringLiteral("SELECT user_id, invite_accepted FROM teams_users WHERE team_id = ?1"), {teamId}))
            found[row.text("user_id")] = row.integer("invite_accepted") != 0;
        return found;
    }
    // Storing an id a second time replaces its row. The tests use this to move one attachment from
    // uploading to uploaded.
    void store(const Attachment& a) {
        database->insert(Companion::of(QStringLiteral("attachments"), a.toColumns()), ZynDatabase::InsertMode::insertOrReplace);
    }
    // Only the id and the upload state vary, and the URL ends in the id, so an expected cover can
    // be written down from its id alone.
    static Attachment image(const QString& id, AttachmentUploadState state = AttachmentUploadSuccess{}) {
        Attachment a;
        a.id = id;
        a.ownerId = QStringLiteral("ada");
        a.authorId = QStringLiteral("ada");
        a.fileName = QStringLiteral("image.png");
        a.mimeType = QStringLiteral("image/png");
        a.url = QStringLiteral("https://example.com/") + id;
        a.uploadState = state;
        return a;
    }

    // Members are built in this order: the directory before the database file in it, the
    // preferences before the repositories reading them, and the deleter and the teams before the
    // handler that takes both.
    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    std::shared_ptr<StreamingPreferences> preferences = std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>());
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(AccountSharedPreferences(preferences));
    std::shared_ptr<SharedPreferencesSpacesRepository> spaces = std::make_shared<SharedPreferencesSpacesRepository>(preferences);
    std::shared_ptr<ZynTeamsRepository> teams = std::make_shared<ZynTeamsRepository>(*database);
    // The callback looks up the account, spaces and teams through this when a team is deleted, not
    // when the deleter is built.
    std::shared_ptr<TeamDeleter> deleter = std::make_shared<TeamDeleter>(
        std::make_shared<EventConsistencyChecker>(), teams,
        [this](QString id) { return updateDisabledSpaces(account, spaces, teams, std::move(id)); });
    TeamEventHandler handler{deleter, teams};
    std::shared_ptr<RecordingTeamsSyncEngine> engine = std::make_shared<RecordingTeamsSyncEngine>();
};

TEST_F(TeamUseCasesTest, ATeamIsCreatedOnceAndItsInvitationAcceptedByTheInvitee) {
    CreateTeamUseCase create(engine, teams);
    EXPECT_EQ(run(create.call("t1", "Crew", "av", "cv", {"bob"})), "t1");
    ASSERT_EQ(engine->sent.size(), 1u);
    // The expected event names no actor, because the engine records it before the fixture stamps
    // it. The stamp shows only in the rows below, where ada is the accepted author and bob is
    // pending.
    EXPECT_EQ(engine->sent[0].event, TeamEvent(TeamEvent::Created{"Crew", {"bob"}, "av", "cv"}, "t1"));
    EXPECT_EQ(members("t1"), (std::map<QString, bool>{{"ada", true}, {"bob", false}}));
    // Written as try and catch because the message is checked as well as the type. The count
    // afterwards is still 1, so the second creation was refused before anything was sent.
    try {
        run(create.call("t1", "Again", "", "", {}));
        FAIL();
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), "Attempted to create an existing team");
    }
    EXPECT_EQ(engine->sent.size(), 1u);

    // Bob's membership, watched from his side of the same rows.
    account->setAccountId(QStringLiteral("bob"));
    std::vector<bool> isMember;
    auto sub = WatchIsUserTeamMemberUseCase(account, teams).call("t1").listen([&](bool v) { isMember.push_back(v); });
    std::vector<std::size_t> bobsTeams;
    auto mine = WatchTeamsForCurrentUserUseCase(account, teams).call().listen([&](const auto& v) { bobsTeams.push_back(v.size()); });
    // Delivers the values from before the acceptance. Without this pass the first recorded value
    // could already be the accepted state, and the front() checks below would prove nothing.
    runPostedDeliveries();
    run(AcceptTeamInviteUseCase(engine, account).call("t1"));
    runPostedDeliveries();
    EXPECT_EQ(engine->sent.back().event, TeamEvent(TeamEvent::InviteAccepted{"bob"}, "t1"));
    // Only the first and last values are compared, so repeated values in between do not matter:
    // false becomes true, and no teams become one.
    EXPECT_EQ(isMember.front(), false);
    EXPECT_EQ(isMember.back(), true);
    EXPECT_EQ(bobsTeams.front(), 0u);
    EXPECT_EQ(bobsTeams.back(), 1u);

    run(ChangeTeamNameUseCase(engine).call("t1", "Renamed"));
    EXPECT_EQ(run(teams->getTeamById("t1"))->name, "Renamed");

    // A deleted team's id may be created again: the reads do not see it.
    run(teams->update("t1", TeamUpdate{.deletedAt = std::optional<DateTime>(DateTime(zyn::UtcDateTime(2026, 12, 17, 10, 0)))}));
    // The update above only set deletedAt, so the row is still in the table. The existence check
    // reads through the repository, finds nothing, and lets the same id pass that was refused
    // earlier. The event goes out as a queued one.
    EXPECT_EQ(run(create.call("t1", "Reborn", "", "", {})), "t1");
    EXPECT_FALSE(engine->sent.back().synchronous);
}

TEST_F(TeamUseCasesTest, TheServerMustAcceptDeletionsInvitationsAndRemovals) {
    run(CreateTeamUseCase(engine, teams).call("t1", "Crew", "", "", {}));
    struct Case {
        const char* name;
        // A function and not a ready task, since a task runs once and each call is needed twice:
        // first refused, then accepted.
        std::function<QCoro::Task<>()> call;
        TeamEvent sent;
    };
    const Case cases[] = {
        {"invite", [&] { return InviteTeamMemberUseCase(engine).call("t1", "bob"); }, TeamEvent(TeamEvent::MemberInvited{"bob"}, "t1")},
        {"remove", [&] { return RemoveTeamMemberUseCase(engine).call("t1", "bob"); }, TeamEvent(TeamEvent::MemberRemoved{"bob"}, "t1")},
        {"delete", [&] { return DeleteTeamUseCase(engine).call("t1"); }, TeamEvent(TeamEvent::Deleted{}, "t1")},
    };
    engine->synchronousFailure = std::make_exception_ptr(CannotReachServerException());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_THROW(run(c.call()), CannotReachServerException);
        EXPECT_TRUE(engine->sent.back().synchronous);
        EXPECT_EQ(engine->sent.back().event, c.sent);
    }
    // One check for the refusals: an applied invitation would have added bob, and an applied
    // deletion would have left no team with ada in it.
    EXPECT_EQ(members("t1"), (std::map<QString, bool>{{"ada", true}}));
    engine->synchronousFailure = nullptr;
    // The order of the accepted calls matters: bob must be invited before he can be removed, and
    // the deletion comes last because the other two need the team.
    run(cases[0].call());
    EXPECT_EQ(members("t1"), (std::map<QString, bool>{{"ada", true}, {"bob", false}}));
    run(cases[1].call());
    EXPECT_EQ(members("t1"), (std::map<QString, bool>{{"ada", true}}));
    run(cases[2].call());
    EXPECT_FALSE(run(teams->getTeamById("t1")));
}

TEST_F(TeamUseCasesTest, DeletingATeamTakesItOutOfTheHiddenSpaces) {
    struct Case {
        const char* name;
        QStringList hidden;
        QStringList teamsOfTheUser;
        // Empty means that the use case must not write the setting at all.
        std::optional<QStringList> saved;
    };
    // In the first case T1 goes and the one team left, T2, is hidden. Keeping the personal space
    // hidden too would leave nothing to show, so it is taken out and T2 stays. In the second T1 is
    // dropped and T3 kept. In the third T1 was not hidden, so there is nothing to save.
    const Case cases[] = {
        {"the personal space goes with the last hidden team", {"personal_space", "T2"}, {"T1", "T2"}, QStringList{"T2"}},
        {"the team alone goes", {"T1", "T3"}, {"T1", "T2", "T3"}, QStringList{"T3"}},
        {"nothing to take out", {"T3"}, {"T1", "T3"}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database, so the teams of the previous case are cleared first. In
        // the first round none of them exist yet, and deleting a missing team passes without an
        // error.
        run(teams->deleteTeam("T1"));
        run(teams->deleteTeam("T2"));
        run(teams->deleteTeam("T3"));
        for (const auto& id : c.teamsOfTheUser) run(teams->createTeam(Team{id, std::nullopt, id, "ada", std::nullopt, "", ""}));
        run(spaces->setDisabledSpaces(c.hidden));
        std::vector<QStringList> writes;
        auto sub = spaces->watchDisabledSpaces().listen([&](const QStringList& v) { writes.push_back(v); });
        runPostedDeliveries();
        // The watch first delivers the list just set. Clearing it here leaves only the writes made
        // by the use case.
        writes.clear();
        // T1 still has its row at this point, as it does when the deleter runs the clean-up, so
        // the use case must leave T1 out of the remaining teams itself.
        run(UpdateDisabledSpacesWhenDeletingTeamUseCase(account, spaces, teams).call("T1"));
        runPostedDeliveries();
        if (c.saved) {
            EXPECT_EQ(run(spaces->getDisabledSpaces()), *c.saved);
            EXPECT_FALSE(writes.empty());
        } else {
            EXPECT_EQ(run(spaces->getDisabledSpaces()), c.hidden);
            EXPECT_TRUE(writes.empty());
        }
    }
    // The team deleter runs it before the team goes: T1 is the user's one team, so the personal
    // space goes with it.
    run(teams->deleteTeam("T3"));
    run(spaces->setDisabledSpaces({"personal_space", "T1"}));
    // Given straight to the handler, past the recording engine, so the result rests on the deleter
    // calling its clean-up callback.
    run(handler.call(TeamEvent(TeamEvent::Deleted{}, "T1", 3, zyn::UtcDateTime(2026, 12, 17, 10, 0))));
    EXPECT_EQ(run(spaces->getDisabledSpaces()), QStringList{});
}

TEST_F(TeamUseCasesTest, PicturesShowOnceTheirAttachmentIsThere) {
    run(teams->createTeam(Team{"t1", std::nullopt, "Crew", "ada", std::nullopt, "av1", "cv1"}));
    auto attachments = std::make_shared<ZynDatabaseAttachmentsRepository>(*database);
    std::vector<QString> avatars;
    // The two watches differ while the attachment is missing: the avatar watch stays silent, the
    // cover watch delivers an empty value.
    auto a = WatchTeamAvatarByTeamIdUseCase(attachments, teams).call("t1").listen([&](const Attachment& v) { avatars.push_back(v.id); });
    std::vector<std::optional<CoverImage>> covers;
    auto c = WatchCoverImageByTeamIdUseCase(teams).call("t1").listen([&](const auto& v) { covers.push_back(v); });
    runPostedDeliveries();
    EXPECT_TRUE(avatars.empty());
    ASSERT_EQ(covers.size(), 1u);
    EXPECT_EQ(covers[0], std::nullopt);

    store(image("av1"));
    // An attachment still uploading does not count as a cover, so the latest value stays empty
    // until the same id is stored again as uploaded.
    store(image("cv1", AttachmentUploading{0.5}));
    runPostedDeliveries();
    EXPECT_EQ(avatars, std::vector<QString>{"av1"});
    EXPECT_EQ(covers.back(), std::nullopt);
    store(image("cv1"));
    runPostedDeliveries();
    EXPECT_EQ(covers.back(), (CoverImage{"cv1", "https://example.com/cv1"}));

    // A new avatar id: the old attachment's watch ends, its later changes show nothing.
    store(image("av2"));
    run(teams->update("t1", TeamUpdate{.avatarImageId = QStringLiteral("av2")}));
    runPostedDeliveries();
    // The file name is changed so that this is a real change of the old attachment. A watch still
    // following av1 would add a third entry to the list.
    auto changed = image("av1");
    changed.fileName = QStringLiteral("other.png");
    store(changed);
    runPostedDeliveries();
    EXPECT_EQ(avatars, (std::vector<QString>{"av1", "av2"}));
}

// A collaborators service whose status the test sets; it notes its steps in the engine's list.
class SteppingCollaborators final : public CollaboratorsService {
public:
    explicit SteppingCollaborators(std::vector<QString>& steps) : steps_(steps) {}
    // Starts as not syncing, so in the test below only the two engines keep the call waiting.
    kit::BehaviorSubject<SyncingStatus> status{SyncingStatus::notSyncing};
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    QCoro::Task<CollaboratorsUpdate> requestSyncEvents() override {
        steps_.push_back(QStringLiteral("request collaborators"));
        co_return CollaboratorsUpdate{};
    }
    QCoro::Task<> handleSyncEvents(CollaboratorsUpdate) override {
        steps_.push_back(QStringLiteral("handle collaborators"));
        co_return;
    }
    kit::Stream<SyncingStatus> syncingStatus() override { return status.stream(); }
    void resetSyncingStatus() override {}

private:
    std::vector<QString>& steps_;
};

TEST(SyncTeamsWithServerTest, RequestsThenAppliesInOrderAndWaitsUntilNoneIsBusy) {
    std::vector<QString> steps;
    auto collaborators = std::make_shared<SteppingCollaborators>(steps);
    auto documents = std::make_shared<SteppingEngine<DocumentEvent>>("lists", steps);
    auto teams = std::make_shared<SteppingEngine<TeamEvent>>("teams", steps);
    SyncTeamsWithServerUseCase sync(collaborators, documents, teams);
    bool done = false;
    // The lambda object is gone at the end of this statement while its coroutine is still
    // suspended. That is why it captures nothing and takes the use case and the flag as references
    // to locals that live on.
    auto running = [](SyncTeamsWithServerUseCase& s, bool& flag) -> QCoro::Task<> {
        co_await s.call();
        flag = true;
    }(sync, done);
    runPostedDeliveries();
    // All requests come before the first handling, and both go through collaborators, lists and
    // teams in the same order.
    EXPECT_EQ(steps, (std::vector<QString>{"request collaborators", "request lists", "request teams", "handle collaborators", "handle lists",
                                           "handle teams"}));
    EXPECT_FALSE(done);
    // One idle engine is not enough: lists is done but teams is syncing, so the call keeps
    // waiting. It ends only when teams is not syncing either.
    documents->status.add(SyncingStatus::notSyncing);
    teams->status.add(SyncingStatus::syncing);
    runPostedDeliveries();
    EXPECT_FALSE(done);
    teams->status.add(SyncingStatus::notSyncing);
    run(std::move(running));
    EXPECT_TRUE(done);

    // The first failing step ends the call.
    steps.clear();
    // The failing request of the lists ends the call before teams is asked. Nothing is handled, so
    // the collaborators already fetched are not applied either.
    documents->requestFailure = std::make_exception_ptr(kit::StateError(QStringLiteral("offline")));
    EXPECT_THROW(run(sync.call()), kit::StateError);
    EXPECT_EQ(steps, (std::vector<QString>{"request collaborators", "request lists"}));
}

}  // namespace
}  // namespace quillane::testing
