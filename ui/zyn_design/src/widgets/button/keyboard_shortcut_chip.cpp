#include "ui/zyn_design/src/widgets/button/keyboard_shortcut_chip.h"

#include "kit/widgets/interaction.h"
#include "kit/widgets/paint.h"
#include "kit/widgets/scope.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"

#include <QKeySequence>
#include <QPainter>

#include <cmath>

namespace zyn {

namespace {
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
    default: return text(QKeySequence(key).toString(QKeySequence::NativeText));
    }
}

QList<KeyGlyph> shortcutGlyphs(const KeyCombination& s, ShortcutPlatform platform) {
    QList<KeyGlyph> glyphs;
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
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QuillaneTheme::depend(this, [this] { update(); });
    new kit::ScopeDependency<kit::InteractionState>(this, [this] { update(); });
}

double KeyboardShortcutChip::glyphWidth(const KeyGlyph& glyph) const {
    if (glyph.icon) return 16;
    const kit::TextStyle style = QuillaneTheme::of(this).textTheme().controlsSingle;
    return std::ceil(kit::layoutText(glyph.text, style, 0).longestLine);
}

QSize KeyboardShortcutChip::sizeHint() const {
    const kit::TextStyle style = QuillaneTheme::of(this).textTheme().controlsSingle;
    const double height = std::max(16.0, style.lineHeight()) + 4;
    if (glyphs_.size() == 1) return QSize(20, static_cast<int>(height));
    double width = 10;
    for (int i = 0; i < glyphs_.size(); ++i) width += glyphWidth(glyphs_[i]) + (i + 1 < glyphs_.size() ? 1 : 0);
    return QSize(static_cast<int>(std::ceil(width)), static_cast<int>(height));
}

QColor KeyboardShortcutChip::background() const {
    const ColorScheme c = QuillaneTheme::of(this).colorScheme();
    const kit::InteractionState* state = kit::ButtonInteraction::enclosing(this);
    return state && state->enabled && state->isActive() ? c.background : c.fill;
}

void KeyboardShortcutChip::paintEvent(QPaintEvent*) {
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(kit::roundedRectPath(QRectF(rect()), height() / 2.0), background());
    double total = 0;
    for (int i = 0; i < glyphs_.size(); ++i) total += glyphWidth(glyphs_[i]) + (i + 1 < glyphs_.size() ? 1 : 0);
    double x = (width() - total) / 2;
    const QColor colour = theme.colorScheme().textSecondary;
    const kit::TextStyle style = theme.textTheme().controlsSingle.withColor(colour);
    for (const KeyGlyph& glyph : glyphs_) {
        const double w = glyphWidth(glyph);
        if (glyph.icon) {
            paintQuillaneIcon(painter, QRectF(x, (height() - 16) / 2.0, 16, 16), {*glyph.icon, 16.0, colour}, theme.iconTheme());
        } else {
            const kit::TextMetrics m = kit::layoutText(glyph.text, style, 0);
            kit::layoutText(glyph.text, style, 0, Qt::AlignLeft, &painter, QPointF(x, (height() - m.height) / 2));
        }
        x += w + 1;
    }
}

}  // namespace zyn
