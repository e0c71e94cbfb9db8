// The tutorial's steps on a list page, under a window root with its coachmark conductor: the
// title's two steps (Enter on an empty title takes the first suggestion), the first task's two
// (Enter fills it), the second task's (Enter types "/"), the "/" menu's two (Enter moves the
// highlight first) and the last card, with the keys each step holds back.
#include "ui/quillane/ui/document/page/view/list_tutorial_targets.h"

#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/attributed_text_field.h"
#include "kit/editor/view/document_editor_view.h"
#include "kit/editor/input/document_layout.h"
#include "kit/delta/delta.h"
#include "kit/json/json.h"
#include "ui/quillane/ui/document/editor/collaboration/realtime_editor_controller.h"
#include "ui/quillane/ui/document/editor/content/zyn_document_editor.h"
#include "ui/quillane/ui/document/editor/tags/view/document_editor_tags_popover.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/view/app_node_components.h"
#include "kit/editor/view/node_components.h"
#include "ui/quillane/ui/document/page/tests/document_fakes.h"
#include "ui/quillane/ui/document/page/view/document_page.h"
#include "ui/quillane/ui/document/page/view/list_editor.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QApplication>
#include <QTest>

#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace quillane::testing;
using namespace std::chrono_literals;
using K = CoachmarkKeys;

class ListTutorialTest : public ::testing::Test {
protected:
    Fakes fakes;
    QWidget root;
    CoachmarkConductor* conductor = nullptr;
    DocumentPage* page = nullptr;
    QStringList canceled;
    int completed = 0;

    void SetUp() override {
        root.resize(900, 700);
        zyn::QuillaneTheme::provide(&root, zyn::QuillaneThemeData());
        CoachmarkOverlayState::Params params;
        params.marchingOrder = K::marchingOrder(true);
        params.onCanceled = [this](const CoachmarkKey& key) { canceled << key; };
        params.onCompleted = [this] { ++completed; };
        conductor = new CoachmarkConductor(&root, std::move(params));
        DocumentPage::Services services;
        services.makeEditor = [](QWidget* parent, bool dark, DocumentPage::Services::EditorHooks hooks) -> QWidget* {
            ListEditor::Services s;
            s.listId = QStringLiteral("L");
            s.focusTitle = hooks.focusTitle;
            return new ListEditor(std::move(s), dark, parent);
        };
        page = new DocumentPage(std::shared_ptr<DocumentViewModel>(fakes.open("L").release()), std::move(services), &root);
        page->setGeometry(root.rect());
        root.show();
        root.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&root));
        fakes.rows["L"]->add(row("L", ""));
        fakes.filtered.add({});
        ASSERT_NE(body(), nullptr);
        // A new list's body: one empty task.
        body()->realtime().replaceContents(kit::Delta::fromJson(kit::parseJson(std::string_view(R"([{"insert":"\n","attributes":{"node_id":"n1","task_id":"t1"}}])"))));
        frames();
        ASSERT_EQ(nodes(), 1);
        conductor->setEnabled(true);
        CoachmarkConductor::show(page, K::giveThisListATitle);
        frames();
    }
    ListEditor* body() const { return page->findChild<ListEditor*>(); }
    QWidget* lines() const { return body()->editorView()->view(); }
    void frames() {
        for (int i = 0; i < 30; ++i) {
            fakes.clock.advance(16ms);
            QApplication::processEvents();
        }
    }
    std::optional<CoachmarkKey> current() const { return conductor->state().activeOrPendingCoachmark(); }
    void press(int key, const QString& text = {}) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClick(focus, Qt::Key(key), Qt::NoModifier);
        Q_UNUSED(text);
        frames();
    }
    void type(const QString& text) {
        QTest::keyClicks(QApplication::focusWidget(), text);
        frames();
    }
    QString title() const { return page->titleField()->controller().text().text(); }
    int nodes() const { return body()->document().nodeCount(); }
    QString lineText(int index) const {
        const auto* line = dynamic_cast<const kit::editor::TextNode*>(body()->document().nodeAt(index).get());
        return line ? line->text().text() : QStringLiteral("<not text>");
    }
    // The first line as drawn.
    const TaskLineViewModel* firstLine() const {
        const auto* view = body()->editorView()->view();
        const auto* component = dynamic_cast<const kit::editor::NodeComponent*>(view->documentLayout().componentByNodeId(body()->document().nodeAt(0)->id()));
        return component ? dynamic_cast<const TaskLineViewModel*>(&component->viewModel()) : nullptr;
    }
    bool isTask(int index) const { return dynamic_cast<const TaskItemNode*>(body()->document().nodeAt(index).get()) != nullptr; }
};

