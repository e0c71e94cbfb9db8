/*
 * Turns a shortcut's platform entries into the one activator used here, and defines the
 * window-wide key combinations.
 */
#include "ui/quillane/ui/focus/zyn_shortcut.h"

namespace quillane {

kit::KeyActivator ZynShortcut::activator() const {
    // The first entry wins outright and the macOS flags are then not read: new task gives Alt+N,
    // although its macOS entry sets Command.
    if (!otherPlatforms.empty()) return otherPlatforms.front();
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (macos.command) modifiers |= Qt::ControlModifier;
    if (macos.control) modifiers |= Qt::MetaModifier;
    if (macos.option) modifiers |= Qt::AltModifier;
    if (macos.shift) modifiers |= Qt::ShiftModifier;
    return kit::KeyActivator{macos.key, modifiers, true};
}

namespace shortcuts {

ZynShortcut createTask() { return ZynShortcut{{Qt::Key_N, true}, {kit::KeyActivator{Qt::Key_N, Qt::AltModifier, true}}}; }
ZynShortcut openQuickCommand() { return ZynShortcut{{Qt::Key_K, true}, {}}; }
ZynShortcut openTalk() { return ZynShortcut{{Qt::Key_T, true}, {}}; }
ZynShortcut openSearch() { return ZynShortcut{{Qt::Key_F, true}, {}}; }

}  // namespace shortcuts

}  // namespace quillane
