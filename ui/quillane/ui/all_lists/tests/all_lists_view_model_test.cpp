// The tree of lists (a table over forests, shown lists and collapsed lists) and the All lists
// view model over subjects standing for the domains' watches.
#include "ui/quillane/ui/all_lists/all_lists_view_model.h"
#include "ui/quillane/ui/all_lists/list_tree_rows.h"

#include "kit/async/exception.h"
#include "kit/async/publish_subject.h"
#include "kit/async/wait.h"
#include "ui/quillane/ui/ownership/document_owner_selection_utils.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using Forest = zyn::OrderedChildrenForest<QString>;
using E = TreeNodeExpansion;

// A forest from parent → children chains: {"A", "A1", "A2"} puts A1 and A2 under A.
Forest forestOf(std::initializer_list<QStringList> families) {
    Forest forest;
    for (const QStringList& family : families) {
        // A family needs at least one id, its parent. Naming an id again must leave it where it
        // stands: {"A1", "A11"} comes after A1 was put under A, and the expected row A11:2 holds
        // only if A1 is still A's child.
        forest.addNode(family[0]);
        // Starts at 1 because index 0 is the parent; a family of one, such as {"B"}, adds a lone
        // node.
        for (int i = 1; i < family.size(); ++i) forest.addChild(family[0], family[i]);
    }
    return forest;
}

// "id:level:e|c|n" per row.
QStringList describe(const QStringList& shown, const std::vector<ListTreeRow>& rows) {
    QStringList out;
    for (const auto& row : rows) {
        const char mark = row.expansion == E::expanded ? 'e' : row.expansion == E::collapsed ? 'c' : 'n';
        // The index counts into the shown ids, not into the forest, so `shown` must be the same
        // list the rows were made from.
        out << QStringLiteral("%1:%2:%3").arg(shown[row.index]).arg(row.level).arg(QLatin1Char(mark));
    }
    return out;
}

