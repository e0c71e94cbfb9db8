#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/attachments/zyn_attachment.h"
#include "ui/quillane/business_logic/event_sourcing/event_reference.h"
#include "ui/quillane/business_logic/event_sourcing/owner.h"
#include "ui/quillane/business_logic/tasks/models/bulk_task_data.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/business_logic/tasks/models/task_values.h"
#include "ui/quillane/business_logic/tasks/repositories/task_repository_event.h"
#include "ui/quillane/database/column_value.h"
#include "ui/quillane/database/task.h"

#include <qcoro/qcorotask.h>

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace quillane {

// The partial update of one task row: every field is left alone unless set; a ColumnValue set
// empty writes NULL.
struct TaskRowUpdate {
    ColumnValue<std::int64_t> sequenceId;
    std::optional<QString> title;
    std::optional<DateTime> updatedAt;
    ColumnValue<DateTime> completedAt;
    ColumnValue<zyn::LocalDate> dueDate;
    ColumnValue<zyn::UtcDateTime> dueDateWithTime;
    ColumnValue<std::int64_t> reminderOffsetInMinutes;
    ColumnValue<TaskRepetition> repetition;
    ColumnValue<DateTime> deletedAt;
    ColumnValue<DateTime> archivedAt;
    ColumnValue<QString> assigneeUuid;
    // Also writes external_source_source_app_id (NULL with an empty source).
    ColumnValue<ExternalSource> source;
    std::optional<Owner> owner;
    ColumnValue<bool> isSeen;
    ColumnValue<bool> subscribed;

    // The row with exactly the changes this update writes.
    Task applyTo(Task row) const;
};

// Parent task ids with their subtask ids, parents in the order first seen.
using SubtaskMap = std::vector<std::pair<QString, QStringList>>;

// The operations of every tasks repository, as X(result, name, (parameters)), listed once so that
// the interface and each of its forms declare the same methods:
// - rows of tasks; changeTaskDeletedAt with none clears the deletion time;
// - subtasks;
// - labels, by title;
// - attachments and access: every entry of setAccessList must name taskId ("Access list contains
//   element with mismatched task id: ..."); updateAccess with a count of 0 or below removes the
//   accessor.
#define QUILLANE_TASKS_REPOSITORY_METHODS(X)                                                                          \
    X(QCoro::Task<BulkTaskData<Task>>, getTasksByIds, (QStringList ids))                                               \
    X(QCoro::Task<std::optional<Task>>, getTaskById, (QString id))                                                     \
    X(QCoro::Task<>, upsertTask, (Task task))                                                                          \
    X(QCoro::Task<>, updateTask, (QString id, TaskRowUpdate update))                                                   \
    X(QCoro::Task<>, deleteTask, (QString id))                                                                         \
    X(QCoro::Task<>, changeTaskDeletedAt, (QStringList taskIds, std::optional<DateTime> deletedAt))                    \
    X(QCoro::Task<std::vector<EventReference>>, getAllTasksReferences, ())                                             \
    X(QCoro::Task<std::int64_t>, countCompletedTasksByUserId, (QString userId))                                        \
    X(kit::Stream<QStringList>, watchIdsOfAllTasks, ())                                                                \
    X(kit::Stream<QStringList>, watchIdsOfTasksDueTodayOrOverdue, (QString forUserId, zyn::LocalDate today))           \
    X(kit::Stream<QStringList>, watchIdsOfTasksDueTodayOrOverdueByDueTime, (QString forUserId, zyn::LocalDate today))  \
    X(kit::Stream<std::vector<Task>>, watchNotifiableTasks, ())                                                        \
    X(kit::Stream<TaskRepositoryEvent>, watchEvents, ())                                                               \
    X(QCoro::Task<>, addSubtask, (QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId,           \
                                  DateTime updatedAt))                                                                 \
    X(QCoro::Task<>, removeSubtask, (QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId,        \
                                     DateTime updatedAt, bool removeRelationLocally))                                  \
    X(QCoro::Task<QStringList>, getTaskSubtaskIds, (QString taskId))                                                   \
    X(QCoro::Task<QStringList>, getTaskIdsThatContainSubtask, (QString subtaskId))                                     \
    X(QCoro::Task<BulkTaskData<std::vector<TaskParentModel>>>, getParentTasksBySubtaskIds, (QStringList subtaskIds))   \
    X(QCoro::Task<SubtaskMap>, getSubtaskIdsByDeletedAt, (DateTime deletedAt))                                         \
    X(QCoro::Task<SubtaskMap>, getSubtaskIdsThatHaveNotBeenDeleted, ())                                                \
    X(QCoro::Task<BulkTaskData<std::int64_t>>, getTotalSubtaskCountsByParentTaskIds, (QStringList parentIds))          \
    X(QCoro::Task<BulkTaskData<std::int64_t>>, getCompletedSubtaskCountsByParentTaskIds, (QStringList parentIds))      \
    X(QCoro::Task<>, addLabels, (QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,             \
                                 ColumnValue<DateTime> updatedAt))                                                     \
    X(QCoro::Task<>, removeLabels, (QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,          \
                                    ColumnValue<DateTime> updatedAt))                                                  \
    X(QCoro::Task<>, clearLabels, (QString taskId, ColumnValue<std::int64_t> sequenceId, ColumnValue<DateTime> updatedAt)) \
    X(QCoro::Task<TitleSet>, getLabelsForTaskId, (QString taskId))                                                     \
    X(QCoro::Task<BulkTaskData<TitleSet>>, getLabelsForTaskIds, (QStringList taskIds))                                 \
    X(QCoro::Task<TitleSet>, getAllUsedLabels, ())                                                                     \
    X(kit::Stream<TitleSet>, watchAllUsedLabels, ())                                                                   \
    X(QCoro::Task<>, addAttachmentToTask, (QString attachmentId, QString taskId, DateTime updatedAt,                   \
                                           std::optional<std::int64_t> sequenceId = std::nullopt))                     \
    X(QCoro::Task<>, removeAttachmentFromTask, (QString attachmentId, QString taskId,                                  \
                                                std::optional<std::int64_t> sequenceId, DateTime updatedAt))           \
    X(QCoro::Task<QStringList>, getTaskAttachmentIds, (QString taskId))                                                \
    X(kit::Stream<std::vector<ZynAttachment>>, watchAttachmentsByTaskId, (QString taskId))                             \
    X(QCoro::Task<std::vector<TaskAccess>>, getAccessList, (QString taskId))                                           \
    X(kit::Stream<std::vector<TaskAccess>>, watchAccessList, (QString taskId))                                         \
    X(QCoro::Task<>, setAccessList, (std::vector<TaskAccess> accessList, QString taskId))                              \
    X(QCoro::Task<>, updateAccess, (QString taskId, QString accessorId, TaskAccessorType accessorType,                 \
                                    std::int64_t refCount))

#define QUILLANE_DECLARE_PURE_TASKS_METHOD(R, name, args) virtual R name args = 0;
// What a form of the repository says in its class: every operation, overridden.
#define QUILLANE_DECLARE_TASKS_METHOD_OVERRIDE(R, name, args) R name args override;

// The storage of tasks: rows, their links to labels, subtasks, attachments and accessors, the
// reads and live watches views need, and the change events of task views. The server engine
// holds TaskRepositoryWithEvents over ZynDatabaseTasksRepository; client engines the proxy
// IpcTasksRepository.
class TasksRepository {
public:
    virtual ~TasksRepository() = default;

    QUILLANE_TASKS_REPOSITORY_METHODS(QUILLANE_DECLARE_PURE_TASKS_METHOD)
};

}  // namespace quillane
