/*
 * Turns a key combination into a row of glyphs, icons or short texts, and measures and paints them
 * as a pill. shortcutGlyphs() sets the order for the platform. shortcutChipSize() and
 * paintShortcutChip() both build on glyphWidth() with a gap of 1 between glyphs, so the measured
 * row matches the painted one. The widget computes its glyphs once at construction, while the
 * theme and the colours are read at each size request or paint.
 */
#include "ui/zyn_design/src/widgets/button/keyboard_shortcut_chip.h"

#include "kit/widgets/interaction.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/scope.h"
#include "kit/widgets/text_style.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QKeySequence>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zyn {

namespace {
// A KeyGlyph built by these helpers carries either an icon or a text; glyphWidth() and the
// painting test the icon first.
KeyGlyph icon(const QuillaneIconData& data) { return {data, {}}; }
KeyGlyph text(QString t) { return {std::nullopt, std::move(t)}; }
const QString kSuper = QStringLiteral("Super");
}  // namespace

KeyGlyph keyGlyph(int key, ShortcutPlatform platform) {
    const bool onLinux = platform == ShortcutPlatform::linuxDesktop;
    switch (key) {
    case Qt::Key_Plus: return icon(QuillaneIcons::key_plus);
    case Qt::Key_Alt:
    case Qt::Key_AltGr: return icon(QuillaneIcons::key_option);
    case Qt::Key_Down: return icon(QuillaneIcons::key_arrow_down);
    case Qt::Key_Left: return icon(QuillaneIcons::key_arrow_left);
    case Qt::Key_Right: return icon(QuillaneIcons::key_arrow_right);
    case Qt::Key_Up: return icon(QuillaneIcons::key_arrow_up);
    case Qt::Key_At: return icon(QuillaneIcons::key_at);
    case Qt::Key_Backspace: return icon(QuillaneIcons::key_backspace);
    case Qt::Key_Control: return icon(QuillaneIcons::key_control);
    case Qt::Key_Return:
    case Qt::Key_Enter: return icon(QuillaneIcons::key_return);
    case Qt::Key_Equal: return icon(QuillaneIcons::key_equal);
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
        // On Linux these are the Super key; the command key is Ctrl.
        return onLinux ? text(kSuper) : icon(QuillaneIcons::key_command);
    case Qt::Key_NumberSign: return icon(QuillaneIcons::key_hash);
    case Qt::Key_Shift: return icon(QuillaneIcons::key_shift);
    case Qt::Key_Slash: return icon(QuillaneIcons::key_slash);
    case Qt::Key_Space: return icon(QuillaneIcons::key_space);
    // Keys without an icon take Qt's native name, so Qt::Key_K shows as K.
    default: return text(QKeySequence(key).toString(QKeySequence::NativeText));
    }
}

QList<KeyGlyph> shortcutGlyphs(const KeyCombination& s, ShortcutPlatform platform) {
    QList<KeyGlyph> glyphs;
    // Both the order and the symbols differ: meta + shift + K gives shift, command, K on macos and
    // control, shift, K otherwise, where meta comes first.
    if (platform == ShortcutPlatform::macos) {
        if (s.control) glyphs.append(icon(QuillaneIcons::key_control));
        if (s.alt) glyphs.append(icon(QuillaneIcons::key_option));
        if (s.shift) glyphs.append(icon(QuillaneIcons::key_shift));
        if (s.meta) glyphs.append(icon(QuillaneIcons::key_command));
    } else {
        if (s.meta) glyphs.append(icon(QuillaneIcons::key_control));
        if (s.alt) glyphs.append(icon(QuillaneIcons::key_option));
        if (s.shift) glyphs.append(icon(QuillaneIcons::key_shift));
        if (s.control) glyphs.append(text(kSuper));
    }
    glyphs.append(keyGlyph(s.key, platform));
    return glyphs;
}

