/*
 * Checks how Qt key events become KeyEvents, which keys count as typing text, and which editing
 * selector each key combination is bound to. The two tables run through loops of EXPECT checks, so
 * one failing row does not hide the rows after it, and the streamed label tells which row failed.
 * KeyEvent::down builds events directly for the later tests, so these do not depend on the
 * conversion from QKeyEvent.
 */
#include "kit/editor/input/key_event.h"
#include "kit/editor/input/text_input_client.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace kit::editor {
namespace {

// One row: the parts of a QKeyEvent and the KeyEvent that must come out of it.
struct KeyCase {
    const char* name;
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    // Goes in as the event's native virtual key; 0 plays an event that carries none.
    quint32 keysym;
    bool autoRepeat;
    KeyEvent expected;
};

// With Ctrl held the event's text is a control character, yet the expected character is the
// printable one, also in the row whose keysym is 0. The Enter and arrow rows expect an empty
// character, and their keypad modifier turns into the flag after the key, leaving the modifiers
// empty. An auto-repeated press must come out as `repeat`, not `down`.
TEST(KeyEventFromQKeyEvent, Table) {
    const std::vector<KeyCase> cases{
        {"Ctrl+Z types z", QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"), 0x7a, false,
         {KeyEventType::down, Qt::Key_Z, false, QStringLiteral("z"), Qt::ControlModifier}},
        {"Ctrl+Shift+Z types Z", QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("\x1a"), 0x5a,
         false, {KeyEventType::down, Qt::Key_Z, false, QStringLiteral("Z"), Qt::ControlModifier | Qt::ShiftModifier}},
        {"Ctrl+Z without a keysym: the key", QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"), 0, false,
         {KeyEventType::down, Qt::Key_Z, false, QStringLiteral("z"), Qt::ControlModifier}},
        {"Ctrl+/", QEvent::KeyPress, Qt::Key_Slash, Qt::ControlModifier, QStringLiteral("\x1f"), 0x2f, false,
         {KeyEventType::down, Qt::Key_Slash, false, QStringLiteral("/"), Qt::ControlModifier}},
        {"keypad Enter", QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, QStringLiteral("\r"), 0xff8d, false,
         {KeyEventType::down, Qt::Key_Enter, true, QString(), {}}},
        {"Super+A (Meta)", QEvent::KeyPress, Qt::Key_A, Qt::MetaModifier, QStringLiteral("a"), 0x61, false,
         {KeyEventType::down, Qt::Key_A, false, QStringLiteral("a"), Qt::MetaModifier}},
        {"é", QEvent::KeyPress, Qt::Key_Eacute, {}, QStringLiteral("é"), 0xe9, false,
         {KeyEventType::down, Qt::Key_Eacute, false, QStringLiteral("é"), {}}},
        {"Ctrl+Cyrillic ya: the keysym", QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QStringLiteral("\x1a"), 0x6d1, false,
         {KeyEventType::down, Qt::Key_Z, false, QStringLiteral("z"), Qt::ControlModifier}},
        {"emoji", QEvent::KeyPress, 0, {}, QStringLiteral("😀"), 0x0101f600, false,
         {KeyEventType::down, 0, false, QStringLiteral("😀"), {}}},
        {"left arrow repeat", QEvent::KeyPress, Qt::Key_Left, Qt::KeypadModifier, QString(), 0xff51, true,
         {KeyEventType::repeat, Qt::Key_Left, true, QString(), {}}},
        {"key up", QEvent::KeyRelease, Qt::Key_A, {}, QStringLiteral("a"), 0x61, false,
         {KeyEventType::up, Qt::Key_A, false, QStringLiteral("a"), {}}},
    };
    for (const auto& c : cases) {
        // The two zeros around the keysym are the native scan code and native modifiers, which
        // these cases leave unset.
        const QKeyEvent event(c.type, c.key, c.modifiers, 0, c.keysym, 0, c.text, c.autoRepeat);
        EXPECT_EQ(KeyEvent::fromQKeyEvent(event), c.expected) << c.name;
    }
}

// Ctrl and Alt turn a letter into a chord that types nothing, while Shift only changes which
// character is typed. Return types no text even without modifiers; the bindings below give it a
// selector instead.
TEST(KeyEventFromQKeyEvent, TypesTextOnlyWithoutChords) {
    EXPECT_TRUE(KeyEvent::down(Qt::Key_A).typesText());
    EXPECT_FALSE(KeyEvent::down(Qt::Key_A, Qt::ControlModifier).typesText());
    EXPECT_FALSE(KeyEvent::down(Qt::Key_A, Qt::AltModifier).typesText());
    EXPECT_TRUE(KeyEvent::down(Qt::Key_A, Qt::ShiftModifier).typesText());
    // The helper works out the character itself: Key_A with Shift yields a capital.
    EXPECT_EQ(KeyEvent::down(Qt::Key_A, Qt::ShiftModifier).character, QStringLiteral("A"));
    EXPECT_FALSE(KeyEvent::down(Qt::Key_Return).typesText());
}

// A null selector marks a combination that must have no binding. Plain A is one of these, since it
// is text to type, whereas Ctrl+A selects everything. The Enter row carries the keypad modifier to
// show that this modifier does not block a binding. Qt reports Shift+Tab as Key_Backtab, so that
// key has a row of its own.
TEST(TextInputBindings, Table) {
    const std::vector<std::tuple<int, Qt::KeyboardModifiers, const char*>> cases{
        {Qt::Key_Left, {}, "moveLeft:"},
        {Qt::Key_Left, Qt::ShiftModifier, "moveLeftAndModifySelection:"},
        {Qt::Key_Right, Qt::ControlModifier, "moveWordRight:"},
        {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, "moveWordRightAndModifySelection:"},
        {Qt::Key_Home, {}, "moveToBeginningOfLine:"},
        {Qt::Key_End, Qt::ShiftModifier, "moveToEndOfLineAndModifySelection:"},
        {Qt::Key_Backspace, {}, "deleteBackward:"},
        {Qt::Key_Backspace, Qt::ControlModifier, "deleteWordBackward:"},
        {Qt::Key_Backspace, Qt::ControlModifier | Qt::ShiftModifier, "deleteToBeginningOfLine:"},
        {Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier, "deleteToEndOfLine:"},
        {Qt::Key_Return, {}, "insertNewline:"},
        {Qt::Key_Enter, Qt::KeypadModifier, "insertNewline:"},
        {Qt::Key_Return, Qt::ShiftModifier, "insertLineBreak:"},
        {Qt::Key_Tab, {}, "insertTab:"},
        {Qt::Key_Backtab, Qt::ShiftModifier, "insertBacktab:"},
        {Qt::Key_Escape, {}, "cancelOperation:"},
        {Qt::Key_A, Qt::ControlModifier, "selectAll:"},
        {Qt::Key_A, {}, nullptr},
        {Qt::Key_Left, Qt::AltModifier, nullptr},
        {Qt::Key_Return, Qt::ControlModifier, nullptr},
    };
    for (const auto& [key, modifiers, selector] : cases) {
        const auto got = TextInputBindings::selectorFor(KeyEvent::down(key, modifiers));
        // The result is optional: a bound key must match the whole name including its colon, and
        // an unbound one must give no value at all, not an empty string.
        if (selector) EXPECT_EQ(got, QString::fromLatin1(selector)) << selector;
        else EXPECT_FALSE(got) << key;
    }
    // Left has a binding when pressed, so only the changed type can be the reason for the refusal.
    // Without this rule each keystroke would run its command twice.
    KeyEvent up = KeyEvent::down(Qt::Key_Left);
    up.type = KeyEventType::up;
    EXPECT_FALSE(TextInputBindings::selectorFor(up));
}

}  // namespace
}  // namespace kit::editor
