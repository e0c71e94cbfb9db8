#pragma once

#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/button/key_combination.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

namespace zyn {

enum class ShortcutPlatform { linuxDesktop, macos };

// One glyph of the chip: an icon, or a text.
struct KeyGlyph {
    std::optional<QuillaneIconData> icon;
    QString text;
    friend bool operator==(const KeyGlyph&, const KeyGlyph&) = default;
};

// The glyph of one key on a platform: the `key_` icons where a key has one, else its label.
KeyGlyph keyGlyph(int key, ShortcutPlatform platform = ShortcutPlatform::linuxDesktop);

// The glyphs of a shortcut in order. macOS: control, alt (option), shift, meta (command), then
// the trigger. Linux, where command is Ctrl and control is Super: meta (drawn as `key_control`),
// alt, shift, control (the text "Super"), then the trigger.
QList<KeyGlyph> shortcutGlyphs(const KeyCombination& shortcut, ShortcutPlatform platform = ShortcutPlatform::linuxDesktop);

// The chip's size for its glyphs, and the chip painted into `rect` on `background`: the widget
// below and rows that paint a chip of their own (popover rows) share them.
QSizeF shortcutChipSize(const QList<KeyGlyph>& glyphs, const QuillaneThemeData& theme);
void paintShortcutChip(QPainter& painter, const QRectF& rect, const QList<KeyGlyph>& glyphs, const QuillaneThemeData& theme,
                       const QColor& background);

// The pill showing a shortcut: `background` inside an enabled button that is pressed, hovered
// or focused, `fill` otherwise; one glyph: 20 wide, no side padding; more: 5 at each side;
// 2 above and below; glyphs in textSecondary with 1 between them (icons 16, text controlsSingle).
class KeyboardShortcutChip final : public QWidget {
    Q_OBJECT
public:
    explicit KeyboardShortcutChip(KeyCombination shortcut, QWidget* parent = nullptr,
                                  ShortcutPlatform platform = ShortcutPlatform::linuxDesktop);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    QColor background() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<KeyGlyph> glyphs_;
};

}  // namespace zyn
