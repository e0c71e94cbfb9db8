#include "ui/quillane/ui/task_list/view/task_list_view.h"
#include "ui/quillane/ui/app_layout/action_bar_overlay.h"
#include "ui/quillane/ui/task_list/view/task_chips.h"

#include "kit/async/fake_clock.h"
#include "kit/engine/engine_instance.h"
#include "kit/widgets/touch_drag.h"
#include "ui/zyn_native_extensions/overlay_widget.h"
#include "kit/async/completer.h"
#include "ui/quillane/ui/auto_style_text/auto_style_text_parser.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "kit/json/json.h"
#include "kit/widgets/scroll_view.h"
#include "kit/widgets/sliver/widget/sliver_view.h"
#include "kit/widgets/transform_effect.h"
#include "ui/quillane/business_logic/drag_and_drop/drop_data.h"
#include "ui/quillane/ui/due_date/tests/due_date_test_support.h"
#include "ui/quillane/ui/task_list/tests/recording_task_list_model.h"
#include "ui/quillane/ui/popovers/due_date/view/due_date_selection_popover.h"
#include "ui/quillane/ui/popovers/users/view/users_selection_popover.h"
#include "ui/quillane/ui/task_list/view/empty_task_list_state.h"
#include "ui/quillane/ui/task_list/view/new_task_row.h"
#include "ui/quillane/ui/task_list/view/task_action_bar.h"
#include "ui/quillane/ui/task_list/view/task_row.h"
#include "ui/quillane/ui/task_list/view/task_title_field.h"
#include "ui/quillane/ui/textfields/token_search_popover.h"
#include "ui/quillane/design_system/components/metadata/metadata_buttons.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "kit/editor/view/attributed_text_field.h"
#include "ui/quillane/ui/textfields/tokenizing_zyn_text_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/theme/quillane_typography.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"
#include "ui/zyn_design/src/widgets/banner/zyn_banner_like.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/light_switch/light_switch.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QHelpEvent>
#include <QScreen>
#include <QScrollBar>
#include <QSvgRenderer>
#include <QTest>
#include <QTextLayout>
#include <QWheelEvent>
#include <QWindow>
#include <QToolTip>

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

using namespace std::chrono_literals;

namespace quillane {
namespace {

class TaskListViewTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    std::shared_ptr<testing::RecordingTaskListModel> model = std::make_shared<testing::RecordingTaskListModel>();
    std::shared_ptr<TaskListController> controller;
    QStringList sounds;
    TaskListView* view = nullptr;
    zyn::ZynSnackbarHost* host = nullptr;
    // Further props of the next make().
    std::function<void(TaskListView::Props&)> configure;
    // The next make() puts the list in a page's action-bar overlay.
    bool inOverlay = false;
    ActionBarOverlay* overlay = nullptr;

    void SetUp() override {
        window.resize(600, 400);
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        controller = TaskListController::create({&clock, nullptr, [n = 0]() mutable { return QStringLiteral("p%1").arg(++n); }});
        controller->setModel(model);
    }
    void TearDown() override {
        if (overlay) delete overlay;
        else delete view;
        controller->dispose();
    }
    void addTask(const QString& id, const QString& title) {
        TaskItemModel t;
        t.id = id;
        t.title = title;
        model->tasks[id] = t;
        model->order.push_back(id);
    }
    // The built rows stand in `expected`'s order from the list's top with their tasks' titles, fewer
    // than all of them, and the arrows walk them in that order; the rows, or none when they do not.
    std::vector<TaskRow*> expectRowsInOrder(const std::vector<QString>& expected, const char* name) {
        const std::vector<TaskRow*> rows = view->rows();
        EXPECT_GT(rows.size(), 5u) << name;
        EXPECT_LT(rows.size(), expected.size()) << name << ": only the rows near the view are built";
        if (rows.size() <= 5 || rows.size() >= expected.size()) return {};
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->task().id, expected[i]) << name << ", row " << i;
            if (rows[i]->task().id != expected[i]) return {};
            EXPECT_EQ(rows[i]->task().title, model->tasks[expected[i]].title) << name << ", row " << i;
            if (i > 0) {
                EXPECT_LT(topOf(rows[i - 1]), topOf(rows[i])) << name << ", row " << i;
            }
        }
        EXPECT_EQ(topOf(rows.front()), 0) << name;
        // The arrows walk the rows in the same order.
        rows[0]->setFocus();
        QTest::keyClick(rows[0], Qt::Key_Down);
        EXPECT_EQ(view->selectedTaskId(), expected[1]) << name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        EXPECT_EQ(view->selectedTaskId(), expected[2]) << name;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        EXPECT_EQ(view->selectedTaskId(), expected[1]) << name;
        EXPECT_EQ(QApplication::focusWidget(), view->rowFor(expected[1])) << name;
        // Escape lets the selection go, so no row stays built for it once the list moves on.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_TRUE(view->selectedTaskId().isEmpty()) << name;
        return rows;
    }
    void make() {
        TaskListView::Props props;
        props.controller = controller;
        props.recognizers = testing::sharedRecognizers();
        props.emptyText = QStringLiteral("Nothing here");
        props.onCheckboxSound = [this](bool completed) {
            // The controller knows first: the row already shows the change.
            sounds << QString(completed ? "on" : "off") + (controller->getTask("a")->completedAt ? " checked" : " open");
        };
        if (configure) configure(props);
        // The list sits in a snackbar host, as in the application's window.
        if (!host) {
            host = new zyn::ZynSnackbarHost({}, &window);
            host->setGeometry(0, 0, 600, 400);
            // Shown with the window, also when the window was shown first.
            host->show();
        }
        if (inOverlay) {
            view = new TaskListView(std::move(props));
            overlay = new ActionBarOverlay(view, host);
            host->setChild(overlay);
            overlay->setGeometry(0, 0, 600, 400);
        } else {
            view = new TaskListView(std::move(props), host);
            host->setChild(view);
            view->setGeometry(0, 0, 600, 400);
        }
        window.show();
        QApplication::processEvents();
    }
    QWidget& titleInput() { return view->newTaskRow()->field()->field(); }
    // The open due-date popover's "Tomorrow" clicked, its closing run; false without one.
    bool chooseTomorrowInTheDueDatePopover() {
        DueDateSelectionPopover* popover = nullptr;
        for (auto* p : window.findChildren<DueDateSelectionPopover*>())
            if (p->isVisible()) popover = p;
        if (!popover) return false;
        auto* tomorrow = popover->findChild<zyn::PopoverTile*>(QStringLiteral("dueDate.tomorrow"));
        if (!tomorrow) return false;
        QTest::mouseClick(tomorrow, Qt::LeftButton, {}, tomorrow->rect().center());
        clock.elapse(300ms);
        return true;
    }
    // For the developers' eyes, in $QUILLANE_SHOTS when set: the window on the page's
    // background in the light and the dark theme (<name>-light.png, <name>-dark.png).
    void saveShots(const QString& name) {
        const QString folder = qEnvironmentVariable("QUILLANE_SHOTS");
        if (folder.isEmpty()) return;
        for (const bool dark : {false, true}) {
            zyn::QuillaneTheme::provide(&window, dark ? zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark) : zyn::QuillaneThemeData());
            settle();
            QImage image(window.size(), QImage::Format_ARGB32);
            image.fill(zyn::QuillaneTheme::of(&window).colorScheme().background);
            QPainter painter(&image);
            window.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
            painter.end();
            image.save(folder + "/" + name + (dark ? "-dark.png" : "-light.png"));
        }
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        settle();
    }
    // The rows' room, measured through the window whichever widget holds the rows: the widget
    // taking the drags over them, where they start (under the new-task row), a widget's top
    // from there, and a point there in the drag target's coordinates.
    QWidget* dragTarget() const { return view->findChild<QWidget*>(QStringLiteral("taskListRows")); }
    int rowsTop() const { return view->newTaskRow()->mapTo(&window, QPoint(0, view->newTaskRow()->height())).y(); }
    int topOf(const QWidget* w) const { return w->mapTo(&window, QPoint(0, 0)).y() - rowsTop(); }
    QPoint rowsPoint(int y) const { return dragTarget()->mapFrom(&window, QPoint(view->mapTo(&window, QPoint(108, 0)).x(), rowsTop() + y)); }
    // A widget's own fade (its transform effect's opacity; 1 without one), and what a widget of
    // the list shows: its own opacity times that of every ancestor up to the list.
    static double opacityOf(const QWidget* w) {
        auto* effect = qobject_cast<kit::TransformEffect*>(w->graphicsEffect());
        return effect ? effect->opacity() : 1.0;
    }
    double shownOpacity(QWidget* w) const {
        double opacity = 1;
        for (; w && w != view; w = w->parentWidget()) opacity *= opacityOf(w);
        return opacity;
    }
    // How much of a widget of the list shows: its rectangle clipped by its own mask and by the
    // rectangles and masks of its ancestors up to the list (whichever of them clips it).
    QRect shownRect(const QWidget* w) const {
        QRect shown(w->mapTo(&window, QPoint()), w->size());
        for (const QWidget* at = w; at && at != view; at = at->parentWidget()) {
            const QPoint origin = at->mapTo(&window, QPoint());
            shown &= QRect(origin, at->size());
            if (!at->mask().isEmpty()) shown &= at->mask().boundingRect().translated(origin);
        }
        return shown;
    }
    int shownHeight(const QWidget* w) const { return std::max(0, shownRect(w).height()); }
    // A list of `tasks` tasks ("t0", "task 0 with a title", ...) in a page's rounded card
    // (defined below), in the card's action-bar overlay as the pages hold their lists (the
    // selected row's bar waits there unshown instead of standing over the rows), the window
    // shown. In the window's coordinates: the card's corners' squares, which its rounded clip
    // cuts, and where the rows show.
    struct InCard {
        QRegion corners;
        QRect shownRows;
    };
    InCard makeInRoundedCard(int tasks);
    // What the screen shows against what the window draws afresh right after: how many pixels
    // differ, the first of them in `first`.
    int differingFromAfresh(QPoint& first) {
        const auto screen = [this] { return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32); };
        const QImage shown = screen();
        window.repaint();
        const QImage afresh = screen();
        if (shown.size() != afresh.size()) return shown.width() * shown.height();
        int differing = 0;
        first = QPoint(-1, -1);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixel(x, y) != afresh.pixel(x, y) && !differing++) first = QPoint(x, y);
        return differing;
    }
    // The calls the rows post (focus moves, their follow-ups) have run, and the list laid out
    // for them.
    void settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
        if (view) view->layoutNow();
    }
};

TEST_F(TaskListViewTest, ShowsTheModelsTasksInOrderUnderTheNewTaskRowAndFollowsItsChanges) {
    addTask("a", "first");
    addTask("b", "second");
    make();
    ASSERT_NE(view->newTaskRow(), nullptr);
    auto rows = view->rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->task().title, "first");
    const auto topOf = [this](QWidget* w) { return w->mapTo(view, QPoint(0, 0)).y(); };
    EXPECT_LT(topOf(view->newTaskRow()) + view->newTaskRow()->height() - 1, topOf(rows[0]) + 1);
    EXPECT_LT(topOf(rows[0]), topOf(rows[1]));
    EXPECT_EQ(view->emptyState(), nullptr);

    TaskRow* kept = rows[1];
    model->order = {"b"};
    controller->sectionsDidChange();
    QApplication::processEvents();
    ASSERT_EQ(view->rows().size(), 1u);
    EXPECT_EQ(view->rows()[0], kept) << "the row of a task still shown stays";

    model->order.clear();
    controller->sectionsDidChange();
    QApplication::processEvents();
    EXPECT_NE(view->emptyState(), nullptr);
}

// A long list through adds at the top, notices that move no row, a retitled task, moves,
// deletes and a task the model stops and starts holding: after each, the rows stand in the
// model's order with its titles, top to bottom from the list's first task, and a notice that
// moves no row keeps every row as it was, showing what its task holds now.
TEST_F(TaskListViewTest, RowsFollowTheModelsOrderThroughAddsMovesDeletesAndNoticesThatMoveNone) {
    for (int i = 0; i < 300; ++i) addTask(QStringLiteral("t%1").arg(i), QStringLiteral("task %1").arg(i));
    make();
    struct Step {
        const char* name;
        std::function<void()> change;
        // The rows are the same widgets as before the step.
        bool sameRows = false;
    };
    const auto moveToTop = [this](const QString& id) {
        std::erase(model->order, id);
        model->order.insert(model->order.begin(), id);
    };
    const Step steps[] = {
        {"added at the top", [&] { addTask("n1", "new 1"); moveToTop("n1"); }},
        {"a notice that moves nothing", [] {}, true},
        {"retitled in place", [this] { model->tasks["t0"].title = QStringLiteral("task 0 renamed"); }, true},
        {"two more at the top", [&] {
             addTask("n2", "new 2");
             addTask("n3", "new 3");
             moveToTop("n2");
             moveToTop("n3");
         }},
        {"moved to the top", [&] { moveToTop("t5"); }},
        {"moved down", [this] {
             std::erase(model->order, QStringLiteral("n3"));
             model->order.insert(model->order.begin() + 4, QStringLiteral("n3"));
         }},
        {"deleted", [this] { std::erase(model->order, QStringLiteral("t1")); }},
        {"no longer held by the model", [this] { model->tasks.erase(QStringLiteral("t2")); }},
        {"held again", [this] {
             TaskItemModel task;
             task.id = QStringLiteral("t2");
             task.title = QStringLiteral("task 2");
             model->tasks[task.id] = task;
         }},
        {"the same notice twice", [] {}, true},
        {"the last moved to the top", [&] { moveToTop(model->order.back()); }},
        {"a hundred added at the top", [&] {
             for (int i = 0; i < 100; ++i) {
                 addTask(QStringLiteral("m%1").arg(i), QStringLiteral("many %1").arg(i));
                 moveToTop(QStringLiteral("m%1").arg(i));
             }
         }},
        {"reversed", [this] { std::reverse(model->order.begin(), model->order.end()); }},
        {"one added in the middle after all that", [&] {
             addTask("n4", "new 4");
             std::erase(model->order, QStringLiteral("n4"));
             model->order.insert(model->order.begin() + 3, QStringLiteral("n4"));
         }},
    };
    for (const Step& step : steps) {
        const std::vector<TaskRow*> before = view->rows();
        step.change();
        controller->sectionsDidChange();
        clock.elapse(1s);
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<QString> expected;
        for (const QString& id : model->order)
            if (model->tasks.count(id)) expected.push_back(id);
        const std::vector<TaskRow*> rows = expectRowsInOrder(expected, step.name);
        if (step.sameRows) {
            EXPECT_EQ(rows, before) << step.name;
        }
    }
}

// A list of 3,000 tasks whose model tells its changes: an add, a removal, adds in the middle,
// a notice that changes nothing and a task that the held rows showed first and the model lists
// now are taken in by looking at the changed tasks' keys alone; a move, a change the model does
// not tell and a task coming that is listed already are placed whole. After each the rows stand
// in the model's order and the arrows walk them.
TEST_F(TaskListViewTest, ChangesTheModelTellsAreTakenInLookingAtTheChangedTasksAlone) {
    for (int i = 0; i < 3000; ++i) addTask(QStringLiteral("t%1").arg(i), QStringLiteral("task %1").arg(i));
    model->revision = 1;
    model->knownSince = 1;
    make();
    struct Step {
        const char* name;
        std::function<void()> change;
        // Placed whole (every task's key looked at), or the most keys the list may look at.
        bool whole;
        std::size_t looked;
    };
    const auto task = [this](const QString& id) {
        TaskItemModel t;
        t.id = id;
        t.title = QStringLiteral("title of ") + id;
        model->tasks[id] = t;
        return id;
    };
    const Step steps[] = {
        {"added at the top", [&] { model->tell(0, 0, {task("n1")}); }, false, 1},
        {"removed in the middle", [&] { model->tell(1500, 1, {}); }, false, 1},
        {"two added below the third", [&] { model->tell(3, 0, {task("n2"), task("n3")}); }, false, 2},
        {"three adds told before the notice", [&] {
             model->tell(0, 0, {task("n4")});
             model->tell(0, 0, {task("n5")});
             model->tell(1, 0, {task("n6")});
         }, false, 3},
        {"a notice that tells nothing", [] {}, false, 0},
        {"the first removed and put back", [&] {
             const QString first = model->order.front();
             model->tell(0, 1, {});
             model->tell(0, 0, {first});
         }, false, 2},
        {"moved down by two", [&] {
             const QString first = model->order.front();
             model->tell(0, 1, {});
             model->tell(2, 0, {first});
         }, true, 0},
        {"a change not told", [&] {
             std::reverse(model->order.begin(), model->order.end());
             model->forget();
         }, true, 0},
        {"after that, one added at the top", [&] { model->tell(0, 0, {task("n7")}); }, false, 1},
        {"a task coming that is listed already", [&] { model->tell(0, 0, {model->order[10]}); }, true, 0},
    };
    for (const Step& step : steps) {
        step.change();
        controller->sectionsDidChange();
        clock.elapse(1s);
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (step.whole) {
            EXPECT_EQ(view->keysLookedAt(), model->order.size()) << step.name << ": placed whole";
        } else {
            EXPECT_LE(view->keysLookedAt(), step.looked) << step.name;
        }
        // A task listed twice shows twice.
        const std::vector<QString>& expected = model->order;
        expectRowsInOrder(expected, step.name);
    }
}

// One waiting for a row hears the list as its rows change: at the notice that brings a task
// (its row growing in), again once that row stands where it stays, and at a task changed in
// place; a notice that changes nothing and the frames in between tell nothing more.
TEST_F(TaskListViewTest, TheListTellsWhenItsRowsChangeAndWhenAnAddedRowStandsWhereItStays) {
    for (int i = 0; i < 30; ++i) addTask(QStringLiteral("t%1").arg(i), QStringLiteral("task %1").arg(i));
    model->revision = 1;
    model->knownSince = 1;
    make();
    settle();
    int told = 0;
    QObject::connect(view, &TaskListView::rowsChanged, view, [&] { ++told; });
    TaskItemModel added;
    added.id = QStringLiteral("n1");
    added.title = QStringLiteral("added at the top");
    model->tasks[added.id] = added;
    model->tell(0, 0, {added.id});
    controller->sectionsDidChange();
    EXPECT_EQ(told, 1) << "the notice that brings the task";
    settle();
    ASSERT_NE(view->rowFor(QStringLiteral("n1")), nullptr);
    EXPECT_TRUE(view->isArriving(QStringLiteral("n1")));
    EXPECT_EQ(told, 1) << "nothing more while the row grows";
    clock.elapse(100ms);
    settle();
    EXPECT_TRUE(view->isArriving(QStringLiteral("n1")));
    EXPECT_EQ(told, 1) << "a frame of the growing row tells nothing";
    clock.elapse(1s);
    settle();
    EXPECT_FALSE(view->isArriving(QStringLiteral("n1")));
    EXPECT_EQ(told, 2) << "the row stands where it stays";
    model->tasks[QStringLiteral("t3")].title = QStringLiteral("retitled");
    controller->taskDidChange(QStringLiteral("t3"));
    settle();
    EXPECT_EQ(view->rowFor(QStringLiteral("t3"))->task().title, "retitled");
    EXPECT_EQ(told, 3) << "a task changed in place";
}

// A row starts its drag from a mouse pressed and moved; the presses and moves Qt makes of a finger
// start none (a finger drags only once held: no lift of the finger would end that drag).
TEST_F(TaskListViewTest, ARowIsDraggedByTheMouseButNotByTheMouseEventsOfAFinger) {
    TaskItemModel task;
    task.id = QStringLiteral("a");
    task.title = QStringLiteral("buy milk");
    int drags = 0;
    TaskRow::Callbacks callbacks;
    callbacks.onDragStart = [&](QPoint) { ++drags; };
    auto* row = new TaskRow(task, std::move(callbacks), &window);
    row->setGeometry(0, 0, 600, TaskRow::kLineHeight);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QPoint from(300, TaskRow::kLineHeight / 2), to = from + QPoint(0, 40);

    QPointingDevice* finger = QTest::createTouchDevice();
    QTest::touchEvent(&window, finger).press(0, from);
    QTest::touchEvent(&window, finger).move(0, to);
    QTest::touchEvent(&window, finger).release(0, to);
    QApplication::processEvents();
    EXPECT_EQ(drags, 0);

    QTest::mousePress(row, Qt::LeftButton, {}, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), row->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &move);
    QTest::mouseRelease(row, Qt::LeftButton, {}, to);
    EXPECT_EQ(drags, 1);
}

