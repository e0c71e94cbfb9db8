#include "ui/zyn_native_extensions/desktop_menu.h"
#include "ui/zyn_native_extensions/tests/native_side.h"

#include "kit/async/fake_clock.h"
#include "kit/widgets/pointer.h"
#include "ui/zyn_utils/change_notifier.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QSignalSpy>
#include <QWheelEvent>

#include <map>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace zyn::desktop_menu {
namespace {

TEST(DesktopMenuLayout, ResolvesTheSideThatFits) {
    const QRectF bounds(10, 10, 780, 480);
    struct Case {
        const char* name;
        QSizeF size;
        Position primary;
        std::optional<Position> secondary;
        Position expected;
    };
    const Position atClick{{100, 100}, Edge::left};
    const Position nearRight{{700, 100}, Edge::left}, nearRightFlip{{700, 100}, Edge::right};
    const Case cases[] = {
        {"fits to the right", {200, 150}, atClick, Position{{100, 100}, Edge::right}, atClick},
        {"too tall still keeps the primary (moved up later)", {200, 450}, Position{{100, 300}, Edge::left},
         Position{{100, 300}, Edge::right}, Position{{100, 300}, Edge::left}},
        {"past the right edge flips", {200, 150}, nearRight, nearRightFlip, nearRightFlip},
        {"no secondary keeps the primary", {200, 150}, nearRight, std::nullopt, nearRight},
        // Neither fits: the primary moves 700+500-790 = 410 left; the secondary 10-(700-500) ... moves 310 right.
        {"neither fits: the smaller move wins", {500, 150}, nearRight, nearRightFlip, nearRightFlip},
        // Symmetric: each needs the same move, the primary stays.
        {"a tie keeps the primary", {500, 150}, Position{{400, 100}, Edge::left}, Position{{400, 100}, Edge::right},
         Position{{400, 100}, Edge::left}},
    };
    for (const auto& c : cases) EXPECT_EQ(resolve(c.size, bounds, c.primary, c.secondary), c.expected) << c.name;
}

TEST(DesktopMenuLayout, FinalRectStaysInsideTheBoundsOnWholePixels) {
    const QRectF bounds = boundsOf(QRectF(0, 0, 800, 500), 2.0);
    EXPECT_EQ(bounds, QRectF(10, 10, 780, 480));
    // Below the bottom: moved up until its bottom meets the bounds.
    EXPECT_EQ(finalRect({200, 300}, bounds, {{100, 400}, Edge::left}, 1.0), QRectF(100, 190, 200, 300));
    // Left of the bounds: moved right.
    EXPECT_EQ(finalRect({200, 100}, bounds, {{50, 20}, Edge::right}, 1.0), QRectF(10, 20, 200, 100));
    // Half pixels snap to the device's pixels.
    EXPECT_EQ(finalRect({200, 100}, bounds, {{100.3, 40.6}, Edge::left}, 2.0).topLeft(), QPointF(100.5, 40.5));
    EXPECT_EQ(finalRect({200, 100}, bounds, {{100.3, 40.6}, Edge::left}, 1.0).topLeft(), QPointF(100, 41));
}

TEST(DesktopMenuLayout, TheSafeTriangleReachesTheSubmenusNearSide) {
    const QRectF right(300, 100, 100, 200), left(0, 100, 100, 200);
    const QPointF corner(200, 150);
    struct Case {
        QPointF point;
        QRectF submenu;
        bool inside;
    };
    const Case cases[] = {
        {{250, 150}, right, true},   {{299, 101}, right, true},  {{250, 90}, right, false},
        {{150, 150}, right, false},  {{300, 300}, right, true},  {{150, 200}, left, true},
        {{250, 150}, left, false},   {{250, 150}, QRectF(150, 100, 100, 200), false},
    };
    for (const auto& c : cases) EXPECT_EQ(insideSafeTriangle(c.point, corner, c.submenu), c.inside) << c.point.x() << "," << c.point.y();
}

TEST(DesktopMenuShortcuts, WrittenAsThePlatformMenusWriteThem) {
    struct Case {
        MenuActivator activator;
        const char* text;
    };
    const Case cases[] = {
        {{"X", false, false, true, false}, "Ctrl+X"},
        {{"R", false, false, true, true}, "Ctrl+Shift+R"},
        {{"O", true, false, false, false}, "Meta+O"},
        {{"X", true, true, true, true}, "Meta+Ctrl+Alt+Shift+X"},
        {{"Del", false, false, false, false}, "Del"},
    };
    for (const auto& c : cases) EXPECT_EQ(activatorText(c.activator), QString::fromLatin1(c.text));
}

// A window with a drawn menu: "Open" (Ctrl+O), "Move to" ▸ ("Work", "Home"), separator, "Delete".
class DrawnMenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_.resize(800, 500);
        content_ = new QWidget(&window_);
        content_->setGeometry(window_.rect());
        content_->setFocusPolicy(Qt::StrongFocus);
        window_.show();
        window_.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
        content_->setFocus();
        auto action = [this](const char* title, MenuActionAttributes attributes = {}, std::optional<MenuActivator> activator = {}) {
            return std::make_shared<MenuAction>(ids_, [this, title] { ran_.push_back(title); }, QString::fromLatin1(title),
                                                std::nullopt, activator, attributes);
        };
        auto moveTo = std::make_shared<Menu>(ids_, std::vector<MenuElementPtr>{action("Work"), action("Home")}, QStringLiteral("Move to"));
        menu_ = std::make_shared<Menu>(
            ids_, std::vector<MenuElementPtr>{action("Open", {}, MenuActivator{"O", false, false, true, false}), moveTo,
                                              std::make_shared<MenuSeparator>(ids_), action("Delete", {false, true})});
    }
    DrawnMenu* open(QPoint at) {
        QPointer<DrawnMenu> drawn = DrawnMenu::show(content_, menu_, window_.mapToGlobal(at), [this](MenuResult) { ++closed_; }, &pointerUp_);
        return drawn;
    }
    void key(QWidget* target, Qt::Key k) { QTest::keyClick(target, k); }

    MenuIds ids_;
    QWidget window_;
    QWidget* content_ = nullptr;
    std::shared_ptr<const Menu> menu_;
    SimpleNotifier pointerUp_;
    std::vector<std::string> ran_;
    int closed_ = 0;
};

