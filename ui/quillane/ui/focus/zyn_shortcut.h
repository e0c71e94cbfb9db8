#pragma once

// The key combinations of the program: each has a macOS activator and may give activators for
// other platforms; this platform uses the first of those, else the macOS one as the widget layer
// maps it (Command is Ctrl, Control is Super, Option is Alt).

#include "kit/widgets/key_handling.h"

#include <QKeyEvent>

#include <optional>
#include <vector>

namespace quillane {

// A key with the macOS modifier flags.
struct MacActivator {
    int key = 0;
    bool command = false, control = false, option = false, shift = false;
    bool operator==(const MacActivator&) const = default;
};

struct ZynShortcut {
    MacActivator macos;
    std::vector<kit::KeyActivator> otherPlatforms;

    // The activator of this platform.
    kit::KeyActivator activator() const;
    // Exactly the activator's modifiers (Num Lock and the keypad flag ignored) and its key;
    // repeats match too.
    bool keysMatch(const QKeyEvent& event) const { return activator().accepts(event); }
};

// The window-wide shortcuts.
namespace shortcuts {
// New task: Command+N; elsewhere Alt+N.
ZynShortcut createTask();
// Quick command: Command+K (Ctrl+K here).
ZynShortcut openQuickCommand();
// Talk: Command+T (Ctrl+T here).
ZynShortcut openTalk();
// Search: Command+F (Ctrl+F here).
ZynShortcut openSearch();
}  // namespace shortcuts

}  // namespace quillane
