/*
 * Maps a key press on a task row to an intent, and an intent to the action name reported for it.
 * Both are pure functions without shared state: a caller first resolves the key, then asks for the
 * name once the intent has been carried out.
 */
#include "ui/quillane/ui/task_list/task_row_shortcuts.h"

namespace quillane {

std::optional<TaskRowIntent> taskRowIntentFor(int key, Qt::KeyboardModifiers modifiers) {
    // The keypad flag tells nothing about the combination.
    const Qt::KeyboardModifiers m = modifiers & ~Qt::KeypadModifier;
    // Each flag compares the whole modifier set, so an extra modifier rules a combination out:
    // Ctrl+Alt+D sets none of the four and yields no intent. At most one flag is true, so the
    // order of the tests within a case does not matter. Ctrl with the keypad's Enter arrives as
    // Control plus Keypad, is reduced to Control above, and gives `open`.
    const bool ctrl = m == Qt::ControlModifier;
    const bool ctrlShift = m == (Qt::ControlModifier | Qt::ShiftModifier);
    const bool alt = m == Qt::AltModifier;
    const bool altShift = m == (Qt::AltModifier | Qt::ShiftModifier);
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (ctrl) return TaskRowIntent::open;
        break;
    case Qt::Key_D:
        if (ctrl) return TaskRowIntent::toggle;
        if (alt) return TaskRowIntent::dueDate;
        if (altShift) return TaskRowIntent::clearDueDate;
        break;
    case Qt::Key_T:
        if (alt) return TaskRowIntent::dueToday;
        break;
    case Qt::Key_A:
        if (alt) return TaskRowIntent::assignee;
        if (altShift) return TaskRowIntent::clearAssignee;
        break;
    case Qt::Key_L:
        if (alt) return TaskRowIntent::labels;
        if (altShift) return TaskRowIntent::clearLabels;
        break;
    case Qt::Key_I:
        if (ctrlShift) return TaskRowIntent::addToInbox;
        break;
    case Qt::Key_R:
        if (ctrlShift) return TaskRowIntent::removeFromList;
        break;
    case Qt::Key_M:
        if (ctrlShift) return TaskRowIntent::moveToList;
        break;
    default: break;
    }
    return std::nullopt;
}

// `completedNow` is the state after the toggle, and the other intents ignore it.
std::optional<QString> shortcutActionOf(TaskRowIntent intent, bool completedNow) {
    // Has no default, so a compiler that checks enum switches can point out a new intent without a
    // case. The return after the switch covers values outside the enumerators.
    switch (intent) {
    case TaskRowIntent::open: return QStringLiteral("Task Details Opened");
    case TaskRowIntent::toggle: return completedNow ? QStringLiteral("Task Completed") : QStringLiteral("Task Uncompleted");
    case TaskRowIntent::dueToday: return QStringLiteral("Task Set Due Today");
    case TaskRowIntent::clearDueDate: return QStringLiteral("Task Due Date Removed");
    case TaskRowIntent::clearAssignee: return QStringLiteral("Task Assignee Removed");
    case TaskRowIntent::clearLabels: return QStringLiteral("Task Labels Removed");
    case TaskRowIntent::addToInbox: return QStringLiteral("Task Added to Inbox");
    case TaskRowIntent::removeFromList: return QStringLiteral("Task Removed from Inbox");
    case TaskRowIntent::moveToList: return QStringLiteral("Move Task Popover Opened");
    case TaskRowIntent::dueDate:
    case TaskRowIntent::assignee:
    case TaskRowIntent::labels: return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace quillane