// "give this list a title" and "commit-list-title": a letter asks for Enter, an emptied title
// asks again; while it asks with an empty title, arrow down does nothing and Enter is the card's,
// which takes the first suggestion (its emoji too) and goes into the body's first task.
TEST_F(ListTutorialTest, TheTitleStepsFollowTheTitleAndEnterOnAnEmptyOneTakesTheFirstSuggestion) {
    ASSERT_EQ(current(), K::giveThisListATitle);
    ASSERT_TRUE(page->titleField()->hasFocus()) << "a list without a title takes the keyboard there";
    press(Qt::Key_Down);
    EXPECT_TRUE(page->titleField()->hasFocus()) << "arrow down does not go into the body";
    EXPECT_EQ(current(), K::giveThisListATitle);
    type(QStringLiteral("G"));
    EXPECT_EQ(current(), K::commitListTitle);
    press(Qt::Key_Backspace);
    EXPECT_EQ(title(), QString());
    EXPECT_EQ(current(), K::giveThisListATitle) << "back once emptied";
    press(Qt::Key_Return);
    EXPECT_EQ(title(), QStringLiteral("Meeting notes"));
    ASSERT_EQ(fakes.emojis.size(), 1u);
    EXPECT_EQ(fakes.emojis[0], std::make_pair(QStringLiteral("L"), QStringLiteral("📓")));
    EXPECT_EQ(current(), K::addYourFirstTask);
    EXPECT_TRUE(lines()->hasFocus());
    EXPECT_EQ(nodes(), 1) << "a body of one empty task takes no other";
    ASSERT_NE(firstLine(), nullptr);
    EXPECT_TRUE(firstLine()->coachmarkActive) << "no assignee button or menu";
    EXPECT_FALSE(firstLine()->showHint);
    EXPECT_TRUE(canceled.isEmpty());
}

// From the first task to the end: each step's Enter and the keys it holds back.
TEST_F(ListTutorialTest, TheBodyAndTheSlashMenuWalkToTheLastCardWhichCompletesTheTutorial) {
    press(Qt::Key_Return);
    ASSERT_EQ(current(), K::addYourFirstTask);
    // An empty first task keeps Backspace and "/" and leaves Enter to the card.
    press(Qt::Key_Backspace);
    type(QStringLiteral("/"));
    EXPECT_EQ(lineText(0), QString());
    EXPECT_EQ(nodes(), 1);
    press(Qt::Key_Return);
    EXPECT_EQ(lineText(0), QStringLiteral("Update slide deck"));
    EXPECT_EQ(current(), K::commitYourFirstTask);
    for (int i = 0; i < 17; ++i) press(Qt::Key_Backspace);
    EXPECT_EQ(lineText(0), QString());
    EXPECT_EQ(current(), K::addYourFirstTask) << "back once emptied";
    type(QStringLiteral("Apples"));
    EXPECT_EQ(current(), K::commitYourFirstTask);
    // Enter makes the second task: its step holds every key but "/" and Enter, which types it.
    press(Qt::Key_Return);
    ASSERT_EQ(nodes(), 2);
    EXPECT_EQ(current(), K::openBlocktypeMenu);
    type(QStringLiteral("ab"));
    press(Qt::Key_Up);
    EXPECT_EQ(lineText(1), QString());
    EXPECT_EQ(current(), K::openBlocktypeMenu);
    press(Qt::Key_Return);
    EXPECT_EQ(current(), K::selectBlocktype);
    auto* menu = body()->editorView()->tagsPopover();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->isShown()) << "\"/\" opened the menu";
    const int chosen = menu->controller().selectedItemIndex();
    // The menu stays through Escape and typed letters; Enter moves the highlight first.
    press(Qt::Key_Escape);
    type(QStringLiteral("x"));
    EXPECT_TRUE(menu->isShown());
    EXPECT_EQ(lineText(1), QStringLiteral("/"));
    press(Qt::Key_Return);
    EXPECT_EQ(current(), K::commitBlocktype);
    EXPECT_EQ(menu->controller().selectedItemIndex(), chosen + 1);
    EXPECT_TRUE(isTask(1)) << "not applied yet";
    press(Qt::Key_Return);
    EXPECT_EQ(current(), K::youreAllDone);
    EXPECT_FALSE(isTask(1)) << "applied";
    EXPECT_EQ(completed, 0);
    // The last card's Enter ends the tutorial, the keyboard in the list.
    QTest::keyClick(&root, Qt::Key_Return);
    frames();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(current(), std::nullopt);
    EXPECT_TRUE(canceled.isEmpty());
}

