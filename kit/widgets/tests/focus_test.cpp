/*
 * Covers how the keyboard moves and who answers it. Directional picking is checked first on bare
 * rectangles, then through real Qt focus in a shown window. The key tests send clicks to the
 * window's handle, so each key starts at the focused widget and climbs through its parents until
 * something takes it. Focus therefore has to be set before each key is sent.
 */
#include "kit/widgets/focus.h"
#include "kit/widgets/key_handling.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kit {
namespace {

// A 3 × 3 grid of 10 × 10 cells with 10 between them, plus a wide cell below spanning it.
QList<QRectF> grid() {
    QList<QRectF> cells;
    for (int row = 0; row < 3; ++row) {
        // Cells are stored row by row, so the index is row · 3 + col: cell 4 is the middle one, at
        // (20, 20).
        for (int col = 0; col < 3; ++col) cells.append(QRectF(col * 20, row * 20, 10, 10));
    }
    return cells;
}

TEST(DirectionalFocus, PicksOnAGrid) {
    const auto cells = grid();
    struct Case { int from; TraversalDirection direction; int expected; } cases[] = {
        {4, TraversalDirection::right, 5}, {4, TraversalDirection::left, 3},
        {4, TraversalDirection::up, 1},    {4, TraversalDirection::down, 7},
        {2, TraversalDirection::right, -1}, {0, TraversalDirection::up, -1},
        // From the corners.
        {0, TraversalDirection::right, 1}, {8, TraversalDirection::up, 5},
    };
    for (const auto& c : cases) {
        QList<QRectF> others = cells;
        const QRectF current = others.takeAt(c.from);
        const int pick = pickDirectional(current, others, c.direction);
        // The pick indexes the list without the current cell, so positions from the removed one
        // onwards shift back by one. From cell 4 going right, cell 5 sits at index 4 of the others
        // and maps to 5; a pick of 3 stays 3, and -1 stays "none".
        const int index = pick < 0 ? -1 : (pick >= c.from ? pick + 1 : pick);
        EXPECT_EQ(index, c.expected) << c.from << " " << int(c.direction);
    }
}

TEST(DirectionalFocus, OutsideTheBandTheNearestCentreWins) {
    // Nothing overlaps the current row: the nearest centre to the right is chosen, even
    // though another lies nearer along the axis.
    const QRectF current(0, 0, 10, 10);
    // Centre distances from (5, 5): the first is at (20, 45), about 42.7 away, the second at (45,
    // 17), about 41.8 away, so the second wins narrowly.
    const QList<QRectF> candidates = {QRectF(15, 40, 10, 10), QRectF(40, 12, 10, 10)};
    EXPECT_EQ(pickDirectional(current, candidates, TraversalDirection::right), 1);
    // A band candidate beats a nearer one outside the band.
    const QList<QRectF> withBand = {QRectF(12, 12, 10, 10), QRectF(100, 5, 10, 10)};
    EXPECT_EQ(pickDirectional(current, withBand, TraversalDirection::right), 1);
}

TEST(DirectionalFocus, MovesQtFocusAndRespectsVerticalBlocks) {
    QWidget window;
    window.resize(200, 200);
    auto* a = new QPushButton("a", &window);
    auto* b = new QPushButton("b", &window);
    auto* blocked = new QWidget(&window);
    auto* c = new QPushButton("c", blocked);
    a->setGeometry(0, 0, 50, 30);
    b->setGeometry(100, 0, 50, 30);
    blocked->setGeometry(0, 100, 60, 40);
    // Relative to its own parent this is the same place as "a"; in the window it lies at y = 100.
    // The downward move below finds it only if positions are compared in shared coordinates.
    c->setGeometry(0, 0, 50, 30);
    for (auto* w : {a, b, c}) w->setFocusPolicy(Qt::StrongFocus);
    window.show();
    QApplication::setActiveWindow(&window);
    a->setFocus();
    // Stops here if the window did not become active, since the later focus checks would then mean
    // nothing.
    ASSERT_TRUE(a->hasFocus());
    EXPECT_TRUE(moveFocus(&window, TraversalDirection::right));
    EXPECT_TRUE(b->hasFocus());
    a->setFocus();
    blockVerticalDirectionalFocus(blocked);
    // The only button below "a" sits inside the blocked widget, so the move reports failure and
    // focus stays put.
    EXPECT_FALSE(moveFocus(&window, TraversalDirection::down));
    EXPECT_TRUE(a->hasFocus());
    blockVerticalDirectionalFocus(blocked, false);
    EXPECT_TRUE(moveFocus(&window, TraversalDirection::down));
    EXPECT_TRUE(c->hasFocus());
}

TEST(KeyHandlingTest, KeysBubbleUntilAWidgetTakesThem) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* panel = new QWidget;
    auto* inner = new QVBoxLayout(panel);
    auto* edit = new QLineEdit;
    auto* button = new QPushButton("b");
    button->setFocusPolicy(Qt::StrongFocus);
    // Adding to the layout gives the parentless widgets their parent, which forms the path keys
    // climb: edit or button, then panel, then window.
    inner->addWidget(edit);
    inner->addWidget(button);
    layout->addWidget(panel);
    std::vector<QString> fired;
    KeyHandlers::on(panel).addShortcut({Qt::Key_C}, [&] { fired.push_back("c"); });
    KeyHandlers::on(&window).addShortcut({Qt::Key_N, Qt::ControlModifier}, [&] { fired.push_back("ctrl+n"); });
    bool enabled = false;
    // The condition captures the flag by reference, so flipping it later takes effect without
    // registering the shortcut again.
    KeyHandlers::on(&window).addShortcut({Qt::Key_D}, [&] { fired.push_back("d"); }, [&] { return enabled; });
    window.show();
    QApplication::setActiveWindow(&window);

