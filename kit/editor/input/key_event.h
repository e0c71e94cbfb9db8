#pragma once

#include <QString>
#include <Qt>

class QKeyEvent;

namespace kit::editor {

enum class KeyEventType { down, repeat, up };

// A key as the editor's actions see it. `key` is the logical key (a `Qt::Key`); `keypad` says it
// came from the numeric keypad (numpad Enter is `Qt::Key_Enter` with `keypad` set). On Linux
// the command modifier is Ctrl and `Qt::MetaModifier` is the Super key. `character` is what the
// key types with Shift but without Ctrl, Alt or Super: Ctrl+Z gives "z", Ctrl+Shift+Z "Z",
// Ctrl+/ "/"; keys that type nothing (arrows, Enter, Escape) give none.
struct KeyEvent {
    KeyEventType type = KeyEventType::down;
    int key = 0;
    bool keypad = false;
    QString character;
    Qt::KeyboardModifiers modifiers;
    bool isComposing = false;

    static KeyEvent fromQKeyEvent(const QKeyEvent& event, bool isComposing = false);
    static KeyEvent down(int key, Qt::KeyboardModifiers modifiers = {}, QString character = {});

    bool isDownOrRepeat() const { return type != KeyEventType::up; }
    bool isShiftPressed() const { return modifiers & Qt::ShiftModifier; }
    bool isControlPressed() const { return modifiers & Qt::ControlModifier; }
    bool isAltPressed() const { return modifiers & Qt::AltModifier; }
    bool isSuperPressed() const { return modifiers & Qt::MetaModifier; }
    // The command key of the platform (Ctrl on Linux).
    bool isPrimaryShortcutKeyPressed() const { return isControlPressed(); }
    bool isEnter() const { return key == Qt::Key_Return || key == Qt::Key_Enter; }
    bool isArrowKeyPressed() const {
        return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
    }
    // Only these modifiers are held (Shift, Ctrl, Alt, Super compared exactly).
    bool hasExactly(Qt::KeyboardModifiers wanted) const { return modifiers == wanted; }
    // A character that types text: printable, no Ctrl, Alt or Super held.
    bool typesText() const;

    bool operator==(const KeyEvent&) const = default;
};

// The character an X11 keysym stands for (Latin-1 keysyms are their code point, Unicode
// keysyms carry theirs), or none.
QString characterOfKeysym(quint32 keysym);

}  // namespace kit::editor
