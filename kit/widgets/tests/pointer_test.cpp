#include "kit/async/fake_clock.h"
#include "kit/widgets/interaction.h"
#include "kit/widgets/pointer.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <gtest/gtest.h>

namespace kit {
namespace {

using namespace std::chrono_literals;

class PointerTest : public ::testing::Test {
protected:
    FakeClock clock;
    ClockScope scope{clock, clock};
    QWidget window;

    void SetUp() override { window.resize(300, 300); }
    void show() {
        window.show();
        QApplication::setActiveWindow(&window);
        QTest::mouseMove(window.windowHandle(), {295, 295});
    }
    QWindow* handle() { return window.windowHandle(); }
    // A button (hit area 20..80 square inside `parent`) counting its clicks.
    QWidget* button(QWidget* parent, int& clicks) {
        auto* widget = new QWidget(parent);
        widget->setGeometry(20, 20, 60, 60);
        auto* interaction = new ButtonInteraction(widget);
        interaction->setOnPressed([&clicks] { ++clicks; });
        return widget;
    }
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(handle(), Qt::LeftButton, {}, from);
        // Moves in two steps, the way a hand does.
        QTest::mouseMove(handle(), (from + to) / 2);
        QTest::mouseMove(handle(), to);
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, to);
    }
};

TEST_F(PointerTest, AnAncestorsDragClaimsThePointerOnlyPastTheSlop) {
    const int slop = int(PointerArena::slop());
    struct Case {
        DragRecognizer::Axis axis;
        QPoint move;
        bool dragged;
    } cases[] = {
        {DragRecognizer::Axis::vertical, {0, slop}, false},        // within the slop: the tap wins
        {DragRecognizer::Axis::vertical, {0, slop + 6}, true},     // past it: the drag claims
        {DragRecognizer::Axis::vertical, {slop + 6, 0}, false},    // the other axis does not count
        {DragRecognizer::Axis::horizontal, {-(slop + 6), 0}, true},
        {DragRecognizer::Axis::both, {slop, slop}, true},          // diagonal: the distance counts
    };
    auto* list = new QWidget(&window);
    list->setGeometry(50, 50, 200, 200);
    int clicks = 0;
    QWidget* row = button(list, clicks);
    show();
    for (const Case& c : cases) {
        std::vector<QString> events;
        auto* recognizer = new DragRecognizer(list, c.axis, {
            .onStart = [&](QPointF) { events.push_back("start"); },
            .onUpdate = [&](QPointF delta, QPointF) { events.push_back(QString("update %1,%2").arg(delta.x()).arg(delta.y())); },
            .onEnd = [&] { events.push_back("end"); },
            .onCancel = [&] { events.push_back("cancel"); },
        });
        clicks = 0;
        const QPoint from(100, 100);
        QTest::mousePress(handle(), Qt::LeftButton, {}, from);
        EXPECT_TRUE(ButtonInteraction::enclosing(row)->pressed);
        QTest::mouseMove(handle(), from + c.move);
        EXPECT_EQ(recognizer->isDragging(), c.dragged);
        // Once claimed, the row is no longer pressed and the release clicks nothing.
        EXPECT_EQ(ButtonInteraction::enclosing(row)->pressed, !c.dragged);
        // A claimed pointer keeps dragging; an unclaimed one is released where it is.
        const QPoint end = from + c.move + (c.dragged ? QPoint(0, 2) : QPoint());
        if (c.dragged) QTest::mouseMove(handle(), end);
        QTest::mouseRelease(handle(), Qt::LeftButton, {}, end);
        EXPECT_EQ(clicks, c.dragged ? 0 : 1) << c.move.x() << "," << c.move.y();
        if (c.dragged) {
            const std::vector<QString> expected{"start", QString("update %1,%2").arg(c.move.x()).arg(c.move.y()),
                                                "update 0,2", "end"};
            EXPECT_EQ(events, expected);
        } else {
            EXPECT_TRUE(events.empty());
        }
        delete recognizer;
    }
}

