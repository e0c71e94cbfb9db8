/*
 * Drives TouchRouter and TouchDrag with synthetic touches on a real, exposed window. Recognisers
 * write what they hear as text lines, which the tests compare with the expected sequence of down,
 * move, up and cancel. The drag tests add a drop target that logs its events in the same way, so
 * the path from finger to router to drag to target can be read from one list. Exceptions that
 * reach the error hook are collected in the fixture. Touches are sent only after the window is
 * shown, since both the touches and the drags need its native window.
 */
#include "kit/async/detached.h"
#include "kit/widgets/touch_drag.h"
#include "kit/widgets/touch_router.h"
#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPointer>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

namespace kit {
namespace {

// A widget that counts the mouse presses and releases Qt makes from the primary touch point.
class MouseCounter final : public QWidget {
public:
    using QWidget::QWidget;
    int presses = 0;
    int releases = 0;

protected:
    // The base handler is not called, as it would ignore the event and let it pass on to the
    // parent. Left accepted, the press also makes this widget the one that gets the release.
    void mousePressEvent(QMouseEvent*) override { ++presses; }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
};

// What one recogniser heard, as "down 0 (x,y)" lines.
struct Heard {
    std::vector<QString> lines;
    TouchRouter::Recognizer recognizer() {
        // The function holds a pointer to this Heard, which therefore has to stay in place for as
        // long as the recogniser is registered.
        return [this](const TouchPointEvent& event) {
            // Indexed by the numeric value of the event's kind, so the words must stand in the
            // order of the enumeration.
            static const char* kinds[] = {"down", "move", "up", "cancel"};
            // A cancel is written without a position, only with its point's id.
            lines.push_back(event.kind == TouchPointEvent::Kind::cancel
                                ? QStringLiteral("cancel %1").arg(event.id)
                                : QStringLiteral("%1 %2 (%3,%4)")
                                      .arg(QLatin1String(kinds[int(event.kind)]))
                                      .arg(event.id)
                                      .arg(event.windowPosition.x())
                                      .arg(event.windowPosition.y()));
        };
    }
};

// Members are built from the top down and destroyed from the bottom up. The window thus goes
// before the hook, and the hook before the vector it writes to, so an error raised while the
// window is torn down still has somewhere to go.
class TouchRouterTest : public ::testing::Test {
protected:
    std::vector<std::exception_ptr> errors;
    ErrorHookScope hook{[this](std::exception_ptr e) { errors.push_back(e); }};
    QWidget window;
    QPointingDevice* device = QTest::createTouchDevice();
    // A list (0..200 × 0..200) holding a row (20..180 × 20..80), a panel beside it (200..300), and
    // a layer over the lower part of the list (0..200 × 150..200).
    QWidget* list = new QWidget(&window);
    MouseCounter* row = new MouseCounter(list);
    QWidget* panel = new QWidget(&window);
    // Created after the list, so it is stacked above it where the two overlap.
    QWidget* layer = new QWidget(&window);