TEST_F(DrawnMenuTest, KeysWalkOpenAndRunAfterFocusReturns) {
    QPointer<DrawnMenu> drawn = open({100, 100});
    EXPECT_TRUE(drawn->hasFocus());
    EXPECT_EQ(drawn->selected(0), -1);
    // The root opens at the click, inside the bounds.
    EXPECT_EQ(drawn->panel(0).rect.topLeft(), QPointF(100, 100));
    key(drawn, Qt::Key_Down);
    EXPECT_EQ(drawn->selected(0), 0);
    key(drawn, Qt::Key_Down);
    EXPECT_EQ(drawn->selected(0), 1);
    key(drawn, Qt::Key_Right);
    ASSERT_EQ(drawn->levels(), 2);
    EXPECT_EQ(drawn->focusedLevel(), 1);
    EXPECT_EQ(drawn->selected(1), 0);
    // The submenu stands beside its item.
    EXPECT_GE(drawn->panel(1).rect.left(), drawn->panel(0).rect.right() - 12);
    key(drawn, Qt::Key_Left);
    EXPECT_EQ(drawn->levels(), 1);
    EXPECT_EQ(drawn->focusedLevel(), 0);
    EXPECT_EQ(drawn->selected(0), 1);
    key(drawn, Qt::Key_Return);  // Enter opens the submenu too, its first item focused
    ASSERT_EQ(drawn->levels(), 2);
    EXPECT_EQ(drawn->selected(1), 0);
    key(drawn, Qt::Key_Return);
    EXPECT_TRUE(drawn->isHiding());
    EXPECT_TRUE(content_->hasFocus());
    EXPECT_TRUE(ran_.empty());  // runs after the menu has let go
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran_ == std::vector<std::string>{"Work"}; })) << "waited for ran_";
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.isNull(); })) << "waited for drawn.isNull()";
    EXPECT_EQ(closed_, 1);
}

