#pragma once

#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

namespace zyn {

// A shortcut: one trigger key (a Qt::Key) and four modifier flags, as the design names them:
// `meta` is the command modifier (Ctrl on Linux), `control` the control modifier (Super on
// Linux).
struct KeyCombination {
    int key = 0;
    bool control = false, alt = false, shift = false, meta = false;
    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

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
    double glyphWidth(const KeyGlyph& glyph) const;

    QList<KeyGlyph> glyphs_;
};

}  // namespace zyn
