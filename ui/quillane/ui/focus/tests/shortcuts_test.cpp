/*
 * Checks how key events match the program's shortcuts, then how the window's handlers get them by
 * way of real widgets. The matching test calls `keysMatch()` on bare events. The others put a
 * `GlobalShortcuts` on a root widget and send keys to a child, relying on Qt passing an unaccepted
 * key event on to the parent widget. The last test sends no key: it deletes the focused widget and
 * looks at where the focus lands.
 */
#include "ui/quillane/ui/focus/global_shortcuts.h"
#include "ui/quillane/ui/focus/zyn_shortcut.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quillane {
namespace {

// `repeat` marks the event as an auto-repeat, as sent while a key is held down.
QKeyEvent press(int key, Qt::KeyboardModifiers modifiers, bool repeat = false) {
    return QKeyEvent(QEvent::KeyPress, key, modifiers, QString(), repeat);
}

// New task has an activator for other platforms, which wins over the macOS one: Alt+N matches and
// Ctrl+N does not. The other three have none and use Command mapped to Ctrl. The keypad flag is
// ignored, while an extra Shift, Alt or Meta spoils the match.
TEST(ZynShortcut, ModifiersMustMatchExactly) {
    struct Case {
        ZynShortcut shortcut;
        int key;
        Qt::KeyboardModifiers modifiers;
        bool matches;
    } cases[] = {
        {shortcuts::createTask(), Qt::Key_N, Qt::AltModifier, true},
        {shortcuts::createTask(), Qt::Key_N, Qt::AltModifier | Qt::KeypadModifier, true},
        {shortcuts::createTask(), Qt::Key_N, Qt::ControlModifier, false},
        {shortcuts::createTask(), Qt::Key_N, Qt::AltModifier | Qt::ShiftModifier, false},
        {shortcuts::openQuickCommand(), Qt::Key_K, Qt::ControlModifier, true},
        {shortcuts::openQuickCommand(), Qt::Key_K, Qt::ControlModifier | Qt::AltModifier, false},
        {shortcuts::openSearch(), Qt::Key_F, Qt::ControlModifier | Qt::MetaModifier, false},
        {shortcuts::openSearch(), Qt::Key_F, Qt::ControlModifier, true},
        {shortcuts::openTalk(), Qt::Key_T, Qt::ControlModifier, true},
        {shortcuts::openTalk(), Qt::Key_Y, Qt::ControlModifier, false},
    };
    for (const Case& c : cases) {
        const QKeyEvent event = press(c.key, c.modifiers);
        EXPECT_EQ(c.shortcut.keysMatch(event), c.matches) << c.key << " " << c.modifiers;
    }
    EXPECT_TRUE(shortcuts::openTalk().keysMatch(press(Qt::Key_T, Qt::ControlModifier, true))) << "repeats trigger";
    // The macOS activator as the widget layer maps it.
    const ZynShortcut mac{{Qt::Key_D, true, true, true, true}, {}};
    // With all four flags set and no activator for other platforms, the four modifiers must all
    // come through: Command as Ctrl, Control as Meta, Option as Alt, and Shift.
    EXPECT_EQ(mac.activator().modifiers, Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier);
}

TEST(GlobalShortcuts, KeysNobodyTookReachTheWindowsActions) {
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    auto* field = new QLineEdit;
    auto* blocked = new QLineEdit;
    layout->addWidget(field);
    layout->addWidget(blocked);
    int quick = 0, search = 0, newTasks = 0;
    bool quickEnabled = true;
    // Declared after `root` and the counters, so it is destroyed first: it takes itself off the
    // root's child list before the root deletes its children, and its callbacks never outlive what
    // they capture. The actions go by position: quick command, its enabled check, talk, search.
    GlobalShortcuts shortcuts(&root, {[&] { ++quick; }, [&] { return quickEnabled; }, [] {}, [&] { ++search; }});
    shortcuts.newTaskShortcutNotifier().addListener([&] { ++newTasks; });
    // Puts a handler that does nothing on the field itself, nearer the focus than the root's.
    blockNewTaskShortcut(blocked);
    root.show();
    const auto send = [](QWidget* target, int key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(target, &event);
    };
    // A key the field does not take bubbles up to the root.
    send(field, Qt::Key_K, Qt::ControlModifier);
    send(field, Qt::Key_F, Qt::ControlModifier);
    send(field, Qt::Key_N, Qt::AltModifier);
    EXPECT_EQ(quick, 1);
    EXPECT_EQ(search, 1);
    EXPECT_EQ(newTasks, 1);
    // Blocked inside: the new-task key stops at the field.
    send(blocked, Qt::Key_N, Qt::AltModifier);
    // Still 1 from the earlier key: the field's own handler took this one, so it did not reach the
    // root.
    EXPECT_EQ(newTasks, 1);
    // A disabled action leaves the key unhandled.
    quickEnabled = false;
    // The condition is asked when the key comes, not when the shortcuts are installed, so changing
    // the flag now is enough.
    send(field, Qt::Key_K, Qt::ControlModifier);
    EXPECT_EQ(quick, 1);
    // The search climbs from the field, which has no such child, to the root, which has.
    EXPECT_EQ(GlobalShortcuts::of(blocked), &shortcuts);
}

// An arrow no control took moves the keyboard to the nearest control that way; in a text field
// the arrows stay the caret's.
TEST(GlobalShortcuts, ArrowsNobodyTookMoveTheKeyboardThatWay) {
    QWidget root;
    root.resize(300, 300);
    // Plain widgets that can take focus but have no text input, so the arrow handlers apply while
    // one of them is focused.
    const auto button = [&](const char* name, QRect at) {
        auto* b = new QWidget(&root);
        b->setObjectName(QString::fromLatin1(name));
        b->setFocusPolicy(Qt::StrongFocus);
        b->setGeometry(at);
        return b;
    };
    QWidget* top = button("top", {10, 10, 80, 30});
    QWidget* middle = button("middle", {10, 100, 80, 30});
    QWidget* right = button("right", {200, 100, 80, 30});
    auto* field = new QLineEdit(&root);
    field->setGeometry(10, 200, 80, 30);
    // Without actions, the quick command, talk and search keys are not installed; the arrows and
    // the new-task key are.
    GlobalShortcuts shortcuts(&root, {});
    root.show();
    // `QApplication::focusWidget()` is null unless a window of the program is active, and `send`
    // needs a target.
    QApplication::setActiveWindow(&root);
    const auto send = [](int key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(QApplication::focusWidget(), &event);
    };
    const struct {
        QWidget* from;
        int key;
        QWidget* to;
    } moves[] = {
        {middle, Qt::Key_Up, top},    {middle, Qt::Key_Down, field}, {middle, Qt::Key_Right, right},
        {right, Qt::Key_Left, middle}, {field, Qt::Key_Up, field},    {field, Qt::Key_Right, field},
    };
    // Right from `middle` finds `right` in the same row, and Down finds `field` below it. Starting
    // from `field`, both arrows must leave the focus alone, because a line edit accepts input
    // methods and the handlers' condition is then false.
    for (const auto& m : moves) {
        m.from->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), m.from);
        send(m.key);
        EXPECT_EQ(QApplication::focusWidget(), m.to) << m.from->objectName().toStdString() << " key " << m.key;
    }
}

// A focused view that goes away (a completed task's row) must not leave the window without a
// focus widget, where no key would reach the window's shortcuts any more.
TEST(GlobalShortcuts, TheRootTakesTheKeyboardBackWhenTheFocusedViewGoes) {
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    auto* row = new QLineEdit;
    layout->addWidget(row);
    GlobalShortcuts shortcuts(&root, {});
    root.show();
    QApplication::setActiveWindow(&root);
    // Takes the focus from the root, which got it on showing if nothing else had it.
    row->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), row);
    delete row;
    // Runs the second, queued look for a lost focus; the first came during the deletion itself.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), &root);
}

}  // namespace
}  // namespace quillane