// A title is shaped once: its advance is read from the line laid out for drawing, and it is the
// advance QFontMetrics measures, for titles of every kind in the title fonts of the themes.
TEST(TaskRowTitle, TheAdvanceReadFromTheLaidOutLineIsTheMeasuredOne) {
    QFont bold = zyn::QuillaneTypography::light().textContent.toFont();
    bold.setBold(true);
    QFont larger = zyn::QuillaneTypography::light().textContent.toFont();
    larger.setPointSizeF(larger.pointSizeF() + 6);
    QFont struck = zyn::QuillaneTypography::light().textContent.toFont();
    struck.setStrikeOut(true);
    const std::vector<QFont> fonts{zyn::QuillaneTypography::light().textContent.toFont(), bold, larger, struck, QFont()};
    const QStringList titles{QStringLiteral("Task 1"), QStringLiteral("Buy milk, eggs and the weekend's bread"), QStringLiteral("x"), QString(),
                             QStringLiteral("  leading spaces"), QStringLiteral("trailing spaces  "), QStringLiteral("a\ttab"),
                             QStringLiteral("two\nlines"), QStringLiteral("ligatures: office affluent fjord staff"),
                             QStringLiteral("WAVE AVATAR To Ty"), QStringLiteral("Caf\u00e9 na\u0131\u0308ve r\u00e9sum\u00e9"),
                             QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd and back"),
                             QStringLiteral("\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"),
                             QStringLiteral("\u4efb\u52a1\u5217\u8868 \u3068 \u30bf\u30b9\u30af"), QStringLiteral("emoji \U0001F680\U0001F389 done"),
                             QStringLiteral("https://example.com/a/very/long/path?with=query&and=more"), QStringLiteral("x").repeated(400)};
    for (const QFont& font : fonts) {
        for (const QString& title : titles) {
            const auto [laid, advance] = TaskRow::layOutTitle(title, font);
            ASSERT_NE(laid, nullptr);
            EXPECT_EQ(laid->text(), title);
            EXPECT_EQ(advance, QFontMetrics(font).horizontalAdvance(title)) << title.toStdString() << " in " << font.toString().toStdString();
        }
    }
}

// A due chip drawn from its text laid out once draws as the text shaped at the paint: the
// same pixels for texts of every kind, with and without the repeat badge, under the pointer,
// faded, in both themes, at the chip's own width and cut narrower.
TEST(TaskDueChip, ALaidOutDueDrawsAsItsTextShapedAtThePaint) {
    const zyn::QuillaneThemeData light;
    const zyn::QuillaneThemeData dark = zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark);
    const QStringList texts{QStringLiteral("Today"), QStringLiteral("Tomorrow"), QStringLiteral("2 days ago"), QStringLiteral("Mar 05"),
                            QStringLiteral("Dec 31, 2026"), QStringLiteral("Today, 16:45"), QStringLiteral("1 week from now"),
                            QStringLiteral("WAVE To Ty fjord")};
    const std::optional<TaskDue> due = TaskDue::date(zyn::LocalDate::today());
    int drawn = 0, cases = 0;
    for (const zyn::QuillaneThemeData* theme : {&light, &dark}) {
        const QFont font = theme->textTheme().metadataSingle.toFont();
        for (const QString& text : texts) {
            const auto [laid, advance] = TaskRow::layOutTitle(text, font);
            for (const bool repeats : {false, true}) {
                const int full = dueChipWidth(text, advance, repeats);
                ASSERT_EQ(full, dueChipWidth(QFontMetrics(font), text, repeats)) << text.toStdString();
                for (const int width : {full, full - 9, full / 2}) {
                    for (const bool hovered : {false, true}) {
                        for (const bool faded : {false, true}) {
                            SCOPED_TRACE(text.toStdString() + (repeats ? " repeats" : "") + " at " + std::to_string(width) + (hovered ? " hovered" : "") +
                                         (faded ? " faded" : "") + (theme == &dark ? " dark" : " light"));
                            const auto paint = [&](std::shared_ptr<const QTextLayout> layout) {
                                QImage image(full + 20, kChipHeight + 10, QImage::Format_ARGB32_Premultiplied);
                                image.fill(theme->colorScheme().background);
                                QPainter painter(&image);
                                painter.setRenderHint(QPainter::Antialiasing);
                                painter.setFont(font);
                                DueChip chip{due, text, repeats, faded, hovered};
                                chip.laidOut = std::move(layout);
                                paintDueChip(painter, QRect(7, 5, width, kChipHeight), chip, *theme, nullptr);
                                return image;
                            };
                            const QImage shaped = paint(nullptr);
                            const QImage laidOut = paint(laid);
                            EXPECT_EQ(laidOut, shaped);
                            // And the layout given is the one drawn: the same text laid out larger draws
                            // otherwise (where the chip leaves its text room).
                            if (width == full) {
                                QFont larger = font;
                                larger.setPointSizeF(font.pointSizeF() + 4);
                                drawn += paint(TaskRow::layOutTitle(text, larger).first) != shaped ? 1 : 0;
                                ++cases;
                            }
                        }
                    }
                }
            }
        }
    }
    EXPECT_EQ(drawn, cases);
}

// A row's due reads as the day it is: a due of tomorrow's date reads "Tomorrow", and once the
// day has passed, "Today", also in a row of a task due the same day built before; its chip
// takes the new text's width.
TEST_F(TaskListViewTest, ADuesTextFollowsTheDay) {
    addTask("a", "first");
    addTask("b", "second");
    const zyn::LocalDate tomorrow = zyn::LocalDate::today().addDays(1);
    model->tasks["a"].due = TaskDue::date(tomorrow);
    model->tasks["b"].due = TaskDue::date(tomorrow);
    make();
    TaskRow* a = view->rowFor("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->dueText(), QStringLiteral("Tomorrow"));
    const QFont font = zyn::QuillaneTheme::of(a).textTheme().metadataSingle.toFont();
    EXPECT_EQ(a->dueTextRect().width(), dueChipWidth(QFontMetrics(font), QStringLiteral("Tomorrow"), false));
    a->grab();
    clock.elapse(24h);
    ASSERT_EQ(zyn::LocalDate::today(), tomorrow);
    EXPECT_EQ(a->dueText(), QStringLiteral("Today"));
    TaskRow* b = view->rowFor("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->dueText(), QStringLiteral("Today"));
    EXPECT_EQ(a->dueTextRect().width(), dueChipWidth(QFontMetrics(font), QStringLiteral("Today"), false));
    clock.elapse(24h);
    EXPECT_EQ(b->dueText(), QStringLiteral("Yesterday"));
}

// A row lays its title out once and draws that layout at every paint; what changes what the
// title shows (its text, the row's width, the theme's colours or font) lays it out anew: the row
// draws as a row built afresh in that state draws, and its title's room is the advance of the
// title in the font of that moment.
TEST_F(TaskListViewTest, AKeptTitleLayoutGivesWayToANewTitleWidthColoursOrFont) {
    static const zyn::QuillaneTextTheme larger = [] {
        zyn::QuillaneTextTheme theme = zyn::QuillaneTypography::light();
        theme.textContent.size += 6;
        return theme;
    }();
    const zyn::QuillaneThemeData light;
    const zyn::QuillaneThemeData dark = zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark);
    const zyn::QuillaneThemeData largeText(zyn::QuillaneThemeData::Args{.textTheme = &larger});
    TaskItemModel task;
    task.id = QStringLiteral("a");
    task.title = QStringLiteral("water the plants");
    auto* row = new TaskRow(task, {}, &window);
    row->setGeometry(0, 0, 600, TaskRow::kLineHeight);
    // The same task in a row of its own, built in the state given.
    const auto afresh = [](const TaskItemModel& t, int width, const zyn::QuillaneThemeData& theme) {
        QWidget host;
        host.resize(width, TaskRow::kLineHeight);
        zyn::QuillaneTheme::provide(&host, theme);
        TaskRow other(t, {}, &host);
        other.setGeometry(0, 0, width, TaskRow::kLineHeight);
        return other.grab().toImage();
    };
    const auto advance = [](const QString& title, const zyn::QuillaneTextTheme& text) {
        return QFontMetrics(text.textContent.toFont()).horizontalAdvance(title) + 2;
    };
    const QImage first = row->grab().toImage();
    EXPECT_EQ(first, afresh(task, 600, light));
    EXPECT_EQ(row->titleRect().width(), advance(task.title, zyn::QuillaneTypography::light()));

    task.title = QStringLiteral("call mum");
    row->setTask(task);
    const QImage renamed = row->grab().toImage();
    EXPECT_NE(renamed, first);
    EXPECT_EQ(renamed, afresh(task, 600, light));
    EXPECT_EQ(row->titleRect().width(), advance(task.title, zyn::QuillaneTypography::light()));

    // A title longer than the row: broken into lines anew at each width.
    task.title = QStringLiteral("call the plumber about the leak under the kitchen sink before the weekend");
    row->setTask(task);
    for (const int width : {600, 300, 220, 600}) {
        SCOPED_TRACE(width);
        row->setGeometry(0, 0, width, TaskRow::kLineHeight);
        EXPECT_EQ(row->grab().toImage(), afresh(task, width, light));
    }

    zyn::QuillaneTheme::provide(&window, dark);
    EXPECT_EQ(row->grab().toImage(), afresh(task, 600, dark));
    task.title = QStringLiteral("call mum");
    row->setTask(task);
    zyn::QuillaneTheme::provide(&window, largeText);
    const QImage large = row->grab().toImage();
    EXPECT_EQ(large, afresh(task, 600, largeText));
    EXPECT_NE(large, renamed);
    EXPECT_EQ(row->titleRect().width(), advance(task.title, larger));
    EXPECT_GT(row->titleRect().width(), advance(task.title, zyn::QuillaneTypography::light()));
    zyn::QuillaneTheme::provide(&window, light);
    EXPECT_EQ(row->grab().toImage(), renamed);
}

// A finger held on a row and pulled away drags it as the mouse does: the lifted row turns into
// the small card of its title, which the finger carries (the drag picture leaves the overlay's
// 12 px of shadow room around it); the lift ends it.
TEST_F(TaskListViewTest, ARowHeldAndPulledByAFingerTurnsIntoTheCardOfItsTitle) {
    kit::EngineInstance engine;
    configure = [&](TaskListView::Props& props) { props.engine = &engine; };
    addTask("a", "first");
    addTask("b", "second");
    make();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TaskRow* row = view->rowFor("a");
    ASSERT_NE(row, nullptr);
    const QPoint from = row->mapTo(&window, QPoint(row->width() - 60, row->height() / 2));
    QPointingDevice* finger = QTest::createTouchDevice();
    QTest::touchEvent(&window, finger).press(0, from);
    clock.elapse(400ms);  // lifting, the long press recognised
    const QPoint pulled = from + QPoint(0, 50);
    QTest::touchEvent(&window, finger).move(0, pulled);
    clock.elapse(300ms);  // the 200 ms turn into the drag picture, then the hand-over
    kit::TouchDrag* drag = kit::TouchDrag::current();
    ASSERT_NE(drag, nullptr) << "the pulled row is dragged";
    ASSERT_NE(drag->pictureWindow(), nullptr);
    // The card: the title in 17 px type, 36 high, 32 wider than the title and at least 80.
    QFont font = zyn::QuillaneTheme::of(view).textTheme().textContent.toFont();
    font.setPixelSize(17);
    const int card = std::max(80, QFontMetrics(font).horizontalAdvance(QStringLiteral("first")) + 32);
    EXPECT_EQ(drag->pictureWindow()->size(), QSize(card + 24, 36 + 24));
    QTest::touchEvent(&window, finger).release(0, pulled);
    clock.elapse(100ms);
    EXPECT_EQ(kit::TouchDrag::current(), nullptr);
    clock.elapse(1500ms);
}

// A finger held on a row opens its touch menu beside a preview of the row: the row laid out 40
// narrower than it stands, with 10 of the list's background above and below; tapped, the preview
// opens the task's details.
TEST_F(TaskListViewTest, AHeldRowsTouchMenuPreviewsTheRowNarrowerWithRoomAboveAndBelow) {
    kit::EngineInstance engine;
    configure = [&](TaskListView::Props& props) { props.engine = &engine; };
    addTask("a", "first");
    addTask("b", "second");
    TaskMenuEntry copy;
    copy.title = QStringLiteral("Copy link");
    copy.action = [] {};
    model->menu.push_back(std::move(copy));
    make();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TaskRow* row = view->rowFor("a");
    ASSERT_NE(row, nullptr);
    const QPoint at = row->mapTo(&window, QPoint(row->width() - 60, row->height() / 2));
    QPointingDevice* finger = QTest::createTouchDevice();
    QTest::touchEvent(&window, finger).press(0, at);
    clock.elapse(1000ms);
    QTest::touchEvent(&window, finger).release(0, at);
    clock.elapse(32ms);
    auto overlay = zyn::drag_interaction::OverlayWidget::shownIn(&window);
    ASSERT_TRUE(overlay);
    const auto g = overlay->geometry();
    ASSERT_TRUE(g.preview);
    // The preview keeps its picture's proportions: (width − 40) by (height + 20) of the row, the
    // row's height being the one it had while its selection opened its second line (40 to 58).
    const int width = row->width();
    // The row stands as wide as the list lays its rows out, as it stood before the picture.
    EXPECT_EQ(width, view->rowFor("b")->width());
    const double ratio = g.preview->rect.width() / g.preview->rect.height();
    EXPECT_GE(ratio, double(width - 40) / (TaskRow::kTallHeight + 20) - 0.01);
    EXPECT_LE(ratio, double(width - 40) / (TaskRow::kLineHeight + 20) + 0.01);
    EXPECT_GT(double(width) / TaskRow::kTallHeight - ratio, 1.0) << "not the row's own proportions";

    QTest::touchEvent(&window, finger).press(1, overlay->widget()->mapTo(&window, g.preview->rect.center().toPoint()));
    clock.elapse(40ms);
    QTest::touchEvent(&window, finger).release(1, overlay->widget()->mapTo(&window, g.preview->rect.center().toPoint()));
    clock.elapse(400ms);
    EXPECT_FALSE(zyn::drag_interaction::OverlayWidget::shownIn(&window));
    EXPECT_TRUE(model->calls.contains("open a")) << model->calls.join(", ").toStdString();
}

TEST_F(TaskListViewTest, TheCheckboxCompletesAndReopensThroughTheControllerBeforeTheSound) {
    addTask("a", "first");
    make();
    TaskRow* row = view->rows()[0];
    QTest::mouseClick(row, Qt::LeftButton, {}, row->checkboxRect().center());
    EXPECT_TRUE(row->isChecked()) << "shown at once";
    EXPECT_EQ(model->calls, QStringList{"completed a true"}) << "and handed to the model at once";
    clock.elapse(500ms);
    EXPECT_TRUE(row->isChecked()) << "within its quiet second the row shows the tick";
    QTest::mouseClick(row, Qt::LeftButton, {}, row->checkboxRect().center());
    EXPECT_FALSE(row->isChecked());
    EXPECT_EQ(model->calls, (QStringList{"completed a true", "completed a false"}));
    clock.elapse(1s);
    EXPECT_EQ(sounds, (QStringList{"on checked", "off open"}));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->titleRect().center());
    EXPECT_EQ(model->calls.size(), 2) << "a click beside the checkbox completes nothing";
}

// The due text and Alt+D open the due-date popover; a choice shows in the row at once and
// reaches the model a quiet second later.
TEST_F(TaskListViewTest, TheDueTextAndAltDOpenTheDueDatePopoverWhoseChoicesGoToTheController) {
    addTask("a", "first");
    model->tasks["a"].due = TaskDue::date(zyn::LocalDate::today());
    model->tasks["a"].reminderOffset = ReminderOffset{ReminderOffsetType::day, -1};
    make();
    QApplication::processEvents();
    TaskRow* row = view->rows()[0];
    const auto popover = [this]() -> DueDateSelectionPopover* {
        for (auto* p : window.findChildren<DueDateSelectionPopover*>())
            if (p->isVisible()) return p;
        return nullptr;
    };
    const auto clickTile = [&](const QString& name) {
        auto* tile = popover()->findChild<zyn::PopoverTile*>(name);
        ASSERT_NE(tile, nullptr);
        QTest::mouseClick(tile, Qt::LeftButton, {}, tile->rect().center());
        clock.elapse(300ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    QTest::mouseClick(row, Qt::LeftButton, {}, row->dueRect().center());
    clock.elapse(300ms);
    ASSERT_NE(popover(), nullptr);
    EXPECT_TRUE(popover()->viewModel().todayIsSelected());
    clickTile(QStringLiteral("dueDate.tomorrow"));
    EXPECT_EQ(popover(), nullptr) << "a suggestion closes the popover";
    EXPECT_EQ(row->dueText(), QStringLiteral("Tomorrow")) << "shown at once";
    EXPECT_TRUE(model->calls.isEmpty());
    clock.elapse(1s);
    const DueDate tomorrow{TaskDue::date(zyn::LocalDate::tomorrow()), std::nullopt};
    EXPECT_EQ(model->calls, QStringList{"due a " + tomorrow.toString()});

    // From the keyboard: the clicked row holds the focus.
    model->tasks["a"].due = TaskDue::date(zyn::LocalDate::tomorrow());
    ASSERT_EQ(QApplication::focusWidget(), row);
    QTest::keyClick(row, Qt::Key_D, Qt::AltModifier);
    clock.elapse(300ms);
    ASSERT_NE(popover(), nullptr);
    EXPECT_TRUE(popover()->viewModel().tomorrowIsSelected());
    clickTile(QStringLiteral("dueDate.tomorrow"));
    EXPECT_EQ(row->dueText(), QString()) << "the chosen day again clears the due";
    clock.elapse(1s);
    EXPECT_EQ(model->calls.mid(1), (QStringList{"due a none", "reminder a none"}));
}

// Every key of a clicked row: edits reach the model after the quiet second (a tick at once), the
// shortcut is reported at once; the popover keys open their popovers.
TEST_F(TaskListViewTest, EveryRowKeyActsOnItsTask) {
    addTask("a", "first");
    model->tasks["a"].labels = {"home"};
    window.show();
    make();
    view->resize(window.size());
    view->show();
    QApplication::processEvents();
    const QString today = DueDate{TaskDue::date(zyn::LocalDate::today()), std::nullopt}.toString();
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QStringList calls;
    } cases[] = {
        {"Alt+T", Qt::Key_T, Qt::AltModifier, {"shortcut Task Set Due Today", "due a " + today}},
        {"Alt+Shift+D", Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier, {"shortcut Task Due Date Removed", "due a none"}},
        {"Alt+Shift+A", Qt::Key_A, Qt::AltModifier | Qt::ShiftModifier, {"shortcut Task Assignee Removed", "assignee a none"}},
        {"Alt+Shift+L", Qt::Key_L, Qt::AltModifier | Qt::ShiftModifier, {"shortcut Task Labels Removed", "clearLabels a"}},
        {"Ctrl+D", Qt::Key_D, Qt::ControlModifier, {"completed a true", "shortcut Task Completed"}},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, {"open a", "shortcut Task Details Opened"}},
        {"Ctrl+keypad Enter", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, {"open a", "shortcut Task Details Opened"}},
        {"Ctrl+Shift+R", Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier, {"removeFromList a", "shortcut Task Removed from Inbox"}},
        {"Ctrl+Shift+I on the inbox", Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier, {}},
        {"a plain D", Qt::Key_D, Qt::NoModifier, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model->calls.clear();
        TaskRow* row = view->rowFor("a");
        ASSERT_NE(row, nullptr);
        // Beside the title: a click on the title's words would edit it. The click opens the
        // task and gives its row the keyboard.
        const QPoint beside(row->width() - 200, TaskRow::kLineHeight / 2);
        QTest::mouseClick(row, Qt::LeftButton, {}, beside);
        ASSERT_EQ(QApplication::focusWidget(), row);
        EXPECT_EQ(model->calls, QStringList{"open a"});
        model->calls.clear();
        QTest::keyClick(row, c.key, c.modifiers);
        if (c.key == Qt::Key_R) {
            QStringList shown;
            for (const zyn::ZynSnackbarDismissible* entry : host->entries(zyn::SnackbarPlacement::bottomLeft))
                if (entry->snackbar()) shown << entry->snackbar()->message();
            EXPECT_EQ(shown, QStringList{"Removed from Inbox"});
        }
        clock.elapse(1s);
        EXPECT_EQ(model->calls, c.calls);
        // Back to the task as the model has it.
        controller->dismissEditing();
        clock.elapse(1s);
    }
    const struct {
        const char* name;
        Qt::Key key;
        const char* popover;
        Qt::KeyboardModifiers modifiers;
    } popovers[] = {{"Alt+L", Qt::Key_L, "labelsSelectionPopover", Qt::AltModifier},
                    {"Alt+A", Qt::Key_A, "usersSelectionPopover", Qt::AltModifier},
                    {"Alt+D", Qt::Key_D, "dueDateSelectionPopover", Qt::AltModifier},
                    {"Ctrl+Shift+M", Qt::Key_M, "documentSelectionPopover", Qt::ControlModifier | Qt::ShiftModifier}};
    for (const auto& p : popovers) {
        SCOPED_TRACE(p.name);
        TaskRow* row = view->rowFor("a");
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->checkboxRect().right() + 30, TaskRow::kLineHeight / 2));
        QTest::keyClick(row, p.key, p.modifiers);
        clock.elapse(300ms);
        QWidget* shown = nullptr;
        for (QWidget* w : window.findChildren<QWidget*>(QString::fromUtf8(p.popover)))
            if (w->isVisible()) shown = w;
        ASSERT_NE(shown, nullptr);
        // The keyboard is in the popover; the row still shows itself selected.
        EXPECT_FALSE(view->rowFor("a")->holdsFocus());
        EXPECT_TRUE(view->rowFor("a")->isSelectedRow());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        clock.elapse(300ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The checkbox takes no keyboard; a row that leaves with the keyboard hands it to the list,
// not to the next task's row.
TEST_F(TaskListViewTest, TheKeyboardStaysOffTheCheckboxAndLeavesWithARemovedRowToTheList) {
    addTask("a", "first");
    addTask("b", "second");
    window.show();
    make();
    view->resize(window.size());
    view->show();
    QApplication::processEvents();
    view->setFocus();
    TaskRow* first = view->rowFor("a");
    QTest::mouseClick(first, Qt::LeftButton, {}, first->checkboxRect().center());
    EXPECT_EQ(QApplication::focusWidget(), view);
    // The tick's quiet second over (its row stays meanwhile, whatever the model lists).
    clock.elapse(1s);
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() - 200, first->height() / 2));
    EXPECT_EQ(QApplication::focusWidget(), first);
    model->tasks.erase("a");
    model->order.erase(model->order.begin());
    controller->sectionsDidChange();
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), view);
}

