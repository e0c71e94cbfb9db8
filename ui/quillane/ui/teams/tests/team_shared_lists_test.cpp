// The team lists tab over its view model fed by subjects: no rows and no empty state before the
// lists arrive, the empty state's New list, the rows with "Private" or their people, a tap, a
// star, and a deletion that asks first.
#include "ui/quillane/ui/teams/team_shared_lists.h"

#include "kit/async/publish_subject.h"
#include "ui/quillane/design_system/components/buttons/toggle_icon_button.h"
#include "ui/quillane/ui/common/document_list_tile/document_list_tile.h"
#include "ui/quillane/ui/document/sharing/view/document_sharing_indicator.h"
#include "ui/quillane/ui/teams/tests/themed_test_window.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace quillane {
// Its own namespace: the folder's tests compile as one unit.
namespace team_shared_lists_tests {
namespace {

using Forest = zyn::OrderedChildrenForest<QString>;

// Handling one event can post another, so a single pass may leave work undone. Ten passes are a
// fixed bound; where a test depends on a coroutine's result it waits with qWaitFor instead.
void drain() {
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QApplication::processEvents();
    }
}

// A list owned by team t1, the id the fixture's model is initialized with. It is private unless
// shared is passed.
ShareableDocumentModel teamList(const QString& id, const QString& title, const QString& author, bool shared = false) {
    ShareableDocumentModel d;
    d.id = id;
    d.title = title;
    d.authorId = author;
    d.isShared = shared;
    d.owner = Owner{"t1", OwnerType::team};
    return d;
}

// The tab and its model run on subjects the tests feed by hand, and what they ask for is recorded.
// The callbacks capture this, so TearDown removes the tab and disposes of the model while the
// subjects still exist.
class TeamSharedListsTest : public ::testing::Test {
protected:
    QWidget window;
    kit::PublishSubject<Forest> forest;
    kit::PublishSubject<std::vector<ShareableDocumentModel>> documents;
    kit::PublishSubject<QSet<QString>> starred;
    kit::PublishSubject<std::vector<User>> users;
    // calls holds service requests, pushed the opened routes, and asked the titles put to the user
    // before a deletion.
    QStringList calls, pushed, asked;
    // The answer to the last deletion question, held back until a test calls it; empty while
    // nothing has been asked.
    std::function<void()> confirm;
    std::shared_ptr<TeamSharedListsViewModel> model;
    TeamSharedLists* tab = nullptr;

    void SetUp() override {
        testing::themeTestWindow(window, QSize(700, 500));
        TeamSharedListsViewModel::Services s;
        s.accountId = [] { return QStringLiteral("me"); };
        s.watchDocumentsForest = [this] { return forest.stream(); };
        s.watchDocumentsOwnedByTeam = [this](QString) { return documents.stream(); };
        s.watchStarredIds = [this] { return starred.stream(); };
        s.watchUsers = [this] { return users.stream(); };
        s.star = [this](QString id) -> QCoro::Task<> { calls << "star " + id; co_return; };
        s.deleteDocument = [this](QString id, QString origin) -> QCoro::Task<> { calls << "delete " + id + " from " + origin; co_return; };
        model = std::make_shared<TeamSharedListsViewModel>(std::move(s));
        // The model already watches the team's lists when the tab is built on it.
        model->initialize(QStringLiteral("t1"));
        TeamSharedLists::Services services;
        services.viewModel = model;
        services.push = [this](const QString& path) { pushed << path; };
        services.createNewDocument = [this]() -> QCoro::Task<QString> {
            calls << "new list";
            // The id returned here ends up in the opened route, /lists/fresh.
            co_return QStringLiteral("fresh");
        };
        // Takes the place of a dialog: it notes the title and keeps the answer, so a test can
        // check the time between question and confirmation.
        services.confirmDelete = [this](QWidget*, const QString& title, std::function<void()> onConfirm) {
            asked << title;
            confirm = std::move(onConfirm);
        };
        tab = new TeamSharedLists(std::move(services), &window);
        tab->setGeometry(0, 0, 700, 500);
        window.show();
    }
    void TearDown() override {
        // The tab goes first, since it still uses the model that is disposed of next.
        delete tab;
        model->dispose();
    }
    // The rows in display order as "id:level", where level 0 is a top-level list; a sublist A1
    // under A reads "A1:1".
    QStringList shown() const {
        QStringList out;
        for (const auto& row : tab->rows()) out << QStringLiteral("%1:%2").arg(row.id).arg(row.level);
        return out;
    }
};

TEST_F(TeamSharedListsTest, TheEmptyStateComesOnlyOnceTheListsArrivedEmptyAndItsNewListOpensTheList) {
    // Runs the pending events first, so that an empty state shown too early would already be
    // visible.
    drain();
    EXPECT_FALSE(tab->emptyState()->isVisible()) << "nothing is known yet";
    EXPECT_TRUE(tab->rows().empty());
    // The forest and the documents are enough to know that the team has no lists; the starred ids
    // and the users have not been sent.
    forest.add(Forest());
    documents.add({});
    drain();
    ASSERT_TRUE(tab->emptyState()->isVisible());
    testing::shot(window, QStringLiteral("team-lists-empty"));
    auto* message = tab->findChild<QLabel*>(QStringLiteral("teamSharedListsEmptyMessage"));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text(), QString::fromUtf8("This is the place for your Team’s lists.\nLists are always private until you share them"));
    auto* button = tab->findChild<zyn::ZynButton*>(QStringLiteral("teamSharedListsNewList"));
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    // The route opens after the creating coroutine has returned its id, so the test waits for the
    // push.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pushed.isEmpty(); }));
    EXPECT_EQ(calls, QStringList({"new list"}));
    EXPECT_EQ(pushed, QStringList({"/lists/fresh"}));
}

