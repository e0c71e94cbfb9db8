/*
 * Checks how avatars are placed, painted and moved in a 40-pixel box. Two tests call the layout
 * and clip functions with plain numbers; the fixture's tests drive a real widget through setProps
 * and a fake clock, then read back pixels or the current layouts. Final positions can be expected
 * only after the clock has passed the 150 ms glide.
 */
#include "kit/async/fake_clock.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/avatar/orbiting_avatars.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;

// Coordinates lie in a 40 by 40 box with its middle at (20, 20). Orbiting places come in pairs
// mirrored across the diagonal, such as (38, 26) and (26, 38) for three avatars.
TEST(OrbitingLayout, PlacesByCountAndIndex) {
    struct Case {
        int index, count;
        QPointF centre;
        double size, border;
    } cases[] = {
        {0, 1, {20, 20}, 26, 0},      {1, 2, {33, 33}, 12, 4},      {1, 3, {38, 26}, 12, 4}, {2, 3, {26, 38}, 12, 4},
        {1, 4, {37, 16}, 12, 4},      {2, 4, {33, 33}, 12, 4},      {3, 4, {16, 37}, 12, 4}, {1, 5, {35, 9}, 12, 4},
        {4, 5, {9, 35}, 12, 4},       {6, 7, {9, 35}, 12, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + " of " + std::to_string(c.count));
        const AvatarLayout layout = orbitingLayoutForIndex(c.index, c.count);
        EXPECT_NEAR(layout.rect.center().x(), c.centre.x(), 1e-9);
        EXPECT_NEAR(layout.rect.center().y(), c.centre.y(), 1e-9);
        EXPECT_EQ(layout.size, c.size);
        EXPECT_EQ(layout.borderSize, c.border);
    }
    // A lone avatar's rect is the whole box, not its 26-pixel circle, so size and rect are not
    // interchangeable.
    EXPECT_EQ(orbitingLayoutForIndex(0, 1).toString(), "_AvatarLayout(size: 26, borderSize: 0, rect: Rect.fromLTRB(0, 0, 40, 40))");
}

TEST(OrbitingLayout, HolesCutAroundTheSmallAvatars) {
    const std::vector<AvatarLayout> layouts{orbitingLayoutForIndex(0, 2), orbitingLayoutForIndex(1, 2)};
    // The hole's radius is half the size plus half the border: 12 / 2 + 4 / 2 = 8. So 7.9 below
    // (33, 33) is cut and 8.2 below is kept.
    const QPainterPath clip = orbitingHoles(layouts, 1, QRectF(-100, -100, 200, 200));
    struct Case {
        QPointF p;
        bool kept;
    } cases[] = {{{33, 33}, false}, {{33, 40.9}, false}, {{33, 41.2}, true}, {{20, 20}, true}, {{28, 28}, false}, {{24, 24}, true}};
    for (const auto& c : cases) EXPECT_EQ(clip.contains(c.p), c.kept) << c.p.x() << "," << c.p.y();
}

class OrbitingAvatarsTest : public ::testing::Test {
protected:
    // Declared before the scope that refers to it and before the window, so it outlives both.
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;
    void SetUp() override {
        QuillaneTheme::provide(&window, QuillaneThemeData());
        window.resize(60, 60);
    }
    static OrbitingAvatar avatar(const QString& key, QColor colour) {
        return {"initials", key, [colour](QPainter& p, const QRectF& r) { p.fillRect(r, colour); }};
    }
    // What the widget paints, without any background.
    static QImage grab(QWidget* w) {
        QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // DrawChildren alone leaves out the window background, so unpainted pixels keep alpha 0
        // and a hole can be told by it.
        w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image.convertToFormat(QImage::Format_ARGB32);
    }
};

TEST_F(OrbitingAvatarsTest, TheSecondAvatarCutsAHoleThroughTheCentralOne) {
    auto* orbit = new OrbitingAvatars({.avatars = {avatar("a", Qt::red)}, .ringColor = QColor(Qt::white)}, &window);
    orbit->resize(40, 40);
    window.show();
    QImage image = grab(orbit);
    EXPECT_EQ(image.pixelColor(20, 20), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(27, 28), QColor(Qt::red));  // inside the 26-pixel circle, nothing cut
    EXPECT_GT(image.pixelColor(37, 27).alpha(), 0);        // the ring's border
    orbit->setProps({.avatars = {avatar("a", Qt::red), avatar("b", Qt::blue)}, .ringColor = QColor(Qt::white)});
    clock.advance(200ms);
    image = grab(orbit);
    EXPECT_EQ(image.pixelColor(33, 33), QColor(Qt::blue));  // the moon, 12 across
    // About 7.8 from (33, 33): outside the moon's radius of 6, inside the hole's 8.
    EXPECT_EQ(image.pixelColor(27, 28).alpha(), 0);          // the gap: neither ring nor central avatar
    EXPECT_EQ(image.pixelColor(37, 27).alpha(), 0);          // the ring is cut too
    EXPECT_EQ(image.pixelColor(14, 20), QColor(Qt::red));
}

TEST_F(OrbitingAvatarsTest, ASwapGlidesBothOver150MillisecondsAndAnEqualListDoesNot) {
    auto* orbit = new OrbitingAvatars({.avatars = {avatar("a", Qt::red), avatar("b", Qt::blue)}}, &window);
    window.show();
    // avatar() makes a new painter closure on each call, yet the list still counts as equal.
    orbit->setProps({.avatars = {avatar("a", Qt::red), avatar("b", Qt::blue)}});
    EXPECT_FALSE(orbit->isAnimating());
    orbit->setProps({.avatars = {avatar("b", Qt::blue), avatar("a", Qt::red)}});
    EXPECT_TRUE(orbit->isAnimating());
    // 80 ms is mid-glide; the next 80 make 160 and end it. Layouts follow the new list, so index 0
    // is b.
    clock.advance(80ms);
    auto layouts = orbit->currentLayouts();
    EXPECT_GT(layouts[0].size, 12);  // b grows towards 26
    EXPECT_LT(layouts[0].size, 26);
    EXPECT_LT(layouts[1].size, 26);  // a shrinks towards 12
    EXPECT_GT(layouts[1].size, 12);
    clock.advance(80ms);
    EXPECT_FALSE(orbit->isAnimating());
    layouts = orbit->currentLayouts();
    EXPECT_EQ(layouts[0], orbitingLayoutForIndex(0, 2));
    EXPECT_EQ(layouts[1], orbitingLayoutForIndex(1, 2));
}

}  // namespace
}  // namespace zyn