// Beside a due the selected row's empty labels chip slides in over 100 ms and out again when
// the row is left; on a line opened for them alone the empty chips are whole at once.
TEST_F(TaskListViewTest, EmptyChipsSlideInBesideOtherMetadataAndComeWholeOnALineOfTheirOwn) {
    addTask("a", "water plants");
    model->tasks["a"].due = TaskDue::date(zyn::LocalDate::today());
    addTask("b", "second");
    make();
    TaskRow* a = view->rowFor("a");
    const QRect due = a->dueTextRect();
    ASSERT_FALSE(due.isEmpty());
    EXPECT_TRUE(a->chipsRect().isEmpty());
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(a->width() - 200, TaskRow::kLineHeight / 2));
    clock.elapse(50ms);
    settle();
    EXPECT_GT(a->chipsRect().width(), 2);
    EXPECT_LT(a->chipsRect().width(), kEmptyChipWidth - 2) << "midway";
    EXPECT_EQ(a->dueTextRect(), due) << "the due stays where it is";
    clock.elapse(150ms);
    settle();
    EXPECT_EQ(a->chipsRect().width(), kEmptyChipWidth);
    EXPECT_GT(a->chipsRect().left(), due.right());
    // Another row: a's chip slides out, b's line opens with both empty chips whole.
    TaskRow* b = view->rowFor("b");
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() - 200, TaskRow::kLineHeight / 2));
    clock.elapse(50ms);
    settle();
    EXPECT_EQ(b->dueTextRect().width(), kEmptyChipWidth);
    EXPECT_EQ(b->chipsRect().width(), kEmptyChipWidth);
    EXPECT_LT(a->chipsRect().width(), kEmptyChipWidth - 2);
    clock.elapse(150ms);
    settle();
    EXPECT_TRUE(a->chipsRect().isEmpty());
}

// In a page's action-bar overlay the selected row's bar goes to the overlay, with the text
// fields' tap group, and shows nowhere; the page keeps all its room. Another row's selection
// hands over its bar; Escape leaves the overlay empty.
TEST_F(TaskListViewTest, InAPagesActionBarOverlayTheSelectedRowsBarGoesToTheOverlayUnshown) {
    addTask("a", "first");
    model->tasks["a"].labels = {"home"};
    addTask("b", "second");
    inOverlay = true;
    make();
    ASSERT_NE(overlay, nullptr);
    TaskRow* row = view->rowFor("a");
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->checkboxRect().right() + 30, TaskRow::kLineHeight / 2));
    settle();
    ASSERT_NE(view->actionBar(), nullptr);
    EXPECT_EQ(overlay->bar(), view->actionBar());
    EXPECT_EQ(overlay->tapRegionGroupId(), std::optional<QString>(QStringLiteral("QuillaneTextField")));
    EXPECT_FALSE(view->actionBar()->isVisible());
    EXPECT_EQ(overlay->bandHeight(), 0.0);
    EXPECT_EQ(view->height(), overlay->height()) << "no room kept for a bar";
    EXPECT_EQ(view->actionBar()->labelsText(), QStringLiteral("home"));

    TaskRow* other = view->rowFor("b");
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(other->checkboxRect().right() + 30, TaskRow::kLineHeight / 2));
    settle();
    ASSERT_NE(view->actionBar(), nullptr);
    EXPECT_EQ(overlay->bar(), view->actionBar());
    EXPECT_EQ(view->actionBar()->labelsText(), QStringLiteral("Label"));
    QTest::keyClick(other, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_EQ(view->actionBar(), nullptr);
    EXPECT_EQ(overlay->bar(), nullptr);
    EXPECT_FALSE(overlay->tapRegionGroupId().has_value());
}

// A selected row without a due or labels offers empty chips for them; the chips name what a
// click does.
TEST_F(TaskListViewTest, TheSelectedRowOffersEmptyChipsThatOpenTheirPopovers) {
    addTask("a", "first");
    addTask("b", "second");
    window.show();
    make();
    view->resize(window.size());
    view->show();
    QApplication::processEvents();
    TaskRow* row = view->rowFor("a");
    EXPECT_TRUE(row->dueTextRect().isEmpty()) << "no chip while not selected";
    EXPECT_EQ(row->height(), TaskRow::kLineHeight);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->checkboxRect().right() + 30, TaskRow::kLineHeight / 2));
    // The line under the title opens for the chips over 180 ms, linearly; the row below follows.
    clock.elapse(90ms);
    settle();
    EXPECT_GT(row->height(), TaskRow::kLineHeight + 4);
    EXPECT_LT(row->height(), TaskRow::kTallHeight - 4);
    EXPECT_EQ(topOf(view->rowFor("b")), topOf(row) + row->height());
    EXPECT_TRUE(view->isRevealing());
    clock.elapse(200ms);
    settle();
    EXPECT_FALSE(view->isRevealing());
    EXPECT_EQ(row->height(), TaskRow::kTallHeight);
    EXPECT_EQ(topOf(view->rowFor("b")), topOf(row) + TaskRow::kTallHeight);
    ASSERT_FALSE(row->dueTextRect().isEmpty());
    ASSERT_FALSE(row->chipsRect().isEmpty());
    EXPECT_GE(row->dueTextRect().top(), TaskRow::kLineHeight - 10) << "on the second line";
    EXPECT_LT(row->dueTextRect().right(), row->chipsRect().left());
    saveShots("task-row-selected-chips");
    const auto tooltipAt = [&](const QPoint& at) {
        QHelpEvent help(QEvent::ToolTip, at, row->mapToGlobal(at));
        QApplication::sendEvent(row, &help);
        return QToolTip::text();
    };
    EXPECT_EQ(tooltipAt(row->dueTextRect().center()), QStringLiteral("Add a due date"));
    EXPECT_EQ(tooltipAt(row->chipsRect().center()), QStringLiteral("Add label"));
    ASSERT_FALSE(row->assigneeRect().isEmpty()) << "the selected row offers the empty assignee button";
    // The empty assignee button's tooltip says what it does, above the button.
    ASSERT_NE(row->assigneeTarget(), nullptr);
    EXPECT_EQ(row->assigneeTarget()->geometry(), row->assigneeRect());
    auto* assignTooltip = row->assigneeTarget()->findChild<zyn::ZynTooltip*>();
    ASSERT_NE(assignTooltip, nullptr);
    EXPECT_EQ(assignTooltip->props().message, QStringLiteral("Assign task"));
    const struct {
        const char* name;
        QRect chip;
        const char* popover;
    } chips[] = {{"due", row->dueTextRect(), "dueDateSelectionPopover"}, {"labels", row->chipsRect(), "labelsSelectionPopover"}};
    for (const auto& c : chips) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(row, Qt::LeftButton, {}, c.chip.center());
        clock.elapse(300ms);
        QWidget* shown = nullptr;
        for (QWidget* w : window.findChildren<QWidget*>(QString::fromUtf8(c.popover)))
            if (w->isVisible()) shown = w;
        ASSERT_NE(shown, nullptr);
        // The keyboard is in the popover; the row still shows itself selected.
        EXPECT_FALSE(view->rowFor("a")->holdsFocus());
        EXPECT_TRUE(view->rowFor("a")->isSelectedRow());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        clock.elapse(300ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A long list holds widgets only for the rows near the view; scrolling brings others, and the
// selected row stays while it is scrolled away.
TEST_F(TaskListViewTest, ALongListBuildsOnlyTheRowsNearTheViewAndKeepsTheSelectedOne) {
    for (int i = 0; i < 500; ++i) addTask(QStringLiteral("t%1").arg(i), QStringLiteral("task %1").arg(i));
    make();
    const std::size_t near = view->rows().size();
    EXPECT_GT(near, 5u);
    EXPECT_LT(near, 40u) << "a screenful either side of a 400-pixel view";
    EXPECT_EQ(view->rows().front()->task().id, "t0");
    saveShots("task-list-long");
    // While the list itself holds the keyboard, Page Down and Page Up scroll it.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_PageDown);
    QApplication::processEvents();
    EXPECT_GT(view->verticalScrollBar()->value(), 200);
    QTest::keyClick(view, Qt::Key_PageUp);
    QApplication::processEvents();
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    TaskRow* first = view->rowFor("t0");
    ASSERT_NE(first, nullptr);
    QTest::mouseClick(first, Qt::LeftButton, {}, QPoint(first->width() - 200, first->height() / 2));
    ASSERT_EQ(QApplication::focusWidget(), first);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(view->rowFor("t0"), first) << "the selected row stays";
    ASSERT_NE(view->rowFor("t499"), nullptr);
    EXPECT_EQ(view->rowFor("t250"), nullptr);
    const std::size_t screenful = std::size_t(view->height() / 40 + 1);
    EXPECT_LE(view->rows().size(), 3 * screenful + 1) << "a screenful either side, and the selected row";
    TaskRow* last = view->rowFor("t499");
    EXPECT_TRUE(view->rect().contains(last->mapTo(view, last->rect().center())));
    // A key on the selected row scrolled away brings it back into view (a row above the view to
    // its top); Page Down and Page Up on it scroll on without pulling it back.
    QTest::keyClick(first, Qt::Key_T, Qt::AltModifier);
    settle();
    EXPECT_LT(view->verticalScrollBar()->value(), 100);
    EXPECT_NEAR(first->mapTo(view, QPoint()).y(), 0, 2) << "at the view's top";
    QTest::keyClick(first, Qt::Key_PageDown);
    settle();
    const int paged = view->verticalScrollBar()->value();
    EXPECT_GT(paged, 200) << "Page Down scrolls the list";
    // From inside its title as well: a typed key brings the row back.
    first->startEditing();
    ASSERT_TRUE(first->isEditing());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    settle();
    QTest::keyClick(&first->titleField()->editor(), Qt::Key_X);
    settle();
    EXPECT_NEAR(first->mapTo(view, QPoint()).y(), 0, 2);
}

// Wheel notches over a long list hand the rows of the tasks scrolled away to those scrolled in:
// no task row is made, deleted or shown at a notch (the rows a scroll from the list's top needs
// wait aside, made before). A handed row shows its new task, is named by it and acts on it, and
// the row placed under the resting pointer, after the notches and after a jump, is the only one
// with the hover.
TEST_F(TaskListViewTest, WheelNotchesHandTheRowsScrolledAwayToThoseScrolledInAndTheRowUnderTheRestingPointerIsHovered) {
    for (int i = 0; i < 500; ++i) addTask(QStringLiteral("t%1").arg(i), QStringLiteral("task %1").arg(i));
    make();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    settle();
    QWidget* rows = dragTarget();
    // The pointer rests over the rows, moved there through the window as the window system moves
    // it (from elsewhere: Qt passes over a move to where it is), no button held.
    const QPoint pointer = rows->mapTo(&window, QPoint(rows->width() / 2, 150));
    for (const Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton})
        if (QGuiApplication::mouseButtons() & button) QTest::mouseRelease(window.windowHandle(), button, {}, pointer);
    QTest::mouseMove(window.windowHandle(), pointer - QPoint(0, 37));
    QTest::mouseMove(window.windowHandle(), pointer);
    settle();
    const auto under = [&] {
        QWidget* at = window.childAt(pointer);
        while (at && !qobject_cast<TaskRow*>(at)) at = at->parentWidget();
        return static_cast<TaskRow*>(at);
    };
    const auto onlyTheRowUnderThePointerIsHovered = [&](const char* when) {
        TaskRow* now = under();
        ASSERT_NE(now, nullptr) << when;
        for (TaskRow* row : window.findChildren<TaskRow*>())
            EXPECT_EQ(row->isHovered(), row == now) << when << ": " << row->task().id.toStdString() << " at " << row->mapTo(&window, QPoint()).y();
    };
    onlyTheRowUnderThePointerIsHovered("before the notches");
    std::map<const TaskRow*, QString> before;
    std::vector<QPointer<TaskRow>> made;
    for (TaskRow* row : window.findChildren<TaskRow*>()) {
        before[row] = row->task().id;
        made.emplace_back(row);
    }
    struct Shows final : QObject {
        int count = 0;
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Show && qobject_cast<TaskRow*>(watched)) ++count;
            return false;
        }
    } shows;
    qApp->installEventFilter(&shows);
    for (int notch = 0; notch < 10; ++notch) {
        const int value = view->verticalScrollBar()->value();
        const QPoint at = rows->mapFrom(&window, pointer);
        QWheelEvent wheel(at, rows->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(rows, &wheel);
        settle();
        QApplication::processEvents();
        ASSERT_EQ(view->verticalScrollBar()->value(), value + 60) << "notch " << notch;
    }
    qApp->removeEventFilter(&shows);
    EXPECT_EQ(shows.count, 0) << "task rows shown at the notches";
    for (const QPointer<TaskRow>& row : made) EXPECT_FALSE(row.isNull()) << "a row deleted at the notches";
    QPointer<TaskRow> handed;
    for (TaskRow* row : window.findChildren<TaskRow*>()) {
        EXPECT_TRUE(before.count(row)) << "a row made at the notches for " << row->task().id.toStdString();
        const auto was = before.find(row);
        if (was != before.end() && was->second != row->task().id && view->rowFor(row->task().id) == row) handed = row;
    }
    // The rows stand in the tasks' order, each showing its own task, under its task's name.
    const std::vector<TaskRow*> shown = view->rows();
    ASSERT_GT(shown.size(), 5u);
    const int first = shown.front()->task().id.mid(1).toInt();
    EXPECT_GT(first, 0) << "the notches scrolled past the first rows";
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const QString id = QStringLiteral("t%1").arg(first + int(i));
        EXPECT_EQ(shown[i]->task().id, id) << "row " << i;
        EXPECT_EQ(shown[i]->task().title, model->tasks[id].title) << "row " << i;
        EXPECT_EQ(shown[i]->objectName(), QStringLiteral("taskRow:") + id) << "row " << i;
        if (i > 0) {
            EXPECT_LT(topOf(shown[i - 1]), topOf(shown[i])) << "row " << i;
        }
    }
    onlyTheRowUnderThePointerIsHovered("after the notches");
    // A handed row acts on the task it shows now.
    ASSERT_FALSE(handed.isNull()) << "no row shows another task than it was made for";
    const QString handedTo = handed->task().id;
    model->calls.clear();
    QTest::mouseClick(handed, Qt::LeftButton, {}, handed->openDetailsRect().center());
    EXPECT_EQ(model->calls, QStringList{"open " + handedTo});
    QTest::mouseMove(window.windowHandle(), pointer - QPoint(0, 37));
    QTest::mouseMove(window.windowHandle(), pointer);
    settle();
    // A jump far down: the rows there are handed over too, the one under the pointer hovered.
    view->verticalScrollBar()->setValue(12'000);
    settle();
    QApplication::processEvents();
    settle();
    onlyTheRowUnderThePointerIsHovered("after a jump");
    EXPECT_EQ(view->rows().front()->objectName(), QStringLiteral("taskRow:") + view->rows().front()->task().id);
}

// A page's card: the page's background, its corners rounded by the clip around what it holds.
class RoundedCard final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void resizeEvent(QResizeEvent*) override { zyn::clipToRoundedRect(this, 16); }
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 16, 16);
        painter.fillPath(path, zyn::QuillaneTheme::of(this).colorScheme().background);
    }
};

TaskListViewTest::InCard TaskListViewTest::makeInRoundedCard(int tasks) {
    for (int i = 0; i < tasks; ++i) addTask(QStringLiteral("t%1").arg(i), QStringLiteral("task %1 with a title").arg(i));
    auto* card = new RoundedCard(&window);
    card->setGeometry(20, 20, 560, 360);
    host = new zyn::ZynSnackbarHost({}, card);
    host->setGeometry(card->rect());
    inOverlay = true;
    make();
    overlay->setGeometry(host->rect());
    settle();
    QRegion corners;
    for (const QPoint& corner : {card->geometry().topLeft(), card->geometry().topRight() - QPoint(15, 0),
                                 card->geometry().bottomLeft() - QPoint(0, 15), card->geometry().bottomRight() - QPoint(15, 15)})
        corners += QRect(corner, QSize(16, 16));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QWidget* rows = dragTarget();
    return {corners, QRect(rows->mapTo(&window, QPoint()), rows->size())};
}

// What each task row is asked to paint, in its window's coordinates.
class RowPaints final : public QObject {
public:
    std::map<const TaskRow*, QRegion> painted;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            if (auto* row = qobject_cast<const TaskRow*>(watched))
                painted[row] += static_cast<QPaintEvent*>(event)->region().translated(row->mapTo(row->window(), QPoint()));
        return false;
    }
};

// Wheel notches move the rows' painted pixels: what the screen shows after each is what the
// window draws afresh, rows, the hovered and the selected row and the card's rounded corners
// included, and the rows paint only the strip that came into view and the corners.
TEST_F(TaskListViewTest, AfterEachWheelNotchTheScreenShowsWhatTheListDrawsAfresh) {
    const auto [corners, shownRows] = makeInRoundedCard(300);
    QWidget* rows = dragTarget();
    RowPaints paints;
    qApp->installEventFilter(&paints);
    // The row clicked is selected and holds the keyboard; the row under the pointer is hovered.
    TaskRow* selected = view->rowFor("t2");
    ASSERT_NE(selected, nullptr);
    QTest::mouseClick(selected, Qt::LeftButton, {}, QPoint(selected->width() - 200, selected->height() / 2));
    settle();
    ASSERT_EQ(QApplication::focusWidget(), selected);
    const QPoint pointer = rows->rect().center();
    TaskRow* hovered = view->rowFor("t5");
    ASSERT_NE(hovered, nullptr);
    const QPoint onHovered = hovered->mapFrom(rows, pointer);
    QEnterEvent enter(onHovered, hovered->mapTo(&window, onHovered), hovered->mapToGlobal(onHovered));
    QApplication::sendEvent(hovered, &enter);
    // Each notch lays the list out once: the rows it brings into view are placed by that layout,
    // and showing them (which asks their host for a layout) measures nothing anew.
    auto* scroll = view->findChild<kit::sliver::SliverScrollView*>();
    ASSERT_NE(scroll, nullptr);
    int layouts = 0;
    struct Listening {
        kit::sliver::Viewport& viewport;
        int id;
        ~Listening() { viewport.removeLayoutListener(id); }
    } listening{scroll->viewport(), scroll->viewport().addLayoutListener([&layouts] { ++layouts; })};
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        zyn::QuillaneTheme::provide(&window, dark ? zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark) : zyn::QuillaneThemeData());
        settle();
        window.repaint();
        // Down past the selected and the hovered row, then back up over them.
        for (const int notch : {-120, -120, -120, -120, -120, -120, 120, 120, 120, 120, 120}) {
            const int before = view->verticalScrollBar()->value();
            paints.painted.clear();
            layouts = 0;
            // The rows' view takes the wheel over its rows.
            QWheelEvent wheel(pointer, rows->mapToGlobal(QPointF(pointer)), QPoint(), QPoint(0, notch), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(rows, &wheel);
            settle();
            QApplication::processEvents();
            ASSERT_EQ(view->verticalScrollBar()->value(), before - notch / 2) << "a notch scrolls three 20-pixel lines";
            EXPECT_EQ(QApplication::focusWidget(), selected) << "the keyboard stays on the selected row";
            EXPECT_EQ(layouts, 1) << "layouts of the notch to " << view->verticalScrollBar()->value();
            // The rows painted the strip that came in and the corners, where they stand and
            // where the notch moved them to (the hovered and the selected row may repaint on
            // their own).
            const int shift = notch / 2;
            const QRegion allowed = QRegion(shift < 0 ? shownRows.adjusted(0, shownRows.height() + shift, 0, 0) : shownRows.adjusted(0, 0, 0, shift - shownRows.height())) +
                                    corners + corners.translated(0, shift);
            QRegion beyond;
            for (const auto& [row, region] : paints.painted)
                if (row != hovered && row != selected) beyond += (region & shownRows) - allowed;
            EXPECT_TRUE(beyond.isEmpty()) << "after the notch to " << view->verticalScrollBar()->value() << ", painted beyond: " << beyond.boundingRect().y() << " to " << beyond.boundingRect().bottom();
            QPoint first;
            EXPECT_EQ(differingFromAfresh(first), 0) << "after the notch to " << view->verticalScrollBar()->value() << ", the first at " << first.x() << "," << first.y();
        }
    }
    qApp->removeEventFilter(&paints);
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
}

