/*
 * Checks the button from its rules up to its pixels. The rule tests call static functions that
 * turn props into constraints, opacity and padding. The widget tests build buttons in a themed
 * window, send events through the window's handle and advance a fake clock to stop animations part
 * way and after their end. The last two grab the window and judge the drawn picture, since there
 * the result depends on how opacities combine.
 */
#include "kit/async/fake_clock.h"
#include "kit/widgets/transform_effect.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_utils/host_platform.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

#include <limits>

namespace zyn {
namespace {

using namespace std::chrono_literals;
using V = ZynButtonVariant;
// Stands for no limit in a constraint, and for an axis left free in a fixed or hit target size.
constexpr double inf = std::numeric_limits<double>::infinity();

TEST(ZynButtonRules, Constraints) {
    // The expected values are the minimum width and height, then the maximum ones. An infinite or
    // NaN axis of the fixed size falls back to the default range: (inf, 36) gives a width from 32
    // up and a height of exactly 36.
    struct Case { ZynButton::Props props; BoxConstraints expected; } cases[] = {
        {{}, {32, 32, inf, inf}},
        {{.fixedSize = QSizeF(36, 36)}, {36, 36, 36, 36}},
        {{.fixedSize = QSizeF(inf, 36)}, {32, 36, inf, 36}},
        {{.fixedSize = QSizeF(std::nan(""), 40)}, {32, 40, inf, 40}},
        {{.minSize = QSizeF(20, 24), .maxSize = QSizeF(100, 30)}, {20, 24, 100, 30}},
        // A fixed size wins over the maximum.
        {{.maxSize = QSizeF(10, 10), .fixedSize = QSizeF(50, 20)}, {50, 20, 50, 20}},
    };
    for (const auto& c : cases) EXPECT_EQ(ZynButton::resolveConstraints(c.props), c.expected);
    // From here on the rules see iOS, where the default minimum is 36 instead of 32.
    HostPlatformScope mobile({.isIOS = true});
    EXPECT_EQ(ZynButton::resolveConstraints({}), (BoxConstraints{36, 36, inf, inf}));
}

TEST(ZynButtonRules, DisabledOpacities) {
    struct Case { V variant; double opacity; } cases[] = {
        {V::contained, 0.35}, {V::outline, 0.5}, {V::dashedOutline, 0.5}, {V::text, 0.35},
        {V::bright, 0.15}, {V::highContrast, 0.1}, {V::negative, 0.35}, {V::adaptive, 0.2}};
    for (const auto& c : cases) EXPECT_EQ(ZynButton::resolveDisabledOpacity(PlainZynButtonStyle(c.variant)), c.opacity);
    // The kind of style counts as well as the variant: high contrast dims to 0.1 in a plain style
    // but to 0.35 in an icon style. Likewise, a bright style wrapped by withOverrides gets 0.35
    // and not 0.15, even with no override set.
    EXPECT_EQ(ZynButton::resolveDisabledOpacity(IconZynButtonStyle(V::highContrast)), 0.35);
    EXPECT_EQ(ZynButton::resolveDisabledOpacity(
                  *ZynButtonStyle::withOverrides(PlainZynButtonStyle::make(V::bright), {})),
              0.35);
}

TEST(ZynButtonRules, WithIconContentPadding) {
    // The margins are left, top, right, bottom. An icon alone gets none, a label beside it brings
    // 10 and 12 at the sides, and margins given in the props replace both.
    EXPECT_EQ(ZynButton::resolveContentPadding({.icon = QuillaneIcons::add}), QMarginsF());
    EXPECT_EQ(ZynButton::resolveContentPadding({.label = "Add", .icon = QuillaneIcons::add}), QMarginsF(10, 0, 12, 0));
    EXPECT_EQ(ZynButton::resolveContentPadding({.label = "Add", .icon = QuillaneIcons::add, .contentPadding = QMarginsF(1, 2, 3, 4)}),
              QMarginsF(1, 2, 3, 4));
}

// The window is declared last and so is destroyed first, taking its buttons with it while the fake
// clock still exists.
class ZynButtonTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;

