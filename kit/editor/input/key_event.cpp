/*
 * Turns Qt key events into the editor's own `KeyEvent` and works out which character a key names,
 * even when a modifier hides it. `fromQKeyEvent` prefers the event's text, then the native keysym,
 * then the logical key; `down` builds an event by hand from the logical key alone.
 */
#include "kit/editor/input/key_event.h"

#include <QKeyEvent>

namespace kit::editor {

namespace {

constexpr Qt::KeyboardModifiers kModifierMask = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

bool isPrintable(const QString& text) {
    if (text.isEmpty()) return false;
    const char32_t first = text.toUcs4().value(0);
    // Decoding to UCS-4 lets a surrogate pair count as one character; code points above U+FFFF
    // pass whatever Qt's tables say of them.
    return QChar::isPrint(first) || first > 0xFFFF;
}

// What `key` types: Qt's key codes for printable keys are the upper-case character.
QString characterOfKey(int key, bool shift) {
    if (key < 0x20 || key > 0x10FFFF || (key >= 0x01000000)) return {};
    const QString s = QString::fromUcs4(reinterpret_cast<const char32_t*>(&key), 1);
    if (!isPrintable(s)) return {};
    return shift ? s : s.toLower();
}

}  // namespace

QString characterOfKeysym(quint32 keysym) {
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF))
        return QString(QChar(char16_t(keysym)));
    // These keysyms are the code point plus 0x01000000, so 0x010020AC gives U+20AC.
    if (keysym >= 0x01000100 && keysym <= 0x0110FFFF) {
        const char32_t cp = keysym - 0x01000000;
        return QString::fromUcs4(&cp, 1);
    }
    return {};
}

bool KeyEvent::typesText() const {
    return isPrintable(character) && !(modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

KeyEvent KeyEvent::fromQKeyEvent(const QKeyEvent& event, bool isComposing) {
    KeyEvent out;
    // Release is tested first, so an auto-repeated release is still `up`.
    out.type = event.type() == QEvent::KeyRelease ? KeyEventType::up
               : event.isAutoRepeat()             ? KeyEventType::repeat
                                                  : KeyEventType::down;
    out.key = event.key();
    out.keypad = event.modifiers() & Qt::KeypadModifier;
    // Dropping the keypad bit keeps `hasExactly` true for Ctrl with a numpad key.
    out.modifiers = event.modifiers() & kModifierMask;
    out.isComposing = isComposing;
    const bool chorded = out.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (!chorded && isPrintable(event.text())) {
        out.character = event.text();
    } else {
        // With Ctrl the text is a control code; the keysym still names the character (it follows
        // the layout and Shift), else the logical key does.
        out.character = characterOfKeysym(event.nativeVirtualKey());
        if (out.character.isEmpty()) out.character = characterOfKey(event.key(), out.modifiers & Qt::ShiftModifier);
    }
    return out;
}

KeyEvent KeyEvent::down(int key, Qt::KeyboardModifiers modifiers, QString character) {
    KeyEvent out;
    out.key = key;
    out.modifiers = modifiers & kModifierMask;
    out.keypad = modifiers & Qt::KeypadModifier;
    // With no character given, Key_Z yields "z", or "Z" with Shift.
    out.character = character.isEmpty() ? characterOfKey(key, modifiers & Qt::ShiftModifier) : std::move(character);
    return out;
}

}  // namespace kit::editor
