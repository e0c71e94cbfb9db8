/*
 * Drives the basic button and checkbox widgets with simulated mouse and key events and checks the
 * state, colours, scale and focus they end up with. The first test compares computed checkbox
 * colours and sizes with a table; the others share a fixture that puts widgets into one themed
 * window and replaces time with a fake clock. A test builds its widgets, calls show(), which also
 * parks the pointer and the focus, and then sends events at window coordinates. Animations move on
 * when the test advances the clock, so their middle and their end can be checked without waiting.
 */
#include "kit/async/fake_clock.h"
#include "kit/widgets/color_math.h"
#include "kit/widgets/interaction.h"
#include "kit/widgets/pointer.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/basic_buttons.h"
#include "ui/zyn_design/src/widgets/page_card/page_card_toolbar_state.h"
#include "ui/zyn_design/src/widgets/text_field/quillane_text_field_tap_region.h"
#include "ui/zyn_design/src/widgets/toggles/checkbox_button_base.h"
#include "ui/zyn_design/src/widgets/toggles/zyn_checkbox.h"
#include "ui/zyn_design/src/widgets/tooltip/zyn_tooltip.h"
#include "ui/zyn_utils/host_platform.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace zyn {
namespace {

using namespace std::chrono_literals;
using V = ZynButtonVariant;

// Renders the widget afresh on each call, so the colour is that of the moment. Converting to
// ARGB32 gives pixel() one known layout whatever format the grab came in. p is in image pixels,
// which match widget coordinates at a device pixel ratio of 1.
QColor pixelAt(QWidget* widget, QPoint p) {
    return QColor::fromRgba(widget->grab().toImage().convertToFormat(QImage::Format_ARGB32).pixel(p));
}

TEST(CheckboxButtonBaseLook, ColoursByFlags) {
    const QuillaneThemeData theme;
    const ColorScheme& c = theme.colorScheme();
    using P = ZynCheckboxButtonBase::Props;
    using L = ZynCheckboxButtonBase::Look;
    const QColor own = QColor::fromRgba(0xFF2590F2);
    // Each row's look lists the border, the fill and the mark, with nullopt for no mark. The rows
    // with two props pin which one wins: checked beats hovered, an own border colour beats the
    // hover colour and also tints the preview mark, and an own fill replaces the 0.2 green while
    // border and mark stay green.
    struct Case { P props; L look; } cases[] = {
        {{}, {c.fill, c.fillSubtle, std::nullopt}},
        {{.isHovered = true}, {c.fillStrong, c.fillSubtle, c.fillStrong}},  // the mark as a preview
        {{.isChecked = true}, {c.green, kit::withOpacity(c.green, 0.2), c.green}},
        {{.isHovered = true, .isChecked = true}, {c.green, kit::withOpacity(c.green, 0.2), c.green}},
        {{.borderColor = own}, {own, c.fillSubtle, std::nullopt}},
        {{.borderColor = own, .isHovered = true}, {own, c.fillSubtle, own}},
        {{.iconColor = own}, {c.fill, c.fillSubtle, own}},
        {{.fillColor = own, .isChecked = true}, {c.green, own, c.green}},
    };
    for (const auto& k : cases) EXPECT_EQ(ZynCheckboxButtonBase::lookFor(k.props, theme), k.look);
    EXPECT_EQ(ZynCheckboxButtonBase::boxSize(), 20);
    // Holds to the end of the test, so the desktop size of 20 has to be checked before it. The box
    // grows to 22 here while the mark is 20, hence the separate checks.
    HostPlatformScope mobile({.isAndroid = true});
    EXPECT_EQ(ZynCheckboxButtonBase::boxSize(), 22);
    EXPECT_EQ(ZynCheckboxButtonBase::markSize(), 20);
}

// The member order matters: scope is built from clock, and window comes last so that it is
// destroyed first, with its child widgets, while the fake clock is still in place.
class BasicButtonsTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    kit::ClockScope scope{clock, clock};
    QWidget window;

    // The theme goes in before a test adds widgets, so none of them is built under a window
    // without one.
    void SetUp() override {
        window.resize(300, 200);
        QuillaneTheme::provide(&window, QuillaneThemeData());
    }
    // Has to run before handle() is used, because a QWidget gets its QWindow when it is first
    // shown or created natively.
    void show() {
        window.show();
        QApplication::setActiveWindow(&window);
        window.setFocus();  // not on the first button of the window
        // This corner is clear of the controls in these tests, so they start without hover and a
        // later move onto one is a real enter.
        QTest::mouseMove(window.windowHandle(), {295, 195});
    }
    QWindow* handle() { return window.windowHandle(); }
    ColorScheme colors() { return QuillaneTheme::of(&window).colorScheme(); }
};

