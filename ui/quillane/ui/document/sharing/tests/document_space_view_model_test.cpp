/*
 * Opens a DocumentSpaceViewModel on SpaceFakes, pushes values through the fake subjects by hand
 * and checks what the getters, the `sent` record and the snackbars say afterwards. Nothing waits:
 * an emission is expected to have reached the model when add returns, and a command to have
 * finished when its call returns. Each test opens its model before it adds anything, because the
 * model subscribes while it is being opened. The row's owner, the user's teams and the document's
 * team ids arrive separately, so the tests also pin down how partial data is read.
 */
#include "ui/quillane/ui/document/sharing/document_space_view_model.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/ui/document/sharing/tests/share_fakes.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace quillane::share_testing {
namespace {

// Runs a command that finishes at once with the fakes, and tells whether it did.
bool ranToEnd(QCoro::Task<> task) {
    // A QCoro task starts when it is called and keeps the exception it ends with, so a task that
    // failed is ready too. Callers therefore look at `sent` and the snackbars to learn the
    // outcome.
    return task.isReady();
}

TEST(DocumentSpaceViewModel, TheRowFollowsTheSpaceTheListIsIn) {
    // The input half of a case is the row and the document's team ids; the user's own teams are t1
    // and t2 in each case.
    struct Case {
        const char* name;
        Document row;
        QStringList sharedWithTeams;
        std::optional<QString> spaceId;
        bool enabled, ownedByATeam, sharedWithOwnerTeam;
    };
    // The last flag needs both membership and a grant. With owner t1 and grants {t9, t1} it is
    // true, with grants {t2} it is false, and with owner tx it stays false although tx has a
    // grant, because tx is not among t1 and t2.
    const Case cases[] = {
        {"personal list", ownedBy("L", "Trip", "me", OwnerType::account), {"t1"}, "personal_space", true, false, false},
        {"a team of the user, shared with it", ownedBy("L", "Trip", "t1", OwnerType::team), {"t9", "t1"}, "t1", true, true, true},
        {"a team of the user, not shared with it", ownedBy("L", "Trip", "t1", OwnerType::team), {"t2"}, "t1", true, true, false},
        {"a team the user is not in, shared with it", ownedBy("L", "Trip", "tx", OwnerType::team), {"tx"}, "tx", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpaceFakes f;
        auto model = f.open();
        int notifications = 0;
        model->addListener([&] { ++notifications; });
        EXPECT_FALSE(model->spaceId()) << "nothing before the list's row";
        EXPECT_FALSE(model->enabled());
        EXPECT_FALSE(model->ownedByATeam());
        f.userTeams.add({team("t1", "Design"), team("t2", "Ops")});
        f.teamIds.add(c.sharedWithTeams);
        // Indexing the map is valid only because open() made the model watch "L", which created
        // the subject; an id that nobody watched would yield a null pointer here.
        f.rows["L"]->add(c.row);
        EXPECT_EQ(model->spaceId(), c.spaceId);
        EXPECT_EQ(model->documentTitle(), QString("Trip"));
        EXPECT_EQ(model->enabled(), c.enabled);
        EXPECT_EQ(model->ownedByATeam(), c.ownedByATeam);
        EXPECT_EQ(model->documentSharedWithOwnerTeam(), c.sharedWithOwnerTeam);
        // One notification for each of the three adds above: user teams, team ids, row.
        EXPECT_EQ(notifications, 3);
        f.rows["L"]->add(std::nullopt);
        EXPECT_EQ(model->spaceId(), c.spaceId) << "a missing row is ignored";
        EXPECT_EQ(notifications, 3);
    }
    // Fresh fakes, now with the row ahead of the user's teams, since the two streams may answer in
    // either order.
    SpaceFakes f;
    auto model = f.open();
    f.rows["L"]->add(ownedBy("L", "Trip", "t1", OwnerType::team));
    EXPECT_FALSE(model->enabled()) << "a team is usable only once the user's teams say it is theirs";
    f.userTeams.add({team("t1", "Design")});
    EXPECT_TRUE(model->enabled());
    f.rows["L"]->add(ownedBy("L", "Trip", "me", OwnerType::account));
    EXPECT_EQ(model->spaceId(), std::optional<QString>("personal_space")) << "a move shows once the row comes back";
    // open() has already initialized this model, and a second initialize must be refused.
    EXPECT_THROW(model->initialize("L", {}), std::logic_error);
}

TEST(DocumentSpaceViewModel, TeamNamesAndAvatarsComeFromTheUsersTeamsThenTheCollaboratorsTeams) {
    SpaceFakes f;
    auto model = f.open();
    f.userTeams.add({team("t1", "Design"), team("t2", "")});
    // t1 is in both lists under different names, which shows the order of lookup: the name comes
    // from the user's list, while the avatar falls back to this one. tx is known only here, and ty
    // has no avatar address.
    f.collaboratorTeams.add({collaboratorTeam("t1", "Old design", "https://img/old.png"), collaboratorTeam("tx", "Partners", "https://img/tx.png"),
                             collaboratorTeam("ty", "Nameless")});
    EXPECT_EQ(model->getSelectableTeamIds(), (QStringList{"t1", "t2"})) << "the user's teams, in the watch's order";
    EXPECT_EQ(model->getTeamName("t1"), std::optional<QString>("Design"));
    EXPECT_EQ(model->getTeamName("t2"), std::optional<QString>("")) << "a nameless team of the user is still found";
    EXPECT_EQ(model->getTeamName("tx"), std::optional<QString>("Partners"));
    EXPECT_EQ(model->getTeamName("tz"), std::nullopt);
    EXPECT_EQ(model->getTeamAvatarUrl("t1"), std::optional<QString>("https://img/old.png")) << "until the team's own avatar is known";
    EXPECT_EQ(model->getTeamAvatarUrl("ty"), std::nullopt) << "no address is no avatar";
    EXPECT_EQ(model->getTeamAvatarUrl("tz"), std::nullopt);

    EXPECT_EQ(f.avatarWatches, (QStringList{"t1", "t2"}));
    f.avatars["t1"]->add(QStringLiteral("https://img/t1.png"));
    EXPECT_EQ(model->getTeamAvatarUrl("t1"), std::optional<QString>("https://img/t1.png"));
    // t1 changes place but stays in the list, so its running watch must survive; only t3 is new
    // and adds an entry to avatarWatches.
    f.userTeams.add({team("t2", "Ops"), team("t1", "Design"), team("t3", "New")});
    EXPECT_EQ(f.avatarWatches, (QStringList{"t1", "t2", "t3"})) << "one watch per team, kept while the team stays";
    EXPECT_EQ(model->getSelectableTeamIds(), (QStringList{"t2", "t1", "t3"}));
    f.userTeams.add({team("t2", "Ops")});
    EXPECT_EQ(model->getTeamAvatarUrl("t1"), std::optional<QString>("https://img/old.png")) << "a team that left drops its avatar";
    int notifications = 0;
    // Added after the emissions above, so the counter sees only what follows.
    model->addListener([&] { ++notifications; });
    // The subject outlives the model's subscription because the fakes own it, so a late address
    // can still be sent to see whether anybody listens.
    f.avatars["t1"]->add(QStringLiteral("https://img/late.png"));
    EXPECT_EQ(notifications, 0) << "the dropped watch is cancelled";
    f.userTeams.add({team("t2", "Ops"), team("t1", "Design")});
    // The record now reads t1, t2, t3, t1: t2 stayed throughout and was not watched again.
    EXPECT_EQ(f.avatarWatches.count("t1"), 2) << "a team that comes back is watched again";
    model->dispose();
    f.avatars["t1"]->add(QStringLiteral("https://img/after.png"));
    f.rows["L"]->add(ownedBy("L", "Trip", "t1", OwnerType::team));
    EXPECT_EQ(notifications, 1) << "only the re-added team; nothing after dispose";
}

TEST(DocumentSpaceViewModel, MovingTheListChangesItsOwnerEvenToTheSameSpaceAndReportsRefusals) {
    SpaceFakes f;
    auto model = f.open();
    f.userTeams.add({team("t1", "Design")});
    f.rows["L"]->add(ownedBy("L", "Trip", "me", OwnerType::account));
    // The fake records the request without sending a new row, so the list still counts as personal
    // when the next line picks the personal space. That second call is the one that asks for the
    // space the list is already in.
    EXPECT_TRUE(ranToEnd(model->selectSpace("t1")));
    EXPECT_TRUE(ranToEnd(model->selectSpace("personal_space")));
    // A team is passed on by its id, while "personal_space" reaches the fake as no team, which it
    // writes down as "account".
    EXPECT_EQ(f.sent, (QStringList{"owner:L:t1", "owner:L:account"})) << "the current space is sent again";
    EXPECT_EQ(model->spaceId(), std::optional<QString>("personal_space")) << "the row shows what the watch says, not what was asked";
    EXPECT_TRUE(f.snackbars.empty()) << "success shows nothing";

    struct Failure {
        std::exception_ptr error;
        const char* message;
    };
    // A lost connection has its own wording here, different from the offline message of the
    // sharing commands below.
    const Failure failures[] = {
        {std::make_exception_ptr(CannotReachServerException()),
         "We couldn't reach our servers. Please check your internet connection and try again."},
        {std::make_exception_ptr(ServerRejectedEventException(409)), "Could not change the ownership of the list. Please try again."},
    };
    for (const Failure& failure : failures) {
        // Snackbars pile up in the fakes, so each round starts from an empty list to make the
        // count of one meaningful.
        f.snackbars.clear();
        f.failure = failure.error;
        EXPECT_TRUE(ranToEnd(model->selectSpace("t1")));
        ASSERT_EQ(f.snackbars.size(), 1u);
        EXPECT_EQ(f.snackbars[0].first, QString(failure.message));
        EXPECT_EQ(f.snackbars[0].second, ShareSnackbarType::error);
    }
    f.failure = std::make_exception_ptr(std::runtime_error("bug"));
    f.snackbars.clear();
    std::exception_ptr reported;
    // Started detached because ranToEnd would drop the exception along with the task; the hook
    // receives it before startDetached returns, so `reported` can be checked at once.
    kit::startDetached(model->selectSpace("t1"), [&](std::exception_ptr error) { reported = error; });
    EXPECT_TRUE(reported) << "other failures reach the error hook";
    EXPECT_TRUE(f.snackbars.empty());
}

TEST(DocumentSpaceViewModel, SharingWithTheOwnerTeamOnlyForItsMembersWithTheirSnackbars) {
    SpaceFakes f;
    auto model = f.open();
    f.userTeams.add({team("t1", "Design")});
    // The model can name tx through this list, yet that does not make the user a member: only the
    // user's own teams count for the commands.
    f.collaboratorTeams.add({collaboratorTeam("tx", "Partners")});
    f.rows["L"]->add(ownedBy("L", "Trip", "tx", OwnerType::team));
    EXPECT_TRUE(ranToEnd(model->shareDocumentWithOwnerTeam()));
    EXPECT_TRUE(ranToEnd(model->unshareDocumentWithOwnerTeam()));
    f.rows["L"]->add(ownedBy("L", "Trip", "me", OwnerType::account));
    EXPECT_TRUE(ranToEnd(model->shareDocumentWithOwnerTeam()));
    EXPECT_TRUE(f.sent.isEmpty()) << "neither another team's list nor a personal one";

    f.rows["L"]->add(ownedBy("L", "Trip", "t1", OwnerType::team));
    EXPECT_TRUE(ranToEnd(model->shareDocumentWithOwnerTeam()));
    EXPECT_TRUE(ranToEnd(model->unshareDocumentWithOwnerTeam()));
    EXPECT_EQ(f.sent, (QStringList{"share:L:t1", "unshare:L:t1"}));
    // The snackbars were not cleared since the start, so this also proves that the three ignored
    // commands above showed nothing.
    ASSERT_EQ(f.snackbars.size(), 1u) << "only sharing says it succeeded";
    EXPECT_EQ(f.snackbars[0].first, QString("Trip has been shared with Design"));
    EXPECT_EQ(f.snackbars[0].second, ShareSnackbarType::success);

    // `share` picks the command, since the same rejection is worded differently for sharing and
    // unsharing.
    struct Failure {
        bool share;
        std::exception_ptr error;
        const char* message;
    };
    const Failure failures[] = {
        {true, std::make_exception_ptr(CannotReachServerException()), "It seems you are offline. Please try again once you are online again."},
        {true, std::make_exception_ptr(ServerRejectedEventException(409)), "Could not share the list. Please try again."},
        {false, std::make_exception_ptr(CannotReachServerException()), "It seems you are offline. Please try again once you are online again."},
        {false, std::make_exception_ptr(ServerRejectedEventException(409)), "Could not unshare the list. Please try again."},
    };
    // The list still belongs to t1, a team of the user, so each command passes the membership
    // check and reaches the fake that throws.
    for (const Failure& failure : failures) {
        f.snackbars.clear();
        f.failure = failure.error;
        EXPECT_TRUE(ranToEnd(failure.share ? model->shareDocumentWithOwnerTeam() : model->unshareDocumentWithOwnerTeam()));
        ASSERT_EQ(f.snackbars.size(), 1u) << failure.message;
        EXPECT_EQ(f.snackbars[0].first, QString(failure.message));
        EXPECT_EQ(f.snackbars[0].second, ShareSnackbarType::error);
    }
}

}  // namespace
}  // namespace quillane::share_testing