TEST_F(DrawnMenuTest, EscapeRunsNothingAndHidesOnce) {
    QPointer<DrawnMenu> drawn = open({100, 100});
    key(drawn, Qt::Key_Up);
    EXPECT_EQ(drawn->selected(0), 3);  // the last item
    key(drawn, Qt::Key_Escape);
    drawn->hide();
    EXPECT_TRUE(drawn->isHiding());
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.isNull(); })) << "waited for drawn.isNull()";
    EXPECT_EQ(closed_, 1);
    EXPECT_TRUE(ran_.empty());
}

TEST_F(DrawnMenuTest, HoverOpensTheSubmenuAfterADelayAndAClickRuns) {
    QPointer<DrawnMenu> drawn = open({100, 100});
    const QPoint moveTo = drawn->itemRect(0, 1).center();
    QTest::mouseMove(content_, moveTo);
    EXPECT_EQ(drawn->selected(0), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn->levels() == 2; })) << "waited for drawn->levels()";
    EXPECT_EQ(drawn->focusedLevel(), 0);  // opened without taking focus
    const QPoint home = drawn->itemRect(1, 1).center();
    QTest::mouseMove(content_, home);
    EXPECT_EQ(drawn->focusedLevel(), 1);
    EXPECT_EQ(drawn->selected(0), 1);  // the opening item stays selected
    QTest::mouseClick(content_, Qt::LeftButton, {}, home);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran_ == std::vector<std::string>{"Home"}; })) << "waited for ran_";
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.isNull(); })) << "waited for drawn.isNull()";
}

TEST_F(DrawnMenuTest, TheWayToAnOpenSubmenuKeepsItsItemUntilThePointerRests) {
    QPointer<DrawnMenu> drawn = open({100, 100});
    const QRect moveTo = drawn->itemRect(0, 1);
    QTest::mouseMove(content_, QPoint(moveTo.left() + 20, moveTo.center().y()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn->levels() == 2; }));
    // Towards the submenu across the separator below the item: still the item, still open.
    const QPoint across(moveTo.right() - 6, drawn->itemRect(0, 2).center().y());
    QTest::mouseMove(content_, across);
    EXPECT_EQ(drawn->selected(0), 1);
    EXPECT_EQ(drawn->levels(), 2);
    // At rest there, hover is taken at the real position: the separator clears it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn->levels() == 1; }));
    EXPECT_EQ(drawn->selected(0), -1);
}

TEST_F(DrawnMenuTest, ASeparatorOrTheOutsideClearsTheHighlight) {
    QPointer<DrawnMenu> drawn = open({100, 100});
    QTest::mouseMove(content_, drawn->itemRect(0, 0).center());
    EXPECT_EQ(drawn->selected(0), 0);
    QTest::mouseMove(content_, drawn->itemRect(0, 2).center());
    EXPECT_EQ(drawn->selected(0), -1);
    QTest::mouseMove(content_, drawn->itemRect(0, 0).center());
    QTest::mouseMove(content_, {600, 400});
    EXPECT_EQ(drawn->selected(0), -1);
    EXPECT_FALSE(drawn->isHiding());
}

TEST_F(DrawnMenuTest, APressOutsideHidesAndReachesTheContent) {
    struct Presses : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseButtonPress) ++count;
            return false;
        }
    } presses;
    content_->installEventFilter(&presses);
    QPointer<DrawnMenu> drawn = open({100, 100});
    QTest::mousePress(content_, Qt::LeftButton, {}, {600, 400});
    EXPECT_TRUE(drawn->isHiding());
    EXPECT_EQ(presses.count, 1);
    QTest::mouseRelease(content_, Qt::LeftButton, {}, {600, 400});
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.isNull(); })) << "waited for drawn.isNull()";
    EXPECT_TRUE(ran_.empty());
}