// The first task's second card scrolls the task into view when it shows, and when it is left for
// the second task's step it makes room below the task, of the task's own height.
TEST_F(ListTutorialTest, TheFirstTasksSecondCardScrollsItIntoViewAndThenMakesRoomBelowIt) {
    std::string delta = R"([{"insert":"Apples"},{"insert":"\n","attributes":{"node_id":"n1","task_id":"t1"}})";
    for (int i = 0; i < 60; ++i) delta += R"(,{"insert":"Line )" + std::to_string(i) + R"("},{"insert":"\n","attributes":{"node_id":"p)" + std::to_string(i) + R"("}})";
    delta += "]";
    body()->realtime().replaceContents(kit::Delta::fromJson(kit::parseJson(std::string_view(delta))));
    frames();
    auto* view = body()->editorView()->view();
    view->layoutNow();
    ASSERT_GT(nodes(), 60);
    ASSERT_GT(view->contentHeight(), view->height() + 300.0) << "the body scrolls";
    const auto task = [&] { return view->documentToViewport(*view->documentLayout().componentRect(QStringLiteral("n1"))); };
    const qreal height = task().height();

    // Scrolled down past the task: the card shows and the task comes back to the view's top.
    view->setScrollOffset(150);
    frames();
    ASSERT_LT(task().bottom(), 0.0) << "out of view";
    CoachmarkConductor::show(page, K::addYourFirstTask);
    frames();
    ASSERT_EQ(current(), K::commitYourFirstTask) << "the task has a title";
    EXPECT_NEAR(task().top(), 0, 0.5) << "the least movement: its top at the view's top";

    // A view one and a half tasks high: the second task's step makes the room below the task.
    const int shorter = view->height() - int(height * 1.5);
    root.resize(root.width(), root.height() - shorter);
    page->setGeometry(root.rect());
    frames();
    ASSERT_NEAR(view->height(), height * 1.5, 1);
    ASSERT_NEAR(task().top(), 0, 0.5);
    CoachmarkConductor::show(page, K::openBlocktypeMenu);
    frames();
    EXPECT_EQ(current(), K::openBlocktypeMenu);
    EXPECT_NEAR(task().bottom() + height, view->height(), 0.5) << "the task and its height below it in view";
    EXPECT_TRUE(canceled.isEmpty());
}

// The task steps keep the line a task: a typed list mark converts nothing.
TEST_F(ListTutorialTest, TheTaskStepsConvertNoLine) {
    press(Qt::Key_Return);
    ASSERT_EQ(current(), K::addYourFirstTask);
    type(QStringLiteral("- "));
    EXPECT_TRUE(isTask(0));
    EXPECT_TRUE(canceled.isEmpty());
}

// Not running, the title and body behave as without the tutorial.
TEST_F(ListTutorialTest, WithoutTheTutorialEnterInTheEmptyTitleGoesIntoTheBody) {
    conductor->setEnabled(false);
    frames();
    press(Qt::Key_Return);
    EXPECT_EQ(title(), QString()) << "no suggestion";
    EXPECT_TRUE(lines()->hasFocus());
    EXPECT_TRUE(fakes.emojis.empty());
    ASSERT_NE(firstLine(), nullptr);
    EXPECT_FALSE(firstLine()->coachmarkActive);
    EXPECT_TRUE(firstLine()->showHint) << "the only line's hint";
}

}  // namespace
}  // namespace quillane
