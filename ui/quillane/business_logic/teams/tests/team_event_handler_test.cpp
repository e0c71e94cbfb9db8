// Team events applied to the teams and memberships of a real database file.
#include "ui/quillane/business_logic/teams/team_sync_parts.h"

#include "kit/async/fake_clock.h"
#include "kit/async/wait.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/database/zyn_database.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <map>

namespace quillane::testing {
namespace {

// A fixed event time, so that the stored deleted_at can be compared exactly.
const zyn::UtcDateTime kHandledAt(2026, 12, 17, 8, 30);

class TeamEventHandlerTest : public ::testing::Test {
protected:
    TeamEventHandlerTest() { database->sql(); }

    template <class T>
    T await(QCoro::Task<T> task) {
        return kit::runPostedUntilDone(std::move(task), 2000);
    }
    // Waits until the handler is done, so the queries that follow see its writes.
    void apply(TeamEvent event) { await(handler.call(std::move(event))); }
    // Every event made here is about team "t" and has "ada" as its actor, which is why ada becomes
    // the author of each created team.
    static TeamEvent event(TeamEvent::Case c, std::optional<std::int64_t> sequenceId = std::nullopt) {
        return TeamEvent(std::move(c), "t", sequenceId, kHandledAt, std::nullopt, QStringLiteral("ada"));
    }
    // The team's memberships: account id → accepted.
    std::map<QString, bool> members() {
        std::map<QString, bool> found;
        // Reads the table directly, so the memberships of a deleted team, which the repository
        // hides, can still be checked.
        for (const auto& row : database->sql().select(QStringLiteral("SELECT user_id, invite_accepted FROM teams_users WHERE team_id = 't'")))
            found[row.text("user_id")] = row.integer("invite_accepted") != 0;
        return found;
    }
    // Also finds a team marked as deleted. The row has to exist, so after a permanent deletion use
    // teamRows() instead.
    kit::SqlRow team() { return database->sql().select(QStringLiteral("SELECT * FROM teams WHERE id = 't'")).at(0); }
    std::int64_t teamRows() { return database->sql().select(QStringLiteral("SELECT COUNT(*) AS n FROM teams")).at(0).integer("n"); }