// A press inside the drawn menu is inside the document editor's and the text fields' tap groups:
// neither leaves its editing for it (a press elsewhere still is outside both).
TEST_F(DrawnMenuTest, APressInsideTheMenuIsInsideTheEditorsAndTheTextFieldsTapGroups) {
    int editorOutside = 0, fieldOutside = 0;
    const auto region = [&](QRect at, const char* group, int* outside) {
        auto* w = new QWidget(content_);
        w->setGeometry(at);
        w->show();
        new kit::TapRegion(w, {.groupId = QString::fromLatin1(group), .onTapOutside = [outside](const kit::PointerEvent&) { ++*outside; }});
    };
    region(QRect(500, 300, 100, 40), "ZynDocumentEditor", &editorOutside);
    region(QRect(500, 360, 100, 40), "QuillaneTextField", &fieldOutside);
    QTest::mouseClick(content_, Qt::LeftButton, {}, {700, 500});
    ASSERT_EQ(editorOutside, 1);
    ASSERT_EQ(fieldOutside, 1);
    QPointer<DrawnMenu> drawn = open({100, 100});
    const QPoint item = drawn->mapFrom(&window_, drawn->itemRect(0, 0).center());
    QTest::mouseMove(drawn, item);
    QTest::mouseClick(drawn, Qt::LeftButton, {}, item);
    EXPECT_EQ(editorOutside, 1) << "the menu's press left the editor";
    EXPECT_EQ(fieldOutside, 1) << "the menu's press left the text field";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ran_.empty(); }));
    EXPECT_EQ(ran_, std::vector<std::string>{"Open"});
}

// One width for the trailing column of every row of a menu (the gap of 6, the shortcut text in
// 12.5 and 6 at the end, or the gap and the 18 chevron), so shortcuts line up; the menu takes the
// widest title and that column, at most 450.
TEST_F(DrawnMenuTest, TheTrailingColumnIsOneWidthInEveryRowAndTheMenuAtMost450Wide) {
    const auto action = [&](const QString& title, std::optional<MenuActivator> activator = {}) -> MenuElementPtr {
        return std::make_shared<MenuAction>(ids_, [] {}, title, std::nullopt, activator);
    };
    QFont shortcutFont = QApplication::font();
    shortcutFont.setPixelSize(13);  // 12.5, on whole pixels
    const double longest = QFontMetricsF(shortcutFont).horizontalAdvance(QStringLiteral("Meta+Ctrl+Alt+Shift+X"));
    struct Case {
        const char* name;
        std::vector<MenuElementPtr> items;
        double trailing;
    };
    const std::vector<Case> cases{
        {"one long shortcut", {action("Cut", MenuActivator{"X", true, true, true, true}), action("Rename"), action("Copy", MenuActivator{"C", false, false, true, false})},
         6 + longest + 6},
        {"a submenu", {action("Open"), std::make_shared<Menu>(ids_, std::vector<MenuElementPtr>{action("Work")}, QStringLiteral("Move to"))}, 6 + 18},
        {"nothing trailing", {action("Open"), action("Rename")}, 0},
    };
    for (const Case& c : cases) {
        menu_ = std::make_shared<Menu>(ids_, c.items);
        QPointer<DrawnMenu> drawn = open({100, 100});
        ASSERT_TRUE(drawn) << c.name;
        const MenuPanel& panel = drawn->panel(0);
        EXPECT_NEAR(panel.trailingWidth, c.trailing, 1e-9) << c.name;
        for (const QRectF& row : panel.rows) EXPECT_EQ(row.width(), panel.rows.front().width()) << c.name;
        EXPECT_LT(panel.rect.width(), 450) << c.name;
        delete drawn.data();
    }
    menu_ = std::make_shared<Menu>(ids_, std::vector<MenuElementPtr>{action(QString(200, QLatin1Char('W')))});
    QPointer<DrawnMenu> wide = open({100, 100});
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->panel(0).rect.width(), 450) << "a title too long is cut, not the menu widened";
    delete wide.data();
}