    void SetUp() override {
        window.resize(300, 200);
        QuillaneTheme::provide(&window, QuillaneThemeData());
    }
    // Called after the buttons are made, because children that exist when their parent is shown
    // are shown with it. Focus and key events need the window to be active.
    void showWindow() {
        window.show();
        QApplication::setActiveWindow(&window);
    }
    // Events are sent to the window, so the point must be in its coordinates. It is taken from the
    // drawn box, which can be smaller than the widget when the hit target is enlarged.
    QPoint centreOf(const ZynButton* b) { return b->mapTo(&window, b->boxRect().center().toPoint()); }
};

TEST_F(ZynButtonTest, SizesFollowTheConstraintsAndPadding) {
    auto* plain = new ZynButton({.onPressed = [] {}, .label = "Save"}, &window);
    // A button with only a label has 24 of side padding in all. What remains is the label's own
    // width, used again below for the button with an icon.
    const double labelWidth = plain->sizeHint().width() - 24;
    EXPECT_GT(labelWidth, 20);
    EXPECT_EQ(plain->sizeHint().height(), 32);
    auto* iconOnly = new ZynButton({.onPressed = [] {}, .icon = QuillaneIcons::add}, &window);
    EXPECT_EQ(iconOnly->sizeHint(), QSize(32, 32));
    auto* withLabel = new ZynButton({.onPressed = [] {}, .label = "Save", .icon = QuillaneIcons::add}, &window);
    // 10 + icon 20 + gap 6 + label + 12.
    EXPECT_NEAR(withLabel->sizeHint().width(), 10 + 20 + 6 + labelWidth + 12, 1);
    auto* tall = new ZynButton({.onPressed = [] {}, .label = "Save", .fixedSize = QSizeF(inf, 36), .hitTargetSize = QSizeF(inf, 44)}, &window);
    EXPECT_EQ(tall->sizeHint().height(), 44);
    tall->resize(tall->sizeHint());
    // The box keeps its 36 and is centred in the 44 high target, so (44 - 36) / 2 = 4 is left
    // above it.
    EXPECT_EQ(tall->boxRect().height(), 36);
    EXPECT_EQ(tall->boxRect().top(), 4);
}

TEST_F(ZynButtonTest, AFocusedButtonCanBeDeleted) {
    // Deleting moves the focus away inside QWidget's destructor; the button's own state is gone
    // by then and must not be touched (this crashed).
    for (bool later : {false, true}) {
        // Each pass gets its own host, so the second starts with a fresh window and button.
        QWidget host;
        host.resize(200, 100);
        QuillaneTheme::provide(&host, QuillaneThemeData());
        auto* button = new ZynButton({.onPressed = [] {}, .label = "Done"}, &host);
        host.show();
        QApplication::setActiveWindow(&host);
        // The click is what gives the button the focus; the check after it makes sure that the
        // deletion really hits a focused widget.
        QTest::mouseClick(host.windowHandle(), Qt::LeftButton, {}, button->mapTo(&host, button->boxRect().center().toPoint()));
        ASSERT_EQ(QApplication::focusWidget(), button) << later;
        if (later) {
            button->deleteLater();
            // deleteLater only posts an event, and no event loop runs here, so the deferred
            // deletion is delivered by hand.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        } else {
            delete button;
        }
        EXPECT_EQ(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(host.findChildren<ZynButton*>().isEmpty());
    }
}

TEST_F(ZynButtonTest, HoverPressKeysAndPressScale) {
    int pressed = 0;
    auto* button = new ZynButton({.onPressed = [&] { ++pressed; }, .label = "Go", .hitTargetSize = QSizeF(inf, 44)}, &window);
    button->move(50, 50);
    showWindow();
    const ColorScheme& c = ColorScheme::light();
    EXPECT_EQ(button->shownBackground(), c.fill);
    QTest::mouseMove(window.windowHandle(), centreOf(button));
    EXPECT_TRUE(button->state().hovered);
    clock.advance(64ms);
    EXPECT_EQ(button->shownBackground(), c.fillStrong);
    EXPECT_EQ(button->shownForeground(), c.textPrimary);
    // The empty margin of the enlarged hit target reacts too.
    QTest::mouseMove(window.windowHandle(), button->mapTo(&window, QPoint(5, 2)));
    EXPECT_TRUE(button->state().hovered);
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, centreOf(button));
    EXPECT_TRUE(button->state().pressed);
    clock.advance(48ms);
    // The press shrinks the button by 0.05 over 50 ms. After 48 ms the scale is 1 - 0.048 = 0.952,
    // and the next 16 ms carry it past the end, to exactly 0.95.
    EXPECT_NEAR(button->shownScale(), 1 - 0.05 * 48 / 50, 1e-9);
    clock.advance(16ms);
    EXPECT_EQ(button->shownScale(), 0.95);
    QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, {}, centreOf(button));
    EXPECT_EQ(pressed, 1);
    clock.advance(64ms);
    EXPECT_EQ(button->shownScale(), 1.0);
    // Keys activate the focused button, once each.
    button->setFocus();
    for (Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) QTest::keyClick(window.windowHandle(), key);
    QTest::keyClick(window.windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
    // One mouse click plus Space, Return and the keypad's Enter.
    EXPECT_EQ(pressed, 4);
    QTest::mouseMove(window.windowHandle(), QPoint(280, 190));
    EXPECT_FALSE(button->state().hovered);
}

TEST_F(ZynButtonTest, PressedColoursTakeLongerThanReleasedOnes) {
    auto* button = new ZynButton({.onPressed = [] {}, .label = "Go", .style = PlainZynButtonStyle::make(V::bright)}, &window);
    button->move(50, 50);
    showWindow();
    const ColorScheme& c = ColorScheme::light();
    QTest::mouseMove(window.windowHandle(), centreOf(button));
    clock.advance(80ms);
    QTest::mousePress(window.windowHandle(), Qt::LeftButton, {}, centreOf(button));
    // Hover and press resolve alike for `bright`; move away to see the pressed timing.
    button->setProps({.onPressed = [] {}, .label = "Go", .style = PlainZynButtonStyle::make(V::text)});
    // The button is still held, so the new colour takes 300 ms. It is on its way at 160 ms and
    // there at 320 ms, whereas the hover colour in the test above had arrived within 64 ms.
    clock.advance(160ms);
    EXPECT_TRUE(button->shownBackground() != c.fill) << "still moving after 160 of 300 ms";
    clock.advance(160ms);
    EXPECT_EQ(button->shownBackground(), c.fill);
}

// A label change with a transition cross-fades the labels while the box goes from the old label's
// width to the new one's; at the end of a row the button keeps its right edge. Without one, or
// while hidden, the new label shows at once.
TEST_F(ZynButtonTest, ANewLabelCrossFadesWhileTheBoxFollowsItsWidth) {
    auto* row = new QHBoxLayout(&window);
    // The stretch takes the spare room on the left, so a change of width moves the left edge and
    // the right one stays put.
    row->addStretch();
    const ZynButton::Props done{.onPressed = [] {}, .label = "Done", .labelChangeMs = 175};
    auto* button = new ZynButton(done, &window);
    row->addWidget(button);
    showWindow();
    row->activate();
    const int right = button->geometry().right();
    const int from = button->width();
    // A button without a parent, made only to measure the width that the new label will need.
    const int to = ZynButton({.label = "Go again"}).sizeHint().width();
    // The checks half way through ask for 2 pixels of distance from both ends, which means little
    // if the two widths are nearly equal.
    ASSERT_GT(to, from + 10);

    ZynButton::Props next = done;
    next.label = "Go again";
    button->setProps(next);
    EXPECT_EQ(button->fadingLabel(), "Done");
    // Lays the row out now instead of waiting for the posted layout request. The box must still
    // have the old label's width, as no time has passed.
    row->activate();
    EXPECT_EQ(button->width(), from);
    // About half of the 175 ms. The 120 ms further on make 208, past the end.
    clock.advance(88ms);
    QApplication::processEvents();
    row->activate();
    EXPECT_GT(button->width(), from + 2);
    EXPECT_LT(button->width(), to - 2);
    EXPECT_EQ(button->geometry().right(), right);
    EXPECT_EQ(button->fadingLabel(), "Done");
    clock.advance(120ms);
    QApplication::processEvents();
    row->activate();
    EXPECT_EQ(button->fadingLabel(), "");
    EXPECT_EQ(button->width(), to);
    EXPECT_EQ(button->geometry().right(), right);

    // With no duration set the label is swapped without a fade.
    next.labelChangeMs.reset();
    next.label = "Try again";
    button->setProps(next);
    EXPECT_EQ(button->fadingLabel(), "");
    button->hide();
    // These props carry the 175 ms again, so it is the hidden state alone that suppresses the fade
    // here.
    button->setProps(done);
    EXPECT_EQ(button->fadingLabel(), "");
}

TEST_F(ZynButtonTest, DisabledButtonsDimAndIgnoreInput) {
    // A button without onPressed is disabled. The variant gives this one its 0.1, while the other
    // takes the opacity from its props in place of the variant's 0.35.
    auto* contrast = new ZynButton({.label = "No", .style = PlainZynButtonStyle::make(V::highContrast)}, &window);
    auto* custom = new ZynButton({.label = "No", .disabledOpacity = 0.5}, &window);
    custom->move(0, 60);
    showWindow();
    EXPECT_EQ(contrast->shownOpacity(), 0.1);
    EXPECT_EQ(custom->shownOpacity(), 0.5);
    EXPECT_EQ(contrast->focusPolicy(), Qt::NoFocus);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centreOf(contrast));
    EXPECT_FALSE(contrast->state().pressed);
    // Enabling animates the opacity back over 150 ms.
    int pressed = 0;
    contrast->setProps({.onPressed = [&] { ++pressed; }, .label = "No", .style = PlainZynButtonStyle::make(V::highContrast)});
    // 80 of 150 ms leaves the opacity between its ends; 160 ms is past the end, and from then on
    // it must be exactly 1.
    clock.advance(80ms);
    EXPECT_GT(contrast->shownOpacity(), 0.1);
    EXPECT_LT(contrast->shownOpacity(), 1);
    clock.advance(80ms);
    EXPECT_EQ(contrast->shownOpacity(), 1);
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, centreOf(contrast));
    EXPECT_EQ(pressed, 1);
}