    void SetUp() override {
        window.resize(300, 200);
        list->setGeometry(0, 0, 200, 200);
        row->setGeometry(20, 20, 160, 60);
        panel->setGeometry(200, 0, 100, 200);
        layer->setGeometry(0, 150, 200, 50);
    }
    void show() {
        // The native window exists only once the widget is shown, and waiting for exposure makes
        // sure that it can take input. Tests may add their recognisers before this, as those hang
        // on widgets and not on the native window.
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
};

TEST_F(TouchRouterTest, APointGoesToTheRecognisersUnderWhereItWentDownInnermostFirstForItsWholeLife) {
    TouchRouter& router = TouchRouter::of(&window);
    std::vector<QString> order;
    Heard onRow, onList, onPanel, onLayer;
    // The wrapper notes whose turn it is before passing the event on. Calling recognizer() for
    // every event is fine, since each function it returns writes to the same lines.
    auto rowHandle = router.addRecognizer(row, [&](const TouchPointEvent& e) {
        order.push_back(QStringLiteral("row"));
        onRow.recognizer()(e);
    });
    // Added before the row's, it still hears after it: the row is inside the list.
    auto listHandle = router.addRecognizer(list, [&](const TouchPointEvent& e) {
        order.push_back(QStringLiteral("list"));
        onList.recognizer()(e);
    });
    auto panelHandle = router.addRecognizer(panel, onPanel.recognizer());
    auto layerHandle = router.addRecognizer(layer, onLayer.recognizer());
    show();

    // Where the finger goes down, then the lines each recogniser should have heard by the time it
    // is lifted.
    struct Case {
        QPoint down;
        std::vector<QString> row, list, panel, layer;
    } cases[] = {
        // On the row: the row, then the list; the finger leaving the row stays the row's.
        {{50, 50},
         {"down 0 (50,50)", "move 0 (250,50)", "up 0 (250,50)"},
         {"down 0 (50,50)", "move 0 (250,50)", "up 0 (250,50)"},
         {},
         {}},
        // On the list outside the row: the list alone.
        {{10, 100}, {}, {"down 0 (10,100)", "move 0 (210,100)", "up 0 (210,100)"}, {}, {}},
        // On the layer over the list: the layer takes it, the list below hears nothing.
        {{50, 170}, {}, {}, {}, {"down 0 (50,170)", "move 0 (250,170)", "up 0 (250,170)"}},
        // On the panel.
        {{250, 10}, {}, {}, {"down 0 (250,10)", "move 0 (450,10)", "up 0 (450,10)"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("down at %1,%2").arg(c.down.x()).arg(c.down.y()).toStdString());
        onRow.lines.clear(), onList.lines.clear(), onPanel.lines.clear(), onLayer.lines.clear(), order.clear();
        // The shift of 200 carries the finger out of the widget it started on: from (50,50) on the
        // row to (250,50) over the panel. The panel must still hear nothing, as a point belongs to
        // those under its down. From (250,10) it even leaves the window, at x 450.
        const QPoint moved = c.down + QPoint(200, 0);
        // Each touchEvent temporary sends its points at the end of its statement, so the press,
        // the move and the release arrive as three events.
        QTest::touchEvent(&window, device).press(0, c.down);
        EXPECT_EQ(router.pointsDown(), 1);
        QTest::touchEvent(&window, device).move(0, moved);
        QTest::touchEvent(&window, device).release(0, moved);
        EXPECT_EQ(router.pointsDown(), 0);
        EXPECT_EQ(onRow.lines, c.row);
        EXPECT_EQ(onList.lines, c.list);
        EXPECT_EQ(onPanel.lines, c.panel);
        EXPECT_EQ(onLayer.lines, c.layer);
        // Three events heard by two recognisers make six entries, and the row has to come first in
        // each pair, not just at the down.
        if (!c.row.empty()) {
            EXPECT_EQ(order, (std::vector<QString>{"row", "list", "row", "list", "row", "list"}));
        }
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(TouchRouterTest, ItNeverTakesTheTouchSoTheRowUnderTheFingerStillGetsItsMouseClick) {
    Heard onRow;
    auto handle = TouchRouter::of(&window).addRecognizer(row, onRow.recognizer());
    show();
    // Qt makes mouse events from a touch only when nothing accepted the touch. If the router
    // accepted it, the counters below would stay at 0.
    QTest::touchEvent(&window, device).press(0, {50, 50});
    QTest::touchEvent(&window, device).release(0, {50, 50});
    EXPECT_EQ(onRow.lines, (std::vector<QString>{"down 0 (50,50)", "up 0 (50,50)"}));
    // Polls while events are processed, because the mouse events need not have arrived when the
    // release statement returns.
    QTRY_COMPARE(row->presses, 1);
    QTRY_COMPARE(row->releases, 1);
}

TEST_F(TouchRouterTest, TwoFingersAreTwoPointsByIdAndACancelEndsBoth) {
    TouchRouter& router = TouchRouter::of(&window);
    Heard onRow, onPanel;
    auto rowHandle = router.addRecognizer(row, onRow.recognizer());
    auto panelHandle = router.addRecognizer(panel, onPanel.recognizer());
    show();
    QTest::touchEvent(&window, device).press(0, {50, 50});
    // A touch event describes all the points that are down, so the first finger is listed as
    // stationary while the second is pressed.
    QTest::touchEvent(&window, device).stationary(0).press(1, {250, 50});
    EXPECT_EQ(router.pointsDown(), 2);
    // Both moves travel in one event, and the router has to split it by id: the row hears only
    // point 0, the panel only point 1.
    QTest::touchEvent(&window, device).move(0, {60, 50}).move(1, {260, 50});
    QTest::touchEvent(&window, device).stationary(0).stationary(1);  // nothing moved: nothing heard
    // The system takes the touches (a gesture of its own): the window is told so.
    QTouchEvent cancel(QEvent::TouchCancel, device);
    // The cancel carries no points, so the router has to end the ones it knows of by itself. It is
    // sent to the native window, where the system would deliver it.
    QCoreApplication::sendEvent(window.windowHandle(), &cancel);
    EXPECT_EQ(router.pointsDown(), 0);
    // Their lifts, if they still come, are no one's.
    QTest::touchEvent(&window, device).release(0, {60, 50}).release(1, {260, 50});
    // The lift at (60,50) leaves no line after the cancel; a cancelled point has already had its
    // end.
    EXPECT_EQ(onRow.lines, (std::vector<QString>{"down 0 (50,50)", "move 0 (60,50)", "cancel 0"}));
    EXPECT_EQ(onPanel.lines, (std::vector<QString>{"down 1 (250,50)", "move 1 (260,50)", "cancel 1"}));
    // The next touch begins afresh.
    QTest::touchEvent(&window, device).press(0, {250, 60});
    QTest::touchEvent(&window, device).release(0, {250, 60});
    // Id 0 belonged to the row before the cancel. Pressed again over the panel it is the panel's,
    // so nothing of the earlier touch sticks to the id.
    EXPECT_EQ(onPanel.lines.back(), QStringLiteral("up 0 (250,60)"));
    EXPECT_EQ(router.pointsDown(), 0);
}

TEST_F(TouchRouterTest, AReleasedRecogniserHearsNoMoreAndOneThatThrowsIsReportedWhileTheNextStillHears) {
    TouchRouter& router = TouchRouter::of(&window);
    Heard onList;
    // Declared ahead of the recogniser because the function resets it from inside its own call.
    std::shared_ptr<void> rowHandle;
    int rowHeard = 0;
    // The row lets go of itself at its first move; it throws at the down.
    rowHandle = router.addRecognizer(row, [&](const TouchPointEvent& event) {
        // Counted before the throw, so the failed down is included in the total.
        ++rowHeard;
        if (event.kind == TouchPointEvent::Kind::down) throw std::runtime_error("row failed");
        // The recogniser leaves while the router is in the middle of telling it about a move. The
        // router must cope with that and still reach the list with the same event.
        rowHandle.reset();
    });
    auto listHandle = router.addRecognizer(list, onList.recognizer());
    show();
    QTest::touchEvent(&window, device).press(0, {50, 50});
    QTest::touchEvent(&window, device).move(0, {55, 50});
    QTest::touchEvent(&window, device).move(0, {60, 50});
    QTest::touchEvent(&window, device).release(0, {60, 50});
    EXPECT_EQ(rowHeard, 2);  // the down (thrown) and the first move, then released
    // Only the down throws, so one error is expected. It came through the hook and did not break
    // out of the event delivery, or the list's line for that down would be missing.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_THROW(std::rethrow_exception(errors[0]), std::runtime_error);
    EXPECT_EQ(onList.lines, (std::vector<QString>{"down 0 (50,50)", "move 0 (55,50)", "move 0 (60,50)", "up 0 (60,50)"}));
}

// A drop target that takes "text/x-task" drops over its upper half and tells what it heard.
class DropTarget final : public QWidget {
public:
    // Qt offers drag events only to widgets that accept drops.
    explicit DropTarget(QWidget* parent) : QWidget(parent) { setAcceptDrops(true); }
    std::vector<QString> heard;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override {
        heard.push_back(QStringLiteral("enter (%1,%2)").arg(event->position().x()).arg(event->position().y()));
        // The enter is accepted wherever it happens; whether a drop may follow is decided by the
        // moves.
        event->accept();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        heard.push_back(QStringLiteral("move (%1,%2)").arg(event->position().x()).arg(event->position().y()));
        // With a height of 200 the border lies at y 100: a move at y 40 is taken, one at y 150 is
        // refused.
        if (event->mimeData()->hasFormat("text/x-task") && event->position().y() < height() / 2) event->acceptProposedAction();
        else event->ignore();
    }
    void dragLeaveEvent(QDragLeaveEvent*) override { heard.push_back(QStringLiteral("leave")); }
    void dropEvent(QDropEvent* event) override {
        heard.push_back(QStringLiteral("drop %1 (%2,%3)")
                            .arg(QString::fromUtf8(event->mimeData()->data("text/x-task")))
                            .arg(event->position().x())
                            .arg(event->position().y()));
        // The target names the action itself, and this is the one the drag hands to its end
        // callback.
        event->setDropAction(Qt::MoveAction);
        event->accept();
    }
};

TEST_F(TouchRouterTest, ATouchDragFollowsItsFingerWithItsPictureAndDropsWhereTheLastMoveWasTaken) {
    auto* target = new DropTarget(panel);
    target->setGeometry(0, 0, 100, 200);  // the panel's whole area: window 200..300 × 0..200
    // Asked for before the press, so that the router has seen point 3 go down by the time a drag
    // wants to follow it.
    TouchRouter::of(&window);  // the window's router follows its points
    show();
    // TouchDrag works in global positions. Subtracting this origin lets the expectations be
    // written in window coordinates wherever the window was placed.
    const QPointF origin = window.mapToGlobal(QPointF(0, 0));
    // The lift is given in window coordinates and the heard lines in the target's own. The target
    // begins at x 200, so (250,40) reads as (50,40).
    struct Case {
        const char* name;
        QPoint liftAt;
        std::vector<QString> heard;
        Qt::DropAction result;
    } cases[] = {
        {"lifted over the upper half: dropped", {250, 40}, {"enter (50,40)", "move (50,40)", "drop 7 (50,40)"}, Qt::MoveAction},
        {"lifted over the lower half: refused, the target hears it leave", {250, 150}, {"enter (50,150)", "move (50,150)", "leave"}, Qt::IgnoreAction},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The target serves both cases, so the log of the first must not run into the second.
        target->heard.clear();
        // Down on the list, which takes no drops.
        QTest::touchEvent(&window, device).press(3, {50, 50});
        std::vector<QPointF> moves;
        std::optional<Qt::DropAction> ended;
        // Not deleted here: start() takes ownership of the data, whether or not a drag begins.
        auto* mime = new QMimeData;
        mime->setData("text/x-task", "7");
        TouchDrag::Options options;
        options.picture = QPixmap(40, 20);
        options.picture.fill(Qt::red);
        options.hotSpot = QPoint(20, 10);
        // start() reports the starting position through the move callback before it returns, which
        // is why `moves` already begins with (50,50).
        QPointer<TouchDrag> drag = TouchDrag::start(
            &window, 3, origin + QPointF(50, 50), mime, options, [&](QPointF at) { moves.push_back(at - origin); },
            [&](Qt::DropAction action) { ended = action; });
        ASSERT_TRUE(drag);
        EXPECT_EQ(TouchDrag::current(), drag.data());
        // The picture hangs under the finger, held at its hot spot.
        ASSERT_TRUE(drag->pictureWindow());
        EXPECT_TRUE(drag->pictureWindow()->isVisible());
        // The top left corner is the finger minus the hot spot: (50 - 20, 50 - 10) = (30,40).
        EXPECT_EQ(drag->pictureWindow()->geometry(), QRect((origin + QPointF(30, 40)).toPoint(), QSize(40, 20)));
        QTest::touchEvent(&window, device).move(3, c.liftAt);
        EXPECT_EQ(drag->pictureWindow()->pos(), (origin + QPointF(c.liftAt) - QPointF(20, 10)).toPoint());
        QTest::touchEvent(&window, device).release(3, c.liftAt);
        // The lift happens where the last move was, so it adds no third entry; a position that has
        // not changed is not reported again.
        EXPECT_EQ(moves, (std::vector<QPointF>{{50, 50}, QPointF(c.liftAt)}));
        EXPECT_EQ(ended, c.result);
        EXPECT_FALSE(TouchDrag::current());
        // A finished drag deletes itself through deleteLater(). Sending the deferred deletes now
        // lets the next line see the pointer go null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_FALSE(drag);
        // The enter has the lift position and not (50,50), because the drag began over the list
        // and met the target only with the move.
        EXPECT_EQ(target->heard, c.heard);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(TouchRouterTest, ATouchDragNeedsItsFingerDownAndEndsWithoutADropWhenTheTouchIsCancelledOrTheWindowGoes) {
    auto* target = new DropTarget(&window);
    // Covers the whole window and was created after the fixture's widgets, so a drag starting at
    // (20,20) is over it at once.
    target->setGeometry(0, 0, 300, 200);
    TouchRouter::of(&window);
    show();
    const QPointF origin = window.mapToGlobal(QPointF(0, 0));
    // Makes fresh data for each call, since start() owns what it is given even when it returns
    // null.
    const auto mime = [] {
        auto* data = new QMimeData;
        data->setData("text/x-task", "7");
        return data;
    };
    // No such finger: nothing starts, nothing is sent.
    EXPECT_FALSE(TouchDrag::start(&window, 5, origin + QPointF(20, 20), mime(), {}));
    // The refusal has to come before any drag event is sent.
    EXPECT_TRUE(target->heard.empty());

    // Cancelled: the target hears the drag leave, the end tells no operation. (No picture: no
    // window for it.)
    std::optional<Qt::DropAction> ended;
    QTest::touchEvent(&window, device).press(1, {20, 20});
    // Empty options and an empty move callback are allowed; only the end is listened to here.
    TouchDrag* cancelled = TouchDrag::start(&window, 1, origin + QPointF(20, 20), mime(), {}, {}, [&](Qt::DropAction a) { ended = a; });
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(cancelled->pictureWindow(), nullptr);
    // One drag at a time.
    EXPECT_FALSE(TouchDrag::start(&window, 1, origin + QPointF(20, 20), mime(), {}));
    QTouchEvent cancel(QEvent::TouchCancel, device);
    QCoreApplication::sendEvent(window.windowHandle(), &cancel);
    // The end callback has run by the time the cancel has been delivered, so no event loop is
    // needed in between.
    EXPECT_EQ(ended, Qt::IgnoreAction);
    EXPECT_EQ(target->heard.back(), QStringLiteral("leave"));

    // The window going: the end tells no operation.
    auto* other = new QWidget;
    other->resize(200, 200);
    // A second window needs a router of its own, again in place before its finger goes down.
    TouchRouter::of(other);
    other->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(other));
    QTest::touchEvent(other, device).press(2, {20, 20});
    // Without this the value left by the cancelled drag would satisfy the check after the window
    // is deleted.
    ended.reset();
    QPointer<TouchDrag> drag = TouchDrag::start(other, 2, other->mapToGlobal(QPointF(20, 20)), mime(), {}, {}, [&](Qt::DropAction a) { ended = a; });
    ASSERT_TRUE(drag);
    // Destroying the window ends the drag on the spot, with its finger still down.
    delete other;
    EXPECT_EQ(ended, Qt::IgnoreAction);
    // The running drag is cleared as part of the end itself, so this holds before the drag object
    // is deleted.
    EXPECT_FALSE(TouchDrag::current());
    EXPECT_TRUE(errors.empty());
}

}  // namespace
}  // namespace kit