TEST_F(PointerTest, TheInnermostDragWins) {
    auto* outer = new QWidget(&window);
    outer->setGeometry(0, 0, 300, 300);
    auto* inner = new QWidget(outer);
    inner->setGeometry(50, 50, 100, 100);
    std::vector<QString> started;
    new DragRecognizer(outer, DragRecognizer::Axis::both, {.onStart = [&](QPointF) { started.push_back("outer"); }});
    new DragRecognizer(inner, DragRecognizer::Axis::both, {.onStart = [&](QPointF) { started.push_back("inner"); }});
    show();
    drag({60, 60}, {120, 120});  // down inside inner
    drag({200, 200}, {260, 260});  // down outside inner
    EXPECT_EQ(started, (std::vector<QString>{"inner", "outer"}));
}

TEST_F(PointerTest, TapListenerWatchesPressesThatButtonsInsideTake) {
    auto* card = new QWidget(&window);
    card->setGeometry(50, 50, 150, 150);
    int clicks = 0;
    button(card, clicks);
    std::vector<QString> events;
    auto* listener = new TapListener(card, {
        .onTapDown = [&](const PointerEvent&) { events.push_back("down"); },
        .onTapUp = [&](const PointerEvent&) { events.push_back("up"); },
        .onTap = [&] { events.push_back("tap"); },
        .onTapCancel = [&] { events.push_back("cancel"); },
    });
    show();
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {100, 100});  // on the button inside
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(events, (std::vector<QString>{"down", "up", "tap"}));
    events.clear();
    QTest::mousePress(handle(), Qt::LeftButton, {}, {100, 100});
    QTest::mouseMove(handle(), {280, 280});
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, {280, 280});  // released outside the card
    EXPECT_EQ(events, (std::vector<QString>{"down", "up", "cancel"}));
    events.clear();
    // Disabled: no tap-down, no tap; a release still reports up.
    QTest::mousePress(handle(), Qt::LeftButton, {}, {60, 60});
    listener->setEnabled(false);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, {60, 60});
    EXPECT_EQ(events, (std::vector<QString>{"down", "up", "cancel"}));
    events.clear();
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {60, 60});
    EXPECT_EQ(events, (std::vector<QString>{"up"}));
    events.clear();
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {20, 20});  // outside the card: not followed
    EXPECT_TRUE(events.empty());
}

TEST_F(PointerTest, TapRegionGroupsDecideWhatIsOutside) {
    auto* field = new QWidget(&window);
    field->setGeometry(10, 10, 100, 30);
    auto* popover = new QWidget(&window);
    popover->setGeometry(10, 100, 150, 100);
    int clicks = 0;
    button(popover, clicks);  // a button in the popover at (30..90, 120..180)
    int elsewhereClicks = 0;
    QWidget* elsewhere = button(&window, elsewhereClicks);
    elsewhere->move(200, 200);
    std::vector<QString> outside;
    TapRegion::Props fieldProps{.groupId = "group"};
    fieldProps.onTapOutside = [&](const PointerEvent&) { outside.push_back("field"); };
    new TapRegion(field, fieldProps);
    TapRegion::Props popoverProps{.groupId = "group"};
    popoverProps.onTapOutside = [&](const PointerEvent&) { outside.push_back("popover"); };
    new TapRegion(popover, popoverProps);
    TapRegion::Props aloneProps;
    aloneProps.onTapOutside = [&](const PointerEvent&) { outside.push_back("alone"); };
    new TapRegion(elsewhere, aloneProps);
    show();

    QTest::mouseClick(handle(), Qt::LeftButton, {}, {50, 150});  // the popover's button
    EXPECT_EQ(outside, (std::vector<QString>{"alone"}));
    EXPECT_EQ(clicks, 1);
    outside.clear();
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {220, 220});  // elsewhere: outside the group
    EXPECT_EQ(outside, (std::vector<QString>{"field", "popover"}));
    EXPECT_EQ(elsewhereClicks, 1);  // the press still reached the widget under it
    outside.clear();
    // A hidden region takes no part; a consuming one keeps the press from what lies under it.
    popover->hide();
    TapRegion::Props consuming = TapRegion::on(field)->props();
    consuming.consumeOutsideTaps = true;
    TapRegion::on(field)->setProps(consuming);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {220, 220});
    EXPECT_EQ(outside, (std::vector<QString>{"field"}));
    EXPECT_EQ(elsewhereClicks, 1);
}

