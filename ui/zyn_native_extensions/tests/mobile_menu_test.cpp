#include "ui/zyn_native_extensions/mobile_menu.h"

#include "kit/async/clock.h"
#include "kit/async/fake_clock.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace zyn::mobile_menu {
namespace {

using namespace std::chrono_literals;

TEST(TouchMenuLayout, CoveredMenusShrinkByDepthAndSubmenusKeepBelowTheirIndent) {
    const std::vector<std::pair<int, double>> scales{{0, 1.0}, {1, 0.965}, {2, 0.93}, {3, 0.895}, {4, 0.86}, {5, 0.85}, {9, 0.85}};
    for (const auto& [depth, scale] : scales) EXPECT_NEAR(coveredScale(depth), scale, 1e-9) << depth;

    const QSizeF constraints(250, 400);
    struct Case {
        int index;
        StackChild child;
        QRectF expected;
    };
    const std::vector<Case> cases{
        // The root at the top left.
        {0, {QRectF(), QPointF(), 1, QSizeF(250, 200), 0}, QRectF(0, 0, 250, 200)},
        // A submenu 4 above its item.
        {1, {QRectF(0, 100, 250, 38), QPointF(0, -4), 1, QSizeF(250, 120), 38}, QRectF(0, 96, 250, 120)},
        // One that would reach below the bottom moves up until it fits.
        {1, {QRectF(0, 300, 250, 38), QPointF(0, -4), 1, QSizeF(250, 200), 38}, QRectF(0, 200, 250, 200)},
        // Never higher than 10 per level: the third level stays 30 down, and so does a fourth.
        {3, {QRectF(0, 0, 250, 38), QPointF(0, -4), 1, QSizeF(250, 100), 38}, QRectF(0, 30, 250, 100)},
        {4, {QRectF(0, 0, 250, 38), QPointF(0, -4), 1, QSizeF(250, 100), 38}, QRectF(0, 30, 250, 100)},
        // Half open: halfway from the header-high box centred on its item to its place.
        {1, {QRectF(0, 100, 250, 38), QPointF(0, -4), 0.5, QSizeF(250, 120), 38}, QRectF(0, 98, 250, 79)},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(stackChildRect(cases[i].index, cases[i].child, constraints), cases[i].expected) << i;
    EXPECT_EQ(stackChildMaxHeight(2, constraints), 380);
}

TEST(TouchMenuTheme, TheDefaultLookIsLightOrDark) {
    const Theme light = themeFor(false), dark = themeFor(true);
    EXPECT_EQ(light.destructiveText, QColor(0xF4, 0x43, 0x36));
    EXPECT_EQ(dark.destructiveText, QColor(0xFFFB7474));
    EXPECT_EQ(dark.menuBackground, QColor(0xFF30323E));
    EXPECT_TRUE(dark.menuBorder.has_value());
    EXPECT_FALSE(light.menuBorder.has_value());
    EXPECT_EQ(light.menuShadowBlur, 10);
    EXPECT_EQ(dark.menuShadowBlur, 15);
    // The veil thickens with depth up to its cap, and none at depth 0.
    EXPECT_EQ(light.veil(0).alpha(), 0);
    EXPECT_NEAR(light.veil(1).alphaF(), 0.3, 0.01);
    EXPECT_NEAR(light.veil(3).alphaF(), 0.45, 0.01);
    EXPECT_NEAR(dark.veil(1).alphaF(), 0.6, 0.01);
    EXPECT_NEAR(dark.veil(2).alphaF(), 0.8, 0.01);
}

// "Open", "Move to" ▸ ("Work", "Home", ―, "More" ▸ ("Archive", "Trash")), ―, "Delete".
struct Fixture {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    MenuIds ids;
    std::vector<std::string> log;
    int hides = 0, pushes = 0;
    std::shared_ptr<const Menu> root;
    std::unique_ptr<MenuStack> stack;

    explicit Fixture(bool dark = false) {
        const auto action = [&](const char* title, bool destructive = false) {
            MenuActionAttributes attributes;
            attributes.destructive = destructive;
            return std::make_shared<MenuAction>(ids, [this, title] { log.push_back(title); }, QString::fromUtf8(title), std::nullopt,
                                                std::nullopt, attributes);
        };
        auto more = std::make_shared<Menu>(ids, std::vector<MenuElementPtr>{action("Archive"), action("Trash", true)}, QStringLiteral("More"));
        auto moveTo = std::make_shared<Menu>(
            ids, std::vector<MenuElementPtr>{action("Work"), action("Home"), std::make_shared<MenuSeparator>(ids), more}, QStringLiteral("Move to"));
        root = std::make_shared<Menu>(
            ids, std::vector<MenuElementPtr>{action("Open"), moveTo, std::make_shared<MenuSeparator>(ids), action("Delete", true)});
        stack = std::make_unique<MenuStack>(root, dark, false,
                                            MenuStack::Delegate{[this] { ++hides; }, [this] { ++pushes; }, [] {}});
        stack->setConstraints(QSizeF(250, 500));
    }
    QPointF centreOf(int level, const QString& title) const {
        const auto levels = stack->levels();
        for (const auto& row : levels.at(level).rows)
            if (row.title == title) return row.rect.center();
        ADD_FAILURE() << "no row " << title.toStdString() << " at level " << level;
        return {};
    }
    void tap(QPointF at) {
        stack->press(at);
        stack->release(at);
    }
    void settle() { clock.elapse(300ms); }
};

TEST(TouchMenuStack, ARootWithoutTitleHasNoHeaderAndItsSubmenusAlwaysHaveOne) {
    Fixture f;
    auto levels = f.stack->levels();
    ASSERT_EQ(levels.size(), 1u);
    ASSERT_EQ(levels[0].rows.size(), 4u);
    EXPECT_EQ(levels[0].rows[0].kind, MenuStack::RowInfo::Kind::action);
    EXPECT_EQ(levels[0].rect.width(), kMenuWidth);
    // The separator is 9 high, a row more than the icon box and its padding.
    EXPECT_EQ(levels[0].rows[2].rect.height(), 9);
    EXPECT_GE(levels[0].rows[0].rect.height(), 38);

    f.tap(f.centreOf(0, "Move to"));
    levels = f.stack->levels();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[1].rows[0].kind, MenuStack::RowInfo::Kind::header);
    EXPECT_EQ(levels[1].rows[0].title, "Move to");
    EXPECT_EQ(f.pushes, 1);
}

// The app's images (files, not icon-font glyphs) show only through the stack's image painter,
// each in a 16-square box on its row, in the row's text colour (the accent red for a destructive
// one).
TEST(TouchMenuStack, ItemImagesAreHandedToTheImagePainterInTheirRowsTextColour) {
    MenuIds ids;
    MenuActionAttributes destructive;
    destructive.destructive = true;
    auto root = std::make_shared<Menu>(
        ids, std::vector<MenuElementPtr>{
                 std::make_shared<MenuAction>(ids, [] {}, QStringLiteral("Rename"), MenuImage::file(QStringLiteral("pencil.svg"))),
                 std::make_shared<MenuAction>(ids, [] {}, QStringLiteral("Delete"), MenuImage::file(QStringLiteral("delete.svg")), std::nullopt,
                                              destructive)});
    for (const bool withPainter : {false, true}) {
        MenuStack stack(root, false, false, MenuStack::Delegate{[] {}, [] {}, [] {}});
        stack.setConstraints(QSizeF(250, 500));
        struct Painted {
            QString file;
            QRectF box;
            QColor colour;
        };
        std::vector<Painted> painted;
        if (withPainter)
            stack.setImagePainter([&](QPainter&, const QRectF& box, const MenuImage& image, const QColor& colour) {
                painted.push_back({image.name, box, colour});
            });
        QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        stack.paint(painter);
        painter.end();
        if (!withPainter) {
            EXPECT_TRUE(painted.empty());
            continue;
        }
        ASSERT_EQ(painted.size(), 2u);
        const auto rows = stack.levels().at(0).rows;
        EXPECT_EQ(painted[0].file, "pencil.svg");
        EXPECT_EQ(painted[0].box.size(), QSizeF(16, 16));
        EXPECT_TRUE(rows[0].rect.contains(painted[0].box)) << painted[0].box.x() << "," << painted[0].box.y();
        EXPECT_EQ(painted[0].colour, themeFor(false).text);
        EXPECT_EQ(painted[1].file, "delete.svg");
        EXPECT_TRUE(rows[1].rect.contains(painted[1].box));
        EXPECT_EQ(painted[1].colour, themeFor(false).destructiveText);
    }
}

TEST(TouchMenuStack, ASubmenuGrowsOutOfItsItemAndShrinksTheMenuBelow) {
    Fixture f;
    const QRectF item = f.stack->levels()[0].rows[1].rect;
    f.tap(item.center());
    auto levels = f.stack->levels();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_EQ(levels[1].value, 0);
    EXPECT_TRUE(f.stack->animating());
    f.settle();
    levels = f.stack->levels();
    EXPECT_EQ(levels[1].value, 1);
    EXPECT_FALSE(f.stack->animating());
    // 4 above the item that opened it; the root covered once.
    EXPECT_EQ(levels[1].rect.top(), item.top() - 4);
    EXPECT_EQ(levels[0].depth, 1);
    EXPECT_NEAR(levels[0].scale, 0.965, 1e-9);

    // Three levels: the root twice covered.
    f.tap(f.centreOf(1, "More"));
    f.settle();
    levels = f.stack->levels();
    ASSERT_EQ(levels.size(), 3u);
    EXPECT_NEAR(levels[0].scale, 0.93, 1e-9);
    EXPECT_GE(levels[2].rect.top(), 20);
}

TEST(TouchMenuStack, TapsRunActionsGoBackByHeaderOrVeilAndSkipSeparators) {
    Fixture f;
    // The root's separator does nothing, nor does a tap beside the menu.
    f.tap(f.stack->levels()[0].rows[2].rect.center());
    f.tap(QPointF(240, 490));
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.hides, 0);