// Tasks added at the top grow in over the window's frames, one and then two at once: the rows
// below move their painted pixels down instead of being painted again (they paint only where the
// card's rounded clip cuts them and the strip as high as the move just under the growing rows),
// and after each frame the screen shows what the window draws afresh, light and dark.
TEST_F(TaskListViewTest, RowsBelowGrowingRowsMoveTheirPixelsAndTheScreenShowsWhatTheListDrawsAfresh) {
    const auto [corners, shownRows] = makeInRoundedCard(40);
    RowPaints paints;
    qApp->installEventFilter(&paints);
    const QString shots = qEnvironmentVariable("QUILLANE_SHOTS");
    int added = 0;
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        zyn::QuillaneTheme::provide(&window, dark ? zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark) : zyn::QuillaneThemeData());
        settle();
        window.repaint();
        for (const int atOnce : {1, 2}) {
            SCOPED_TRACE(atOnce);
            std::vector<QString> fresh;
            for (int i = 0; i < atOnce; ++i) {
                const QString id = QStringLiteral("new%1").arg(added++);
                TaskItemModel task;
                task.id = id;
                task.title = QStringLiteral("added %1").arg(added);
                model->tasks[id] = task;
                model->order.insert(model->order.begin(), id);
                fresh.push_back(id);
            }
            controller->sectionsDidChange();
            settle();
            QApplication::processEvents();
            window.repaint();
            const auto growing = [&] {
                int height = 0;
                for (const QString& id : fresh)
                    if (const TaskRow* row = view->rowFor(id)) height += shownHeight(row);
                return height;
            };
            int frames = 0, moves = 0;
            for (; frames < 60; ++frames) {
                const int before = growing();
                paints.painted.clear();
                clock.elapse(16ms);
                settle();
                QApplication::processEvents();
                const int grown = growing() - before;
                if (grown > 0) ++moves;
                // The rows below painted only the card's corners, where they stood and where they
                // went, and the strip as high as the move just under the growing rows.
                std::set<const TaskRow*> freshRows;
                int bottom = 0;
                for (const QString& id : fresh)
                    if (const TaskRow* row = view->rowFor(id)) {
                        freshRows.insert(row);
                        bottom = std::max(bottom, shownRect(row).bottom() + 1);
                    }
                const QRegion strip(shownRows.left(), bottom, shownRows.width(), grown);
                QRegion beyond;
                for (const auto& [row, region] : paints.painted)
                    if (!freshRows.count(row))
                        beyond += (region & shownRows) - corners - corners.translated(0, grown) - strip;
                EXPECT_TRUE(beyond.isEmpty()) << "frame " << frames << ", grown by " << grown << ", painted beyond: " << beyond.boundingRect().y()
                                              << " to " << beyond.boundingRect().bottom();
                if (!shots.isEmpty() && atOnce == 1 && frames == 18)
                    window.screen()->grabWindow(window.winId()).save(shots + (dark ? "/adding-dark.png" : "/adding-light.png"));
                QPoint first;
                EXPECT_EQ(differingFromAfresh(first), 0) << "frame " << frames << ", the first at " << first.x() << "," << first.y();
                bool still = false;
                for (const QString& id : fresh) still = still || (view->rowFor(id) && view->rowFor(id)->graphicsEffect());
                if (!still && grown == 0) break;
            }
            EXPECT_GT(moves, 5) << "the rows below moved over several frames";
            EXPECT_LT(frames, 60);
            for (const QString& id : fresh) {
                ASSERT_NE(view->rowFor(id), nullptr);
                EXPECT_EQ(shownHeight(view->rowFor(id)), 40) << "grown to its height";
            }
        }
    }
    qApp->removeEventFilter(&paints);
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
}

// "New task" from elsewhere (the page's link, the window's key): the new task's title takes the
// keyboard at once, editing on, while the list glides to its top over 200 ms, easing out.
TEST_F(TaskListViewTest, ASelectedPlaceholderTakesTheKeyboardAsTheListGlidesToItsTop) {
    for (int i = 0; i < 60; ++i) addTask(QStringLiteral("t%1").arg(i), QStringLiteral("task %1").arg(i));
    make();
    QScrollBar* bar = view->verticalScrollBar();
    bar->setValue(bar->maximum());
    settle();
    const int from = bar->value();
    ASSERT_GT(from, 400);
    controller->selectPlaceholderItem();
    EXPECT_TRUE(view->newTaskRow()->isEditing());
    EXPECT_TRUE(controller->isEditing());
    clock.elapse(100ms);
    settle();
    EXPECT_GT(bar->value(), 0);
    EXPECT_LT(bar->value(), from / 2) << "eased out: more than half the way in half the time";
    clock.elapse(120ms);
    settle();
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(view->newTaskRow()->isEditing());
}

// A long list's scroll bar is the page's thin bar in the theme's colours: a faint thumb over
// the page, no track of its own (not the platform's light bar in the dark theme).
TEST_F(TaskListViewTest, ALongListsScrollBarTakesTheThemesColours) {
    for (int i = 0; i < 60; ++i) addTask(QStringLiteral("t%1").arg(i), QStringLiteral("task %1").arg(i));
    make();
    QScrollBar* bar = view->verticalScrollBar();
    ASSERT_TRUE(bar->isVisible());
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        zyn::QuillaneTheme::provide(&window, dark ? zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark) : zyn::QuillaneThemeData());
        settle();
        const QColor page = zyn::QuillaneTheme::of(&window).colorScheme().background;
        QImage image(window.size(), QImage::Format_ARGB32);
        image.fill(page);
        QPainter painter(&image);
        window.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.end();
        const QRect shown(bar->mapTo(&window, QPoint(0, 0)), bar->size());
        // At rest at the top: the thumb there, the page below it.
        const QColor thumb = image.pixelColor(shown.center().x(), shown.top() + 12);
        const QColor track = image.pixelColor(shown.center().x(), shown.bottom() - 4);
        const QColor ink = kit::thinScrollBarThumb(dark);
        const auto over = [&](int top, int under) { return (top * ink.alpha() + under * (255 - ink.alpha())) / 255; };
        EXPECT_NEAR(thumb.red(), over(ink.red(), page.red()), 3);
        EXPECT_NEAR(thumb.green(), over(ink.green(), page.green()), 3);
        EXPECT_NEAR(track.red(), page.red(), 2);
        EXPECT_NEAR(track.blue(), page.blue(), 2);
    }
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
}

// The selected row's metadata bar at the foot of the list: its chips open their popovers, a
// choice shows in the bar once the popover has closed, Escape gives up the selection.
TEST_F(TaskListViewTest, TheSelectedRowsBarOpensItsPopoversAndFollowsTheTask) {
    addTask("a", "first");
    model->tasks["a"].labels = {"home", "weekly"};
    addTask("b", "second");
    make();
    EXPECT_EQ(view->actionBar(), nullptr);
    TaskRow* row = view->rowFor("a");
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 200, TaskRow::kLineHeight / 2));
    ASSERT_NE(view->actionBar(), nullptr);
    TaskActionBar* bar = view->actionBar();
    EXPECT_EQ(bar->dueText(), QStringLiteral("Due date"));
    EXPECT_EQ(bar->assigneeText(), QStringLiteral("Assignee"));
    EXPECT_EQ(bar->labelsText(), QStringLiteral("home, weekly"));
    const QString folder = qEnvironmentVariable("QUILLANE_SHOTS");
    for (const bool dark : {false, true}) {
        if (folder.isEmpty()) break;
        zyn::QuillaneTheme::provide(&window, zyn::themeFor(dark ? zyn::InterfaceTheme::dark : zyn::InterfaceTheme::light, zyn::Brightness::light));
        QApplication::processEvents();
        window.grab().save(folder + (dark ? "/selected-row-bar-dark.png" : "/selected-row-bar-light.png"));
    }
    QWidget* chip = bar->chip(QStringLiteral("due"));
    ASSERT_NE(chip, nullptr);
    QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
    clock.elapse(300ms);
    ASSERT_TRUE(chooseTomorrowInTheDueDatePopover());
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_NE(view->actionBar(), nullptr);
    EXPECT_EQ(view->actionBar()->dueText(), QStringLiteral("Tomorrow")) << "the bar shows the choice once the popover has gone";
    EXPECT_EQ(view->rowFor("a")->dueText(), QStringLiteral("Tomorrow"));
    // Selecting another row moves the bar to it; Escape takes it away.
    TaskRow* other = view->rowFor("b");
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(other->checkboxRect().right() + 30, other->height() / 2));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->selectedTaskId(), "b");
    EXPECT_EQ(view->actionBar()->labelsText(), QStringLiteral("Label"));
    QTest::keyClick(other, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->actionBar(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), view);
}

// A menu entry that stands for a row key opens what the key opens: "Move to list..." the list
// picker, whose choice the page carries out.
TEST_F(TaskListViewTest, AMenuEntryOfAnIntentOpensItsPopover) {
    addTask("a", "first");
    TaskMenuEntry move;
    move.title = QStringLiteral("Move to list...");
    move.intent = TaskRowIntent::moveToList;
    model->menu.push_back(std::move(move));
    make();
    std::shared_ptr<const zyn::Menu> menu = view->makeMenu("a");
    ASSERT_EQ(menu->children().size(), 1u);
    ASSERT_EQ(menu->children().front()->kind(), zyn::MenuElement::Kind::action);
    static_cast<const zyn::MenuAction&>(*menu->children().front()).run();
    clock.elapse(300ms);
    QWidget* shown = nullptr;
    for (QWidget* w : window.findChildren<QWidget*>(QStringLiteral("documentSelectionPopover")))
        if (w->isVisible()) shown = w;
    EXPECT_NE(shown, nullptr);
}

// The empty list's illustration is drawn for the theme.
TEST_F(TaskListViewTest, AnEmptyListShowsTheIllustrationOfItsTheme) {
    make();
    auto* empty = qobject_cast<EmptyTaskListState*>(view->emptyState());
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->text(), QStringLiteral("Nothing here"));
    for (const bool dark : {false, true}) {
        QSvgRenderer drawing(EmptyTaskListState::illustration(dark));
        EXPECT_TRUE(drawing.isValid()) << dark;
        EXPECT_EQ(drawing.defaultSize(), EmptyTaskListState::kIllustrationSize);
    }
    EXPECT_NE(EmptyTaskListState::illustration(false), EmptyTaskListState::illustration(true));
    const QImage light = empty->grab().toImage();
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    QApplication::processEvents();
    EXPECT_NE(empty->grab().toImage(), light) << "the dark theme draws its own";
    const QString folder = qEnvironmentVariable("QUILLANE_SHOTS");
    if (!folder.isEmpty()) {
        window.grab().save(folder + "/empty-dark.png");
        zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
        QApplication::processEvents();
        window.grab().save(folder + "/empty-light.png");
    }
}