// Which way the chevron of the row's submenu is drawn: -1 left, +1 right, 0 none seen (its tip
// is the leftmost or rightmost dark pixel of the middle line, its arms' ends those 4 px above).
int chevronDirection(DrawnMenu* drawn, int level, int index) {
    const QImage painted = drawn->grab().toImage();
    const QRect row = drawn->itemRect(level, index).translated(-drawn->geometry().topLeft());
    const auto inkX = [&](int y, bool leftmost) {
        int found = -1;
        for (int x = row.right() - 30; x <= row.right(); ++x)
            if (qGray(painted.pixel(x, y)) < 150 && (found < 0 || !leftmost)) found = x;
        return found;
    };
    const int middle = row.center().y(), above = middle - 4;
    if (inkX(middle, true) < 0 || inkX(above, true) < 0) return 0;
    if (inkX(middle, true) < inkX(above, true)) return -1;
    if (inkX(middle, false) > inkX(above, false)) return 1;
    return 0;
}

TEST_F(DrawnMenuTest, NearTheEdgesItOpensLeftAndAbove) {
    {
        // Away from the edges the chevron of "Move to" points right, where its submenu opens.
        QPointer<DrawnMenu> drawn = open({100, 100});
        EXPECT_EQ(chevronDirection(drawn, 0, 1), 1);
        key(drawn, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.isNull(); }));
    }
    QPointer<DrawnMenu> drawn = open({780, 480});
    EXPECT_EQ(chevronDirection(drawn, 0, 1), -1) << "its submenu opens to the left: the chevron points there";
    const QRectF r = drawn->panel(0).rect;
    EXPECT_EQ(r.right(), 780);  // its right edge at the click
    EXPECT_EQ(r.bottom(), 490);  // moved up to 10 from the window's bottom
    key(drawn, Qt::Key_Down);
    key(drawn, Qt::Key_Down);
    key(drawn, Qt::Key_Right);
    ASSERT_EQ(drawn->levels(), 2);
    EXPECT_LT(drawn->panel(1).rect.left(), r.left());  // flipped to the left of its parent
    key(drawn, Qt::Key_Left);  // the trailing key there: it stays open
    EXPECT_EQ(drawn->levels(), 2);
    key(drawn, Qt::Key_Right);  // its leading key closes it
    EXPECT_EQ(drawn->levels(), 1);
    key(drawn, Qt::Key_Escape);
}

TEST_F(DrawnMenuTest, TheOpeningButtonsLateReleaseRunsTheSelectedItemOrHides) {
    QPointer<DrawnMenu> drawn = open({100, 100});
    QTest::mouseMove(content_, drawn->itemRect(0, 3).center());
    pointerUp_.notify();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran_ == std::vector<std::string>{"Delete"}; })) << "waited for ran_";
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.isNull(); })) << "waited for drawn.isNull()";
    drawn = open({100, 100});
    pointerUp_.notify();
    EXPECT_TRUE(drawn->isHiding());
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.isNull(); })) << "waited for drawn.isNull()";
    EXPECT_EQ(ran_.size(), 1u);
}