    f.tap(f.centreOf(0, "Move to"));
    f.settle();
    // The header of the submenu goes back to the root; the root stays.
    f.tap(f.stack->levels()[1].rows[0].rect.center());
    EXPECT_EQ(f.stack->openLevels(), 1);
    f.settle();
    EXPECT_EQ(f.stack->levels().size(), 1u);

    // A tap on the covered root (its veil) closes the submenu and runs nothing.
    f.tap(f.centreOf(0, "Move to"));
    f.settle();
    const QRectF root = f.stack->levels()[0].rect;
    f.tap(QPointF(root.center().x(), root.top() + 5));
    EXPECT_EQ(f.stack->openLevels(), 1);
    EXPECT_TRUE(f.log.empty());
    f.settle();

    // An action runs and the whole overlay is asked to go.
    f.tap(f.centreOf(0, "Delete"));
    EXPECT_EQ(f.log, std::vector<std::string>{"Delete"});
    EXPECT_EQ(f.hides, 1);
}

TEST(TouchMenuStack, ASubmenuOpenedAgainWhileClosingTurnsBackAndAMostlyClosedOneTakesNoTouches) {
    Fixture f;
    f.tap(f.centreOf(0, "Move to"));
    f.settle();
    const QPointF work = f.centreOf(1, "Work");
    f.stack->popMenu();
    f.clock.elapse(48ms);
    // Still more than half there: its rows take the finger (the press lands on "Work").
    auto levels = f.stack->levels();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_TRUE(levels[1].closing);
    EXPECT_GT(levels[1].value, 0.5);
    f.stack->press(work);
    EXPECT_TRUE(f.stack->levels()[1].rows[1].pressed);
    f.stack->cancelPress();

    // Opening it again reverses the close: one record, open.
    f.stack->pushMenu(0, 1);
    levels = f.stack->levels();
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_FALSE(levels[1].closing);
    f.settle();
    EXPECT_EQ(f.stack->levels()[1].value, 1);

    // Mostly closed, a touch goes through to the root below.
    f.stack->popMenu();
    f.clock.elapse(200ms);
    ASSERT_LT(f.stack->levels()[1].value, 0.5);
    f.tap(f.centreOf(0, "Open"));
    EXPECT_EQ(f.log, std::vector<std::string>{"Open"});
}