TEST_F(TaskListViewTest, EnterOnTheNewTaskRowCreatesTheTaskAndKeepsTheRowOpenButABlankTitleEndsEditing) {
    make();
    NewTaskRow* row = view->newTaskRow();
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(row->isEditing());
    EXPECT_TRUE(controller->isEditing());
    QTest::keyClicks(&titleInput(), QStringLiteral("water plants "));
    EXPECT_EQ(controller->getTask("p1")->title, "water plants ") << "the typed title lives in the placeholder task";
    QTest::keyClick(&titleInput(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(model->calls, QStringList{"persist p1 water plants"}) << "at once and trimmed";
    EXPECT_EQ(row->title(), "");
    EXPECT_TRUE(row->isEditing()) << "open for the next task";
    EXPECT_EQ(controller->getPlaceholder()->taskId, "p2");
    // The open row's return button creates the typed task too, the row staying open.
    ASSERT_FALSE(row->returnButtonRect().isEmpty());
    EXPECT_LT(row->field()->geometry().right(), row->returnButtonRect().left()) << "the title stops before the button";
    QTest::keyClicks(&titleInput(), QStringLiteral("call mum"));
    QTest::mouseClick(row, Qt::LeftButton, {}, row->returnButtonRect().center());
    QApplication::processEvents();
    EXPECT_EQ(model->calls, (QStringList{"persist p1 water plants", "persist p2 call mum"}));
    EXPECT_TRUE(row->isEditing());
    model->calls.removeLast();

    QTest::keyClicks(&titleInput(), QStringLiteral("   "));
    QTest::keyClick(&titleInput(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(model->calls.size(), 1) << "blanks create nothing";
    EXPECT_FALSE(row->isEditing());
    EXPECT_FALSE(controller->isEditing());
}

TEST_F(TaskListViewTest, TheOpenNewTaskRowIsFramedInTheAccentColour) {
    make();
    NewTaskRow* row = view->newTaskRow();
    const QImage idle = row->grab().toImage();
    QTest::mouseClick(row, Qt::LeftButton);
    QApplication::processEvents();
    const QImage open = row->grab().toImage();
    const int y = open.height() / 2;
    const qreal ratio = open.devicePixelRatio();
    const QColor edge = open.pixelColor(static_cast<int>(8 * ratio), static_cast<int>(y));
    EXPECT_EQ(edge.rgb(), QColor::fromRgba(0xFFF84F39).rgb());
    EXPECT_NE(idle.pixelColor(static_cast<int>(8 * ratio), y).rgb(), QColor::fromRgba(0xFFF84F39).rgb());
}

// The due and labels chips sit on the line under the title, the due first; an overdue due's
// calendar is drawn in the accent red, one due today in the primary text colour.
TEST_F(TaskListViewTest, ARowShowsItsDueAndLabelsChipsUnderTheTitleAndADoneTaskStruckThrough) {
    addTask("a", "water plants");
    model->tasks["a"].labels = QStringList{"home", "weekly"};
    model->tasks["a"].due = TaskDue::date(zyn::LocalDate::today());
    addTask("c", "pay rent");
    model->tasks["c"].due = TaskDue::date(zyn::LocalDate::today().addDays(-2));
    addTask("b", "done already");
    model->tasks["b"].completedAt = DateTime(zyn::UtcDateTime::now());
    make();
    window.setStyleSheet({});
    const auto countOf = [](const QImage& image, const QRect& rect, const QColor& color) {
        const qreal ratio = image.devicePixelRatio();
        int n = 0;
        for (int y = int(rect.top() * ratio); y < int((rect.bottom() + 1) * ratio); ++y)
            for (int x = int(rect.left() * ratio); x < int((rect.right() + 1) * ratio); ++x) {
                const QColor at = image.pixelColor(x, y);
                if (std::abs(at.red() - color.red()) + std::abs(at.green() - color.green()) + std::abs(at.blue() - color.blue()) < 30) ++n;
            }
        return n;
    };
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        zyn::QuillaneTheme::provide(&window, zyn::themeFor(dark ? zyn::InterfaceTheme::dark : zyn::InterfaceTheme::light, zyn::Brightness::light));
        QApplication::processEvents();
        const zyn::ColorScheme colors = zyn::QuillaneTheme::of(view).colorScheme();
        TaskRow* a = view->rowFor("a");
        TaskRow* c = view->rowFor("c");
        ASSERT_TRUE(a && c);
        const QString folder = qEnvironmentVariable("QUILLANE_SHOTS");
        if (!folder.isEmpty()) view->grab().save(folder + (dark ? "/rows-dark.png" : "/rows-light.png"));
        EXPECT_EQ(a->height(), TaskRow::kTallHeight);
        EXPECT_EQ(topOf(c), topOf(a) + TaskRow::kTallHeight) << "the row below follows the second line";
        const QRect due = a->dueTextRect();
        const QRect labels = a->chipsRect();
        ASSERT_FALSE(due.isEmpty());
        ASSERT_FALSE(labels.isEmpty());
        EXPECT_GT(due.top(), a->titleRect().center().y()) << "under the title";
        EXPECT_EQ(labels.top(), due.top());
        EXPECT_LT(due.right(), labels.left()) << "the due first";
        EXPECT_GE(due.left(), a->titleRect().left() - 4);
        const QImage imageA = a->grab().toImage();
        const QImage imageC = c->grab().toImage();
        const QColor red = QColor::fromRgba(0xFFF84F39);
        EXPECT_EQ(countOf(imageA, due, red), 0) << "due today: no red";
        EXPECT_GT(countOf(imageA, due, colors.textPrimary), 0) << "due today: the calendar in the primary colour";
        EXPECT_GT(countOf(imageC, c->dueTextRect(), red), 4) << "overdue: the calendar in red";
        EXPECT_GT(countOf(imageA, labels, colors.textSecondary), 4) << "the labels' icon and names";
        EXPECT_EQ(countOf(imageA, QRect(labels.right() + 8, labels.top(), a->width() - labels.right() - 60, labels.height()), colors.textSecondary), 0)
            << "nothing drawn past the chips";
        EXPECT_TRUE(view->rowFor("b")->isChecked());
        EXPECT_EQ(view->rowFor("b")->height(), TaskRow::kLineHeight) << "no metadata, one line";
    }
}

// A title too long for its line wraps onto up to three (the third elided), the row growing by a
// line's height for each and its metadata line under the last; a wider list takes the lines back.
// Hovering, which brings the assignee button, moves no word. Typed onto another line, the title
// being edited grows its row with it.
TEST_F(TaskListViewTest, ALongTitleWrapsOntoUpToThreeLinesAndTheRowGrowsWithThem) {
    const QString words = QStringLiteral("call the plumber about the dripping kitchen tap before the weekend and ask");
    addTask("short", "water plants");
    addTask("two", words);
    addTask("many", words + " " + words + " " + words);
    model->tasks["many"].due = TaskDue::date(zyn::LocalDate::today());
    addTask("after", "pay rent");
    make();
    TaskRow* one = view->rowFor("short");
    TaskRow* two = view->rowFor("two");
    TaskRow* many = view->rowFor("many");
    ASSERT_TRUE(one && two && many);
    const int step = int(std::lround(zyn::QuillaneTheme::of(view).textTheme().textContent.lineHeight()));
    EXPECT_EQ(one->titleLines(one->width()), 1);
    EXPECT_EQ(one->height(), TaskRow::kLineHeight);
    EXPECT_EQ(two->titleLines(two->width()), 2);
    EXPECT_EQ(two->height(), TaskRow::kLineHeight + step);
    EXPECT_EQ(many->titleLines(many->width()), TaskRow::kMaxTitleLines) << "three at most";
    EXPECT_EQ(many->height(), TaskRow::kTallHeight + 2 * step);
    EXPECT_EQ(topOf(view->rowFor("after")), topOf(many) + many->height()) << "the rows below follow";
    // The title's lines lie over the metadata line, which starts under the last of them.
    EXPECT_EQ(two->titleRect().height(), 2 * step);
    EXPECT_GE(many->dueTextRect().top(), many->titleRect().bottom() - 8);
    EXPECT_LT(many->dueTextRect().bottom(), many->height());
    EXPECT_EQ(many->checkboxRect(), one->checkboxRect()) << "the checkbox stays by the first line";
    // Painted: ink on each of the three lines, none past the title's room, the last one elided.
    const zyn::ColorScheme colors = zyn::QuillaneTheme::of(view).colorScheme();
    const QImage image = many->grab().toImage();
    const auto inkIn = [&](const QRect& r) {
        int n = 0;
        const qreal ratio = image.devicePixelRatio();
        for (int y = int(r.top() * ratio); y < int((r.bottom() + 1) * ratio); ++y)
            for (int x = int(r.left() * ratio); x < int((r.right() + 1) * ratio); ++x) {
                const QColor at = image.pixelColor(x, y);
                if (std::abs(at.red() - colors.textPrimary.red()) + std::abs(at.green() - colors.textPrimary.green()) +
                        std::abs(at.blue() - colors.textPrimary.blue()) < 60)
                    ++n;
            }
        return n;
    };
    const QRect title = many->titleRect();
    for (int line = 0; line < 3; ++line) EXPECT_GT(inkIn(QRect(title.left(), title.top() + line * step + 2, title.width(), step - 4)), 20) << line;
    EXPECT_EQ(inkIn(QRect(title.right() + 2, 0, many->width() - title.right() - 40, many->height())), 0) << "nothing right of the title";
    saveShots("task-rows-long-titles");

    // The pointer over the row shows the assignee button: the title keeps its lines.
    settle();
    many->repaint();
    const QRect unhovered = many->titleRect();
    QEnterEvent enter(QPointF(20, 10), many->mapToGlobal(QPointF(20, 10)), many->mapToGlobal(QPointF(20, 10)));
    QApplication::sendEvent(many, &enter);
    many->repaint();
    EXPECT_FALSE(many->assigneeRect().isEmpty());
    EXPECT_EQ(many->titleRect(), unhovered);
    EXPECT_EQ(many->titleLines(many->width()), TaskRow::kMaxTitleLines);
    EXPECT_LT(unhovered.right(), many->assigneeRect().left());

    // A wider list: the second title fits on one line again.
    view->resize(1400, 400);
    settle();
    EXPECT_EQ(two->titleLines(two->width()), 1);
    EXPECT_EQ(two->height(), TaskRow::kLineHeight);
    view->resize(600, 400);
    settle();
    EXPECT_EQ(two->height(), TaskRow::kLineHeight + step);

    // Editing the short title onto a second line grows its row; the field breaks where the
    // painted title does, its first line where the title's first line stands.
    QTest::mouseClick(one, Qt::LeftButton, {}, QPoint(one->width() - 200, TaskRow::kLineHeight / 2));
    model->calls.clear();
    QTest::keyClick(one, Qt::Key_Return);
    ASSERT_TRUE(one->isEditing());
    kit::editor::AttributedTextField& editor = one->titleField()->editor();
    QTest::keyClicks(&editor, QStringLiteral(" and then ") + words);
    settle();
    EXPECT_EQ(one->titleLines(one->width()), 2);
    EXPECT_EQ(one->height(), TaskRow::kTallHeight + step) << "selected: its metadata line too";
    EXPECT_EQ(editor.lineCount(), 2);
    EXPECT_GE(one->titleField()->height(), 2 * step - 2);
    EXPECT_LE(one->titleField()->geometry().right(), one->titleRect().left() + one->titleRect().width() + 8);
    QTest::keyClick(&editor, Qt::Key_Return);
    settle();
    EXPECT_FALSE(one->isEditing()) << "Enter still submits the wrapped title";
    EXPECT_EQ(model->calls, QStringList{"title short water plants and then " + words});

    // A long new task wraps in the top row too, which grows by the line, its chips under it.
    NewTaskRow* top = view->newTaskRow();
    QTest::mouseClick(top, Qt::LeftButton, {}, QPoint(top->width() / 2, 20));
    settle();
    ASSERT_TRUE(top->isEditing());
    clock.elapse(300ms);
    settle();
    const int openHeight = top->height();
    QTest::keyClicks(&titleInput(), words);
    settle();
    clock.elapse(300ms);
    settle();
    EXPECT_EQ(top->field()->field().lineCount(), 2);
    EXPECT_EQ(top->height(), openHeight + step);
    EXPECT_GE(top->dueChipRect().top(), top->field()->geometry().bottom() - 8) << "the chips under the title's last line";
    EXPECT_LT(top->dueChipRect().bottom(), top->height());
}

// A title edited in place: Enter on the selected row opens it; each key shows in the row at once
// and the model hears one title a second after the last key, or at once on Enter, which leaves
// the title with the row still selected.
TEST_F(TaskListViewTest, EnterOnTheSelectedRowEditsItsTitleWhichGoesOutOnceAQuietSecondOrEnterComes) {
    addTask("a", "water plants");
    addTask("b", "call mum");
    make();
    TaskRow* row = view->rowFor("a");
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 200, TaskRow::kLineHeight / 2));
    ASSERT_EQ(QApplication::focusWidget(), row);
    EXPECT_EQ(model->calls, QStringList{"open a"}) << "a click beside the title opens the task";
    model->calls.clear();
    QTest::keyClick(row, Qt::Key_Return);
    ASSERT_TRUE(row->isEditing());
    QWidget& editor = row->titleField()->editor();
    ASSERT_EQ(QApplication::focusWidget(), &editor);
    EXPECT_EQ(view->selectedTaskId(), "a");
    QTest::keyClicks(&editor, " daily");
    EXPECT_EQ(controller->getTask("a")->title, "water plants daily") << "shown at once";
    clock.elapse(900ms);
    EXPECT_TRUE(model->calls.isEmpty());
    QTest::keyClicks(&editor, "!");
    clock.elapse(1s);
    EXPECT_EQ(model->calls, QStringList{"title a water plants daily!"}) << "one title a quiet second after the last key";
    model->calls.clear();
    QTest::keyClick(&editor, Qt::Key_Backspace);
    QTest::keyClick(&editor, Qt::Key_Return);
    settle();
    EXPECT_EQ(model->calls, QStringList{"title a water plants daily"}) << "Enter sends it at once";
    EXPECT_FALSE(row->isEditing());
    EXPECT_EQ(QApplication::focusWidget(), row) << "the row stays selected";
    EXPECT_FALSE(controller->isEditing());
}

// Escape leaves the title (what was typed goes out at once) and keeps the row selected; a second
// Escape gives up the selection. A click on a title's words opens it at the click, the first
// click already.
TEST_F(TaskListViewTest, EscapeLeavesTheTitleThenTheSelectionAndAClickOnTheSelectedTitleOpensIt) {
    addTask("a", "water plants");
    make();
    TaskRow* row = view->rowFor("a");
    const QPoint onTitle(row->titleRect().left() + 11, TaskRow::kLineHeight / 2);
    QTest::mouseClick(row, Qt::LeftButton, {}, onTitle);
    ASSERT_TRUE(row->isEditing()) << "the first click on the words edits";
    EXPECT_TRUE(model->calls.isEmpty()) << "and opens no details";
    QWidget& editor = row->titleField()->editor();
    QTest::keyClicks(&editor, "X");
    EXPECT_EQ(controller->getTask("a")->title, "wXater plants") << "the caret went where the click was";
    QTest::keyClick(&editor, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(row->isEditing());
    EXPECT_EQ(model->calls, QStringList{"title a wXater plants"});
    EXPECT_EQ(QApplication::focusWidget(), row);
    EXPECT_EQ(view->selectedTaskId(), "a");
    QTest::keyClick(row, Qt::Key_Escape);
    EXPECT_TRUE(view->selectedTaskId().isEmpty());
}

// While editing, Up and Down go from title to title (above the first: the new task's), the row
// keys still act on the row's task, and Backspace in an empty title deletes the task and puts
// the keyboard into the title above.
TEST_F(TaskListViewTest, EditingMovesBetweenTitlesKeepsTheRowKeysAndBackspaceInAnEmptyTitleDeletes) {
    addTask("a", "first");
    addTask("b", "second");
    addTask("c", "x");
    make();
    TaskRow* b = view->rowFor("b");
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Space);
    ASSERT_TRUE(b->isEditing());
    QTest::keyClick(&b->titleField()->editor(), Qt::Key_Down);
    settle();
    TaskRow* c = view->rowFor("c");
    ASSERT_TRUE(c->isEditing());
    EXPECT_EQ(QApplication::focusWidget(), &c->titleField()->editor());
    EXPECT_FALSE(b->isEditing()) << "the title left closes";
    EXPECT_TRUE(controller->isEditing());
    QTest::keyClick(&c->titleField()->editor(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(controller->getTask("c")->due, TaskDue::date(zyn::LocalDate::today())) << "Alt+T from inside the title";
    EXPECT_TRUE(c->isEditing());
    QTest::keyClick(&c->titleField()->editor(), Qt::Key_Backspace);
    EXPECT_EQ(controller->getTask("c")->title, "");
    QTest::keyClick(&c->titleField()->editor(), Qt::Key_Backspace);
    settle();
    EXPECT_TRUE(model->calls.contains("delete c TaskList/controller")) << model->calls.join(", ").toStdString();
    ASSERT_TRUE(view->rowFor("b")->isEditing());
    EXPECT_EQ(QApplication::focusWidget(), &view->rowFor("b")->titleField()->editor());
    TaskRow* a = view->rowFor("a");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    settle();
    ASSERT_TRUE(a->isEditing());
    QTest::keyClick(&a->titleField()->editor(), Qt::Key_Up);
    settle();
    EXPECT_TRUE(view->newTaskRow()->isEditing()) << "above the first task, the new task's title";
    EXPECT_FALSE(a->isEditing());
    // Shift+Up stays in the title (it selects).
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Return);
    QTest::keyClick(&a->titleField()->editor(), Qt::Key_Up, Qt::ShiftModifier);
    settle();
    EXPECT_TRUE(a->isEditing());
}

// Up and Down on a selected row select its neighbours.
TEST_F(TaskListViewTest, TheArrowsMoveTheSelectionBetweenRows) {
    addTask("a", "first");
    addTask("b", "second");
    make();
    TaskRow* a = view->rowFor("a");
    a->setFocus();
    QTest::keyClick(a, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), view->rowFor("b"));
    EXPECT_EQ(view->selectedTaskId(), "b");
    QTest::keyClick(view->rowFor("b"), Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), view->rowFor("b")) << "the last row stays";
    QTest::keyClick(view->rowFor("b"), Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), a);
}

// A title changed elsewhere reaches a title left open without the keyboard, but never the one
// being typed in.
TEST_F(TaskListViewTest, ATitleChangedElsewhereSparesTheTitleBeingTyped) {
    addTask("a", "first");
    make();
    TaskRow* row = view->rowFor("a");
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Return);
    QTest::keyClicks(&row->titleField()->editor(), " draft");
    clock.elapse(1s);
    model->tasks["a"].title = "renamed elsewhere";
    controller->sectionsDidChange();
    EXPECT_EQ(row->titleField()->text(), "first draft");
}


// A task dragged over the rows shows the line where it would land (none just beside its own
// row) and its drop tells the page after which task it landed; a list that takes no drops, or
// a drag of anything else, shows nothing.
TEST_F(TaskListViewTest, ATaskDraggedOverTheRowsShowsItsPlaceAndItsDropReachesThePage) {
    addTask("a", "first");
    addTask("b", "second");
    addTask("c", "third");
    make();
    QWidget* rows = dragTarget();
    ASSERT_NE(rows, nullptr);
    const auto payload = [](const QString& id) {
        auto* mime = new QMimeData;
        mime->setData(kLocalDragMimeType,
                      QByteArray::fromStdString(kit::dumpJson(LocalDragData::task(TaskLocation::box(BoxIdentifier::inbox), id).toJson())));
        return mime;
    };
    const auto over = [&](QMimeData* mime, int y) {
        QDragEnterEvent enter(rowsPoint(y), Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rows, &enter);
        QDragMoveEvent move(rowsPoint(y), Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rows, &move);
        return move.isAccepted();
    };
    const auto dropAt = [&](QMimeData* mime, int y) {
        QDropEvent drop(rowsPoint(y), Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rows, &drop);
    };
    const int rowHeight = view->rowFor("a")->height();
    struct Case {
        QString dragged;
        int y;
        int lineAt;  // -1: no line
        QString call;  // empty: no call
        // Where the button comes up, when not where the drag was last seen (the window server
        // holds back the last of quick moves): the drop still lands where the line shows.
        std::optional<int> releasedAt = std::nullopt;
    };
    const std::vector<Case> cases = {
        {"c", 5, 0, "drop c after none in _inbox from TaskLocation.box(boxId: BoxIdentifier{name: inbox})"},
        {"c", rowHeight + 5, rowHeight - 1, "drop c after a in _inbox from TaskLocation.box(boxId: BoxIdentifier{name: inbox})"},
        {"a", 3 * rowHeight - 5, 3 * rowHeight - 2, "drop a after c in _inbox from TaskLocation.box(boxId: BoxIdentifier{name: inbox})"},
        {"a", rowHeight / 2 + 4, -1, ""},  // just below itself
        {"b", rowHeight + 2, -1, ""},      // just above itself
        {"a", 3 * rowHeight - 5, 3 * rowHeight - 2, "drop a after c in _inbox from TaskLocation.box(boxId: BoxIdentifier{name: inbox})", 3 * rowHeight + 30},
        {"c", rowHeight + 5, rowHeight - 1, "drop c after a in _inbox from TaskLocation.box(boxId: BoxIdentifier{name: inbox})", 3 * rowHeight - 5},
        {"a", 3 * rowHeight + 30, -1, "", 2 * rowHeight + 5},  // seen beside the rows last
    };
    for (const Case& k : cases) {
        model->calls.clear();
        std::unique_ptr<QMimeData> mime(payload(k.dragged));
        EXPECT_TRUE(over(mime.get(), k.y));
        if (k.lineAt < 0) {
            EXPECT_EQ(view->dropLine(), nullptr) << k.dragged.toStdString() << " at " << k.y;
        } else {
            ASSERT_NE(view->dropLine(), nullptr) << k.dragged.toStdString() << " at " << k.y;
            EXPECT_EQ(topOf(view->dropLine()), k.lineAt) << k.dragged.toStdString() << " at " << k.y;
        }
        dropAt(mime.get(), k.releasedAt.value_or(k.y));
        EXPECT_EQ(view->dropLine(), nullptr);
        EXPECT_EQ(model->calls, k.call.isEmpty() ? QStringList() : QStringList{k.call}) << k.dragged.toStdString() << " at " << k.y;
    }
    // Rows that grow under a drag resting just below them (the pressed row opening its second
    // line) bring the last gap under it: the line moves there without a move of the drag, and the
    // drop lands where it shows.
    {
        model->calls.clear();
        std::unique_ptr<QMimeData> mime(payload("a"));
        const int below = 3 * rowHeight + 6;
        EXPECT_TRUE(over(mime.get(), below)) << "a task beside the rows is followed";
        EXPECT_EQ(view->dropLine(), nullptr);
        TaskRow* grown = view->rowFor("a");
        // A click selects the row as the drag's press did (and opens the task, beside the point).
        QTest::mouseClick(grown, Qt::LeftButton, {}, QPoint(grown->width() - 200, rowHeight / 2));
        clock.elapse(400ms);
        settle();
        model->calls.clear();
        ASSERT_GT(grown->height(), rowHeight) << "the pressed row opens its second line";
        const TaskRow* last = view->rowFor("c");
        ASSERT_NE(view->dropLine(), nullptr);
        EXPECT_EQ(topOf(view->dropLine()), topOf(last) + last->height() - 2);
        dropAt(mime.get(), below);
        EXPECT_EQ(view->dropLine(), nullptr);
        EXPECT_EQ(model->calls, QStringList{"drop a after c in _inbox from TaskLocation.box(boxId: BoxIdentifier{name: inbox})"});
    }

    // A drag of something else is refused.
    auto text = std::make_unique<QMimeData>();
    text->setText(QStringLiteral("a"));
    EXPECT_FALSE(over(text.get(), 5));
    EXPECT_EQ(view->dropLine(), nullptr);

    // A page that takes no drops gives its rows none.
    delete view;
    view = nullptr;
    model->dropMode = TaskSectionDropMode::disabled;
    make();
    EXPECT_FALSE(dragTarget()->acceptDrops());
}


