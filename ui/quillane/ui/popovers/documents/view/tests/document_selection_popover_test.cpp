/*
 * Tests the list filter directly on the view model, then the whole picker in a window driven by
 * key presses. Both use one fixture whose subjects stand in for the watched lists and parents, so
 * a test can push a new value in the middle. The picker tests run on a fake clock and settle it
 * after input before they look at the result.
 */
#include "ui/quillane/ui/popovers/documents/view/document_selection_popover.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "ui/quillane/ui/popovers/tests/popover_test_window.h"
#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace quillane {
namespace {

Document list(const QString& id, const QString& title, const QString& emoji = QStringLiteral("📋")) {
    Document d;
    d.id = id;
    d.title = title;
    d.emoji = emoji;
    return d;
}

// Three lists; the moved task sits in "errands" and under a parent task.
struct DocumentsFixture {
    kit::BehaviorSubject<std::vector<Document>> documents{
        std::vector<Document>{list("errands", "Errands"), list("home", "Home"), list("garden", "Gärten")}};
    // The parent task has the same id as the list "home" on purpose: matching by id alone would
    // wrongly hide that list.
    kit::BehaviorSubject<std::vector<DocumentIdentifier>> taskParents{
        std::vector<DocumentIdentifier>{DocumentIdentifier::document("errands"), DocumentIdentifier::task("home")}};
    kit::BehaviorSubject<std::optional<QString>> sublistParent{std::optional<QString>("home")};