TEST(TouchMenuStack, AFingerThatMovesOffItsRowTapsNothing) {
    Fixture f;
    const QPointF open = f.centreOf(0, "Open");
    f.stack->press(open);
    EXPECT_TRUE(f.stack->levels()[0].rows[0].pressed);
    f.stack->move(open + QPointF(0, 30));
    EXPECT_FALSE(f.stack->levels()[0].rows[0].pressed);
    f.stack->release(open);
    EXPECT_TRUE(f.log.empty());
}

TEST(TouchMenuStack, ATallListScrollsUnderTheFingerOnlyWhileItMay) {
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    MenuIds ids;
    std::vector<MenuElementPtr> items;
    for (int i = 0; i < 30; ++i) items.push_back(std::make_shared<MenuAction>(ids, [] {}, QStringLiteral("Item %1").arg(i)));
    MenuStack stack(std::make_shared<Menu>(ids, std::move(items)), false, false, {});
    stack.setConstraints(QSizeF(250, 300));
    EXPECT_EQ(stack.size().height(), 300);
    const QPointF from(100, 250), to(100, 100);
    struct Case {
        bool scrollable;
        bool scrolls;
    };
    for (const Case c : {Case{false, false}, Case{true, true}}) {
        stack.setScrollable(c.scrollable);
        stack.press(from);
        stack.move(to);
        stack.release(to);
        EXPECT_EQ(stack.levels()[0].scroll > 0, c.scrolls) << c.scrollable;
    }
    EXPECT_EQ(stack.levels()[0].scroll, 150);
    // Scrolled, the rows move up with it; a pull past the end stops there.
    EXPECT_EQ(stack.levels()[0].rows[0].rect.top(), -150);
    stack.press(from);
    stack.move(from - QPointF(0, 5000));
    const auto level = stack.levels()[0];
    EXPECT_DOUBLE_EQ(level.scroll, 30 * level.rows[0].rect.height() - 300);
}

