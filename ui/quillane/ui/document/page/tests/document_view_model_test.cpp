/*
 * Checks the list page's model from the outside: values go in through the subjects of Fakes, and
 * getters, snackbars and recorded commands are read right after, without an event loop. The order
 * of the adds matters, since the model watches some subjects only once an earlier value has given
 * it their id, such as a parent's row. Time moves only through the fake clock, which the title
 * test uses to end the quiet periods. The last test needs no model and checks the conversion of a
 * meeting to its stub.
 */
#include "ui/quillane/ui/document/page/document_view_model.h"

#include "ui/quillane/ui/document/page/tests/document_fakes.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/ui/document/page/meeting_stub.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

namespace quillane {
namespace {

using namespace quillane::testing;

// Walks one model through its states in turn; each add changes one input, so each expectation
// shows what that input decides.
TEST(DocumentViewModel, StateFollowsRowLoadingFilterAndSpace) {
    Fakes f;
    auto model = f.open("L");
    EXPECT_EQ(model->state(), State::loading);
    f.rows["L"]->add(row("L"));
    EXPECT_EQ(model->state(), State::loading) << "the hidden task ids have not come in";
    f.filtered.add({});
    EXPECT_EQ(model->state(), State::filteredTasksLoaded);
    // The row from row() counts as part of the personal space, so disabling that space blocks the
    // list although its row and filter are in.
    f.disabled.add({DocumentViewModel::personalSpaceId});
    EXPECT_EQ(model->state(), State::spaceDisabled);
    // Lifts the block again, so that the states below come from the archived row and not from the
    // space.
    f.disabled.add({});
    Document archived = row("L");
    archived.archivedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1);
    f.rows["L"]->add(archived);
    EXPECT_EQ(model->state(), State::loading) << "not found only once loading has ended";
    f.loading.add(false);
    EXPECT_EQ(model->state(), State::notFound);
    EXPECT_EQ(toString(model->state()), QString("DocumentViewModelState.notFound"));
}

// Runs the whole access request once per result. The empty message for alreadyHasAccess stands for
// no snackbar at all.
TEST(DocumentViewModel, AccessByLinkKeepsLoadingAndReportsEachResult) {
    const std::pair<RequestDocumentAccessResult, const char*> table[] = {
        {RequestDocumentAccessResult::granted, "You're now a collaborator on this list"},
        {RequestDocumentAccessResult::deniedInvalidToken, "The link is invalid or has expired"},
        {RequestDocumentAccessResult::deniedOnlyCollaborators, "Only collaborators can access this list"},
        {RequestDocumentAccessResult::errorUnknown, "Failed to grant access to the list"},
        {RequestDocumentAccessResult::alreadyHasAccess, ""},
    };
    for (const auto& [result, message] : table) {
        Fakes f;
        f.accessResult = result;
        auto model = f.open("L", QStringLiteral("tok"));
        f.rows["L"]->add(std::nullopt);  // no row until access is granted
        f.filtered.add({});
        EXPECT_EQ(model->state(), State::loading) << "an access request runs";
        EXPECT_TRUE(f.accessRequests.empty()) << "the server is asked only after loading";
        // The end of loading starts the request, and the fake answers within this call, so the
        // result can be checked on the next line.
        f.loading.add(false);
        ASSERT_EQ(f.accessRequests.size(), 1u);
        EXPECT_EQ(f.accessRequests[0].second, QString("tok"));
        if (QString(message).isEmpty()) {
            EXPECT_TRUE(f.snackbars.empty());
        } else {
            ASSERT_EQ(f.snackbars.size(), 1u) << message;
            EXPECT_EQ(f.snackbars[0].second, QString(message));
            EXPECT_EQ(f.snackbars[0].first, isError(result) ? DocumentSnackbarKind::error : DocumentSnackbarKind::success);
        }
        // An error result ends in notFound at once; the others keep loading until the list's row
        // arrives.
        EXPECT_EQ(model->state(), isError(result) ? State::notFound : State::loading) << message;
        // Sent for each result, so the row opens the list whichever state the request left behind.
        f.rows["L"]->add(row("L"));
        EXPECT_EQ(model->state(), State::filteredTasksLoaded) << "the next row ends the request";
    }
}

// Switches the parent from A to B and then to none. The subject for a parent's row exists only
// after its id has come in, so the id is added first each time.
TEST(DocumentViewModel, ParentFollowsTheLatestParentId) {
    Fakes f;
    auto model = f.open("S");
    f.parents["S"]->add(QStringLiteral("A"));
    f.rows["A"]->add(row("A", "Old parent"));
    ASSERT_TRUE(model->parentDocument());
    EXPECT_EQ(model->parentDocument()->title, QString("Old parent"));
    f.parents["S"]->add(QStringLiteral("B"));
    f.rows["B"]->add(row("B", "New parent"));
    EXPECT_EQ(model->parentDocument()->title, QString("New parent"));
    // The subject of A still exists in the map although the model has moved on; a value from it
    // must not overwrite B.
    f.rows["A"]->add(row("A", "Old parent renamed"));
    EXPECT_EQ(model->parentDocument()->title, QString("New parent")) << "the old parent's watch has ended";
    f.parents["S"]->add(std::nullopt);
    EXPECT_FALSE(model->parentDocument());
}

// The forest is R over P over C, so the ancestors of C are R and P, without C itself.
TEST(DocumentViewModel, AncestorsRootFirstAndTheWatchStaysWhileTheIdsDo) {
    Fakes f;
    auto model = f.open("C");
    Forest forest;
    forest.addNode("R");
    forest.addChild("R", "P");
    forest.addChild("P", "C");
    f.forest.add(forest);
    // count looks without inserting, so this proves that the model asked for exactly these ids in
    // root-first order.
    ASSERT_TRUE(f.rowsByIds.count("R,P"));
    // The rows come in the opposite order on purpose: the result must follow the forest, not the
    // answer.
    f.rowsByIds["R,P"]->add({row("P", "Parent"), row("R", "Root")});
    ASSERT_EQ(model->ancestors().size(), 2u);
    EXPECT_EQ(model->ancestors()[0], (DocumentAncestor{"R", "Root", std::nullopt}));
    EXPECT_EQ(model->ancestors()[1].title, QString("Parent"));
    // An unrelated root leaves C's ancestor ids at R and P, so the running watch has no reason to
    // change.
    forest.addNode("other");
    f.forest.add(forest);
    f.rowsByIds["R,P"]->add({row("P", "Renamed"), row("R", "Root")});
    EXPECT_EQ(model->ancestors()[1].title, QString("Renamed")) << "the running watch carries the rename";
}

// Combines the row, the users, the subscribers and the present ids. The list is private until the
// subscribers are known, even with another user as its author.
TEST(DocumentViewModel, CollaboratorsPresenceAndPrivacy) {
    Fakes f;
    auto model = f.open("L");
    Document d = row("L");
    d.authorId = QStringLiteral("author");
    f.rows["L"]->add(d);
    EXPECT_TRUE(model->isPrivate());
    f.users.add({user("me", "Alice"), user("author", "Ann"), user("bob", "Bob")});
    // "ghost" has no user and drops out; the author is no subscriber but is still listed. That
    // gives three entries: bob, me and author.
    f.subscribers.add({"bob", "ghost", "me"});
    model->handlePresentUsersChanged({"bob"});
    const std::vector<DocumentCollaborator> list = model->documentCollaborators();
    ASSERT_EQ(list.size(), 3u) << "a subscriber without a user is left out";
    EXPECT_EQ(list[0].userStub.userId, QString("bob"));
    EXPECT_TRUE(list[0].isPresent);
    EXPECT_EQ(list[1].userStub.displayName, QString("Alice"));
    EXPECT_EQ(list[2].userStub.userId, QString("author"));
    EXPECT_TRUE(model->hasCollaborators());
    EXPECT_FALSE(model->isPrivate());
    EXPECT_FALSE(model->currentUserIsAuthor());
}

// A list can name a team that the user's teams do not contain. The model then still gives a team
// space, with the id from the row and an empty name, and its owner is not effective.
TEST(DocumentViewModel, TeamSpaceWithoutMembershipIsProvisional) {
    Fakes f;
    auto model = f.open("L");
    Document d = row("L");
    d.ownerType = OwnerType::team;
    d.ownerId = QStringLiteral("t1");
    f.rows["L"]->add(d);
    f.teams.add({TeamModel{"t2", "x", "Other"}});
    auto space = model->documentSpaceModel();
    ASSERT_TRUE(space && std::holds_alternative<DocumentTeamSpaceModel>(*space));
    EXPECT_EQ(std::get<DocumentTeamSpaceModel>(*space), (DocumentTeamSpaceModel{"t1", "", std::nullopt, false}));
    EXPECT_FALSE(model->determineOwner()->isEffective());
    // Once t1 is among the teams the name is filled in and the owner becomes effective, with no
    // new row needed.
    f.teams.add({TeamModel{"t1", "x", "Design"}});
    EXPECT_EQ(std::get<DocumentTeamSpaceModel>(*model->documentSpaceModel()).spaceName, QString("Design"));
    EXPECT_TRUE(model->determineOwner()->isEffective());
}

// Checks both sides of the nesting limit, for a new sublist and for a moved one that brings its
// own sublists.
TEST(DocumentViewModel, NestingLimitCountsAncestorsAndTheMovedSubtree) {
    struct Case {
        int ancestors;
        bool withSubtree;  // a sublist with children and grandchildren (depth 3)
        bool allowed;
    };
    // The ancestors, the list itself and the added depth may make ten levels together: 8 + 1 + 1 =
    // 10 passes and 9 + 1 + 1 = 11 does not; with the subtree of depth 3, 6 + 1 + 3 = 10 passes
    // and 7 + 1 + 3 = 11 does not.
    const Case table[] = {{0, false, true}, {8, false, true}, {9, false, false}, {6, true, true}, {7, true, false}};
    for (const Case& c : table) {
        Fakes f;
        auto model = f.open("L");
        EXPECT_FALSE(model->validateAddingSublist());
        EXPECT_EQ(f.nestingRefusals, 0) << "no forest yet: refused without telling";
        Forest forest;
        QStringList chain;
        for (int i = 0; i < c.ancestors; ++i) chain.append(QString("a%1").arg(i));
        // The open list ends the chain, so the entries before it are its ancestors, root first.
        chain.append("L");
        forest.addNode(chain[0]);
        for (int i = 1; i < chain.size(); ++i) forest.addChild(chain[i - 1], chain[i]);
        // S is a root of its own with S1 and S2 below it, so it adds three levels without touching
        // the chain of L.
        forest.addNode("S");
        forest.addChild("S", "S1");
        forest.addChild("S1", "S2");
        f.forest.add(forest);
        std::vector<Document> rows;
        for (int i = 0; i < c.ancestors; ++i) rows.push_back(row(chain[i]));
        // Skipped without ancestors, as there are then no parent rows to deliver.
        if (c.ancestors) f.rowsByIds[chain.mid(0, c.ancestors).join(',')]->add(rows);
        ASSERT_EQ(static_cast<int>(model->ancestors().size()), c.ancestors);
        const bool allowed = c.withSubtree ? model->validateAddingSublist(QStringLiteral("S")) : model->validateAddingSublist();
        EXPECT_EQ(allowed, c.allowed) << c.ancestors << " " << c.withSubtree;
        // One refusal at most: the earlier call, made before the forest came in, must not have
        // counted.
        EXPECT_EQ(f.nestingRefusals, c.allowed ? 0 : 1);
    }
}

// Pending titles are kept per list and are not tied to a model. A's title is typed at 0 ms and due
// at 400, B's is typed at 100 and due at 500.
TEST(DocumentViewModel, TitlesOfTwoListsWithinTheDelayAreBothSentOnce) {
    Fakes f;
    auto first = f.open("A");
    auto second = f.open("B");
    f.rows["A"]->add(row("A", "a"));
    f.rows["B"]->add(row("B", "b"));
    first->updateTitle("a");
    EXPECT_FALSE(f.titleSends->isPending("A")) << "the same title sends nothing";
    first->updateTitle("Tr");
    // Replaces the pending "Tr", so only "Trip" is sent. The model shows the new title at once,
    // before any row confirms it.
    first->updateTitle("Trip");
    EXPECT_EQ(first->title(), QString("Trip"));
    f.clock.elapse(std::chrono::milliseconds(100));
    second->updateTitle("Groceries");
    first.reset();  // the page closes before the delay ends
    // The clock now stands at 499 ms: past A's 400, one short of B's 500.
    f.clock.elapse(std::chrono::milliseconds(399));
    ASSERT_EQ(f.titles.size(), 1u);
    EXPECT_EQ(f.titles[0], std::make_pair(QString("A"), QString("Trip")));
    f.clock.elapse(std::chrono::milliseconds(1));
    ASSERT_EQ(f.titles.size(), 2u);
    EXPECT_EQ(f.titles[1], std::make_pair(QString("B"), QString("Groceries")));
}

// A title of spaces only counts as blank. When the page closes, such a list gets a default title,
// but a list whose deletion the model has seen is left alone.
TEST(DocumentViewModel, ClosingRetitlesABlankLoadedListUnlessItsDeletionWasSeen) {
    for (const bool deleted : {false, true}) {
        Fakes f;
        auto model = f.open("L");
        f.rows["L"]->add(row("L", "  "));
        if (deleted) {
            Document d = row("L", "  ");
            d.deletedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1);
            f.rows["L"]->add(d);
        }
        // The clock does not move in this test: the new title must be sent by the time dispose
        // returns, not after the typing delay.
        model->dispose();
        if (deleted) {
            EXPECT_TRUE(f.titles.empty());
        } else {
            ASSERT_EQ(f.titles.size(), 1u);
            EXPECT_EQ(f.titles[0].second, QString("Untitled list"));
        }
    }
}