// A (the user's, private) with Bob's sublist A1, and Bob's shared B: the rows, their trailing
// marks, a tap, a star; deleting A1 asks first and deletes only once confirmed.
TEST_F(TeamSharedListsTest, RowsOpenStarAndAskBeforeDeleting) {
    Forest f;
    // A1 is added as a node first and then placed under A, which leaves A and B at the top level.
    for (const char* id : {"A", "A1", "B"}) f.addNode(id);
    f.addChild("A", "A1");
    forest.add(f);
    User bob;
    bob.id = QStringLiteral("bob");
    bob.firstName = QStringLiteral("Bob");
    users.add({bob});
    documents.add({teamList("A", "Groceries", "me"), teamList("A1", "Milk", "bob"), teamList("B", "Trip", "bob", true)});
    drain();
    EXPECT_FALSE(tab->emptyState()->isVisible());
    // A sublist follows its parent directly, one level deeper, and B comes after the whole of A.
    ASSERT_EQ(shown(), QStringList({"A:0", "A1:1", "B:0"}));
    testing::shot(window, QStringLiteral("team-lists-rows"));
    const DocumentListTile* a = tab->tileOf("A");
    const DocumentListTile* b = tab->tileOf("B");
    ASSERT_TRUE(a && b);
    auto* privateLabel = a->findChild<QLabel*>(QStringLiteral("teamListPrivate"));
    ASSERT_TRUE(privateLabel);
    EXPECT_EQ(privateLabel->text(), "Private");
    EXPECT_FALSE(b->findChild<QLabel*>(QStringLiteral("teamListPrivate")));
    EXPECT_TRUE(b->findChild<DocumentSharingIndicator*>()) << "a shared list shows its people";
    // Row 2 is B and row 1 is A1. Bob wrote both, so the difference lies in their depth and not in
    // their author.
    EXPECT_FALSE(model->canDeleteDocument(tab->rows()[2])) << "Bob's top-level list offers Leave";
    EXPECT_TRUE(model->canDeleteDocument(tab->rows()[1])) << "a sublist offers Delete, whoever made it";

    // The cast is needed because mouseClick takes a non-const widget. The click is aimed at a
    // fixed point near the tile's upper edge and has to open the list.
    QTest::mouseClick(const_cast<DocumentListTile*>(b), Qt::LeftButton, {}, QPoint(200, 15));
    EXPECT_EQ(pushed, QStringList({"/lists/B"}));
    QTest::mouseClick(a->star(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.contains("star A"); }));
    // The starred ids come back: the row stays, its star fading to filled.
    starred.add({"A"});
    drain();
    // The same tile object has to survive the update. A rebuilt row would lose the star's
    // animation and leave the pointer used below dangling.
    EXPECT_EQ(tab->tileOf("A"), a);
    EXPECT_TRUE(a->showsStarred());
    EXPECT_TRUE(a->starToggle()->props().value);

    tab->requestDelete("A1");
    // The question names the list by its title, "Milk", and not by its id.
    EXPECT_EQ(asked, QStringList({"Milk"}));
    EXPECT_FALSE(calls.contains("delete A1 from TeamPage/menu item")) << "nothing is deleted before the answer";
    ASSERT_TRUE(confirm);
    // Confirming starts the deletion, which carries the place it was requested from along with the
    // id.
    confirm();
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls.contains("delete A1 from TeamPage/menu item"); }));
}

}  // namespace
}  // namespace team_shared_lists_tests
}  // namespace quillane