    // The line edit types "c": its ancestors never see the key.
    edit->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_C);
    EXPECT_EQ(edit->text(), "c");
    EXPECT_TRUE(fired.empty());
    // A button does not take "c": it bubbles to the panel's shortcut.
    button->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_C);
    QTest::keyClick(window.windowHandle(), Qt::Key_N, Qt::ControlModifier);
    // Modifiers must match exactly.
    QTest::keyClick(window.windowHandle(), Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier);
    // A disabled action lets the key go on; enabled, it fires.
    QTest::keyClick(window.windowHandle(), Qt::Key_D);
    enabled = true;
    QTest::keyClick(window.windowHandle(), Qt::Key_D);
    // Exactly three entries: Ctrl+Shift+N and the first D added nothing.
    EXPECT_EQ(fired, (std::vector<QString>{"c", "ctrl+n", "d"}));
}

TEST(KeyHandlingTest, HandlerChainsAnswerInOrder) {
    QWidget window;
    auto* child = new QPushButton("x", &window);
    child->setFocusPolicy(Qt::StrongFocus);
    std::vector<QString> seen;
    KeyHandlers::on(child).addHandler([&](QKeyEvent& e) {
        seen.push_back("first");
        return e.key() == Qt::Key_Escape ? KeyResult::skipRemainingHandlers : KeyResult::ignored;
    });
    KeyHandlers::on(child).addHandler([&](QKeyEvent& e) {
        seen.push_back("second");
        return e.key() == Qt::Key_A ? KeyResult::handled : KeyResult::ignored;
    });
    // Accepts every key, so "window" missing from the log proves that the key never got this far.
    KeyHandlers::on(&window).addHandler([&](QKeyEvent&) {
        seen.push_back("window");
        return KeyResult::handled;
    });
    window.show();
    QApplication::setActiveWindow(&window);
    child->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_A);
    // The first handler ignores A and the second takes it, which ends the climb. A click is a
    // press and a release, yet each name appears once.
    EXPECT_EQ(seen, (std::vector<QString>{"first", "second"}));
    seen.clear();
    // Left to the input method: no later handler and no ancestor sees it.
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_EQ(seen, (std::vector<QString>{"first"}));
    seen.clear();
    QTest::keyClick(window.windowHandle(), Qt::Key_B);
    // Both handlers of the child ignore B, so it goes on to the window.
    EXPECT_EQ(seen, (std::vector<QString>{"first", "second", "window"}));
}

}  // namespace
}  // namespace kit