// A drag over the window, started in another of the application's windows (a task of its list, a
// group of its sidebar) or in another program, is seen wherever it is over the window, not only
// over the rows: the new-task row fades to 30 % over 200 ms, and so do the sections when they
// refuse it; once it leaves, or drops elsewhere in the window, all is back in full.
// A task dragged through the window that enters the list just below its rows (or over the
// new-task row) and then moves onto them still shows its place there: the enter off the rows
// keeps the drag.
TEST_F(TaskListViewTest, ATaskEnteringOffTheRowsStillFindsItsPlaceOnThem) {
    addTask("a", "first");
    addTask("b", "second");
    make();
    window.setAcceptDrops(true);
    QWindow* handle = window.windowHandle();
    ASSERT_NE(handle, nullptr);
    std::unique_ptr<QMimeData> mime(new QMimeData);
    mime->setData(kLocalDragMimeType, QByteArray::fromStdString(kit::dumpJson(LocalDragData::task(TaskLocation::box(BoxIdentifier::inbox), "a").toJson())));
    TaskRow* b = view->rowFor("b");
    for (const QPoint first : {b->mapTo(&window, QPoint(200, b->height() + 1)), view->newTaskRow()->mapTo(&window, QPoint(200, 10))}) {
        QDragEnterEvent enter(first, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &enter);
        EXPECT_EQ(view->dropLine(), nullptr) << "off the rows";
        const QPoint onB = b->mapTo(&window, QPoint(200, b->height() - 4));
        QDragMoveEvent move(onB, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        ASSERT_NE(view->dropLine(), nullptr);
        EXPECT_EQ(topOf(view->dropLine()), topOf(b) + b->height() - 2) << "at the rows' end";
        model->calls.clear();
        QDropEvent drop(onB, Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &drop);
        EXPECT_EQ(model->calls, QStringList{"drop a after b in _inbox from TaskLocation.box(boxId: BoxIdentifier{name: inbox})"});
    }
}

TEST_F(TaskListViewTest, ADragFromAnotherWindowFadesWhatRefusesItWhereverItIsOverTheWindow) {
    addTask("a", "first");
    const auto localDrag = [](const LocalDragData& data) {
        auto* mime = new QMimeData;
        mime->setData(kLocalDragMimeType, QByteArray::fromStdString(kit::dumpJson(data.toJson())));
        return mime;
    };
    const auto opacity = [](QWidget* w) { return opacityOf(w); };
    struct Case {
        const char* what;
        TaskSectionDropMode mode;
        std::function<QMimeData*()> mime;
        double sections;
    };
    const std::vector<Case> cases = {
        {"a task into a page taking drops", TaskSectionDropMode::item,
         [&] { return localDrag(LocalDragData::task(TaskLocation::box(BoxIdentifier::inbox), "x")); }, 1.0},
        {"a task into a page taking none", TaskSectionDropMode::disabled,
         [&] { return localDrag(LocalDragData::task(TaskLocation::box(BoxIdentifier::inbox), "x")); }, 0.3},
        {"a sidebar group", TaskSectionDropMode::item, [&] { return localDrag(LocalDragData::sidebarGroup("g")); }, 0.3},
        {"another program's text", TaskSectionDropMode::section,
         [] {
             auto* mime = new QMimeData;
             mime->setText(QStringLiteral("milk"));
             return mime;
         },
         0.3},
    };
    for (const bool dropped : {false, true}) {
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.what) + (dropped ? ", dropped" : ", leaving"));
            delete view;
            view = nullptr;
            model->dropMode = k.mode;
            make();
            QWindow* handle = window.windowHandle();
            ASSERT_NE(handle, nullptr);
            // As the application's windows do, for their drops.
            window.setAcceptDrops(true);
            QWidget* rows = dragTarget();
            std::unique_ptr<QMimeData> mime(k.mime());
            // Over the new-task row, away from the rows.
            const QPoint at = view->newTaskRow()->mapTo(&window, QPoint(200, 10));
            QDragEnterEvent enter(at, Qt::MoveAction | Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(handle, &enter);
            QDragMoveEvent move(at, Qt::MoveAction | Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(handle, &move);
            clock.elapse(100ms);
            EXPECT_NEAR(opacity(view->newTaskRow()), 0.65, 0.02) << "half way";
            clock.elapse(150ms);
            EXPECT_NEAR(opacity(view->newTaskRow()), 0.3, 0.01);
            EXPECT_NEAR(shownOpacity(view->rowFor("a")), k.sections, 0.01);
            EXPECT_EQ(rows->graphicsEffect(), nullptr) << "each row carries its fade: no second effect around them";
            if (dropped) {
                QDropEvent drop(at, Qt::MoveAction | Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(handle, &drop);
            } else {
                QDragLeaveEvent leave;
                QApplication::sendEvent(handle, &leave);
            }
            clock.elapse(250ms);
            EXPECT_EQ(view->newTaskRow()->graphicsEffect(), nullptr);
            EXPECT_EQ(view->rowFor("a")->graphicsEffect(), nullptr);
            EXPECT_TRUE(model->calls.filter("drop").isEmpty()) << "nothing dropped into the list";
        }
    }
}

// The row's margins and trailing controls: the pointer over a row shows its drag handle and the
// open-details button (which opens the task), a task with notes shows its marker there
// otherwise; an assignee the list knows shows as an avatar that opens the assignee popover, and
// without one the person button shows only while the row is hovered or selected.
TEST_F(TaskListViewTest, TheHoveredRowOffersItsHandleAndOpenButtonAndTheAssigneeShowsAsAnAvatar) {
    addTask("a", "water plants");
    model->tasks["a"].hasDescription = true;
    addTask("b", "call mum");
    model->tasks["b"].assigneeId = QStringLiteral("bob");
    User bob;
    bob.id = QStringLiteral("bob");
    bob.firstName = QStringLiteral("Bob");
    bob.lastName = QStringLiteral("Builder");
    model->users["bob"] = bob;
    make();
    TaskRow* a = view->rowFor("a");
    TaskRow* b = view->rowFor("b");
    const auto hover = [](TaskRow* row, QPoint at) {
        QEnterEvent enter(at, row->mapTo(row->window(), at), row->mapToGlobal(at));
        QApplication::sendEvent(row, &enter);
    };
    const auto leave = [](TaskRow* row) {
        QEvent leaving(QEvent::Leave);
        QApplication::sendEvent(row, &leaving);
    };
    const auto pixel = [](TaskRow* row, QPoint at) {
        const QImage image = row->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        return image.pixel(int(at.x() * ratio), int(at.y() * ratio));
    };
    const QRect margin = a->openDetailsRect();
    const QPoint background(a->width() / 2 + 60, 3);
    EXPECT_NE(pixel(a, margin.center()), pixel(a, background)) << "the notes marker";
    EXPECT_EQ(pixel(b, b->openDetailsRect().center()), pixel(b, QPoint(b->width() / 2 + 60, 3))) << "no notes, no marker";

    // A click in the right margin opens the task: the row's own click while the open button does
    // not show, the button's once hovered.
    QTest::mouseClick(a, Qt::LeftButton, {}, margin.center());
    EXPECT_TRUE(model->calls.contains("open a"));
    model->calls.clear();
    hover(a, margin.center());
    QTest::mouseClick(a, Qt::LeftButton, {}, margin.center());
    EXPECT_TRUE(model->calls.contains("open a")) << model->calls.join(", ").toStdString();
    EXPECT_FALSE(a->handleRect().isEmpty());
    leave(a);

    // Bob's avatar sits before the due place; a click on it opens the assignee popover.
    ASSERT_NE(b->avatar(), nullptr);
    EXPECT_TRUE(b->assigneeRect().contains(b->avatar()->geometry().center()));
    EXPECT_GT(b->assigneeRect().left(), b->titleRect().right());
    EXPECT_EQ(a->avatar(), nullptr);
    // Its tooltip, Bob's name, stands above the avatar, 12 from its centre.
    QWidget* target = b->assigneeTarget();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->geometry(), b->assigneeRect());
    auto* tooltip = target->findChild<zyn::ZynTooltip*>();
    ASSERT_NE(tooltip, nullptr);
    EXPECT_EQ(tooltip->props().message, QStringLiteral("Bob Builder"));
    EXPECT_EQ(tooltip->props().verticalOffset, std::optional<double>(12));
    EXPECT_EQ(tooltip->props().preferBelow, std::optional<bool>(false));
    ASSERT_TRUE(tooltip->ensureTooltipVisible());
    ASSERT_NE(tooltip->label(), nullptr);
    const QRect label(tooltip->label()->mapTo(&window, QPoint()), tooltip->label()->size());
    const QPoint centre = target->mapTo(&window, target->rect().center());
    EXPECT_LE(label.bottom(), centre.y() - 12) << "above the button";
    EXPECT_TRUE(label.left() <= centre.x() && centre.x() <= label.right()) << "over it";
    // A press on it is the row's: the assignee popover.
    QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
    clock.elapse(300ms);
    bool shown = false;
    for (auto* p : window.findChildren<UsersSelectionPopover*>()) shown = shown || p->isVisible();
    EXPECT_TRUE(shown);
    EXPECT_EQ(view->selectedTaskId(), "b");
    // Unassigned: the person button only while hovered or selected.
    TaskRow* other = view->rowFor("a");
    leave(other);
    ASSERT_FALSE(other->holdsFocus());
    EXPECT_TRUE(other->assigneeRect().isEmpty());
    hover(other, QPoint(10, 10));
    EXPECT_FALSE(other->assigneeRect().isEmpty());
    // Its room is a widget (for the tooltip) only while the pointer is on it: a row entered under
    // a resting pointer, as a wheel notch brings one, shows no widget of its own.
    const auto targetShown = [](TaskRow* row) { return row->assigneeTarget() && !row->assigneeTarget()->isHidden(); };
    EXPECT_FALSE(targetShown(other));
    const auto moveTo = [](TaskRow* row, QPoint at) {
        QMouseEvent move(QEvent::MouseMove, at, row->mapTo(row->window(), at), row->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(row, &move);
    };
    moveTo(other, other->assigneeRect().center());
    ASSERT_TRUE(targetShown(other));
    EXPECT_EQ(other->assigneeTarget()->geometry(), other->assigneeRect());
    EXPECT_EQ(other->assigneeTarget()->findChild<zyn::ZynTooltip*>()->props().message, QStringLiteral("Assign task"));
    moveTo(other, QPoint(10, 10));
    EXPECT_FALSE(targetShown(other));
    leave(other);
    EXPECT_FALSE(targetShown(other));
}


// Rows come and go animated: a task leaving keeps its row, which fades within the first half of
// 400 ms while its height goes to nothing, the rows below moving up with it; tasks arriving grow
// and fade in, at most ten of one change growing, the others at full height only fading in. The
// tasks shown when the list opens do not animate.
TEST_F(TaskListViewTest, RowsLeaveAndArriveFadingAndCollapsingTenAtMostGrowing) {
    addTask("a", "first");
    addTask("b", "second");
    make();
    TaskRow* a = view->rowFor("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->graphicsEffect(), nullptr) << "the first tasks show at once";
    EXPECT_EQ(topOf(view->rowFor("b")), 40);

    model->order = {"b"};
    controller->sectionsDidChange();
    ASSERT_EQ(view->leavingRow("a"), a);
    EXPECT_EQ(view->rows().size(), 1u);
    clock.elapse(100ms);
    settle();
    EXPECT_LT(shownHeight(a), 40);
    EXPECT_GT(shownHeight(a), 0);
    EXPECT_EQ(topOf(view->rowFor("b")), shownHeight(a)) << "the row below follows";
    clock.elapse(120ms);
    settle();
    ASSERT_NE(a->graphicsEffect(), nullptr);
    EXPECT_LT(opacityOf(a), 0.01) << "faded within the first half";
    clock.elapse(300ms);
    settle();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view->leavingRow("a"), nullptr);
    EXPECT_EQ(topOf(view->rowFor("b")), 0);

    // Twelve arrive at once: ten grow, two fade in at full height.
    for (int i = 0; i < 12; ++i) addTask(QStringLiteral("n%1").arg(i), QStringLiteral("new %1").arg(i));
    controller->sectionsDidChange();
    clock.elapse(100ms);
    settle();
    int growing = 0;
    int fadingOnly = 0;
    for (int i = 0; i < 12; ++i) {
        TaskRow* row = view->rowFor(QStringLiteral("n%1").arg(i));
        if (!row) continue;
        if (shownHeight(row) < 40) ++growing;
        else if (row->graphicsEffect()) ++fadingOnly;
    }
    EXPECT_EQ(growing, 10);
    EXPECT_EQ(fadingOnly, 2);
    clock.elapse(400ms);
    settle();
    for (int i = 0; i < 12; ++i) {
        TaskRow* row = view->rowFor(QStringLiteral("n%1").arg(i));
        if (!row) continue;
        EXPECT_EQ(row->height(), 40);
        EXPECT_EQ(row->graphicsEffect(), nullptr);
    }
}


// A link in a title: the row asks the favicon of the last link, shows it once it comes (an answer
// for a link the title has left is dropped, none shows nothing) and opens the link from it, with
// https in front of a bare domain, through the page's URL handler.
TEST_F(TaskListViewTest, ATitlesLastLinkShowsItsFaviconWhichOpensTheLink) {
    std::map<QString, std::shared_ptr<kit::Completer<std::optional<QString>>>> asked;
    QStringList opened;
    configure = [&](TaskListView::Props& props) {
        props.linkPatterns = std::make_shared<AutoStyleTextPatterns>();
        props.getFavicon = [&asked](QString link) -> QCoro::Task<std::optional<QString>> {
            auto completer = std::make_shared<kit::Completer<std::optional<QString>>>();
            asked[link] = completer;
            auto waiting = completer->future();
            co_return co_await std::move(waiting);
        };
        props.openUrl = [&opened](const QString& url) {
            if (url.contains("refused")) throw std::runtime_error("Could not open " + url.toStdString());
            opened << url;
        };
    };
    addTask("a", "read https://first.example/x then second.example/docs");
    addTask("b", "no link here");
    addTask("c", "slow.example and nothing");
    make();
    TaskRow* a = view->rowFor("a");
    ASSERT_EQ(asked.size(), 2u) << "one fetch per row with a link";
    ASSERT_TRUE(asked.count("second.example/docs")) << "the last link";
    EXPECT_EQ(a->favicon(), nullptr) << "nothing until the favicon is known";
    asked["second.example/docs"]->complete(std::optional<QString>(QStringLiteral("https://icons.example/second.png")));
    QCoreApplication::processEvents();
    ASSERT_NE(a->favicon(), nullptr);
    EXPECT_GT(a->faviconRect().left(), a->titleRect().right());
    auto* button = a->favicon()->findChild<zyn::ZynButton*>();
    ASSERT_NE(button, nullptr);
    // Its tooltip, the link's text, stands above the button, 16 from it; no pointer-placed one.
    EXPECT_EQ(button->props().tooltip, std::optional<QString>(QStringLiteral("second.example/docs")));
    EXPECT_EQ(button->props().tooltipOffset, std::optional<double>(16));
    EXPECT_EQ(button->props().tooltipPreferBelow, std::optional<bool>(false));
    EXPECT_TRUE(a->favicon()->toolTip().isEmpty());
    auto* linkTooltip = button->findChild<zyn::ZynTooltip*>();
    ASSERT_NE(linkTooltip, nullptr);
    EXPECT_EQ(linkTooltip->props().message, "second.example/docs");
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(opened, QStringList{"https://second.example/docs"});
    EXPECT_EQ(view->rowFor("b")->favicon(), nullptr);

    // The title changes to another link while the first favicon still loads: only the second shows.
    TaskRow* c = view->rowFor("c");
    model->tasks["c"].title = "now fast.example/page";
    controller->sectionsDidChange();
    ASSERT_TRUE(asked.count("fast.example/page"));
    asked["slow.example"]->complete(std::optional<QString>(QStringLiteral("https://icons.example/slow.png")));
    QCoreApplication::processEvents();
    EXPECT_EQ(c->favicon(), nullptr) << "the answer for the link left behind is dropped";
    asked["fast.example/page"]->complete(std::nullopt);
    QCoreApplication::processEvents();
    EXPECT_EQ(c->favicon(), nullptr) << "no favicon, nothing shown";

    // A link the handler refuses: the refusal goes to the error hook, not out of the click.
    model->tasks["b"].title = "see refused.example";
    controller->sectionsDidChange();
    ASSERT_TRUE(asked.count("refused.example"));
    asked["refused.example"]->complete(std::optional<QString>(QStringLiteral("https://icons.example/r.png")));
    QCoreApplication::processEvents();
    TaskRow* b = view->rowFor("b");
    ASSERT_NE(b->favicon(), nullptr);
    auto* refused = b->favicon()->findChild<zyn::ZynButton*>();
    EXPECT_NO_THROW(QTest::mouseClick(refused, Qt::LeftButton, {}, refused->rect().center()));
    EXPECT_EQ(opened.size(), 1);
}


// An unseen task whose row stood fully in view for a second is marked seen once the row leaves
// the view (scrolled away, or the list gone); one scrolled away sooner stays unseen, and a seen
// task is never marked again.
TEST_F(TaskListViewTest, AnUnseenTaskInViewForASecondIsMarkedSeenWhenItsRowLeavesTheView) {
    for (int i = 0; i < 60; ++i) {
        addTask(QStringLiteral("t%1").arg(i), QStringLiteral("task %1").arg(i));
        model->tasks[QStringLiteral("t%1").arg(i)].isSeen = i != 1;
    }
    model->tasks["t0"].isSeen = false;
    model->tasks["t2"].isSeen = false;
    make();
    // The unseen ones carry the purple dot at their checkbox's top right corner.
    const QColor purple = zyn::QuillaneTheme::of(view).colorScheme().purple;
    const auto dotPixels = [&](TaskRow* row) {
        const QImage image = row->grab().toImage();
        const QRect box = row->checkboxRect();
        const qreal ratio = image.devicePixelRatio();
        int n = 0;
        for (int y = int((box.top() - 4) * ratio); y < int((box.top() + 6) * ratio); ++y)
            for (int x = int((box.right() - 6) * ratio); x < int((box.right() + 4) * ratio); ++x) {
                const QColor at = image.pixelColor(x, y);
                if (std::abs(at.red() - purple.red()) + std::abs(at.green() - purple.green()) + std::abs(at.blue() - purple.blue()) < 40) ++n;
            }
        return n;
    };
    EXPECT_GT(dotPixels(view->rowFor("t0")), 4);
    EXPECT_EQ(dotPixels(view->rowFor("t3")), 0) << "a seen task has none";
    const auto seenCalls = [this] {
        QStringList seen;
        for (const QString& call : model->calls)
            if (call.startsWith("seen ")) seen << call;
        return seen;
    };
    clock.elapse(600ms);
    // Scrolled away after 0.6 s: none of them is seen; back, they start their second anew.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    EXPECT_TRUE(seenCalls().isEmpty()) << "out of view before a second";
    clock.elapse(1100ms);
    view->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    clock.elapse(1100ms);
    EXPECT_TRUE(seenCalls().isEmpty()) << "marked only once the row leaves the view";
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    QStringList seen = seenCalls();
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"seen t0", "seen t1", "seen t2"})) << "the unseen ones only";
    // Back and away again: the model still reports them unseen, but each row gets its second
    // anew; the list going marks what stood in view long enough.
    view->verticalScrollBar()->setValue(0);
    QCoreApplication::processEvents();
    clock.elapse(1100ms);
    model->calls.clear();
    delete view;
    view = nullptr;
    seen = seenCalls();
    seen.sort();
    EXPECT_EQ(seen, (QStringList{"seen t0", "seen t1", "seen t2"}));
    make();
}


// The row keys in the new task's title: Ctrl+Enter with a blank title only leaves editing, with a
// title creates the task at once, leaves editing and opens it; Alt+T and Alt+Shift+D change the
// draft's due; Ctrl+D does nothing there.
TEST_F(TaskListViewTest, RowKeysInTheNewTasksTitleOpenTheNewTaskOrChangeTheDraft) {
    make();
    NewTaskRow* row = view->newTaskRow();
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(row->isEditing());
    QTest::keyClicks(&titleInput(), QStringLiteral("   "));
    QTest::keyClick(&titleInput(), Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_FALSE(row->isEditing());
    EXPECT_FALSE(controller->isEditing());
    EXPECT_TRUE(model->calls.isEmpty()) << model->calls.join(", ").toStdString();

    QTest::mouseClick(row, Qt::LeftButton);
    row->clear();
    QTest::keyClicks(&titleInput(), QStringLiteral("call mum"));
    const QString draft = controller->getPlaceholder()->taskId;
    QTest::keyClick(&titleInput(), Qt::Key_T, Qt::AltModifier);
    EXPECT_EQ(controller->getTask(draft)->due, TaskDue::date(zyn::LocalDate::today())) << "the draft is due today";
    QTest::keyClick(&titleInput(), Qt::Key_D, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_EQ(controller->getTask(draft)->due, std::nullopt);
    QTest::keyClick(&titleInput(), Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(controller->getTask(draft)->completedAt, std::nullopt) << "a draft is not completed";
    // Alt+D opens the due-date popover for the draft; its "Tomorrow" goes into the draft.
    QTest::keyClick(&titleInput(), Qt::Key_D, Qt::AltModifier);
    clock.elapse(300ms);
    ASSERT_TRUE(chooseTomorrowInTheDueDatePopover());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(controller->getTask(draft)->due, TaskDue::date(zyn::LocalDate::today().addDays(1)));
    controller->changeTaskDueDate(draft, std::nullopt);
    row->startEditing();
    QTest::keyClick(&titleInput(), Qt::Key_Return, Qt::ControlModifier);
    settle();
    EXPECT_EQ(model->calls, (QStringList{"shortcut Task Set Due Today", "shortcut Task Due Date Removed", "persist " + draft + " call mum",
                                         "open " + draft, "shortcut Task Details Opened"}));
    EXPECT_FALSE(row->isEditing());
    EXPECT_FALSE(controller->isEditing());
    EXPECT_TRUE(row->title().isEmpty());
}


// The open new-task row shows the draft's due and labels chips under its title (empty ones
// first); a chip opens its popover, the row staying open meanwhile, and the choice goes into the
// draft. Without section headers the idle row keeps that line's room, so opening it moves no row
// below; with headers the idle row is one line and grows.
TEST_F(TaskListViewTest, TheOpenNewTaskRowShowsTheDraftsChipsWhichOpenTheirPopovers) {
    addTask("a", "first");
    make();
    NewTaskRow* row = view->newTaskRow();
    const auto rowTop = [&] { return view->rowFor("a")->mapTo(&window, QPoint()).y(); };
    const int idleHeight = row->height();
    const int idleTop = rowTop();
    EXPECT_TRUE(row->dueChipRect().isEmpty()) << "no chips while idle";
    // Idle and empty it ends with the new-task key's chip, also when its draft is due (Today's
    // always is); a typed draft shows its due there instead.
    EXPECT_TRUE(row->showsShortcutChip());
    row->setDue(TaskDue::date(zyn::LocalDate::today()));
    EXPECT_TRUE(row->showsShortcutChip()) << "New task, Alt+N";
    row->setTitle(QStringLiteral("call"));
    EXPECT_FALSE(row->showsShortcutChip());
    row->setTitle(QString());
    row->setDue(std::nullopt);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, 20));
    settle();
    ASSERT_TRUE(row->isEditing());
    EXPECT_EQ(row->height(), idleHeight);
    EXPECT_EQ(rowTop(), idleTop) << "opening the row moves nothing below";
    const QRect emptyDue = row->dueChipRect();
    ASSERT_FALSE(emptyDue.isEmpty());
    ASSERT_FALSE(row->labelsChipRect().isEmpty());
    EXPECT_GE(emptyDue.top(), row->field()->geometry().center().y()) << "under the title";
    EXPECT_LT(emptyDue.right(), row->labelsChipRect().left());
    QTest::keyClicks(&titleInput(), QStringLiteral("call mum"));
    const QString draft = controller->getPlaceholder()->taskId;
    QTest::keyClick(&titleInput(), Qt::Key_T, Qt::AltModifier);
    controller->addLabelToTask(draft, QStringLiteral("home"));
    settle();
    EXPECT_GT(row->dueChipRect().width(), emptyDue.width()) << "the draft's due in its chip";
    EXPECT_GT(row->labelsChipRect().width(), emptyDue.width()) << "the draft's label in its chip";
    saveShots("new-task-row-chips");
    ASSERT_TRUE(row->isEditing());

    const struct {
        const char* name;
        std::function<QRect()> chip;
        const char* popover;
    } chips[] = {{"due", [&] { return row->dueChipRect(); }, "dueDateSelectionPopover"},
                 {"labels", [&] { return row->labelsChipRect(); }, "labelsSelectionPopover"}};
    for (const auto& c : chips) {
        SCOPED_TRACE(c.name);
        QTest::mouseClick(row, Qt::LeftButton, {}, c.chip().center());
        clock.elapse(300ms);
        QWidget* shown = nullptr;
        for (QWidget* w : window.findChildren<QWidget*>(QString::fromUtf8(c.popover)))
            if (w->isVisible()) shown = w;
        ASSERT_NE(shown, nullptr);
        EXPECT_FALSE(c.chip().isEmpty()) << "the row stays open while its popover is";
        EXPECT_EQ(rowTop(), idleTop);
        if (std::string(c.name) == "due") {
            ASSERT_TRUE(chooseTomorrowInTheDueDatePopover());
        } else {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            clock.elapse(300ms);
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        settle();
    }
    EXPECT_EQ(controller->getTask(draft)->due, TaskDue::date(zyn::LocalDate::today().addDays(1)));
    EXPECT_EQ(controller->getTask(draft)->labels, QStringList{"home"});
    row->stopEditing();
    settle();
    EXPECT_TRUE(row->dueChipRect().isEmpty());
    EXPECT_EQ(row->height(), idleHeight);

    // With section headers the idle row is one line; open, it grows by the line.
    delete view;
    view = nullptr;
    model->groups = {{Section{SectionId{"work"}, "Work"}, {"a"}}};
    make();
    row = view->newTaskRow();
    const int idleGrouped = row->height();
    EXPECT_LT(idleGrouped, idleHeight);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, 20));
    // It grows by the line over 180 ms, linearly.
    clock.elapse(90ms);
    settle();
    EXPECT_GT(row->height(), idleGrouped + 4);
    EXPECT_LT(row->height(), idleHeight - 4);
    clock.elapse(200ms);
    settle();
    EXPECT_EQ(row->height(), idleHeight);
    EXPECT_FALSE(row->dueChipRect().isEmpty());
}

