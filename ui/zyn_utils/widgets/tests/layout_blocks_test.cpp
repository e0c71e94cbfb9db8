/*
 * Checks layout arithmetic, transition choice, painting and recolouring against values worked out
 * by hand. Pure helpers and the transition state are run from tables; the painters draw into small
 * images whose single pixels are read back. Widgets are sized directly, and grab() makes them
 * paint where a picture is needed. The animated case moves a real driver with the fake clock and
 * records which of the two transitions was applied, and with what value.
 */
#include "kit/async/fake_clock.h"
#include "kit/widgets/transform_effect.h"
#include "ui/zyn_utils/widgets/layout_blocks.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmapCache>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;
using S = kit::AnimationStatus;

// Three items give 3 × 2 − 1 = 5 entries; one item or none gets no separator.
TEST(Intersperse, SeparatorBetweenEveryTwo) {
    const QString s = "|";
    EXPECT_EQ(intersperse<QString>({"a", "b", "c"}, s), QList<QString>({"a", "|", "b", "|", "c"}));
    EXPECT_EQ(intersperse<QString>({"a"}, s), QList<QString>({"a"}));
    EXPECT_EQ(intersperse<QString>({}, s), QList<QString>());
}

TEST(OverlapClip, CutsTheLeftNeighboursCircleWithAGap) {
    EXPECT_FALSE(overlapClip(0, 24).has_value());
    // Items are 12 apart, half of 24, so the neighbour's centre falls on this item's left edge.
    // With a radius of 12.25, the point at x = 12.1 is cut and the one at 12.5 kept; (11, 1) is
    // about 15.6 from the centre and kept too.
    const QPainterPath clip = *overlapClip(1, 24);
    // The neighbour's circle: centre (0, 12) in this item's coordinates, radius 12 + 0.25.
    struct Case {
        QPointF p;
        bool kept;
    } cases[] = {{{2, 12}, false}, {{12.1, 12}, false}, {{12.5, 12}, true}, {{20, 12}, true}, {{11, 1}, true}};
    for (const Case& c : cases) EXPECT_EQ(clip.contains(c.p), c.kept) << c.p.x() << "," << c.p.y();
}

