// The team lists tab's view model over subjects: the rows of the team's lists as a tree or
// filtered flat, Delete or Leave per row, a row's people, and the disposal.
#include "ui/quillane/ui/teams/team_shared_lists_view_model.h"

#include "kit/async/publish_subject.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace quillane {
// Its own namespace: the folder's tests compile as one unit.
namespace team_shared_lists_view_model_tests {
namespace {

using Forest = zyn::OrderedChildrenForest<QString>;

// Checks the team lists view model against subjects the tests feed by hand. SetUp wires each
// service either to a subject's stream or to a coroutine that records its call as text in calls,
// then initializes the model for team t1. A test adds values to the subjects and reads the result
// back through rows(), the model's getters or calls. The documents made here belong to t1 and are
// authored by me, the signed-in account, unless a test names another author.
ShareableDocumentModel teamList(const QString& id, const QString& title, const QString& author = QStringLiteral("me")) {
    ShareableDocumentModel d;
    d.id = id;
    d.title = title;
    d.authorId = author;
    d.owner = Owner{"t1", OwnerType::team};
    return d;
}

User user(const QString& id, const QString& first) {
    User u;
    u.id = id;
    u.firstName = first;
    return u;
}

// The model is declared last and so destroyed first, while the subjects and calls that its
// services reach through this still exist.
class TeamSharedListsViewModelTest : public ::testing::Test {
protected:
    kit::PublishSubject<Forest> forest;
    kit::PublishSubject<std::vector<ShareableDocumentModel>> documents;
    kit::PublishSubject<QSet<QString>> starred;
    kit::PublishSubject<std::vector<User>> users;
    // One subject per list id, created at the first watch of that id, so contains() tells whether
    // the model has watched a list. The pointer keeps a subject at a fixed address while the hash
    // grows.
    QHash<QString, std::shared_ptr<kit::PublishSubject<QStringList>>> subscribers;
    QStringList calls;
    std::unique_ptr<TeamSharedListsViewModel> model;