// The row whose details are open above the page has the opened fill and the accent border on
// its right edge, selected or not; the border follows the task the model names.
TEST_F(TaskListViewTest, TheRowWhoseDetailsAreOpenHasTheAccentBorderOnItsRightEdge) {
    addTask("a", "first");
    addTask("b", "second");
    model->opened = {"a"};
    make();
    const QColor accent = QColor::fromRgba(0xFFF84F39);
    const auto edgeOf = [](TaskRow* row) {
        const QImage image = row->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        return image.pixelColor(int((row->width() - 9) * ratio), int(row->height() / 2 * ratio)).rgb();
    };
    struct Case {
        const char* name;
        QStringList opened;
        bool selectB;
    };
    for (const Case& c : {Case{"a open", {"a"}, false}, Case{"b open and selected", {"b"}, true}, Case{"none open", {}, false}}) {
        SCOPED_TRACE(c.name);
        model->opened = c.opened;
        controller->taskDidChange("a");
        controller->taskDidChange("b");
        if (c.selectB) QTest::mouseClick(view->rowFor("b"), Qt::LeftButton, {}, QPoint(view->rowFor("b")->width() - 200, TaskRow::kLineHeight / 2));
        settle();
        for (const QString id : {"a", "b"}) {
            TaskRow* row = view->rowFor(id);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->isDetailsOpen(), c.opened.contains(id)) << id.toStdString();
            EXPECT_EQ(edgeOf(row) == accent.rgb(), c.opened.contains(id)) << id.toStdString();
        }
        if (c.selectB) saveShots("task-row-details-open");
    }
}

// A press on the list's empty room below the rows gives up the selection and leaves a title
// being edited (what was typed goes out).
TEST_F(TaskListViewTest, APressOnTheEmptyRoomGivesUpTheSelection) {
    addTask("a", "first");
    make();
    TaskRow* row = view->rowFor("a");
    row->setFocus();
    QTest::keyClick(row, Qt::Key_Return);
    ASSERT_TRUE(row->isEditing());
    QTest::keyClicks(&row->titleField()->editor(), "!");
    // Whatever widget of the list holds the room there (above the selected row's bar).
    const QPoint below = view->mapTo(&window, QPoint(view->width() / 2, view->height() * 2 / 3));
    QWidget* room = window.childAt(below);
    ASSERT_NE(room, nullptr);
    ASSERT_TRUE(view->isAncestorOf(room));
    QTest::mouseClick(room, Qt::LeftButton, {}, room->mapFrom(&window, below));
    settle();
    EXPECT_FALSE(row->isEditing());
    EXPECT_TRUE(view->selectedTaskId().isEmpty());
    EXPECT_FALSE(row->isSelectedRow());
    EXPECT_EQ(model->calls, QStringList{"title a first!"});
}

}  // namespace
}  // namespace quillane

namespace quillane {
namespace {

// A task with subtasks, unread messages or parents has a second line under its title showing
// them (the parents' titles joined, the first opening); its row is taller and the rows below
// follow, also when the line comes or goes with a change; drops among such rows land between
// them as drawn.
TEST_F(TaskListViewTest, ATaskWithSubtasksMessagesOrParentsShowsThemOnASecondLine) {
    addTask("a", "plan trip");
    addTask("b", "pack");
    addTask("c", "book hotel");
    TaskItemModel& a = model->tasks["a"];
    a.subtasksCount = 3;
    a.completedSubtasksCount = 1;
    a.unreadMessages = 2;
    a.parents = {TaskParentModel{DocumentIdentifier::document("l1"), "Holidays", std::nullopt},
                 TaskParentModel{DocumentIdentifier::task("t9"), "Summer", std::nullopt}};
    // Only a parent: the line shows that alone.
    model->tasks["c"].parents = {TaskParentModel{DocumentIdentifier::task("t9"), "Summer", std::nullopt}};
    make();
    TaskRow* rowA = view->rowFor("a");
    TaskRow* rowB = view->rowFor("b");
    TaskRow* rowC = view->rowFor("c");
    ASSERT_TRUE(rowA && rowB && rowC);
    EXPECT_EQ(rowA->height(), TaskRow::kTallHeight);
    EXPECT_EQ(rowB->height(), TaskRow::kLineHeight);
    EXPECT_EQ(topOf(rowB), TaskRow::kTallHeight) << "the row below follows the taller one";
    EXPECT_EQ(topOf(rowC), TaskRow::kTallHeight + TaskRow::kLineHeight);
    EXPECT_TRUE(rowB->subHeaderRect().isEmpty()) << "no metadata, no line";
    EXPECT_TRUE(rowB->subHeaderItems().empty());

    struct Case {
        TaskRow* row;
        QString subtasks;  // empty: none shown
        bool messages;
        QString parents;
        QString tooltip;
        QString pressed;
    };
    const std::vector<Case> cases = {
        {rowA, "1/3", true, "Holidays, Summer", "Open list", "openParent document:l1"},
        {rowC, "", false, "Summer", "Open task", "openParent task:t9"},
    };
    for (const Case& k : cases) {
        const std::string name = k.row->task().id.toStdString();
        const QRect line = k.row->subHeaderRect();
        ASSERT_FALSE(line.isEmpty()) << name;
        EXPECT_GE(line.y(), TaskRow::kLineHeight / 2 + 8) << name << ": under the title";
        EXPECT_LE(line.bottom(), k.row->height()) << name;
        EXPECT_GE(line.x(), k.row->titleRect().left() - 4) << name;
        for (const QPointer<QWidget>& item : k.row->subHeaderItems()) {
            ASSERT_TRUE(item);
            EXPECT_TRUE(line.contains(item->geometry())) << name << ": " << item->objectName().toStdString();
        }
        const TaskRow* row = k.row;
        auto* subtasks = row->findChild<SubTasksLabel*>();
        EXPECT_EQ(subtasks ? subtasks->text() : QString(), k.subtasks) << name;
        EXPECT_EQ(row->findChild<MessageCountButton*>() != nullptr, k.messages) << name;
        auto* parents = row->findChild<TaskParentsButton*>();
        ASSERT_NE(parents, nullptr) << name;
        EXPECT_EQ(parents->labelText(), k.parents) << name;
        EXPECT_GT(parents->width(), 0) << name;
        model->calls.clear();
        QTest::mouseClick(parents->button(), Qt::LeftButton, {}, parents->button()->rect().center());
        settle();
        EXPECT_EQ(model->calls, QStringList{k.pressed}) << name;
    }
    saveShots("task-rows-second-line");

    // A drop between the taller row and the next: the line at the next row's top.
    QWidget* rows = dragTarget();
    auto mime = std::make_unique<QMimeData>();
    mime->setData(kLocalDragMimeType, QByteArray::fromStdString(kit::dumpJson(LocalDragData::task(TaskLocation::box(BoxIdentifier::inbox), "c").toJson())));
    QDragEnterEvent enter(rowsPoint(TaskRow::kTallHeight - 10), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &enter);
    QDragMoveEvent move(rowsPoint(TaskRow::kTallHeight - 10), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &move);
    ASSERT_NE(view->dropLine(), nullptr);
    EXPECT_EQ(topOf(view->dropLine()), TaskRow::kTallHeight - 1);
    model->calls.clear();
    QDropEvent drop(rowsPoint(TaskRow::kTallHeight - 10), Qt::MoveAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rows, &drop);
    EXPECT_EQ(model->calls, QStringList{"drop c after a in _inbox from TaskLocation.box(boxId: BoxIdentifier{name: inbox})"});

    // The messages read and the subtasks and parents gone: one line again, the rows below move up.
    model->tasks["a"].unreadMessages = 0;
    model->tasks["a"].subtasksCount = 0;
    model->tasks["a"].completedSubtasksCount = 0;
    model->tasks["a"].parents.clear();
    controller->taskDidChange("a");
    settle();
    EXPECT_TRUE(view->rowFor("a")->subHeaderRect().isEmpty());
    EXPECT_EQ(view->rowFor("a")->height(), TaskRow::kLineHeight);
    EXPECT_EQ(topOf(view->rowFor("b")), TaskRow::kLineHeight);
}

// "#" and "@" in a title open the page's label or people search under it; the keys go to the
// popup while it is open (Enter chooses, Escape closes it and leaves the title open); a choice
// takes the typed token out of the title and adds the label to the task, or assigns the new
// task being typed.
TEST_F(TaskListViewTest, HashAndAtInATitleSearchLabelsAndPeopleAndAChoiceGoesToTheTask) {
    addTask("a", "first");
    QStringList asked;
    configure = [&asked](TaskListView::Props& props) {
        props.tokenSearch.searchLabels = [&asked](QString query) -> QCoro::Task<std::vector<QString>> {
            asked << "#" + query;
            std::vector<QString> found;
            for (const QString& label : {QStringLiteral("home"), QStringLiteral("work"), QStringLiteral("workshop")})
                if (label.startsWith(query)) found.push_back(label);
            co_return found;
        };
        props.tokenSearch.searchUsers = [&asked](QString query) -> QCoro::Task<std::vector<User>> {
            asked << "@" + query;
            User bob;
            bob.id = QStringLiteral("u2");
            bob.firstName = QStringLiteral("Bob");
            co_return std::vector<User>{bob};
        };
    };
    make();
    TaskRow* row = view->rowFor("a");
    QTest::mouseClick(row, Qt::LeftButton, {}, row->titleRect().center());
    QTest::keyClick(row, Qt::Key_Return);
    settle();
    ASSERT_TRUE(row->isEditing());
    QWidget& editor = row->titleField()->editor();
    QTest::keyClicks(&editor, " #wo");
    settle();
    TokenSearchPopover* tokens = row->titleField()->tokenPopover();
    ASSERT_NE(tokens, nullptr);
    ASSERT_TRUE(tokens->isSearching());
    EXPECT_TRUE(asked.contains("#wo"));
    ASSERT_NE(tokens->popover(), nullptr) << "the popup shows";
    ASSERT_EQ(tokens->items().size(), 2u);
    saveShots("task-row-title-label-search");
    QTest::keyClick(&editor, Qt::Key_Down);
    EXPECT_EQ(tokens->selectedIndex(), 1) << "the arrows are the popup's";
    EXPECT_TRUE(row->isEditing());
    QTest::keyClick(&editor, Qt::Key_Return);
    settle();
    EXPECT_FALSE(tokens->isSearching());
    EXPECT_TRUE(row->isEditing()) << "Enter chose the label; the title stays open";
    EXPECT_FALSE(row->titleField()->text().contains('#'));
    clock.elapse(1s);
    settle();
    EXPECT_TRUE(model->calls.contains("addLabel a workshop")) << model->calls.join(", ").toStdString();

    // A click on a found label chooses it as well.
    QTest::keyClicks(&editor, " #ho");
    settle();
    ASSERT_NE(tokens->popover(), nullptr);
    zyn::PopoverTile* home = nullptr;
    for (zyn::PopoverTile* tile : tokens->popover()->findChildren<zyn::PopoverTile*>())
        if (tile->isVisible() && tile->props().title == "home") home = tile;
    ASSERT_NE(home, nullptr);
    QTest::mouseClick(home, Qt::LeftButton, {}, home->rect().center());
    settle();
    EXPECT_FALSE(tokens->isSearching());
    clock.elapse(1s);
    settle();
    EXPECT_TRUE(model->calls.contains("addLabel a home")) << model->calls.join(", ").toStdString();
    ASSERT_TRUE(row->isEditing()) << "the click kept the title open";

    // Escape closes the popup and leaves the title being edited.
    QTest::keyClicks(&editor, " #h");
    settle();
    ASSERT_TRUE(tokens->isSearching());
    QTest::keyClick(&editor, Qt::Key_Escape);
    settle();
    EXPECT_FALSE(tokens->isSearching());
    EXPECT_TRUE(row->isEditing());
    row->stopEditing(false);
    settle();

    // "@" in the new task's title: Bob becomes the draft's assignee. The new-task row taking
    // the keyboard leaves no task row selected, nor its bar.
    QTest::mouseClick(row, Qt::LeftButton, {}, row->checkboxRect().topRight() + QPoint(30, 0));
    ASSERT_EQ(view->selectedTaskId(), "a");
    view->newTaskRow()->startEditing();
    settle();
    EXPECT_TRUE(view->selectedTaskId().isEmpty());
    EXPECT_TRUE(!view->actionBar() || !view->actionBar()->isVisible());
    QTest::keyClicks(&titleInput(), "call @bo");
    settle();
    EXPECT_TRUE(asked.contains("@bo"));
    QTest::keyClick(&titleInput(), Qt::Key_Return);
    settle();
    const std::optional<Placeholder> placeholder = controller->getPlaceholder();
    ASSERT_TRUE(placeholder.has_value());
    const std::optional<TaskItemModel> draft = controller->getTask(placeholder->taskId);
    ASSERT_TRUE(draft.has_value());
    EXPECT_EQ(draft->assigneeId.value_or(QString()), "u2");
    EXPECT_EQ(view->newTaskRow()->title().trimmed(), "call") << "the typed token left the title";
}

// Under the page's light switch: a title being edited turns it on after the frame, and the list
// dims everything but the edited row (80 ms); its Done action leaves the title (what was typed
// goes out) and the switch goes off; the new task's title does the same, Done creating it.
TEST_F(TaskListViewTest, AnEditedTitleTurnsThePagesLightSwitchOnAndTheListDimsAroundIt) {
    auto* lightSwitch = new zyn::LightSwitch(&window);
    addTask("a", "first");
    addTask("b", "second");
    make();
    const auto opacity = [](QWidget* w) { return opacityOf(w); };
    TaskRow* a = view->rowFor("a");
    QTest::mouseClick(a, Qt::LeftButton, {}, QPoint(a->width() - 200, TaskRow::kLineHeight / 2));
    QTest::keyClick(a, Qt::Key_Return);
    settle();
    ASSERT_TRUE(a->isEditing());
    clock.elapse(20ms);
    settle();
    ASSERT_TRUE(lightSwitch->isEnabled()) << "on once the frame has passed";
    clock.elapse(100ms);
    settle();
    EXPECT_TRUE(view->isDimmed());
    EXPECT_NEAR(opacity(view->rowFor("b")), 0.2, 0.01);
    EXPECT_NEAR(opacity(view->newTaskRow()), 0.2, 0.01);
    EXPECT_EQ(opacity(a), 1.0) << "the edited row stands out";
    saveShots("task-list-dimmed-around-edited-row");
    // Another theme keeps it so.
    zyn::QuillaneTheme::provide(&window, zyn::themeFor(zyn::InterfaceTheme::dark, zyn::Brightness::dark));
    clock.elapse(100ms);
    settle();
    EXPECT_EQ(opacity(view->rowFor("a")), 1.0) << "the edited row stands out in the dark theme too";
    EXPECT_NEAR(opacity(view->rowFor("b")), 0.2, 0.01);
    zyn::QuillaneTheme::provide(&window, zyn::QuillaneThemeData());
    settle();
    // The typed title reaching the model, which tells the list, keeps it so.
    QTest::keyClicks(&a->titleField()->editor(), "x");
    clock.elapse(1s);
    model->tasks["a"].title = QStringLiteral("firstx");
    controller->sectionsDidChange();
    controller->taskDidChange("a");
    clock.elapse(100ms);
    settle();
    EXPECT_TRUE(a->isEditing());
    EXPECT_EQ(opacity(view->rowFor("a")), 1.0) << "the edited row stands out after the model's news";
    QTest::keyClick(&a->titleField()->editor(), Qt::Key_Backspace);

    // Done: the title is left, the typed text goes out, the switch is off and the list bright.
    QTest::keyClicks(&a->titleField()->editor(), "!");
    ASSERT_TRUE(lightSwitch->actionsBuilder());
    std::unique_ptr<QWidget> done(lightSwitch->actionsBuilder()(&window));
    auto* action = qobject_cast<zyn::LightSwitchDoneAction*>(done.get());
    ASSERT_NE(action, nullptr);
    done->resize(done->sizeHint());
    QWidget* button = action->toolbarButton() ? static_cast<QWidget*>(action->toolbarButton()) : action->overlayButton();
    ASSERT_NE(button, nullptr);
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    settle();
    EXPECT_FALSE(a->isEditing());
    EXPECT_TRUE(model->calls.contains("title a first!")) << model->calls.join(", ").toStdString();
    EXPECT_FALSE(lightSwitch->isEnabled());
    clock.elapse(100ms);
    settle();
    EXPECT_FALSE(view->isDimmed());
    EXPECT_EQ(opacity(view->rowFor("b")), 1.0);
    EXPECT_EQ(opacity(view->newTaskRow()), 1.0);

    // The new task's title: the rows dim; Done creates the typed task.
    view->newTaskRow()->startEditing();
    QTest::keyClicks(&titleInput(), "water plants");
    clock.elapse(120ms);
    settle();
    ASSERT_TRUE(lightSwitch->isEnabled());
    EXPECT_NEAR(opacity(view->rowFor("a")), 0.2, 0.01);
    EXPECT_EQ(opacity(view->newTaskRow()), 1.0);
    std::unique_ptr<QWidget> done2(lightSwitch->actionsBuilder()(&window));
    auto* action2 = qobject_cast<zyn::LightSwitchDoneAction*>(done2.get());
    ASSERT_NE(action2, nullptr);
    done2->resize(done2->sizeHint());
    QWidget* button2 = action2->toolbarButton() ? static_cast<QWidget*>(action2->toolbarButton()) : action2->overlayButton();
    QTest::mouseClick(button2, Qt::LeftButton, {}, button2->rect().center());
    settle();
    clock.elapse(1s);
    settle();
    EXPECT_FALSE(view->newTaskRow()->isEditing());
    EXPECT_TRUE(std::any_of(model->calls.begin(), model->calls.end(), [](const QString& call) { return call.startsWith("persist") && call.endsWith("water plants"); }))
        << model->calls.join(", ").toStdString();
    EXPECT_FALSE(lightSwitch->isEnabled());

    // The list going while a title holds the keyboard: the title's last calls find the list
    // whole, and the switch goes off with it.
    view->newTaskRow()->startEditing();
    clock.elapse(120ms);
    settle();
    ASSERT_TRUE(lightSwitch->isEnabled());
    delete view;
    view = nullptr;
    settle();
    EXPECT_FALSE(lightSwitch->isEnabled());
}

// In a page that takes no drops (the search results) the edited row stands out as well: the
// light switch dims its neighbours one by one, never the rows as a whole.
TEST_F(TaskListViewTest, InAPageTakingNoDropsTheEditedRowStillStandsOut) {
    new zyn::LightSwitch(&window);
    addTask("a", "first");
    addTask("b", "second");
    model->dropMode = TaskSectionDropMode::disabled;
    make();
    TaskRow* a = view->rowFor("a");
    QTest::mouseClick(a, Qt::LeftButton, {}, a->titleRect().center());
    QTest::keyClick(a, Qt::Key_Return);
    settle();
    ASSERT_TRUE(a->isEditing());
    clock.elapse(20ms);
    settle();
    clock.elapse(100ms);
    settle();
    ASSERT_TRUE(view->isDimmed());
    EXPECT_EQ(shownOpacity(a), 1.0);
    EXPECT_NEAR(shownOpacity(view->rowFor("b")), 0.2, 0.01);
}

// The empty state opens when the last task goes and closes when one comes, over 140 ms each,
// growing from nothing to its full height and back; it shows while it closes.
TEST_F(TaskListViewTest, TheEmptyStateOpensAndClosesOverAMoment) {
    addTask("a", "first");
    make();
    ASSERT_EQ(view->emptyState(), nullptr);
    model->order.clear();
    controller->sectionsDidChange();
    ASSERT_NE(view->emptyState(), nullptr) << "it shows as it starts opening";
    auto* empty = qobject_cast<EmptyTaskListState*>(view->emptyState());
    ASSERT_NE(empty, nullptr);
    const int full = empty->fullHeight();
    clock.elapse(50ms);
    settle();
    EXPECT_GT(empty->height(), 0);
    EXPECT_LT(empty->height(), full) << "still opening";
    clock.elapse(300ms);
    settle();
    EXPECT_EQ(empty->height(), full);

    addTask("b", "second");
    controller->sectionsDidChange();
    clock.elapse(50ms);
    settle();
    ASSERT_NE(view->emptyState(), nullptr) << "it shows while it closes";
    EXPECT_LT(empty->height(), full);
    clock.elapse(300ms);
    settle();
    EXPECT_EQ(view->emptyState(), nullptr);
}

// On a page other than the Inbox, Ctrl+Shift+I and the menu's "Add to Inbox" put the task into
// the inbox and say "Added to Inbox"; on the Inbox the key does nothing (the table above).
TEST_F(TaskListViewTest, OffTheInboxCtrlShiftIAndTheMenuAddTheTaskToTheInbox) {
    model->inbox = false;
    addTask("a", "first");
    TaskMenuEntry add;
    add.title = QStringLiteral("Add to Inbox");
    add.intent = TaskRowIntent::addToInbox;
    model->menu = {add};
    make();
    const auto snackbars = [this] {
        QStringList shown;
        for (const zyn::ZynSnackbarDismissible* entry : host->entries(zyn::SnackbarPlacement::bottomLeft))
            if (entry->snackbar()) shown << entry->snackbar()->message();
        return shown;
    };
    TaskRow* row = view->rowFor("a");
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->checkboxRect().right() + 30, TaskRow::kLineHeight / 2));
    QTest::keyClick(row, Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    settle();
    EXPECT_EQ(model->calls, (QStringList{"addToInbox a", "shortcut Task Added to Inbox"}));
    EXPECT_EQ(snackbars(), QStringList{"Added to Inbox"});

    model->calls.clear();
    std::shared_ptr<const zyn::Menu> menu = view->makeMenu("a");
    ASSERT_EQ(menu->children().size(), 1u);
    ASSERT_EQ(menu->children().front()->kind(), zyn::MenuElement::Kind::action);
    static_cast<const zyn::MenuAction&>(*menu->children().front()).run();
    settle();
    EXPECT_EQ(model->calls, (QStringList{"addToInbox a", "shortcut Task Added to Inbox"}));
}

class TaskListSectionsTest : public TaskListViewTest {
protected:
    // Two groups; "a" carries both labels and shows in both.
    void makeGrouped() {
        addTask("a", "first");
        addTask("b", "second");
        addTask("c", "third");
        model->groups = {{Section{SectionId{"work"}, "Work"}, {"a", "b"}}, {Section{SectionId{"home"}, "Home"}, {"c", "a"}}};
        model->dropMode = TaskSectionDropMode::section;
        make();
    }
    static QMimeData* payload(const QString& id) {
        auto* mime = new QMimeData;
        mime->setData(kLocalDragMimeType,
                      QByteArray::fromStdString(kit::dumpJson(LocalDragData::task(TaskLocation::box(BoxIdentifier::inbox), id).toJson())));
        return mime;
    }
    // A drag move over the rows at y; whether a drop there would be taken.
    bool over(QMimeData* mime, int y) {
        QDragMoveEvent move(rowsPoint(y), Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dragTarget(), &move);
        return move.isAccepted();
    }
    void enter(QMimeData* mime, int y) {
        QDragEnterEvent event(rowsPoint(y), Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dragTarget(), &event);
    }
    void leave() {
        QDragLeaveEvent event;
        QApplication::sendEvent(dragTarget(), &event);
    }
    bool dropAt(QMimeData* mime, int y) {
        QDropEvent event(rowsPoint(y), Qt::MoveAction | Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(dragTarget(), &event);
        return event.isAccepted();
    }
    void elapse(std::chrono::milliseconds ms) {
        clock.elapse(ms);
        settle();
    }
};

// A page's tasks arriving after its first rows (its sections' first tasks, then all of them, as
// the Today page's come) show at once: the tasks after a section's own and a new section of many
// come at rest, the rows built before stay, and nothing animates; a few tasks added still come
// in animated.
TEST_F(TaskListSectionsTest, ThePagesRestOfTasksAfterItsFirstRowsShowsAtOnceAndAFewAddedStillComeIn) {
    std::vector<QString> overdue, today;
    for (int i = 0; i < 300; ++i) {
        overdue.push_back(QStringLiteral("o%1").arg(i));
        addTask(overdue.back(), QStringLiteral("overdue %1").arg(i));
    }
    for (int i = 0; i < 200; ++i) {
        today.push_back(QStringLiteral("d%1").arg(i));
        addTask(today.back(), QStringLiteral("today %1").arg(i));
    }
    // The first rows: three of the overdue tasks.
    model->groups = {{Section{SectionId{"overdue"}, "Overdue"}, {overdue.begin(), overdue.begin() + 3}}};
    make();
    ASSERT_TRUE(model->hasLoaded());
    TaskRow* first = view->rowFor("o0");
    ASSERT_NE(first, nullptr);
    // All of them.
    model->groups = {{Section{SectionId{"overdue"}, "Overdue"}, overdue}, {Section{SectionId{"today"}, "Today"}, today}};
    controller->sectionsDidChange();
    settle();
    EXPECT_EQ(view->rowFor("o0"), first) << "the rows built before stay";
    int built = 0;
    for (TaskRow* row : view->rows()) {
        ++built;
        EXPECT_FALSE(view->isArriving(row->task().id)) << row->task().id.toStdString() << " comes in animated";
        EXPECT_EQ(row->graphicsEffect(), nullptr) << row->task().id.toStdString() << " fades in";
        EXPECT_EQ(row->height(), 40) << row->task().id.toStdString();
    }
    EXPECT_GT(built, 5) << "the rows that came fill the view";
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    settle();
    TaskRow* last = view->rowFor("d199");
    ASSERT_NE(last, nullptr) << "the new section's rows are there";
    EXPECT_FALSE(view->isArriving("d199"));
    view->verticalScrollBar()->setValue(0);
    settle();
    // Two tasks added after the overdue ones come in as any added task does.
    for (const QString& id : {QStringLiteral("o300"), QStringLiteral("o301")}) {
        addTask(id, id);
        overdue.insert(overdue.begin() + 3, id);
    }
    model->groups = {{Section{SectionId{"overdue"}, "Overdue"}, overdue}, {Section{SectionId{"today"}, "Today"}, today}};
    controller->sectionsDidChange();
    settle();
    EXPECT_TRUE(view->isArriving("o300"));
    EXPECT_TRUE(view->isArriving("o301"));
}

// In grouped sections the selected row's opened line moves what follows it, in its section and
// below; a fold then hides the taller section whole and unfolding brings it back as tall.
TEST_F(TaskListSectionsTest, TheSelectedRowsOpenedLineMovesTheRowsAndSectionsBelow) {
    makeGrouped();
    SectionHeaderTile* home = view->headerFor(SectionId{"home"});
    ASSERT_NE(home, nullptr);
    const int header = SectionHeaderTile::kHeight;
    TaskRow* b = view->rowFor("b");
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() - 200, TaskRow::kLineHeight / 2));
    elapse(200ms);
    ASSERT_EQ(view->selectedTaskId(), "b");
    EXPECT_EQ(b->height(), TaskRow::kTallHeight);
    EXPECT_EQ(topOf(home), header + 40 + TaskRow::kTallHeight);
    EXPECT_EQ(topOf(view->rowFor("c")), 2 * header + 40 + TaskRow::kTallHeight);
    // Folding its section gives up the selection: unfolded, the section is as tall as before.
    SectionHeaderTile* work = view->headerFor(SectionId{"work"});
    const auto toggleWork = [&] {
        QTest::mouseClick(work, Qt::LeftButton, {}, work->rect().center());
        elapse(400ms);
    };
    toggleWork();
    EXPECT_EQ(topOf(home), header) << "folded, the section takes no room";
    EXPECT_TRUE(view->selectedTaskId().isEmpty());
    toggleWork();
    EXPECT_EQ(topOf(home), header + 80);
    // A selected row of the section below keeps its line while the one above folds and unfolds.
    TaskRow* c = view->rowFor("c");
    // The second row of "a", in the section below.
    const auto aInHome = [&]() -> TaskRow* {
        for (TaskRow* row : view->rows())
            if (row->task().id == "a" && topOf(row) > topOf(home)) return row;
        return nullptr;
    };
    ASSERT_NE(aInHome(), nullptr);
    QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(c->width() - 200, TaskRow::kLineHeight / 2));
    elapse(200ms);
    EXPECT_EQ(c->height(), TaskRow::kTallHeight);
    EXPECT_EQ(topOf(aInHome()), 2 * header + 80 + TaskRow::kTallHeight);
    toggleWork();
    EXPECT_EQ(topOf(c), 2 * header);
    EXPECT_EQ(c->height(), TaskRow::kTallHeight);
    toggleWork();
    EXPECT_EQ(topOf(c), 2 * header + 80);
    // The selection given up: the line closes and the row below moves back up.
    QTest::keyClick(c, Qt::Key_Escape);
    elapse(200ms);
    EXPECT_EQ(c->height(), TaskRow::kLineHeight);
    EXPECT_EQ(topOf(aInHome()), 2 * header + 80 + TaskRow::kLineHeight);
}