TEST(OverlapGroupLayout, ThreeItemsOf24) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    OverlapGroup group(24, {new QWidget, new QWidget, new QWidget});
    // (3 / 2 + 1 / 2) × 24 = 48 wide.
    EXPECT_EQ(group.sizeHint(), QSize(48, 24));
    group.resize(group.sizeHint());
    // A reference to the group's own list, so the checks after setItemSize() read the current
    // items.
    const QList<QPointer<QWidget>>& items = group.items();
    ASSERT_EQ(items.size(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(items[i]->geometry(), QRect(i * 12, 0, 24, 24));
    EXPECT_EQ(items[0]->graphicsEffect(), nullptr);  // the first is not clipped
    auto* effect = qobject_cast<kit::TransformEffect*>(items[2]->graphicsEffect());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(*effect->clipPath(), *overlapClip(2, 24));
    group.setItemSize(32);
    EXPECT_EQ(group.sizeHint(), QSize(64, 32));
    // Changing the item size places the children at once, without a resize of the group: item 1
    // moves to 32 / 2 = 16.
    EXPECT_EQ(items[1]->geometry(), QRect(16, 0, 32, 32));
}

// In the second case completing settles the animation and switches to the reverse transition;
// turning forward again midway keeps it, and only dismissal switches back. In the first case the
// animation turns round before completing, so the forward transition stays throughout.
TEST(DualTransition, KeepsTheStartedTransitionUntilSettled) {
    struct Case {
        S initial;
        std::vector<S> statuses;
        std::vector<bool> forwardAfterEach;
    } cases[] = {
        {S::dismissed, {S::forward, S::reverse, S::dismissed}, {true, true, true}},
        {S::dismissed, {S::forward, S::completed, S::reverse, S::forward, S::dismissed}, {true, false, false, false, true}},
        {S::completed, {S::reverse, S::forward, S::completed}, {false, false, false}},
        {S::forward, {S::completed}, {false}},
    };
    for (const Case& c : cases) {
        DualTransitionState state(c.initial);
        std::vector<bool> seen;
        for (S status : c.statuses) {
            const bool before = state.usesForward();
            const bool changed = state.onStatus(status);
            // The result tells whether the transition in use changed, not whether the status did:
            // dismissed → forward gives false.
            EXPECT_EQ(changed, state.usesForward() != before);
            seen.push_back(state.usesForward());
        }
        EXPECT_EQ(seen, c.forwardAfterEach);
    }
    DualTransitionState back(S::reverse);
    EXPECT_DOUBLE_EQ(back.proxyValue(0.25), 0.75);
}

TEST(DualTransition, ForwardToSixTenthsThenBackStaysForward) {
    kit::FakeClock clock;
    kit::ClockScope scope(clock, clock);
    QWidget window;
    window.resize(100, 100);
    kit::AnimationDriver animation(&window, {100, -1, 0, 1, 0});
    std::vector<std::pair<char, double>> applied;
    auto* child = new QWidget;
    // Declared after the window, the driver and `applied`, so it is destroyed before them: it can
    // still detach from the driver, and the window no longer has it as a child to delete.
    BetterDualTransitionBuilder builder(
        &animation, [&](QWidget*, double v) { applied.push_back({'f', v}); },
        [&](QWidget*, double v) { applied.push_back({'r', v}); }, child, &window);
    window.show();
    // Forward over 100 ms, turned back on its way, near 0.6.
    animation.forward();
    clock.advance(60ms);
    ASSERT_EQ(animation.status(), S::forward);
    // The value moves in frame steps, so 60 of 100 ms gives roughly 0.6; the check just needs a
    // point well inside the run.
    EXPECT_NEAR(animation.value(), 0.6, 0.2);
    animation.reverse();
    clock.advance(32ms);
    EXPECT_TRUE(builder.usesForward());
    EXPECT_EQ(applied.back().first, 'f');
    clock.advance(200ms);
    EXPECT_EQ(animation.status(), S::dismissed);
    EXPECT_TRUE(builder.usesForward());
    for (const auto& [which, value] : applied) EXPECT_EQ(which, 'f');
    // Completing switches to the reverse builder, which gets 1 − value.
    animation.forward();
    clock.advance(200ms);
    EXPECT_EQ(animation.status(), S::completed);
    EXPECT_FALSE(builder.usesForward());
    // At completion the value is 1, so the reverse transition receives 1 − 1 = 0.
    EXPECT_EQ(applied.back(), std::make_pair('r', 0.0));
}

TEST(OverflowedDecoratedBox, FillAndRightAccentStrip) {
    QImage image(20, 10, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&image);
        paintOverflowedDecoratedBox(p, QRectF(0, 0, 20, 10), Qt::blue, QColor(Qt::red), 4);
    }
    EXPECT_EQ(image.pixel(0, 0), QColor(Qt::blue).rgba());
    EXPECT_EQ(image.pixel(15, 5), QColor(Qt::blue).rgba());
    // The strip covers x = 16 to 19 (20 − 4 onwards), so 15 is the last column of the fill.
    EXPECT_EQ(image.pixel(16, 0), QColor(Qt::red).rgba());
    EXPECT_EQ(image.pixel(19, 9), QColor(Qt::red).rgba());
    QImage plain(20, 10, QImage::Format_ARGB32);
    {
        // The image needs no clearing first, as the opaque fill covers all of it.
        QPainter p(&plain);
        paintOverflowedDecoratedBox(p, QRectF(0, 0, 20, 10), Qt::blue, std::nullopt, std::nullopt);
    }
    EXPECT_EQ(plain.pixel(19, 9), QColor(Qt::blue).rgba());
}

