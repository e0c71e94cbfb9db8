/*
 * Checks how a key combination becomes a row of glyphs, and how the chip that shows them takes its
 * size and background. The first test calls the glyph functions directly with a given platform, so
 * both orders are tested on either system. The second puts chips into an enabled and a disabled
 * button and moves the mouse between them, since a chip's background depends on the state of the
 * button around it.
 */
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/keyboard_shortcut_chip.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace zyn {
namespace {

KeyGlyph I(const QuillaneIconData& d) { return {d, {}}; }
KeyGlyph T(const char* t) { return {std::nullopt, t}; }

TEST(ShortcutGlyphs, MacOsAndLinuxOrders) {
    using P = ShortcutPlatform;
    // Glyphs are listed in drawing order, the key itself last. With all four modifiers, meta comes
    // last of them on macOS but first on Linux, where control moves to the end.
    struct Case { KeyCombination shortcut; P platform; QList<KeyGlyph> glyphs; } cases[] = {
        {{.key = Qt::Key_N, .meta = true}, P::macos, {I(QuillaneIcons::key_command), T("N")}},
        {{.key = Qt::Key_Escape}, P::macos, {T("Esc")}},
        {{.key = Qt::Key_K, .control = true, .alt = true, .shift = true, .meta = true}, P::macos,
         {I(QuillaneIcons::key_control), I(QuillaneIcons::key_option), I(QuillaneIcons::key_shift),
          I(QuillaneIcons::key_command), T("K")}},
        // Linux: command (meta) is Ctrl, drawn as key_control; control is Super, a text.
        {{.key = Qt::Key_N, .meta = true}, P::linuxDesktop, {I(QuillaneIcons::key_control), T("N")}},
        {{.key = Qt::Key_K, .control = true, .alt = true, .shift = true, .meta = true}, P::linuxDesktop,
         {I(QuillaneIcons::key_control), I(QuillaneIcons::key_option), I(QuillaneIcons::key_shift), T("Super"), T("K")}},
        {{.key = Qt::Key_Super_L}, P::linuxDesktop, {T("Super")}},
        {{.key = Qt::Key_Meta}, P::macos, {I(QuillaneIcons::key_command)}},
    };
    for (const auto& c : cases) EXPECT_EQ(shortcutGlyphs(c.shortcut, c.platform), c.glyphs) << c.shortcut.key;
    struct Key { int key; const QuillaneIconData* icon; } keys[] = {
        {Qt::Key_Plus, &QuillaneIcons::key_plus}, {Qt::Key_AltGr, &QuillaneIcons::key_option},
        {Qt::Key_Down, &QuillaneIcons::key_arrow_down}, {Qt::Key_At, &QuillaneIcons::key_at},
        {Qt::Key_Backspace, &QuillaneIcons::key_backspace}, {Qt::Key_Enter, &QuillaneIcons::key_return},
        {Qt::Key_Equal, &QuillaneIcons::key_equal}, {Qt::Key_NumberSign, &QuillaneIcons::key_hash},
        {Qt::Key_Slash, &QuillaneIcons::key_slash}, {Qt::Key_Space, &QuillaneIcons::key_space}};
    // Comparing an empty optional with an icon gives false, so a key that yields only a text fails
    // here.
    for (const auto& k : keys) EXPECT_EQ(keyGlyph(k.key).icon, *k.icon) << k.key;
}

TEST(ShortcutChip, WidthsAndBackgroundInsideAButton) {
    QWidget window;
    QuillaneTheme::provide(&window, QuillaneThemeData());
    // Both chips are children of the window but live on the stack. Declared after it, they are
    // destroyed first and leave its child list; the other way round the window would delete them
    // as well.
    KeyboardShortcutChip single({.key = Qt::Key_Escape}, &window);
    EXPECT_EQ(single.sizeHint().width(), 20);
    KeyboardShortcutChip pair({.key = Qt::Key_N, .meta = true}, &window);
    EXPECT_GT(pair.sizeHint().width(), 10 + 16 + 1);
    EXPECT_EQ(pair.background(), ColorScheme::light().fill);

    auto* enabled = new ZynButton({.onPressed = [] {}, .label = "New"}, &window);
    // Without onPressed the button is disabled.
    auto* disabled = new ZynButton({.label = "Off"}, &window);
    disabled->move(0, 50);
    auto* inEnabled = new KeyboardShortcutChip({.key = Qt::Key_N, .meta = true});
    auto* inDisabled = new KeyboardShortcutChip({.key = Qt::Key_N, .meta = true});
    enabled->setChild(inEnabled);
    disabled->setChild(inDisabled);
    window.resize(200, 100);
    window.setFocusPolicy(Qt::StrongFocus);
    window.show();
    QApplication::setActiveWindow(&window);
    // Focus alone lights the chip too: start without it.
    window.setFocus();
    ASSERT_FALSE(enabled->state().focused);
    EXPECT_EQ(inEnabled->background(), ColorScheme::light().fill);
    // Starts from the far corner, so that the next move really enters the button. Positions are
    // relative to the window, which is also what geometry() of its direct children uses.
    QTest::mouseMove(window.windowHandle(), {190, 90});
    QTest::mouseMove(window.windowHandle(), enabled->geometry().center());
    EXPECT_EQ(inEnabled->background(), ColorScheme::light().background);
    QTest::mouseMove(window.windowHandle(), disabled->geometry().center());
    // A disabled button still tracks hover, yet its chip keeps the plain fill.
    EXPECT_TRUE(disabled->state().hovered);
    EXPECT_EQ(inDisabled->background(), ColorScheme::light().fill);
    EXPECT_FALSE(enabled->state().hovered);
    EXPECT_EQ(inEnabled->background(), ColorScheme::light().fill);
}

}  // namespace
}  // namespace zyn