TEST_F(BasicButtonsTest, IconButtonStatesAndDisabling) {
    int presses = 0;
    ZynIconButton::Props props{.icon = QuillaneIcons::add, .onPressed = [&] { ++presses; }, .size = QSizeF(32, 32)};
    props.style = IconZynButtonStyle::make(V::text);
    props.tooltip = "Add";
    auto* button = new ZynIconButton(props, &window);
    // With a side of 32 the button spans 40 to 72, which makes (56, 56) in the window its centre.
    button->move(40, 40);
    show();
    EXPECT_EQ(button->size(), QSize(32, 32));
    EXPECT_EQ(button->iconDefaults().size, 20);
    EXPECT_EQ(button->iconDefaults().color, colors().textSecondary);
    EXPECT_EQ(button->shownBackground(), QColor(Qt::transparent));
    // The tooltip is placed above, 18 away.
    ASSERT_NE(button->tooltip(), nullptr);
    QTest::mouseMove(handle(), {56, 56});
    EXPECT_TRUE(button->state().hovered);
    // The hover flag is set right after the move; the colours are read 80 ms later, when they must
    // have reached their hover values.
    clock.advance(80ms);
    EXPECT_EQ(button->shownBackground(), colors().fill);
    EXPECT_EQ(button->iconDefaults().color, colors().textPrimary);
    // Inside the circle's left edge: the fill over what lies behind (the corner shows that).
    const QColor circle = pixelAt(button, {3, 16});
    // The pixel (1, 1) is about 20.5 from the centre (16, 16), outside the radius of 16, so it
    // shows the backdrop. Blending the fill over it gives the expected colour without naming the
    // backdrop, and the tolerance of 2 absorbs rounding.
    const QColor expected = kit::alphaBlend(colors().fill, pixelAt(button, {1, 1}));
    EXPECT_NEAR(circle.red(), expected.red(), 2);
    EXPECT_NEAR(circle.blue(), expected.blue(), 2);
    EXPECT_NE(pixelAt(button, {1, 1}), circle);
    QTest::mousePress(handle(), Qt::LeftButton, {}, {56, 56});
    clock.advance(32ms);  // the next frames, 10 ms after the press at most
    EXPECT_DOUBLE_EQ(button->shownScale(), 0.95);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, {56, 56});
    // Counted before the clock moves again: the click does not wait for the scale to return to 1.
    EXPECT_EQ(presses, 1);
    clock.advance(32ms);
    EXPECT_DOUBLE_EQ(button->shownScale(), 1.0);
    // Keys activate it when focused.
    EXPECT_EQ(button->focusPolicy(), Qt::TabFocus);
    button->setFocus(Qt::TabFocusReason);
    QTest::keyClick(handle(), Qt::Key_Space);
    QTest::keyClick(handle(), Qt::Key_Enter, Qt::KeypadModifier);
    // One press from the mouse, one from Space and one from the keypad's Enter.
    EXPECT_EQ(presses, 3);
    // The override sees the state and the defaults.
    props.iconThemeOverride = [](const InteractionState& state, IconThemeData d) {
        d.size = state.hovered ? 24 : 16;
        return d;
    };
    // The pointer has stayed on the button since the click, so the override takes its hovered
    // branch and gives 24, not 16.
    button->setProps(props);
    EXPECT_EQ(button->iconDefaults().size, 24);
    // Without onPressed: disabled, the icon turns textSecondary.
    props.onPressed = nullptr;
    props.iconThemeOverride = nullptr;
    button->setProps(props);
    EXPECT_FALSE(button->state().enabled);
    // The pointer is still over the button, where an enabled one showed textPrimary, so this
    // colour comes from being disabled.
    EXPECT_EQ(button->iconDefaults().color, colors().textSecondary);
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {56, 56});
    EXPECT_EQ(presses, 3);
}

