#pragma once

// The keys of a task row (Linux: Ctrl where other systems use Command, Alt where they use
// Control) and what each asks for.

#include <QString>
#include <Qt>

#include <optional>

namespace quillane {

enum class TaskRowIntent {
    open,            // Ctrl+Enter: create a new task, then open its details
    toggle,          // Ctrl+D: complete or reopen (no sound)
    dueToday,        // Alt+T
    dueDate,         // Alt+D: the due-date popover
    clearDueDate,    // Alt+Shift+D
    assignee,        // Alt+A: the assignee popover
    clearAssignee,   // Alt+Shift+A
    labels,          // Alt+L: the labels popover
    clearLabels,     // Alt+Shift+L
    addToInbox,      // Ctrl+Shift+I
    removeFromList,  // Ctrl+Shift+R
    moveToList,      // Ctrl+Shift+M
};

// The intent of a key press on a row; none for other keys. The keypad's Enter counts as Enter.
std::optional<TaskRowIntent> taskRowIntentFor(int key, Qt::KeyboardModifiers modifiers);

// The "Shortcut Used" action reported when an intent acted ("Task Set Due Today"...); the
// popover keys report none.
std::optional<QString> shortcutActionOf(TaskRowIntent intent, bool completedNow = false);

}  // namespace quillane