KeyboardShortcutChip::KeyboardShortcutChip(KeyCombination shortcut, QWidget* parent, ShortcutPlatform platform)
    : QWidget(parent), glyphs_(shortcutGlyphs(shortcut, platform)) {
    // Mouse events pass to the widget beneath, so a chip inside a button does not block its hover
    // or press.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QuillaneTheme::depend(this, [this] { update(); });
    // background() reads the enclosing button's state, so a change there has to repaint the chip.
    new kit::ScopeDependency<kit::InteractionState>(this, [this] { update(); });
}

namespace {
double glyphWidth(const KeyGlyph& glyph, const QuillaneThemeData& theme) {
    if (glyph.icon) return 16;
    return std::ceil(kit::layoutText(glyph.text, theme.textTheme().controlsSingle, 0).longestLine);
}
}  // namespace

QSizeF shortcutChipSize(const QList<KeyGlyph>& glyphs, const QuillaneThemeData& theme) {
    const double height = std::max(16.0, theme.textTheme().controlsSingle.lineHeight()) + 4;
    // A lone glyph gets a fixed width of 20, which leaves 2 on either side of a 16 wide icon.
    if (glyphs.size() == 1) return QSizeF(20, height);
    double width = 10;
    // Two icons and a text 9 wide give 10 + 16 + 1 + 16 + 1 + 9 = 53; the last glyph adds no gap.
    for (int i = 0; i < glyphs.size(); ++i) width += glyphWidth(glyphs[i], theme) + (i + 1 < glyphs.size() ? 1 : 0);
    return QSizeF(std::ceil(width), height);
}

void paintShortcutChip(QPainter& painter, const QRectF& rect, const QList<KeyGlyph>& glyphs, const QuillaneThemeData& theme,
                       const QColor& background) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(kit::roundedRectPath(rect, rect.height() / 2.0), background);
    double total = 0;
    for (int i = 0; i < glyphs.size(); ++i) total += glyphWidth(glyphs[i], theme) + (i + 1 < glyphs.size() ? 1 : 0);
    // Centres the row: in a chip 53 wide the total is 43, so the glyphs start at 5, 22 and 39 from
    // the left edge and the last ends at 48.
    double x = rect.left() + (rect.width() - total) / 2;
    const QColor colour = theme.colorScheme().textSecondary;
    const kit::TextStyle style = theme.textTheme().controlsSingle.withColor(colour);
    for (const KeyGlyph& glyph : glyphs) {
        const double w = glyphWidth(glyph, theme);
        if (glyph.icon) {
            paintQuillaneIcon(painter, QRectF(x, rect.top() + (rect.height() - 16) / 2.0, 16, 16), {*glyph.icon, 16.0, colour},
                              theme.iconTheme());
        } else {
            // The text is laid out once to learn its height, then again to draw it centred between
            // top and bottom.
            const kit::TextMetrics m = kit::layoutText(glyph.text, style, 0);
            kit::layoutText(glyph.text, style, 0, Qt::AlignLeft, &painter, QPointF(x, rect.top() + (rect.height() - m.height) / 2));
        }
        x += w + 1;
    }
    painter.restore();
}

QSize KeyboardShortcutChip::sizeHint() const {
    const QSizeF size = shortcutChipSize(glyphs_, QuillaneTheme::of(this));
    return QSize(static_cast<int>(std::ceil(size.width())), static_cast<int>(size.height()));
}

QColor KeyboardShortcutChip::background() const {
    const ColorScheme c = QuillaneTheme::of(this).colorScheme();
    const kit::InteractionState* state = kit::ButtonInteraction::enclosing(this);
    // Without an enclosing button, or with a disabled one, the chip keeps the fill colour; an
    // enabled and active button switches it to the background colour.
    return state && state->enabled && state->isActive() ? c.background : c.fill;
}

void KeyboardShortcutChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintShortcutChip(painter, QRectF(rect()), glyphs_, QuillaneTheme::of(this), background());
}

}  // namespace zyn

#include "moc_keyboard_shortcut_chip.cpp"