// A page closed by its own button goes with the pointer still on the button: the controls hear the
// pointer leave inside QWidget's destructor, after their own parts are gone (this crashed).
TEST_F(BasicButtonsTest, ControlsDeletedUnderThePointerTouchNothingOfTheirs) {
    // Nothing is asserted after the deletion: a kind passes when the process survives it.
    for (int kind = 0; kind < 3; ++kind) {
        auto* page = new QWidget(&window);
        page->setGeometry(0, 0, 300, 200);
        QWidget* control = nullptr;
        if (kind == 0) control = new ZynIconButton({.icon = QuillaneIcons::dismiss, .onPressed = [] {}}, page);
        if (kind == 1) control = new ZynToggleButton({.isOn = true, .onToggle = [] {}, .size = ZynToggleButtonSize::large}, page);
        if (kind == 2) control = new ZynCheckbox({}, page);
        control->move(40, 40);
        page->show();
        // Sends the pointer back to the corner, so that the move below enters the new control in
        // each round.
        show();
        QTest::mouseMove(handle(), control->mapTo(&window, control->rect().center()));
        // Without this check a missed hover would let the test pass without deleting anything
        // under the pointer.
        ASSERT_TRUE(control->underMouse()) << kind;
        delete page;
        // Gives work still scheduled on the fake clock, and then queued Qt events, the chance to
        // run now that the control is gone.
        clock.advance(100ms);
        QApplication::processEvents();
    }
}

TEST_F(BasicButtonsTest, TactileScalesTheChildWhilePressedAndTheButtonInsideStillClicks) {
    int presses = 0;
    // Created without a parent and handed to Tactile, which shares its 32 square, so (116, 116) is
    // the centre of both.
    auto* inner = new ZynIconButton({.icon = QuillaneIcons::add, .onPressed = [&] { ++presses; }, .size = QSizeF(32, 32)});
    auto* tactile = new Tactile(inner, {.scale = 0.92, .durationMs = 80}, &window);
    tactile->setGeometry(100, 100, 32, 32);
    show();
    // The press lands on the inner button, yet the wrapper has to notice it without swallowing it;
    // the count of 1 after the release proves the second half.
    QTest::mousePress(handle(), Qt::LeftButton, {}, {116, 116});
    EXPECT_TRUE(tactile->isPressed());
    // Of the 80 ms, 48 fall inside the animation and the next 48 bring the total to 96, past its
    // end. Checking the middle by bounds keeps the test independent of the easing curve.
    clock.advance(48ms);
    const double mid = tactile->shownScale();
    EXPECT_LT(mid, 1.0);
    EXPECT_GT(mid, 0.92);
    clock.advance(48ms);
    EXPECT_DOUBLE_EQ(tactile->shownScale(), 0.92);
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, {116, 116});
    EXPECT_FALSE(tactile->isPressed());
    EXPECT_EQ(presses, 1);
    clock.advance(96ms);
    EXPECT_DOUBLE_EQ(tactile->shownScale(), 1.0);
    // Disabled: no pressed feedback.
    tactile->setProps({.scale = 0.92, .durationMs = 80, .enabled = false});
    QTest::mousePress(handle(), Qt::LeftButton, {}, {116, 116});
    EXPECT_FALSE(tactile->isPressed());
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, {116, 116});
}

TEST_F(BasicButtonsTest, CheckboxButtonBaseScalesTheSquareNotTheMark) {
    auto* box = new ZynCheckboxButtonBase({.isChecked = true}, &window);
    box->setGeometry(10, 10, 20, 20);
    show();
    EXPECT_EQ(box->sizeHint(), QSize(20, 20));
    EXPECT_EQ(pixelAt(box, {0, 10}), colors().green);  // the border's left edge
    // Pressed arrives as a prop here, not from a pointer event. The props are replaced as a whole,
    // so isChecked is repeated; without it the border would lose its green and the last check
    // would pass for the wrong reason.
    box->setProps({.isPressed = true, .isChecked = true});
    clock.advance(96ms);
    EXPECT_DOUBLE_EQ(box->shownScale(), 0.92);
    // Scaled about the centre, the square's edge moves 0.8 inwards: x = 0 is mostly clear.
    EXPECT_NE(pixelAt(box, {0, 10}), colors().green);
}