    // Declared before the database so that it is destroyed after it: the folder must outlast the
    // open file.
    QTemporaryDir dir;
    std::shared_ptr<ZynDatabase> database = std::make_shared<ZynDatabase>(dir.filePath(ZynDatabase::fileName));
    std::shared_ptr<ZynTeamsRepository> teams = std::make_shared<ZynTeamsRepository>(*database);
    // The ids given to the deleter's callback, in order and with repeats, so a test can count the
    // calls.
    QStringList undisabled;
    std::shared_ptr<TeamDeleter> deleter = std::make_shared<TeamDeleter>(
        std::make_shared<EventConsistencyChecker>(), teams, [this](QString id) -> QCoro::Task<> {
            undisabled.push_back(id);
            co_return;
        });
    TeamEventHandler handler{deleter, teams};
};

TEST_F(TeamEventHandlerTest, ACreatedTeamHasItsAuthorAcceptedAndItsMembersInvited) {
    // First the team as made locally, with no sequence id. The same team then comes again with
    // number 1 and two members, which adds to the memberships without doubling ada's.
    apply(event(TeamEvent::Created{"Team", {}, "", "cover"}));
    EXPECT_EQ(members(), (std::map<QString, bool>{{"ada", true}}));
    apply(event(TeamEvent::Created{"Team", {"m1", "m2"}, "", "cover"}, 1));
    EXPECT_EQ(members(), (std::map<QString, bool>{{"ada", true}, {"m1", false}, {"m2", false}}));
    EXPECT_EQ(team().integer("sequence_id"), 1);

    apply(event(TeamEvent::InviteAccepted{"m1"}, 2));
    apply(event(TeamEvent::MemberInvited{"m1"}, 3));  // already accepted: stays so
    apply(event(TeamEvent::InviteAccepted{"nobody"}, 4));  // no row made
    apply(event(TeamEvent::MemberRemoved{"m2"}, 5));
    EXPECT_EQ(members(), (std::map<QString, bool>{{"ada", true}, {"m1", true}}));
    EXPECT_EQ(team().integer("sequence_id"), 5);

    const auto model = await(teams->getTeamById("t"));
    ASSERT_TRUE(model.has_value());
    EXPECT_EQ(*model, (TeamModel{"t", "ada", "Team", "", "cover", 2, std::nullopt}));
}

TEST_F(TeamEventHandlerTest, RowChangesDeletionAndRestoring) {
    // Created without a sequence id, so each number checked below must come from the event just
    // applied.
    apply(event(TeamEvent::Created{"Team", {"m1"}, "", ""}));
    const struct {
        TeamEvent event;
        const char* column;
        const char* value;
    } cases[] = {
        {event(TeamEvent::NameChanged{"Renamed"}, 2), "name", "Renamed"},
        {event(TeamEvent::AvatarImageChanged{"a1"}, 3), "avatar_image_id", "a1"},
        {event(TeamEvent::CoverImageChanged{"c1"}, 4), "cover_image_id", "c1"},
    };
    for (const auto& c : cases) {
        apply(c.event);
        EXPECT_EQ(team().text(c.column), c.value);
        // The changed column and the sequence id have to move together. After NameChanged at 2,
        // the name is "Renamed" and the id is 2.
        EXPECT_EQ(team().integer("sequence_id"), *c.event.sequenceId());
    }
    // Only the number moves, from 4 to 9. The name set earlier has to stay.
    apply(event(TeamEvent::SequenceIdChanged{}, 9));
    EXPECT_EQ(team().integer("sequence_id"), 9);
    EXPECT_EQ(team().text("name"), "Renamed");

    // This deletion is a mark: the repository no longer returns the team, but its row stays, with
    // the event's time in deleted_at, and so do the memberships of ada and m1.
    apply(event(TeamEvent::Deleted{}, 10));
    EXPECT_EQ(await(teams->getTeamById("t")), std::nullopt);
    EXPECT_EQ(team().text("deleted_at"), kHandledAt.toIso8601String());
    EXPECT_EQ(members().size(), 2u);
    EXPECT_EQ(undisabled, QStringList{"t"});
    // Deleted teams still count for the sync.
    EXPECT_EQ(await(teams->getAllTeamsReferences()), (std::vector<EventReference>{{"t", 10}}));

    // Takes the mark back, which works because the row was kept.
    apply(event(TeamEvent::Undeleted{}, 11));
    EXPECT_TRUE(await(teams->getTeamById("t")).has_value());

    // Now the row and its memberships go, and the deleter's callback runs a second time for the
    // same team.
    apply(event(TeamEvent::PermanentlyDeleted{}, 12));
    EXPECT_EQ(teamRows(), 0);
    EXPECT_TRUE(members().empty());
    EXPECT_EQ(undisabled, (QStringList{"t", "t"}));
}

// The server's full state replaces the memberships: members it drops go, pending ones it
// lists as members become accepted, and an acceptance applied here first is not undone.
TEST_F(TeamEventHandlerTest, ASnapshotIsTheTeamsWholeMembership) {
    // Starts with ada accepted and three invitations pending. The next event accepts one of them,
    // before the server's snapshot knows of it.
    apply(event(TeamEvent::Created{"Team", {"pending-then-member", "removed", "accepted-here"}, "", ""}, 1));
    apply(event(TeamEvent::InviteAccepted{"accepted-here"}, 2));
    // The snapshot still lists "accepted-here" as invited, yet it stays accepted. "removed" is in
    // neither list and goes. ada is in neither list too, but stays as the event's actor.
    apply(event(TeamEvent::Snapshot{"Server's", {"pending-then-member", "new-member"}, {"accepted-here", "new-invitee"}, "a", "c"}, 5));
    EXPECT_EQ(members(), (std::map<QString, bool>{{"ada", true},
                                                  {"pending-then-member", true},
                                                  {"new-member", true},
                                                  {"accepted-here", true},
                                                  {"new-invitee", false}}));
    EXPECT_EQ(team().text("name"), "Server's");
    EXPECT_EQ(team().integer("sequence_id"), 5);
}

// A fetched snapshot stands for the team's history up to it: the next look at the same
// snapshot finds no gap, whatever the checker knew of the team before.
TEST_F(TeamEventHandlerTest, AFetchedSnapshotLeavesNoGapBehindIt) {
    // The checker ends with the larger of what it knew and the snapshot's id less one. Known 1 and
    // snapshot 5 give 4, while known 7 and snapshot 5 stay at 7, so a late snapshot never moves it
    // back. A team it does not know counts as 0: a first event at 1 is no gap, but a snapshot at 3
    // is.
    const struct {
        const char* name;
        std::optional<std::int64_t> knownBefore;
        std::int64_t snapshotSequenceId;
        bool gapBefore;
        std::int64_t recorded;  // the last sequence id the checker holds once the snapshot is taken
    } cases[] = {
        {"an unknown team", std::nullopt, 3, true, 2},
        {"a known team behind it", 1, 5, true, 4},
        {"a known team just before it", 4, 5, false, 4},
        {"a known team already past it", 7, 5, false, 7},
        {"an unknown team's first event", std::nullopt, 1, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto checker = std::make_shared<EventConsistencyChecker>();
        if (c.knownBefore) checker->setLastSequenceId("t", *c.knownBefore);
        TeamDeleter teamDeleter(checker, teams, [](QString) -> QCoro::Task<> { co_return; });
        const std::vector<EventReference> snapshot{{"t", c.snapshotSequenceId}};
        // Asked of a copy, so that nothing this look may record reaches the checker examined
        // below.
        EXPECT_EQ(!EventConsistencyChecker(*checker).detectInconsistencies(snapshot).empty(), c.gapBefore);
        teamDeleter.acceptSnapshot("t", c.snapshotSequenceId);
        EXPECT_EQ(checker->lastSequenceId("t"), c.recorded);
        // The same question that found a gap before must find none now.
        EXPECT_TRUE(checker->detectInconsistencies(snapshot).empty());
    }
}

TEST(TeamEventDefaultUpdaterTest, EmptyActorAndTimeAreFilled) {
    kit::FakeClock clock;
    // Puts the fake clock in place of the real one. It stands still, so the time the updater fills
    // in equals the one read for the expected event.
    kit::ClockScope scope(clock, clock);
    const auto account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    account->setAccountId("me");
    const TeamEventDefaultUpdater updater(account);
    const TeamEvent local(TeamEvent::NameChanged{"n"}, "t");
    // Only the actor and the time are filled in. The sequence id and the origin stay unset.
    EXPECT_EQ(updater.call(local), TeamEvent(TeamEvent::NameChanged{"n"}, "t", std::nullopt,
                                             zyn::UtcDateTime::fromMicrosecondsSinceEpoch(clock.nowMicros()), std::nullopt, "me"));
    // An event that has both already comes back unchanged: "other" is not replaced by "me".
    const TeamEvent stamped(TeamEvent::NameChanged{"n"}, "t", 3, kHandledAt, std::nullopt, QStringLiteral("other"));
    EXPECT_EQ(updater.call(stamped), stamped);
}

}  // namespace
}  // namespace quillane::testing