// Opened while the right button is held (no one reports its release): a quick release keeps the
// menu, a late one over an item runs it: press, drag, release.
TEST_F(DrawnMenuTest, PressDragReleaseRunsTheItemTheButtonIsLetGoOn) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    // The opening button's release never reaches the content.
    struct Releases : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::MouseButtonRelease) ++count;
            return false;
        }
    } releases;
    content_->installEventFilter(&releases);
    recordPointerPresses();
    // Held 400 ms by the window system's times; and a quick click whose release the application
    // handles 400 ms late (busy): still a click, the menu stays.
    struct Case {
        bool late;
        bool handledLate;
    };
    for (const Case c : {Case{false, true}, Case{true, true}}) {
        const bool late = c.late;
        const QPoint at(100, 100);
        QTest::mousePress(content_, Qt::RightButton, {}, at);
        QPointer<DrawnMenu> drawn = DrawnMenu::show(content_, menu_, window_.mapToGlobal(at), [this](MenuResult) { ++closed_; });
        const QPoint onDelete = drawn->itemRect(0, 3).center();
        QTest::mouseMove(content_, onDelete);
        if (c.handledLate) clock.elapse(std::chrono::milliseconds(400));
        QTest::mouseRelease(content_, Qt::RightButton, {}, onDelete, late ? 400 : -1);
        if (!late) {
            EXPECT_FALSE(drawn->isHiding()) << "a quick click keeps the menu open";
            key(drawn, Qt::Key_Escape);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.isNull(); }));
    }
    EXPECT_EQ(ran_, std::vector<std::string>{"Delete"});
    EXPECT_EQ(closed_, 2);
    EXPECT_EQ(releases.count, 0);
}

TEST_F(DrawnMenuTest, AMenuTallerThanTheWindowScrollsItsRows) {
    std::vector<MenuElementPtr> rows;
    for (int i = 0; i < 40; ++i) {
        const std::string title = "Row " + std::to_string(i);
        rows.push_back(std::make_shared<MenuAction>(ids_, [this, title] { ran_.push_back(title); }, QString::fromStdString(title)));
    }
    menu_ = std::make_shared<Menu>(ids_, std::move(rows));
    QPointer<DrawnMenu> drawn = open({100, 100});
    const MenuPanel* panel = &drawn->panel(0);
    // Never taller than the bounds, 10 inside the window; the rest scrolls.
    EXPECT_EQ(panel->rect.top(), 10);
    EXPECT_EQ(panel->rect.height(), 480);
    ASSERT_GT(panel->maxScroll(), 0);
    EXPECT_EQ(panel->scroll, 0);
    const QRectF visible = panel->rect;
    // The last row, reached by keys, is scrolled into view.
    key(drawn, Qt::Key_Up);
    panel = &drawn->panel(0);
    EXPECT_EQ(drawn->selected(0), 39);
    EXPECT_EQ(panel->scroll, panel->maxScroll());
    EXPECT_TRUE(visible.contains(drawn->itemRect(0, 39))) << "the selected row shows";
    if (const QString folder = qEnvironmentVariable("QUILLANE_SHOTS"); !folder.isEmpty()) window_.grab().save(folder + "/drawn-menu-scrolled.png");
    // Walking up past the top of the view scrolls back.
    for (int i = 0; i < 39; ++i) key(drawn, Qt::Key_Up);
    EXPECT_EQ(drawn->selected(0), 0);
    EXPECT_EQ(drawn->panel(0).scroll, 0);
    // A wheel notch down scrolls three rows; the pointer's row is the one under it after the scroll.
    const QPoint at = drawn->itemRect(0, 2).center();
    QWheelEvent wheel(QPointF(at), QPointF(window_.mapToGlobal(at)), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(content_, &wheel);
    EXPECT_EQ(drawn->panel(0).scroll, 3 * drawn->panel(0).rows[0].height());
    EXPECT_EQ(drawn->selected(0), 5);
    // A click there runs the row shown there.
    QTest::mouseClick(content_, Qt::LeftButton, {}, at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ran_ == std::vector<std::string>{"Row 5"}; }));
}