    void SetUp() override {
        TeamSharedListsViewModel::Services s;
        s.accountId = [] { return QStringLiteral("me"); };
        s.watchDocumentsForest = [this] { return forest.stream(); };
        s.watchDocumentsOwnedByTeam = [this](QString team) {
            // This is the only watch that leaves a record; it is why "watch t1" comes first in the
            // calls a test compares.
            calls << "watch " + team;
            return documents.stream();
        };
        s.watchStarredIds = [this] { return starred.stream(); };
        s.watchUsers = [this] { return users.stream(); };
        s.watchSubscriberIds = [this](QString id) {
            auto& subject = subscribers[id];
            // operator[] has just inserted a null pointer for a new id. A later watch of the same
            // id finds the same subject again.
            if (!subject) subject = std::make_shared<kit::PublishSubject<QStringList>>();
            return subject->stream();
        };
        s.star = [this](QString id) -> QCoro::Task<> { calls << "star " + id; co_return; };
        s.unstar = [this](QString id) -> QCoro::Task<> { calls << "unstar " + id; co_return; };
        s.deleteDocument = [this](QString id, QString origin) -> QCoro::Task<> { calls << "delete " + id + " from " + origin; co_return; };
        s.leaveDocument = [this](QString id) -> QCoro::Task<> { calls << "leave " + id; co_return; };
        model = std::make_unique<TeamSharedListsViewModel>(std::move(s));
        model->initialize(QStringLiteral("t1"));
    }
    void TearDown() override {
        // The disposal test has already disposed the model when this runs, so dispose has to bear
        // a second call.
        if (model) model->dispose();
    }
    // Writes each row as mark, id and level: an expanded A at the top is "vA:0", a collapsed one
    // ">A:0", and a row with neither state, such as a leaf, has no mark, as in "A1:1".
    QStringList rows() const {
        QStringList out;
        for (const auto& row : model->filteredDocuments()) {
            const char* mark = row.expansion == TreeNodeExpansion::expanded ? "v" : row.expansion == TreeNodeExpansion::collapsed ? ">" : "";
            out << QStringLiteral("%1%2:%3").arg(QString::fromLatin1(mark), row.id).arg(row.level);
        }
        return out;
    }
};

// A: the team's, with its sublist A1 (the team's) and A2 (someone else's, holding the team's A21);
// B under X, a list the team does not own; C alone.
TEST_F(TeamSharedListsViewModelTest, TheTeamsListsAsATreeOrFilteredFlat) {
    // No value means the lists are not known yet; the empty list added next turns that into a
    // definite false.
    EXPECT_EQ(model->hasDocuments(), std::nullopt);
    documents.add({});
    EXPECT_EQ(model->hasDocuments(), std::optional<bool>(false));
    EXPECT_TRUE(rows().isEmpty()) << "no rows before the forest";
    Forest f;
    // A2 and X are nodes of the forest but are missing from the documents added below, which is
    // how the model learns that they are not the team's.
    for (const char* id : {"A", "A1", "A2", "A21", "X", "B", "C"}) f.addNode(id);
    f.addChild("A", "A1");
    f.addChild("A", "A2");
    f.addChild("A2", "A21");
    f.addChild("X", "B");
    forest.add(f);
    documents.add({teamList("A", "Groceries"), teamList("A1", "Milk"), teamList("A21", "Oat milk"), teamList("B", "Bakery"),
                   teamList("C", "Crème brûlée")});
    EXPECT_EQ(model->hasDocuments(), std::optional<bool>(true));
    // A21 and B count although the tree hides them: the count follows the documents, not the rows.
    EXPECT_EQ(model->documentCount(), 5);
    // The steps share one model and run in order, so each starts from the fold and filter the
    // previous one left. A is folded in the second step and still folded when the filter is
    // cleared in the fifth.
    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList expected;
    } steps[] = {
        {"the tree: A2's branch and B (under X) hidden", [] {}, {"vA:0", "A1:1", "C:0"}},
        {"A folded", [this] { model->setDocumentCollapsed("A", true); }, {">A:0", "C:0"}},
        {"filtered: flat, B found, no arrows", [this] { model->setFilterTerm(QStringLiteral("MILK")); }, {"A1:0", "A21:0"}},
        {"accents do not matter", [this] { model->setFilterTerm(QStringLiteral("creme")); }, {"C:0"}},
        {"the filter cleared: the fold kept", [this] { model->setFilterTerm(std::nullopt); }, {">A:0", "C:0"}},
        {"A unfolded", [this] { model->setDocumentCollapsed("A", false); }, {"vA:0", "A1:1", "C:0"}},
        {"an empty term is no filter", [this] { model->setFilterTerm(QString()); }, {"vA:0", "A1:1", "C:0"}},
        {"the bakery by its title", [this] { model->setFilterTerm(QStringLiteral("bak")); }, {"B:0"}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(rows(), step.expected) << step.what;
    }
}

// Leaving is offered just for a top-level list by someone else; the other three rows offer
// deletion. The rows are built by hand, so neither the forest nor the documents take part, and
// exactly one of the two actions must hold for each row.
TEST_F(TeamSharedListsViewModelTest, EachRowOffersDeleteOrLeaveAndDeletesWithItsOrigin) {
    struct Case {
        const char* what;
        TeamSharedListModel row;
        bool leave;
    } cases[] = {
        {"the user's own top-level list", {"A", "me", "", "A", false, 0}, false},
        {"someone else's top-level list", {"B", "bob", "", "B", true, 0}, true},
        {"someone else's sublist", {"B1", "bob", "", "B1", true, 1}, false},
        {"the user's own sublist", {"A1", "me", "", "A1", false, 2}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model->canLeaveDocument(c.row), c.leave) << c.what;
        EXPECT_EQ(model->canDeleteDocument(c.row), !c.leave) << c.what;
    }
    // These two calls are not awaited, yet they must be recorded before the star calls, because a
    // QCoro task runs at once up to its first suspension and the recording services never suspend.
    model->deleteDocument("A");
    model->leave("B");
    QCoro::waitFor(model->changeDocumentStarState("A", true));
    QCoro::waitFor(model->changeDocumentStarState("A", false));
    EXPECT_EQ(calls, QStringList({"watch t1", "delete A from TeamPage/menu item", "leave B", "star A", "unstar A"}));
    // The star services only record, so the starred state has to come from the watched ids and not
    // from the calls above.
    starred.add({"A"});
    EXPECT_TRUE(model->documentIsStarred("A"));
    EXPECT_FALSE(model->documentIsStarred("B"));
}

TEST_F(TeamSharedListsViewModelTest, ARowsPeopleAreTheUserTheAuthorThenTheSubscribersEachOnce) {
    users.add({user("me", "Alice"), user("bob", "Bob"), user("cy", "Cy")});
    documents.add({teamList("A", "Groceries", "bob"), teamList("B", "Work")});
    // Stops the test here if A is not watched, since subscribers["A"] would then insert a null
    // pointer and the next line would dereference it.
    ASSERT_TRUE(subscribers.contains("A"));
    // The order is mixed on purpose: me moves to the front, bob follows as the author and is not
    // repeated, cy stays as the remaining subscriber, and ghost has no entry among the users.
    subscribers["A"]->add({"cy", "bob", "me", "ghost"});
    subscribers["B"]->add({});
    auto names = [this](const QString& id) {
        QStringList out;
        // A person without an id would show up as "?" instead of vanishing from the comparison.
        for (const UserStub& stub : model->collaboratorsPerDocumentId(id)) out << stub.userId.value_or("?");
        return out;
    };
    EXPECT_EQ(names("A"), QStringList({"me", "bob", "cy"})) << "unknown ids dropped, nobody twice";
    // The user is also the author of B, so the two roles give one entry.
    EXPECT_EQ(names("B"), QStringList({"me"}));
    // A new list of the team's lists renews the subscriber watches.
    documents.add({teamList("B", "Work")});
    EXPECT_FALSE(subscribers["A"]->hasListener());
    EXPECT_EQ(names("A"), QStringList({"me"})) << "a list no longer the team's has no author here and no subscribers";
}

TEST_F(TeamSharedListsViewModelTest, TheDisposalEndsEveryWatch) {
    // Gives the model a list to watch subscribers for; without it subscribers["A"] below would be
    // a null pointer.
    documents.add({teamList("A", "Groceries")});
    int notified = 0;
    // Added after the documents, so the count covers the disposal alone.
    model->addListener([&notified] { ++notified; });
    model->dispose();
    for (bool listened : {forest.hasListener(), documents.hasListener(), starred.hasListener(), users.hasListener(), subscribers["A"]->hasListener()})
        EXPECT_FALSE(listened);
    EXPECT_EQ(notified, 0);
}

}  // namespace
}  // namespace team_shared_lists_view_model_tests
}  // namespace quillane