TEST(ListTreeRows, WalksTopLevelListsInOrderWithTheirSublistsCollapsedAndHiddenOnesPassedOver) {
    const Forest tree = forestOf({{"A", "A1", "A2"}, {"A1", "A11"}, {"B"}, {"C", "C1"}, {"C1", "C11"}});
    // All cases walk the one tree above. The shown order decides only where top-level lists stand:
    // B is shown before A in the first case, so B's row comes first.
    struct Case {
        const char* name;
        QStringList shown;
        // May hold ids that neither the tree nor the shown lists know: "X" in the fourth case
        // changes nothing.
        QSet<QString> collapsed;
        QStringList rows;
    } cases[] = {
        {"sublists follow their parent, before the parent's next sibling", {"B", "A", "C", "A1", "A2", "A11", "C1", "C11"}, {},
         {"B:0:n", "A:0:e", "A1:1:e", "A11:2:n", "A2:1:n", "C:0:e", "C1:1:e", "C11:2:n"}},
        {"a collapsed list hides every descendant", {"A", "A1", "A2", "A11", "C", "C1", "C11"}, {"A"}, {"A:0:c", "C:0:e", "C1:1:e", "C11:2:n"}},
        {"a collapsed sublist hides only its own", {"A", "A1", "A2", "A11"}, {"A1"}, {"A:0:e", "A1:1:c", "A2:1:n"}},
        {"expanding again shows the inner collapse state", {"A", "A1", "A2", "A11"}, {"A1", "X"}, {"A:0:e", "A1:1:c", "A2:1:n"}},
        {"a sublist not shown hides what is below it", {"A", "A2", "A11"}, {}, {"A:0:e", "A2:1:n"}},
        {"a sublist whose parent is not shown gets no row", {"A1", "A11", "B"}, {}, {"B:0:n"}},
        {"a list outside the forest is a top-level list", {"Z", "B"}, {}, {"Z:0:n", "B:0:n"}},
        {"an id shown twice gets no row", {"B", "B", "C", "C1", "C11"}, {}, {"C:0:e", "C1:1:e", "C11:2:n"}},
        {"no shown lists, no rows", {}, {}, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(describe(c.shown, listTreeRows(c.shown, &tree, c.collapsed)), c.rows) << c.name;
    // A null forest is not the same as a list missing from the forest: Z above is in no family and
    // still gets Z:0:n, while here even a shown list gets no row.
    EXPECT_TRUE(listTreeRows({"A"}, nullptr, {}).empty()) << "no forest yet";
}

// Handling one event can post the next, so a single pass may not bring a value through to the
// model. The twenty rounds are a fixed bound, not a wait for quiet.
void drain() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The defaults make a list the signed-in account's own. Author and owner are set apart: list("B",
// "Bob's", "bob") is written by bob but still owned by the account "me".
ShareableDocumentModel list(const QString& id, const QString& title, const QString& author = "me", OwnerType type = OwnerType::account,
                            const QString& owner = "me") {
    ShareableDocumentModel d;
    d.id = id;
    d.title = title;
    d.authorId = author;
    d.owner = Owner{owner, type};
    return d;
}

// Only the id and first name are filled in; the author test expects the display name "Bob" from
// these alone.
User personNamed(const QString& id, const QString& first) {
    User u;
    u.id = id;
    u.firstName = first;
    return u;
}

TeamModel teamWithId(const QString& id) {
    TeamModel t;
    t.id = id;
    t.name = "Team " + id;
    return t;
}

struct AllListsViewModelTest : ::testing::Test {
    kit::PublishSubject<Forest> forest;
    // No test adds a value here, so authors can only come through getUserById.
    kit::PublishSubject<std::vector<User>> users;
    kit::PublishSubject<std::vector<ShareableDocumentModel>> documents;
    kit::PublishSubject<QSet<QString>> starred, spaces;
    kit::PublishSubject<std::vector<TeamModel>> teams;
    QStringList calls, fetched;
    // The people getUserById can find. Empty until a test fills it, so a lookup misses by default.
    std::vector<User> directory;
    std::vector<DocumentOwner> created;
    int notified = 0;
    // Declared after the subjects and records, so it is destroyed before them; its services hold
    // `this` and use those members.
    std::unique_ptr<AllListsViewModel> vm;

    AllListsViewModel& start() {
        AllListsViewModel::Services s;
        s.accountId = [] { return QStringLiteral("me"); };
        s.watchDocumentsForest = [this] { return forest.stream(); };
        s.watchUsers = [this] { return users.stream(); };
        s.watchDocuments = [this] { return documents.stream(); };
        s.watchStarredIds = [this] { return starred.stream(); };
        s.watchDisabledSpaces = [this] { return spaces.stream(); };
        s.watchTeams = [this] { return teams.stream(); };
        s.getUserById = [this](QString id) -> QCoro::Task<std::optional<User>> {
            // Recorded before the search, so a lookup that finds nobody is counted too.
            fetched << id;
            for (const User& u : directory)
                if (u.id == id) co_return u;
            co_return std::nullopt;
        };
        s.star = [this](QString id) -> QCoro::Task<> { calls << "star " + id; co_return; };
        s.unstar = [this](QString id) -> QCoro::Task<> { calls << "unstar " + id; co_return; };
        s.updateEmoji = [this](QString id, QString emoji) -> QCoro::Task<> { calls << "emoji " + id + " " + emoji; co_return; };
        s.deleteDocument = [this](QString id, QString origin) -> QCoro::Task<> { calls << "delete " + id + " " + origin; co_return; };
        s.leaveDocument = [this](QString id) -> QCoro::Task<> { calls << "leave " + id; co_return; };
        s.createNewDocument = [this](DocumentOwner owner) -> QCoro::Task<QString> {
            created.push_back(owner);
            co_return QStringLiteral("new");
        };
        vm = std::make_unique<AllListsViewModel>(std::move(s));
        // Added before initialize(), so that no notification from the first values on is missed.
        vm->addListener([this] { ++notified; });
        vm->initialize();
        return *vm;
    }

    // Call after start(), which builds the model that listens. It also sets disabled spaces, teams
    // and stars to empty, so a test that wants others adds them afterwards.
    void feed(const Forest& f, std::vector<ShareableDocumentModel> lists) {
        forest.add(f);
        documents.add(std::move(lists));
        spaces.add({});
        teams.add({});
        starred.add({});
        drain();
    }

    QStringList ids() {
        QStringList out;
        for (const auto& row : vm->documents()) out << QStringLiteral("%1:%2").arg(row.id).arg(row.level);
        return out;
    }

    void TearDown() override {
        if (vm) vm->dispose();
    }
};

TEST_F(AllListsViewModelTest, RowsFollowSpacesAndCollapseAndCountShownListsEvenWithoutRows) {
    auto& m = start();
    EXPECT_TRUE(m.documents().empty()) << "nothing before the first values";
    // "a" is in no family and so is top-level. T1 belongs to the account although its parent T
    // belongs to team t1; the counts below rest on that mix.
    feed(forestOf({{"A", "A1"}, {"T", "T1"}, {"P"}}),
         {list("a", "a lower"), list("A", "Alpha"), list("A1", "Alpha one"), list("T", "Team", "me", OwnerType::team, "t1"),
          list("T1", "Team sub", "me", OwnerType::account), list("P", "Plans")});
    EXPECT_EQ(ids(), (QStringList{"a:0", "A:0", "A1:1", "T:0", "T1:1", "P:0"})) << "the watch's order, sublists under parents";
    EXPECT_EQ(m.documentsCount(), 6);

    // Feeding has already notified some number of times, so only the difference is compared.
    const int before = notified;
    m.setDocumentCollapsed("A", true);
    m.setDocumentCollapsed("A", true);
    EXPECT_EQ(notified, before + 1) << "only a change of the set notifies";
    EXPECT_EQ(ids(), (QStringList{"a:0", "A:0", "T:0", "T1:1", "P:0"}));
    EXPECT_EQ(m.documents()[1].expansion, TreeNodeExpansion::collapsed);
    m.setDocumentCollapsed("A", false);
    EXPECT_EQ(m.documents()[1].expansion, TreeNodeExpansion::expanded);

    spaces.add({"t1"});
    drain();
    EXPECT_EQ(ids(), (QStringList{"a:0", "A:0", "A1:1", "P:0"})) << "a hidden team's list and its sublist go";
    // Hiding t1 takes away T alone. T1 stays among the shown lists but cannot be reached without
    // its parent, so a, A, A1, T1 and P make five while only four have rows.
    EXPECT_EQ(m.documentsCount(), 5) << "the personal sublist of a hidden parent still counts";

    // The new set replaces the last one: t1 is on again, so T returns, while T1, the account's
    // own, is now hidden.
    spaces.add({QString::fromLatin1(kPersonalSpaceId)});
    drain();
    EXPECT_EQ(ids(), (QStringList{"T:0"})) << "with the personal space hidden the account's lists go";
}

TEST_F(AllListsViewModelTest, AuthorsAreFetchedWhileMissingAndDeleteOrLeaveFollowsAuthorAndLevel) {
    auto& m = start();
    directory = {personNamed("bob", "Bob")};
    feed(forestOf({{"B", "B1"}}), {list("B", "Bob's", "bob"), list("B1", "Bob's sub", "bob"), list("C", "Carol's", "carol"), list("M", "Mine")});
    // Reading the rows asks for the missing authors, whose records arrive only in a later drain().
    // `rows` is a copy, so it has to be read again to see them.
    auto rows = m.documents();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FALSE(rows[0].author) << "no author line until the record is fetched";
    drain();
    // Bob wrote both B and B1 but is asked for once, and the account's own list M asks for nobody.
    EXPECT_EQ(fetched, (QStringList{"bob", "carol"}));
    rows = m.documents();
    ASSERT_TRUE(rows[0].author);
    EXPECT_EQ(rows[0].author->displayName, QString("Bob"));
    EXPECT_FALSE(rows[2].author) << "a user who cannot be found leaves the row without an author";
    EXPECT_TRUE(rows[3].currentUserIsAuthor);
    EXPECT_FALSE(rows[3].author);
    drain();
    EXPECT_EQ(fetched, (QStringList{"bob", "carol", "carol"})) << "a miss is fetched again at each computation";

    // Rows are B, B1, C, M. B and B1 have the same author, so only the level sets them apart: 0
    // offers leave, 1 offers delete.
    EXPECT_FALSE(AllListsViewModel::offersDelete(rows[0])) << "someone else's top-level list: leave";
    EXPECT_TRUE(AllListsViewModel::offersDelete(rows[1])) << "every sublist: delete";
    EXPECT_TRUE(AllListsViewModel::offersDelete(rows[3])) << "own list: delete";

    kit::runPostedUntilDone(m.deleteDocument("M"));
    kit::runPostedUntilDone(m.leave("B"));
    // Not waited for like the two calls before it, so drain() lets it finish.
    m.updateEmoji("M", "🌱");
    drain();
    EXPECT_EQ(calls, (QStringList{"delete M AllListsPage/menu item", "leave B", "emoji M 🌱"}));
}

TEST_F(AllListsViewModelTest, StarTogglesFollowTheStarredWatchAndNewListsTakeTheImplicitOwner) {
    auto& m = start();
    feed(forestOf({{"A"}}), {list("A", "Alpha")});
    // The star service here only records the call and leaves the starred set alone, so nothing is
    // pinned until the watch sends a set with A.
    kit::runPostedUntilDone(m.toggleDocumentStarState("A"));
    EXPECT_FALSE(m.documentIsPinned("A")) << "the star follows the watch";
    starred.add({"A"});
    drain();
    EXPECT_TRUE(m.documentIsPinned("A"));
    kit::runPostedUntilDone(m.toggleDocumentStarState("A"));
    EXPECT_EQ(calls, (QStringList{"star A", "unstar A"}));

    // No teams and the personal space on leave one possible owner, which createNewDocument then
    // takes when given none.
    EXPECT_FALSE(m.shouldSelectOwnerForNewDocument());
    EXPECT_EQ(kit::runPostedUntilDone(m.createNewDocument(std::nullopt)), QString("new"));
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0], DocumentOwner::effective(Owner{"me", OwnerType::account}));

    teams.add({teamWithId("t1"), teamWithId("t2")});
    spaces.add({QString::fromLatin1(kPersonalSpaceId)});
    drain();
    EXPECT_TRUE(m.shouldSelectOwnerForNewDocument()) << "two teams on and the personal space off: ask";
    EXPECT_EQ(m.selectableOwners().size(), 2u);
    EXPECT_EQ(m.hiddenSpacesCount(), 1);
    EXPECT_THROW(kit::runPostedUntilDone(m.createNewDocument(std::nullopt)), kit::StateError) << "nothing made without an owner";
    // The id alone is enough: the model finds that t2 is a team. The size of 2 below also shows
    // that the call that threw created nothing.
    kit::runPostedUntilDone(m.createNewDocument(QStringLiteral("t2")));
    ASSERT_EQ(created.size(), 2u);
    EXPECT_EQ(created[1], DocumentOwner::effective(Owner{"t2", OwnerType::team}));
}

}  // namespace
}  // namespace quillane