TEST_F(DrawnMenuTest, TheLooksPainterDrawsEachImageInItsItemsColour) {
    auto image = [this](const char* title, MenuActionAttributes attributes) {
        return std::make_shared<MenuAction>(ids_, [] {}, QString::fromLatin1(title), MenuImage::file(QString::fromLatin1(title)),
                                            std::nullopt, attributes);
    };
    menu_ = std::make_shared<Menu>(ids_, std::vector<MenuElementPtr>{image("plain", {}), image("destructive", {false, true}),
                                                                     std::make_shared<MenuAction>(ids_, [] {}, QStringLiteral("none"))});
    std::map<QString, std::pair<QSizeF, QColor>> painted;
    Look look;
    look.paintImage = [&painted](QPainter&, const QRectF& box, const MenuImage& image, const QColor& colour) {
        painted[image.name] = {box.size(), colour};
    };
    QPointer<DrawnMenu> drawn = DrawnMenu::show(content_, menu_, window_.mapToGlobal(QPoint(100, 100)), {}, nullptr, look);
    EXPECT_TRUE(drawn->panel(0).hasIcons);
    drawn->grab();
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted["plain"].first, QSizeF(16, 16));
    EXPECT_EQ(painted["plain"].second, QColor(Qt::black));
    EXPECT_EQ(painted["destructive"].second, QColor(0xF4, 0x43, 0x36));
    // The selected item's text, and its image, turn white on the highlight.
    key(drawn, Qt::Key_Down);
    drawn->grab();
    EXPECT_EQ(painted["plain"].second, QColor(Qt::white));
    // Without a painter a file image is not drawn and leaves no column for icons.
    key(drawn, Qt::Key_Escape);
    QPointer<DrawnMenu> plain = DrawnMenu::show(content_, menu_, window_.mapToGlobal(QPoint(100, 100)), {});
    EXPECT_FALSE(plain->panel(0).hasIcons);
    plain->hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.isNull() && plain.isNull(); }));
}

TEST_F(DrawnMenuTest, EachPanelCastsItsShadowInBothLooks) {
    // The content's own colour, so that the shadow shows against it.
    content_->setAutoFillBackground(true);
    QPalette palette = content_->palette();
    palette.setColor(QPalette::Window, QColor(0xF0, 0xF0, 0xF0));
    content_->setPalette(palette);
    auto small = std::make_shared<Menu>(ids_, std::vector<MenuElementPtr>{std::make_shared<MenuAction>(ids_, [] {}, QStringLiteral("One"))});
    struct Case {
        bool dark;
        std::shared_ptr<const Menu> menu;
        QColor panel;  // the colour inside the panel, clear of its rows' text
    } cases[] = {
        {false, menu_, Qt::white},
        {false, small, Qt::white},  // another size: its own shadow
        {true, menu_, QColor(0x42, 0x42, 0x42)},
        {true, small, QColor(0x42, 0x42, 0x42)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.dark ? "dark " : "light ") + std::to_string(c.menu->children().size()) + " items");
        Look look;
        look.dark = c.dark;
        QPointer<DrawnMenu> drawn = DrawnMenu::show(content_, c.menu, window_.mapToGlobal(QPoint(100, 100)), {}, nullptr, look);
        const QRect box = drawn->panel(0).rect.toAlignedRect();
        const QImage picture = window_.grab().toImage();
        const int x = box.center().x();
        const QColor background = picture.pixelColor(x, box.bottom() + 40);
        EXPECT_EQ(background, QColor(0xF0, 0xF0, 0xF0));
        // Below the panel and beside it the content is darkened, more so close to the panel.
        const QColor below = picture.pixelColor(x, box.bottom() + 4), further = picture.pixelColor(x, box.bottom() + 9);
        const QColor beside = picture.pixelColor(box.right() + 3, box.center().y());
        EXPECT_LT(below.lightness(), background.lightness());
        EXPECT_LT(below.lightness(), further.lightness());
        EXPECT_LT(beside.lightness(), background.lightness());
        // The panel itself keeps its colour over the shadow.
        EXPECT_EQ(picture.pixelColor(box.right() - 3, box.center().y()), c.panel);
        drawn->hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return drawn.isNull(); }));
    }
}

}  // namespace
}  // namespace zyn::desktop_menu