    // The callbacks refer to the fixture, so it must outlive the model; the tests declare it
    // first.
    DocumentSelectionViewModel::Services services() {
        DocumentSelectionViewModel::Services s;
        s.watchDocuments = [this] { return documents.stream(); };
        s.watchTaskParents = [this](QString) { return taskParents.stream(); };
        s.watchSublistParent = [this](QString) { return sublistParent.stream(); };
        return s;
    }
    static QStringList ids(const DocumentSelectionViewModel& model) {
        QStringList out;
        for (const Document& d : model.visibleDocuments()) out << d.id;
        return out;
    }
};

TEST(DocumentSelectionViewModelTest, LeavesOutTheListsThatHoldTheMovedItem) {
    const struct {
        const char* name;
        std::optional<DocumentIdentifier> excluded;
        QStringList visible;
    } cases[] = {
        {"a task: its list, not its parent task's id", DocumentIdentifier::task("t"), {"home", "garden"}},
        {"a sublist: its parent list", DocumentIdentifier::document("s"), {"errands", "garden"}},
        {"nothing moved", std::nullopt, {"errands", "home", "garden"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, since a model can be initialized only once.
        DocumentsFixture f;
        DocumentSelectionViewModel model(f.services());
        model.initialize(c.excluded);
        // Read with no wait after initialize(), so the subjects have to deliver their current
        // values as soon as they are listened to.
        EXPECT_EQ(DocumentsFixture::ids(model), c.visible);
        EXPECT_THROW(model.initialize(std::nullopt), kit::StateError);
    }
    DocumentsFixture f;
    DocumentSelectionViewModel model(f.services());
    model.initialize(DocumentIdentifier::document("s"));
    // The parent was "home"; taking it away empties the excluded parents and brings that list
    // back, which makes three.
    f.sublistParent.add(std::nullopt);
    EXPECT_EQ(DocumentsFixture::ids(model).size(), 3) << "a sublist without a parent leaves out nothing";
}

TEST(DocumentSelectionViewModelTest, SearchIgnoresCaseAndAccentsAndAChoiceEndsTheWatches) {
    DocumentsFixture f;
    DocumentSelectionViewModel model(f.services());
    model.initialize(std::nullopt);
    model.search(QStringLiteral("GÄR"));
    EXPECT_EQ(DocumentsFixture::ids(model), QStringList{"garden"});
    // Errands, Home and Gärten each contain an "e", so the capital letter finds all three, in
    // their original order.
    model.search(QStringLiteral("E"));
    EXPECT_EQ(DocumentsFixture::ids(model), (QStringList{"errands", "home", "garden"}));
    model.clear();
    model.selectDocument();
    // Would leave a single list if the watch still ran; the count of three shows that the old
    // lists stay.
    f.documents.add({list("new", "New")});
    EXPECT_EQ(DocumentsFixture::ids(model).size(), 3);
}

class DocumentsPopoverTest : public ::testing::Test {
protected:
    // The order of the members matters: the scope is built from the clock, and the fixture is
    // declared before the window so that it outlives the popover whose model listens to it.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    DocumentsFixture f;
    testing::PopoverTestWindow w{QSize(500, 600)};
    std::vector<DocumentStub> chosen;
    // Keeps the task of the opened picker for the length of the test.
    std::optional<QCoro::Task<>> task;

    void SetUp() override { ASSERT_TRUE(QTest::qWaitForWindowExposed(&w.window)); }
    // Opens the picker to move task "t", which the fixture places in "errands", and returns null
    // if no picker is visible after settling.
    DocumentSelectionPopover* open() {
        DocumentSelectionPopover::Props props =
            DocumentSelectionPopover::moveToList(QStringLiteral("t"), [this](const DocumentStub& d) { chosen.push_back(d); });
        props.makeViewModel = [this] { return std::make_shared<DocumentSelectionViewModel>(f.services()); };
        task.emplace(openDocumentSelectionPopover(w.opener, std::move(props)));
        testing::PopoverTestWindow::settle(clock);
        return w.visible<DocumentSelectionPopover>();
    }
    // Finds the field anew on each call, and may only be called while a picker is open, as the
    // result of visible() is dereferenced.
    QLineEdit* search() const { return testing::PopoverTestWindow::searchOf(w.visible<DocumentSelectionPopover>()->selection()); }
};

TEST_F(DocumentsPopoverTest, EnterTakesTheFirstListOnlyOnceSomethingIsTyped) {
    DocumentSelectionPopover* p = open();
    ASSERT_NE(p, nullptr);
    // Three lists less "errands", which holds the task: "home" and "garden" remain.
    EXPECT_EQ(p->selection().model().itemCount(), 2);
    EXPECT_FALSE(p->selection().model().canClearSelection()) << "moving offers no Clear";
    w.grab(QStringLiteral("list-picker"), QRect(0, 0, 320, 300));
    QTest::keyClick(search(), Qt::Key_Return);
    testing::PopoverTestWindow::settle(clock);
    EXPECT_TRUE(chosen.empty());
    ASSERT_NE(w.visible<DocumentSelectionPopover>(), nullptr) << "Enter right after opening does nothing";
    // Text that matches no title separates the two conditions: the field is no longer empty, but
    // there is no first list to take.
    QTest::keyClicks(search(), QStringLiteral("zzz"));
    testing::PopoverTestWindow::settle(clock);
    QTest::keyClick(search(), Qt::Key_Return);
    testing::PopoverTestWindow::settle(clock);
    EXPECT_TRUE(chosen.empty()) << "no list shown: nothing";
    // Three presses remove "zzz" exactly, so that "gar" is the whole query; typed without the
    // accent, it still finds "Gärten".
    for (int i = 0; i < 3; ++i) QTest::keyClick(search(), Qt::Key_Backspace);
    QTest::keyClicks(search(), QStringLiteral("gar"));
    testing::PopoverTestWindow::settle(clock);
    QTest::keyClick(search(), Qt::Key_Return);
    testing::PopoverTestWindow::settle(clock);
    ASSERT_EQ(chosen.size(), 1u);
    // The stub carries the title with its accent and the emoji that list() gives by default.
    EXPECT_EQ(chosen[0], (DocumentStub{"garden", "Gärten", "📋"}));
    EXPECT_EQ(w.visible<DocumentSelectionPopover>(), nullptr);
}

}  // namespace
}  // namespace quillane