// A disabled button fades as one picture: its label stays readable on its box (a label faded on
// its own over the faded box, white at 10 % over a dark box at 10 %, drew a blank grey pill).
TEST_F(ZynButtonTest, ADisabledHighContrastButtonKeepsItsLabelReadable) {
    QPalette palette = window.palette();
    // The faded button is blended with what lies behind it, so the window paints the theme's
    // background first. For the same reason the window is grabbed and not the button.
    palette.setColor(QPalette::Window, QuillaneTheme::of(&window).colorScheme().background);
    window.setPalette(palette);
    window.setAutoFillBackground(true);
    auto* done = new ZynButton({.label = "Done", .style = PlainZynButtonStyle::make(V::highContrast), .fixedSize = QSizeF(120, 36)}, &window);
    showWindow();
    ASSERT_EQ(done->shownOpacity(), 0.1);
    const QImage picture = window.grab(done->geometry()).toImage();
    // The box's colour at its left end, and the lightest pixel of the label's middle row.
    const int box = qGray(picture.pixel(6, picture.height() / 2));
    int lightest = 0;
    // The label is centred in the 120 wide box, so x from 30 to 90 covers its middle, while x = 6
    // above hits only the box.
    for (int x = 30; x < 90; ++x) lightest = std::max(lightest, qGray(picture.pixel(x, picture.height() / 2)));
    // At an opacity of 0.1 even white on black differs by only about 25 grey levels, so 12 is
    // close to half of what is possible.
    EXPECT_GT(lightest - box, 12) << "box " << box << ", label " << lightest;
}