TEST_F(BasicButtonsTest, ToolbarButtonFollowsTheToolbarMode) {
    auto* toolbar = new QWidget(&window);
    toolbar->setGeometry(0, 0, 300, 60);
    // The state is provided on the parent, and the button picks it up from there. Providing it
    // again on the same widget switches a button that already exists.
    PageCardToolbarState::provide(toolbar, {.collapsed = false, .expanded = true});
    const QColor adaptive = QColor::fromRgba(0xFF2590F2);
    auto* button = new ToolbarButton({.icon = QuillaneIcons::add, .onPressed = [] {}, .tooltip = "Add",
                                      .adaptiveColor = adaptive}, toolbar);
    button->move(10, 10);
    show();
    EXPECT_TRUE(button->isAdaptive());
    EXPECT_EQ(button->sizeHint().height(), 32);
    EXPECT_EQ(button->activeButton()->props().fixedSize->height(), 32);
    EXPECT_EQ(button->activeButton()->props().hitTargetSize->height(), 32);
    // Kept for the comparison after the collapse, when activeButton() answers for the contained
    // form.
    const auto adaptiveFg = button->activeButton()->shownForeground();
    // Collapsing the toolbar cross-fades to the default (contained) form within 80 ms.
    PageCardToolbarState::provide(toolbar, {.collapsed = true, .expanded = true});
    // The mode flips at once and the looks follow: at progress 0 the button already counts as not
    // adaptive. After 48 ms the fade is under way, after 96 ms it is over.
    EXPECT_FALSE(button->isAdaptive());
    EXPECT_TRUE(button->isFading());
    EXPECT_EQ(button->fadeProgress(), 0);
    clock.advance(48ms);
    EXPECT_GT(button->fadeProgress(), 0);
    EXPECT_LT(button->fadeProgress(), 1);
    clock.advance(48ms);
    EXPECT_FALSE(button->isFading());
    EXPECT_EQ(button->fadeProgress(), 1);
    EXPECT_NE(button->activeButton()->shownForeground(), adaptiveFg);
    // The label form: the child moves to the button of the mode, and is pointer-transparent.
    auto* label = new QLabel("Done");
    // These props replace the earlier ones entirely, so the icon, the tooltip and the adaptive
    // colour go too. The label starts without a parent and ends up as a child of the active
    // button, which then deletes it.
    button->setProps({.child = label, .onPressed = [] {}});
    PageCardToolbarState::provide(toolbar, {.collapsed = false, .expanded = true});
    EXPECT_EQ(label->parentWidget(), button->activeButton());
    EXPECT_TRUE(label->testAttribute(Qt::WA_TransparentForMouseEvents));
    // A radius far above half the button's height gives fully round ends.
    EXPECT_EQ(button->activeButton()->props().borderRadius, 999);
    // On iOS the visible size and the tap area differ, 36 against 44, whereas both heights were 32
    // above.
    HostPlatformScope mobile({.isIOS = true});
    EXPECT_EQ(ToolbarButton::toolbarButtonSize(), 36);
    EXPECT_EQ(ToolbarButton::toolbarButtonTapArea(), 44);
}

TEST_F(BasicButtonsTest, ToggleSidebarButtonIsA32SquareIconTextButton) {
    int presses = 0;
    auto* toggle = new ToggleSidebarButton([&] { ++presses; }, &window);
    toggle->move(50, 50);
    show();
    EXPECT_EQ(toggle->size(), QSize(32, 32));
    EXPECT_EQ(toggle->button()->props().icon, QuillaneIcons::sidebar_toggle);
    EXPECT_EQ(toggle->button()->shownForeground(), colors().textSecondary);
    // The centre of the button: 50 plus half of 32.
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {66, 66});
    EXPECT_EQ(presses, 1);
}

TEST_F(BasicButtonsTest, TextFieldTapRegionKeepsTheFieldFocused) {
    auto* field = new QLineEdit(&window);
    field->setGeometry(10, 10, 150, 30);
    // The callback runs for a press outside the region, and the popover wrapped below counts as
    // inside although it is a sibling of the field, not a child.
    QuillaneTextFieldTapRegion::wrap(field, [field](const kit::PointerEvent&) { field->clearFocus(); });
    auto* popover = new QWidget(&window);
    popover->setGeometry(10, 50, 200, 80);
    int picks = 0;
    auto* pick = new ZynIconButton({.icon = QuillaneIcons::add, .onPressed = [&] { ++picks; }, .size = QSizeF(32, 32)}, popover);
    // In window coordinates this button starts at (20, 60), so its centre is (36, 76).
    pick->move(10, 10);
    QuillaneTextFieldTapRegion::wrap(popover);
    int others = 0;
    auto* other = new ZynIconButton({.icon = QuillaneIcons::add, .onPressed = [&] { ++others; }, .size = QSizeF(32, 32)}, &window);
    other->move(250, 150);
    show();
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {36, 76});  // the popover's button
    EXPECT_EQ(picks, 1);
    EXPECT_TRUE(field->hasFocus());
    QTest::mouseClick(handle(), Qt::LeftButton, {}, {266, 166});  // elsewhere
    // Icon buttons take focus by Tab and not by click, so the field lost its focus through the
    // callback and not to the button pressed.
    EXPECT_FALSE(field->hasFocus());
    EXPECT_EQ(others, 1);  // and the press still reached what lay under it
}

}  // namespace
}  // namespace zyn