// Builds a new scene on each call, because a modifier writes its colours into the scene it holds.
// The fills have different opacities, so a lost alpha value would show; the box takes the left
// half of the 40 × 20 bounds.
std::shared_ptr<Scene> sampleScene() {
    auto scene = std::make_shared<Scene>();
    scene->bounds = QRectF(0, 0, 40, 20);
    QPainterPath box;
    box.addRect(QRectF(0, 0, 20, 20));
    scene->shapes.push_back({"box", box, {{"", QColor::fromRgba(0x80FF0000)}}, {{"outline", Qt::black, 2}}});
    scene->textRuns.push_back({"label", "Hi", QPointF(24, 14), 10, {{"", Qt::black}, {"shade", QColor::fromRgba(0x40000000)}}});
    return scene;
}

TEST(RiveColorModifierTest, MissingPartsFailWhenSetAndColoursKeepTheirOpacity) {
    struct Case {
        SceneColorComponent component;
        const char* error;
    } failing[] = {
        {SceneFillColor{"circle", "", Qt::green}, "Could not find shape named: circle"},
        {SceneStrokeColor{"box", "edge", Qt::green}, "Could not find stroke named: edge"},
        {SceneFillColor{"box", "named", Qt::green}, "Could not find fill named: named"},
        {SceneTextColor{"title", Qt::green}, "Could not find text run named: title"},
    };
    for (const Case& c : failing) {
        RiveColorModifier modifier(sampleScene(), SceneFit::contain);
        // Caught by hand so that the message can be compared too; the error must come from setting
        // the components, before any drawing.
        try {
            modifier.setComponents({c.component});
            ADD_FAILURE() << "no error for " << c.error;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
    RiveColorModifier modifier(sampleScene(), SceneFit::contain);
    modifier.setComponents({SceneFillColor{"box", "", QColor(Qt::green)}, SceneStrokeColor{"box", "outline", QColor(Qt::blue)},
                            SceneTextColor{"label", QColor(Qt::white)}});
    // Called directly so that the colours can be read from the scene without painting.
    modifier.applyColors();
    const Scene& scene = modifier.scene();
    // The component's green is opaque, but only red, green and blue are taken: 0x80FF0000 becomes
    // 0x8000FF00.
    EXPECT_EQ(scene.shapes[0].fills[0].color, QColor::fromRgba(0x8000FF00));  // half transparency kept
    EXPECT_EQ(scene.shapes[0].strokes[0].color, QColor(Qt::blue));
    EXPECT_EQ(scene.textRuns[0].fills[0].color, QColor(Qt::white));
    // A text component recolours all fills of its run, each with its own alpha, so the 0x40 black
    // becomes 0x40 white.
    EXPECT_EQ(scene.textRuns[0].fills[1].color, QColor::fromRgba(0x40FFFFFF));
    // Drawn fitted: the recoloured box fills the left half.
    modifier.resize(80, 40);
    const QImage drawn = modifier.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    // The half-transparent green blends with the background, so the channels are compared instead
    // of an exact colour.
    EXPECT_GT(qGreen(drawn.pixel(20, 20)), qRed(drawn.pixel(20, 20)));
}

TEST(NoCacheImageTest, DropsItsPictureFromTheCacheWhenItGoes) {
    QTemporaryDir dir;
    const QString path = dir.filePath("cover.png");
    QImage source(40, 20, QImage::Format_ARGB32);
    source.fill(Qt::red);
    ASSERT_TRUE(source.save(path));
    auto image = std::make_unique<NoCacheImage>(path);
    image->resize(10, 10);
    // Painting is what puts the picture into the cache, so the widget is grabbed before the
    // lookup. To cover 10 × 10, the 40 × 20 source is scaled by 0.5 to 20 × 10 and cut at the
    // sides.
    const QImage shown = image->grab().toImage();
    EXPECT_EQ(QColor(shown.pixel(5, 5)), QColor(Qt::red));  // covered: no empty band
    // Built while the widget still exists, since the key needs its pixel ratio.
    const QString key = NoCacheImage::cacheKey(path, QSize(10, 10), image->devicePixelRatioF());
    QPixmap cached;
    // Proves the entry was there, so that its absence after the reset means it was removed.
    EXPECT_TRUE(QPixmapCache::find(key, &cached));
    image.reset();
    EXPECT_FALSE(QPixmapCache::find(key, &cached));
}

}  // namespace
}  // namespace zyn