TEST_F(PointerTest, VisibilityReportsFractionAndBoundsPerFrame) {
    auto* viewport = new QWidget(&window);
    viewport->setGeometry(0, 0, 200, 100);
    auto* item = new QWidget(viewport);
    item->setGeometry(0, 0, 100, 40);
    std::vector<VisibilityInfo> reports;
    new VisibilityReporter(item, [&](const VisibilityInfo& info) { reports.push_back(info); });
    show();
    clock.advance(16ms);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().visibleFraction, 1.0);
    EXPECT_EQ(reports.back().visibleBounds, QRectF(0, 0, 100, 40));
    struct Case {
        QPoint position;
        double fraction;
        QRectF bounds;
    } cases[] = {
        {{0, 80}, 0.5, {0, 0, 100, 20}},     // half below the viewport's bottom
        {{0, -30}, 0.25, {0, 30, 100, 10}},  // mostly above the top
        {{150, 0}, 0.5, {0, 0, 50, 40}},     // half past the right edge
        {{0, 100}, 0.0, {}},                 // just below
    };
    for (const Case& c : cases) {
        reports.clear();
        item->move(c.position);
        item->move(c.position);  // a second equal move changes nothing
        EXPECT_TRUE(reports.empty());  // reported at the end of the frame, not at the move
        clock.advance(16ms);
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_DOUBLE_EQ(reports[0].visibleFraction, c.fraction);
        EXPECT_EQ(reports[0].visibleBounds, c.bounds);
    }
    reports.clear();
    clock.advance(100ms);
    EXPECT_TRUE(reports.empty());  // nothing changed: nothing reported
    item->move(0, 0);
    clock.advance(16ms);
    reports.clear();
    viewport->hide();  // an ancestor hides
    clock.advance(16ms);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].visibleFraction, 0.0);
}

// A box filled red, to find in a grab.
class Red final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
};

TEST_F(PointerTest, HidingOffstageOrPaintingNothing) {
    auto* red = new Red(&window);
    red->setGeometry(10, 10, 50, 50);
    int clicks = 0;
    auto* interaction = new ButtonInteraction(red);
    interaction->setOnPressed([&] { ++clicks; });
    show();
    auto redAt = [&](QPoint p) { return QColor(window.grab().toImage().pixel(p)) == QColor(Qt::red); };
    EXPECT_TRUE(redAt({30, 30}));
    // Paints nothing: still hit and laid out, not drawn.
    setPaintsNothing(red, true);
    EXPECT_TRUE(paintsNothing(red));
    EXPECT_FALSE(redAt({30, 30}));
    EXPECT_EQ(window.childAt(30, 30), red);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {30, 30});
    EXPECT_EQ(clicks, 1);
    setPaintsNothing(red, false);
    EXPECT_EQ(red->graphicsEffect(), nullptr);
    EXPECT_TRUE(redAt({30, 30}));
    // Offstage: not hit either, and back as it was.
    setOffstage(red, true);
    EXPECT_EQ(window.childAt(30, 30), nullptr);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {30, 30});
    EXPECT_EQ(clicks, 1);
    setOffstage(red, false);
    EXPECT_EQ(red->geometry(), QRect(10, 10, 50, 50));
    EXPECT_TRUE(redAt({30, 30}));
}

TEST_F(PointerTest, AFadedSubtreeDrawsThroughAPictureOnlyWhileFading) {
    // A red box 80 down a card that is clipped to its rounded rect through its own effect (so
    // its children are drawn through a picture of it).
    auto* card = new QWidget(&window);
    card->setGeometry(0, 0, 200, 300);
    auto* clip = new TransformEffect(card);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(card->rect()), 12, 12);
    clip->setClipPath(rounded);
    card->setGraphicsEffect(clip);
    auto* red = new Red(card);
    red->setGeometry(0, 80, 200, 40);
    show();
    const QColor background = window.grab().toImage().pixelColor(100, 250);
    for (const double opacity : {0.0, 0.5, 1.0, 0.25, 1.0}) {
        setFadeOpacity(red, opacity);
        const QImage shot = window.grab().toImage();
        EXPECT_EQ(red->graphicsEffect() != nullptr, opacity < 1) << opacity;
        // At its place at its opacity, and nowhere else (never a second time its offset lower).
        const QColor at = shot.pixelColor(100, 100);
        EXPECT_NEAR(at.red(), background.red() * (1 - opacity) + 255 * opacity, 3) << opacity;
        EXPECT_NEAR(at.green(), background.green() * (1 - opacity), 3) << opacity;
        EXPECT_EQ(shot.pixelColor(100, 180), background) << opacity;
    }
}

}  // namespace
}  // namespace kit
