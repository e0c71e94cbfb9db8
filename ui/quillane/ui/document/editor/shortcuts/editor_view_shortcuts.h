#pragma once

#include "kit/editor/input/keyboard_action.h"
#include "kit/widgets/key_handling.h"

#include <QMap>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillane {

// The editor view's own keys, in the order the content view runs them.
enum class EditorViewShortcut {
    openTalkDialog,
    openTaskDetail,
    toggleTaskCompletion,
    setTaskDueToday,
    setTaskDueDate,
    clearTaskDueDate,
    setTaskAssignee,
    clearTaskAssignee,
    setTaskLabels,
    clearTaskLabels,
    addTaskToInbox,
    removeTask,
    moveTaskToList,
    openBlockTypeMenu,
    linkifyText,
};

// One use of a key: which action, on which line (and its task), whether a completion key
// completes, and what it leaves for analytics ("Shortcut Used" with this action, none for the
// menu and link keys) and as a "ZynDocumentEditor" breadcrumb.
struct EditorViewShortcutUse {
    EditorViewShortcut shortcut;
    QString nodeId;
    std::optional<QString> taskId;
    bool completes = false;
    std::optional<QString> analyticsAction;
    QString breadcrumbMessage;
    QMap<QString, QString> breadcrumbData;
};

// Carries a use out. `perform` answers false when it could not act (a popover key while the line
// shows no task component), and the key then goes on.
struct EditorViewShortcutsDelegate {
    std::function<bool(const EditorViewShortcutUse&)> perform;
    std::function<void(const QString& action)> trackShortcutUsed;
    std::function<void(const QString& message, const QMap<QString, QString>& data)> addBreadcrumb;
    // Whether the line is a task line, and its task id and completion.
    std::function<std::optional<std::pair<QString, bool>>(const QString& nodeId)> taskOfNode;
    // Whether the line is a paragraph or a list item (links are edited there).
    std::function<bool(const QString& nodeId)> isParagraphOrListItem;
    QString documentId;
    // In a task's notes the remove key reads "Task Removed from Task".
    bool inTaskNotes = false;
};

// The activator of a key on this platform (Ctrl+D, Alt+T, Alt+Shift+D, Ctrl+Shift+I, ...).
std::vector<kit::KeyActivator> editorViewShortcutActivators(EditorViewShortcut shortcut);

// The fifteen actions in order: a task key acts only with the selection inside one task line;
// talk only outside task lines; Ctrl+/ on the extent's line; Ctrl+L on a range inside one
// paragraph or list item. Each matches exactly its modifiers, on key-down and repeat.
std::vector<kit::editor::KeyboardAction> editorViewKeyboardActions(EditorViewShortcutsDelegate delegate);

}  // namespace quillane
