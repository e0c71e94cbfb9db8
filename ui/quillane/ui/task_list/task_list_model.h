#pragma once

// The contract between a sectioned task page and the generic task list: the values that travel
// between page model, controller and view, and the page model's interface.

#include "ui/quillane/business_logic/tasks/models/reminder_offset.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/business_logic/drag_and_drop/local_drag_data.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/business_logic/task_lists/task_grouping.h"
#include "ui/quillane/ui/task_list/task_row_shortcuts.h"
#include "ui/quillane/database/user.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quillane {

// SectionId is the groupings' own (one type for the sections they make and the list shows).

namespace section_ids {
inline const QString placeholder = QStringLiteral(".placeholder");
inline const QString search = QStringLiteral("_search");
inline const QString today = QStringLiteral("_today");
inline const QString inbox = QStringLiteral("_inbox");
inline const QString allTasks = QStringLiteral("_allTasks");
inline const QString noMatchGroup = QStringLiteral("no-match-group");
}  // namespace section_ids

struct Section {
    SectionId id;
    QString name;
    // "Section{id: <id>, name: <name>}"
    QString toString() const { return QStringLiteral("Section{id: ") + id.toString() + QStringLiteral(", name: ") + name + QStringLiteral("}"); }
    friend bool operator==(const Section&, const Section&) = default;
};

struct Placeholder {
    SectionId sectionId{section_ids::placeholder};
    QString taskId;
    friend bool operator==(const Placeholder&, const Placeholder&) = default;
};

enum class TaskSectionDropMode { disabled, item, section };
// "TaskSectionDropMode.item"
QString taskSectionDropModeName(TaskSectionDropMode mode);

// One entry of a task's context menu: a separator, or a titled action with the shortcut it
// shows (the binding itself is the row's).
// The image beside a task menu entry's title (the system menu's icon of that name).
enum class TaskMenuIcon { none, user, minus, calendar, label, plus, arrowRight, link, trash };

struct TaskMenuEntry {
    QString title;
    QString shortcut;
    TaskMenuIcon icon = TaskMenuIcon::none;
    bool destructive = false;
    bool separator = false;
    std::function<void()> action;
    // An entry that opens one of the row's popovers: the list carries it out as the row's key
    // would, instead of `action`.
    std::optional<TaskRowIntent> intent;

    static TaskMenuEntry divider() {
        TaskMenuEntry entry;
        entry.separator = true;
        return entry;
    }
};

enum class TaskSubmitAction { stopEditing, keepEditing };

// Which remembered placeholder task a page uses: only Today and the Inbox have a placeholder row.
enum class PlaceholderSlot { none, today, inbox };

// A stretch of a section's tasks replaced: `removed` tasks from `at` went, `put` stand there.
struct SectionTasksChange {
    std::size_t at = 0;
    std::size_t removed = 0;
    std::vector<QString> put;
};

// The page side of the generic list. Queries answer at once; operations return tasks that the
// controller's debouncer awaits one after the other.
class TaskListModel {
public:
    virtual ~TaskListModel() = default;

    virtual std::vector<Section> getSections() const = 0;
    // An unknown section has no tasks.
    virtual std::vector<QString> getTasksForSection(const SectionId& id) const = 0;
    virtual std::optional<TaskItemModel> getTask(const QString& taskId) const = 0;
    // A model that tells how its sections changed: the number of the sections as they are now
    // (0: it tells nothing), and the changes of a section's tasks since the sections numbered
    // `revision`, in order, when nothing else changed since (the sections, the other sections'
    // tasks); none when that is not known. A list of thousands of tasks placed at `revision`
    // takes these in instead of comparing every task again.
    virtual std::uint64_t sectionsRevision() const { return 0; }
    virtual std::optional<std::vector<SectionTasksChange>> sectionTasksChangesSince(std::uint64_t revision, const SectionId& id) const {
        (void)revision;
        (void)id;
        return std::nullopt;
    }
    // Whether getTask has the task, without a copy of its model.
    virtual bool hasTask(const QString& taskId) const { return getTask(taskId).has_value(); }
    virtual TaskItemModel createPlaceholderTask(const QString& taskId) const = 0;
    virtual std::optional<User> getUserById(const QString& userId) const = 0;
    virtual bool sectionHeadersEnabled() const = 0;
    virtual bool supportsPlaceholder() const = 0;
    virtual TaskSectionDropMode sectionDropMode() const = 0;
    virtual bool supportsTaskRemoval() const = 0;
    virtual PlaceholderSlot placeholderSlot() const = 0;
    // True when the page is the inbox (rows tell the inbox from every other list).
    virtual bool isInbox() const = 0;
    // Whether the page's tasks have arrived once (rows arriving before that do not animate in).
    virtual bool hasLoaded() const { return true; }