// Each section under its header, a task of two groups with a row in each; a press on a header
// folds its rows away under it over 140 ms (clipped while it runs) and the sections below follow;
// the fold is kept while the list lives, also across the section going and coming back.
TEST_F(TaskListSectionsTest, HeadersFoldTheirSectionsRowsAndTheFoldOutlivesTheSectionGoing) {
    makeGrouped();
    SectionHeaderTile* work = view->headerFor(SectionId{"work"});
    SectionHeaderTile* home = view->headerFor(SectionId{"home"});
    ASSERT_NE(work, nullptr);
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(work->name(), "Work");
    ASSERT_EQ(view->rows().size(), 4u) << "a has a row in each of its sections";
    TaskRow* b = view->rowFor("b");
    TaskRow* c = view->rowFor("c");
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(topOf(work), 0);
    EXPECT_EQ(topOf(view->rowFor("a")), SectionHeaderTile::kHeight);
    EXPECT_EQ(topOf(b), SectionHeaderTile::kHeight + 40);
    EXPECT_EQ(topOf(home), SectionHeaderTile::kHeight + 80);
    EXPECT_EQ(topOf(c), 2 * SectionHeaderTile::kHeight + 80);
    const std::vector<TaskRow*> rows = view->rows();
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](TaskRow* row) { return row->task().id == "a"; }), 2);

    // A change to a shown task reaches both its rows.
    model->tasks["a"].title = QStringLiteral("renamed");
    controller->taskDidChange("a");
    for (TaskRow* row : view->rows()) {
        if (row->task().id == "a") {
            EXPECT_EQ(row->task().title, "renamed");
        }
    }

    QTest::mouseClick(work, Qt::LeftButton, {}, work->rect().center());
    EXPECT_FALSE(view->isExpanded(SectionId{"work"}));
    EXPECT_FALSE(work->configuration().isExpanded);
    elapse(40ms);
    // Midway the section's rows slide up under its header: what shows of them lies between the
    // header and where the next header has got to, as tall as the section's room.
    const int open = topOf(home) - SectionHeaderTile::kHeight;
    EXPECT_GT(open, 0);
    EXPECT_LT(open, 80);
    int shown = 0;
    for (const QString& id : {QStringLiteral("a"), QStringLiteral("b")}) {
        TaskRow* row = view->rowFor(id);
        if (!row || !row->isVisibleTo(&window)) continue;
        EXPECT_EQ(row->height(), 40) << "a folding row keeps its size";
        const QRect part = shownRect(row);
        if (part.isEmpty()) continue;
        EXPECT_GE(part.top(), work->mapTo(&window, QPoint(0, work->height())).y()) << id.toStdString() << ": under the header";
        EXPECT_LE(part.bottom(), home->mapTo(&window, QPoint()).y()) << id.toStdString() << ": above the next header";
        shown += part.height();
    }
    EXPECT_NEAR(shown, open, 1) << "rounded once per row";
    EXPECT_LT(shownHeight(view->rowFor("a")), 40) << "the top row slides under the header first";
    elapse(160ms);
    const auto showsNothing = [&](const QString& id) {
        const TaskRow* row = view->rowFor(id);
        return !row || !row->isVisibleTo(&window);
    };
    EXPECT_TRUE(showsNothing("a") && showsNothing("b")) << "a folded section shows no rows";
    EXPECT_EQ(topOf(home), SectionHeaderTile::kHeight) << "the next section follows under the folded one";
    EXPECT_EQ(topOf(view->rowFor("c")), 2 * SectionHeaderTile::kHeight);

    // The section goes and comes back: still folded.
    const auto groups = model->groups;
    model->groups.erase(model->groups.begin());
    controller->sectionsDidChange();
    settle();
    EXPECT_EQ(view->headerFor(SectionId{"work"}), nullptr);
    model->groups = groups;
    controller->sectionsDidChange();
    elapse(500ms);
    ASSERT_NE(view->headerFor(SectionId{"work"}), nullptr);
    EXPECT_FALSE(view->headerFor(SectionId{"work"})->configuration().isExpanded);
    EXPECT_TRUE(showsNothing("b"));

    // Unfolded again, the rows show at full size.
    work = view->headerFor(SectionId{"work"});
    QTest::mouseClick(work, Qt::LeftButton, {}, work->rect().center());
    elapse(200ms);
    ASSERT_NE(view->rowFor("b"), nullptr);
    EXPECT_EQ(shownHeight(view->rowFor("b")), 40);
    EXPECT_EQ(topOf(view->rowFor("b")), SectionHeaderTile::kHeight + 40);
}

// The header's keys: Space and Enter toggle; Left folds an open section and Right unfolds a
// folded one, the other arrows pass on; the header is filled while it holds the keyboard.
TEST_F(TaskListSectionsTest, TheHeadersKeysFoldAndUnfoldAndPassOnWhatTheyDoNotUse) {
    makeGrouped();
    SectionHeaderTile* work = view->headerFor(SectionId{"work"});
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(work->fillLayers(), 0);
    work->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(work->fillLayers(), 1);
    struct Case {
        Qt::Key key;
        bool expandedBefore;
        bool consumed;
        bool expandedAfter;
    };
    const std::vector<Case> cases = {
        {Qt::Key_Left, true, true, false},   {Qt::Key_Left, false, false, false}, {Qt::Key_Right, false, true, true},
        {Qt::Key_Right, true, false, true},  {Qt::Key_Space, true, true, false},  {Qt::Key_Return, false, true, true},
        {Qt::Key_Enter, true, true, false},  {Qt::Key_Up, false, false, false},
    };
    // A key the header leaves goes on to the list around it.
    int passedOn = 0;
    struct Counter : QObject {
        int* count;
        explicit Counter(int* c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::KeyPress) ++*count;
            return false;
        }
    } counter(&passedOn);
    work->parentWidget()->installEventFilter(&counter);
    for (const Case& k : cases) {
        ASSERT_EQ(view->isExpanded(SectionId{"work"}), k.expandedBefore) << k.key;
        passedOn = 0;
        QTest::keyClick(work, k.key, k.key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        EXPECT_EQ(passedOn == 0, k.consumed) << k.key;
        EXPECT_EQ(view->isExpanded(SectionId{"work"}), k.expandedAfter) << k.key;
        elapse(200ms);
    }
    work->parentWidget()->removeEventFilter(&counter);

    // Folding the section of the selected row: the selection goes, the header takes the keyboard.
    view->setExpanded(SectionId{"work"}, true);
    elapse(200ms);
    TaskRow* b = view->rowFor("b");
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(b->width() - 200, TaskRow::kLineHeight / 2));
    ASSERT_EQ(view->selectedTaskId(), "b");
    view->setExpanded(SectionId{"work"}, false);
    EXPECT_TRUE(view->selectedTaskId().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), work);
    // Down from the last open row skips the folded rows.
    elapse(200ms);
    TaskRow* c = view->rowFor("c");
    QTest::mouseClick(c, Qt::LeftButton, {}, c->titleRect().center());
    QTest::keyClick(c, Qt::Key_Up);
    EXPECT_EQ(view->selectedTaskId(), "c") << "nothing open above c";
}

// A dragged task: a folded section takes no drop; resting over its header marks the header and
// unfolds the section after 500 ms; the drag going elsewhere folds it again 500 ms later, a drop
// keeps it open. An open section takes the drop as a whole, outlined, after its row above the
// pointer. While the drag runs, the new-task row fades to 30 % over 200 ms.
TEST_F(TaskListSectionsTest, ADraggedTaskUnfoldsAFoldedSectionAfterAWhileAndDropsIntoOpenSectionsAsAWhole) {
    makeGrouped();
    view->setExpanded(SectionId{"home"}, false);
    elapse(200ms);
    SectionHeaderTile* home = view->headerFor(SectionId{"home"});
    const int homeHeader = topOf(home) + 10;
    std::unique_ptr<QMimeData> mime(payload("b"));

    enter(mime.get(), homeHeader);
    EXPECT_FALSE(over(mime.get(), homeHeader)) << "a folded section takes no drop";
    EXPECT_EQ(view->dropOutline(), nullptr);
    elapse(300ms);
    EXPECT_TRUE(home->configuration().isDropTarget);
    EXPECT_EQ(home->fillLayers(), 1);
    ASSERT_NE(view->newTaskRow()->graphicsEffect(), nullptr);
    EXPECT_NEAR(opacityOf(view->newTaskRow()), 0.3, 0.01);
    EXPECT_FALSE(dropAt(mime.get(), homeHeader));
    EXPECT_TRUE(model->calls.isEmpty());

    enter(mime.get(), homeHeader);
    over(mime.get(), homeHeader);
    elapse(450ms);
    EXPECT_FALSE(view->isExpanded(SectionId{"home"}));
    elapse(100ms);
    EXPECT_TRUE(view->isExpanded(SectionId{"home"})) << "unfolded after resting 500 ms";
    elapse(400ms);
    EXPECT_FALSE(home->configuration().isDropTarget);
    const int cMiddle = topOf(view->rowFor("c")) + 20;
    EXPECT_TRUE(over(mime.get(), cMiddle + 5));
    ASSERT_NE(view->dropOutline(), nullptr);
    EXPECT_EQ(topOf(view->dropOutline()), topOf(home));

    // Away into the other section: folded again 500 ms later.
    EXPECT_TRUE(over(mime.get(), 10));
    EXPECT_EQ(topOf(view->dropOutline()), 0);
    elapse(450ms);
    EXPECT_TRUE(view->isExpanded(SectionId{"home"}));
    elapse(100ms);
    EXPECT_FALSE(view->isExpanded(SectionId{"home"}));
    elapse(200ms);

    // Unfolded by the drag again and dropped into: it stays open.
    over(mime.get(), topOf(home) + 10);
    elapse(600ms);
    ASSERT_TRUE(view->isExpanded(SectionId{"home"}));
    elapse(400ms);
    EXPECT_TRUE(over(mime.get(), topOf(view->rowFor("c")) + 30));
    EXPECT_TRUE(dropAt(mime.get(), topOf(view->rowFor("c")) + 30));
    model->calls.removeIf([](const QString& call) { return call.startsWith("seen "); });
    EXPECT_EQ(model->calls, QStringList{"drop b after c in home from TaskLocation.box(boxId: BoxIdentifier{name: inbox})"});
    EXPECT_EQ(view->dropOutline(), nullptr);
    elapse(1s);
    EXPECT_TRUE(view->isExpanded(SectionId{"home"})) << "a drop keeps it open";
    EXPECT_EQ(view->newTaskRow()->graphicsEffect(), nullptr) << "back in full once the drag ended";
}

}  // namespace
}  // namespace quillane