// The model's star changes only when the watch reports it, and the toggle picks its command from
// that star.
TEST(DocumentViewModel, StarringShowsTheTitleInASnackbarAndUnstarringNothing) {
    Fakes f;
    auto model = f.open("L");
    f.rows["L"]->add(row("L", "Trip"));
    model->toggleDocumentStarState();
    ASSERT_EQ(f.snackbars.size(), 1u);
    EXPECT_EQ(f.snackbars[0].second, QString("Trip added to your favorites"));
    EXPECT_FALSE(model->isStarred()) << "the star follows the watch only";
    // Without this value the model would still count the list as not starred, and the second
    // toggle would not unstar it.
    f.star.add(DocumentStarState::starred);
    model->toggleDocumentStarState();
    EXPECT_EQ(f.starred, std::vector<QString>{"L"});
    EXPECT_EQ(f.unstarred, std::vector<QString>{"L"});
    EXPECT_EQ(f.snackbars.size(), 1u);
}

// Each command must carry the id of the open list. The fakes finish within the call, so their
// records can be read straight away.
TEST(DocumentViewModel, MenuCommandsActOnThisList) {
    Fakes f;
    auto model = f.open("L");
    model->markTasksInDocumentIncomplete();
    EXPECT_EQ(f.incomplete, std::vector<QString>{"L"});
    EXPECT_EQ(f.tracked, std::vector<QString>{"Mark all incomplete"});
    // The fake print reports an error, which the model must pass on as an error snackbar.
    model->printDocument();
    EXPECT_EQ(f.printed, std::vector<QString>{"L"});
    ASSERT_EQ(f.snackbars.size(), 1u);
    EXPECT_EQ(f.snackbars[0], std::make_pair(DocumentSnackbarKind::error, QString("Unable to fetch the print page!")));
    model->deleteDocument();
    ASSERT_EQ(f.deleted.size(), 1u);
    EXPECT_EQ(f.deleted[0], std::make_pair(QString("L"), QString("DocumentPage/DeleteDocumentPopoverTile/popover item")));
    EXPECT_TRUE(model->leave().isReady());
    EXPECT_EQ(f.left, std::vector<QString>{"L"});
}