    virtual QCoro::Task<> persistTask(TaskItemModel task) = 0;
    virtual TaskSubmitAction taskSubmitted() { return TaskSubmitAction::stopEditing; }
    virtual QCoro::Task<> setTitle(QString taskId, QString title) = 0;
    virtual QCoro::Task<> setCompleted(QString taskId, bool completed) = 0;
    virtual QCoro::Task<> changeTaskDueDate(QString taskId, std::optional<DueDate> dueDate) = 0;
    virtual QCoro::Task<> changeTaskReminder(QString taskId, std::optional<ReminderOffset> offset) = 0;
    virtual QCoro::Task<> changeTaskAssignee(QString taskId, std::optional<User> user) = 0;
    virtual QCoro::Task<> addLabelToTask(QString taskId, QString label) = 0;
    virtual QCoro::Task<> removeLabelFromTask(QString taskId, QString label) = 0;
    virtual QCoro::Task<> clearTasksLabels(QString taskId) = 0;
    virtual QCoro::Task<> deleteTask(QString taskId, QString origin) = 0;
    virtual void removeTaskFromList(const QString& taskId) = 0;
    virtual void markTaskAsSeen(const QString& taskId) = 0;
    virtual void openTaskDetails(const QString& taskId) = 0;
    // Whether the task's details are open above the page (its row is drawn as the open one).
    virtual bool isTaskDetailOpened(const QString& taskId) const {
        (void)taskId;
        return false;
    }
    // A row's parents button: the task's first parent opens (a task its details; a list where
    // the page can open lists).
    virtual void openParent(const TaskParentModel& parent) {
        if (parent.identifier.isTask()) openTaskDetails(parent.identifier.id());
    }
    // The task's context menu; none by default.
    virtual std::vector<TaskMenuEntry> getMenuItems(const QString& taskId) { (void)taskId; return {}; }
    // Whether the page's tasks can be moved into a list, and the move; none by default.
    virtual bool supportsMovingToList() const { return false; }
    // Pages other than the Inbox put a task into the inbox (Ctrl+Shift+I, "Add to Inbox").
    virtual bool supportsAddingToInbox() const { return false; }
    virtual QCoro::Task<> addTaskToInbox(QString taskId) {
        (void)taskId;
        co_return;
    }
    virtual QCoro::Task<> moveTaskToList(QString taskId, QString documentId) {
        (void)taskId;
        (void)documentId;
        co_return;
    }
    // The list a task was moved to, opened in the page's place (its snackbar's "Open list").
    virtual void openMovedToList(const QString& documentId) { (void)documentId; }
    // A row's key acted: the analytics event "Shortcut Used" with this action; none by default.
    virtual void trackShortcutUsed(const QString& action) { (void)action; }
    // Where a task dragged from this page comes from; none: its rows are not dragged.
    virtual std::optional<TaskLocation> dragSource() const { return std::nullopt; }
    // A dragged task let go in a section, just after a task of it (none: at its top), from
    // `source`; nothing by default.
    virtual void taskDidDrop(const std::optional<QString>& afterTaskId, const SectionId& sectionId, const TaskLocation& source,
                             const QString& taskId) {
        (void)afterTaskId;
        (void)sectionId;
        (void)source;
        (void)taskId;
    }
};

}  // namespace quillane