// A child's dimming effect goes once the button is enabled and opaque again: a dimming effect
// left on the child inside a fading parent (the intro's link-sent layer closing) drew nothing of
// the child.
TEST_F(ZynButtonTest, AnEnabledButtonsChildDrawsWithoutAnEffectAlsoInAFadingParent) {
    // A solid black child makes it plain in the grabbed picture whether it was drawn.
    class Ink final : public QWidget {
    public:
        using QWidget::QWidget;
        QSize sizeHint() const override { return QSize(40, 16); }

    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::black); }
    };
    auto* layer = new QWidget(&window);
    layer->resize(300, 200);
    auto* button = new ZynButton({.fixedSize = QSizeF(120, 32)}, layer);
    auto* ink = new Ink;
    button->setChild(ink);
    showWindow();
    EXPECT_TRUE(ink->graphicsEffect()) << "dimmed while disabled";
    // Setting onPressed enables the button, and 160 ms outlast the 150 ms fade. Once the opacity
    // is 1 the effect must be gone, not merely set to full.
    button->setProps({.onPressed = [] {}, .fixedSize = QSizeF(120, 32)});
    clock.advance(160ms);
    EXPECT_EQ(button->shownOpacity(), 1);
    EXPECT_FALSE(ink->graphicsEffect());
    kit::setFadeOpacity(layer, 0.9);
    const QImage picture = window.grab().toImage();
    const QPoint centre = ink->mapTo(&window, ink->rect().center());
    // Black at 0.9 over white would read about 25, so 60 leaves room for the blend and still fails
    // if the child is missing over a light ground.
    EXPECT_LT(qGray(picture.pixel(centre)), 60) << "the child shows through the parent's fade";
}

}  // namespace
}  // namespace zyn