// The meeting of this list, as its watch gives it: a repeat of the same meeting tells no one.
TEST(DocumentViewModel, TheMeetingFollowsItsWatchAndARepeatChangesNothing) {
    Fakes f;
    auto model = f.open("L");
    int told = 0;
    // Added after open, so the count covers only the changes made below.
    model->addListener([&] { ++told; });
    EXPECT_EQ(model->meeting(), std::nullopt);
    const MeetingStub running{"m1", "L", QDateTime(QDate(2031, 3, 4), QTime(10, 0)), std::nullopt};
    MeetingStub finished = running;
    finished.duration = std::chrono::seconds(42 * 60);
    f.meetings["L"]->add(running);
    EXPECT_EQ(model->meeting(), running);
    EXPECT_EQ(told, 1);
    // An equal stub is no change, so the listener must stay silent; otherwise each repeat from the
    // watch would cause a needless update.
    f.meetings["L"]->add(running);
    EXPECT_EQ(told, 1) << "the same meeting again";
    f.meetings["L"]->add(finished);
    EXPECT_EQ(model->meeting(), finished) << "its length once it has ended";
    EXPECT_EQ(told, 2);
    f.meetings["L"]->add(std::nullopt);
    EXPECT_EQ(model->meeting(), std::nullopt);
    EXPECT_EQ(told, 3);
}

// The page's stub of a list's meeting: its start, and its length once it has finished.
TEST(MeetingStubTest, AMeetingsStubHasItsStartAndOnceFinishedItsLength) {
    // No finish time is set, so the stub has a start but no duration.
    DocumentMeeting running{QStringLiteral("m1"), QStringLiteral("a"), zyn::UtcDateTime(2025, 3, 4, 10), std::nullopt};
    const MeetingStub stub = meetingStubOf(running);
    EXPECT_EQ(stub.id, QStringLiteral("m1"));
    EXPECT_EQ(stub.documentId, QStringLiteral("a"));
    EXPECT_EQ(stub.startedAt, QDateTime(QDate(2025, 3, 4), QTime(10, 0), Qt::UTC));
    EXPECT_EQ(stub.duration, std::nullopt) << "still running";
    DocumentMeeting finished = running;
    finished.finishedAt = zyn::UtcDateTime(2025, 3, 4, 10, 25, 30);
    // From 10:00:00 to 10:25:30 is 25 * 60 + 30 = 1530 seconds.
    EXPECT_EQ(meetingStubOf(finished).duration, std::optional<std::chrono::seconds>(std::chrono::seconds(1530)));
}

}  // namespace
}  // namespace quillane