// The stack painted light and dark, with a submenu open (kept in QUILLANE_MENU_GRABS when set).
TEST(TouchMenuStack, PaintsLightAndDark) {
    for (bool dark : {false, true}) {
        Fixture f(dark);
        f.tap(f.centreOf(0, "Move to"));
        f.settle();
        f.stack->press(f.centreOf(1, "Home"));
        const QSizeF size = f.stack->size();
        QImage image(QSize(int(size.width()) + 40, int(size.height()) + 40), QImage::Format_ARGB32_Premultiplied);
        image.fill(dark ? QColor(0x1B, 0x1C, 0x23) : QColor(0xE8, 0xE8, 0xEE));
        {
            QPainter painter(&image);
            painter.translate(20, 20);
            f.stack->paint(painter);
        }
        const QString keep = qEnvironmentVariable("QUILLANE_MENU_GRABS");
        if (!keep.isEmpty()) image.save(QDir(keep).filePath(dark ? "touch-menu-dark.png" : "touch-menu-light.png"));
        // The open submenu's background is the theme's; the pressed row its pressed colour.
        const auto levels = f.stack->levels();
        const QRectF sub = levels[1].rect.translated(20, 20);
        const Theme theme = themeFor(dark);
        EXPECT_EQ(image.pixelColor(QPoint(int(sub.right()) - 4, int(sub.bottom()) - 4)).rgb(), theme.menuBackground.rgb()) << dark;
        const QRectF home = levels[1].rows[2].rect.translated(20, 20);
        EXPECT_EQ(image.pixelColor(QPoint(int(home.right()) - 4, int(home.center().y()))).rgb(), theme.pressed.rgb()) << dark;
    }
}

}  // namespace
}  // namespace zyn::mobile_menu
