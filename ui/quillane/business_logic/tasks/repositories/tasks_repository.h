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

// The storage of tasks: rows, their links to labels, subtasks, attachments and accessors, the
// reads and live watches views need, and the change events of task views. The server engine
// holds TaskRepositoryWithEvents over ZynDatabaseTasksRepository; client engines the proxy
// IpcTasksRepository.
class TasksRepository {
public:
    virtual ~TasksRepository() = default;

    // Rows of tasks.
    virtual QCoro::Task<BulkTaskData<Task>> getTasksByIds(QStringList ids) = 0;
    virtual QCoro::Task<std::optional<Task>> getTaskById(QString id) = 0;
    virtual QCoro::Task<> upsertTask(Task task) = 0;
    virtual QCoro::Task<> updateTask(QString id, TaskRowUpdate update) = 0;
    virtual QCoro::Task<> deleteTask(QString id) = 0;
    // None clears the deletion time.
    virtual QCoro::Task<> changeTaskDeletedAt(QStringList taskIds, std::optional<DateTime> deletedAt) = 0;
    virtual QCoro::Task<std::vector<EventReference>> getAllTasksReferences() = 0;
    virtual QCoro::Task<std::int64_t> countCompletedTasksByUserId(QString userId) = 0;
    virtual kit::Stream<QStringList> watchIdsOfAllTasks() = 0;
    virtual kit::Stream<QStringList> watchIdsOfTasksDueTodayOrOverdue(QString forUserId, zyn::LocalDate today) = 0;
    virtual kit::Stream<std::vector<Task>> watchNotifiableTasks() = 0;
    virtual kit::Stream<TaskRepositoryEvent> watchEvents() = 0;

    // Subtasks.
    virtual QCoro::Task<> addSubtask(QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId,
                                     DateTime updatedAt) = 0;
    virtual QCoro::Task<> removeSubtask(QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId,
                                        DateTime updatedAt, bool removeRelationLocally) = 0;
    virtual QCoro::Task<QStringList> getTaskSubtaskIds(QString taskId) = 0;
    virtual QCoro::Task<QStringList> getTaskIdsThatContainSubtask(QString subtaskId) = 0;
    virtual QCoro::Task<BulkTaskData<std::vector<TaskParentModel>>> getParentTasksBySubtaskIds(QStringList subtaskIds) = 0;
    virtual QCoro::Task<SubtaskMap> getSubtaskIdsByDeletedAt(DateTime deletedAt) = 0;
    virtual QCoro::Task<SubtaskMap> getSubtaskIdsThatHaveNotBeenDeleted() = 0;
    virtual QCoro::Task<BulkTaskData<std::int64_t>> getTotalSubtaskCountsByParentTaskIds(QStringList parentIds) = 0;
    virtual QCoro::Task<BulkTaskData<std::int64_t>> getCompletedSubtaskCountsByParentTaskIds(QStringList parentIds) = 0;

    // Labels, by title.
    virtual QCoro::Task<> addLabels(QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,
                                    ColumnValue<DateTime> updatedAt) = 0;
    virtual QCoro::Task<> removeLabels(QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,
                                       ColumnValue<DateTime> updatedAt) = 0;
    virtual QCoro::Task<> clearLabels(QString taskId, ColumnValue<std::int64_t> sequenceId, ColumnValue<DateTime> updatedAt) = 0;
    virtual QCoro::Task<TitleSet> getLabelsForTaskId(QString taskId) = 0;
    virtual QCoro::Task<BulkTaskData<TitleSet>> getLabelsForTaskIds(QStringList taskIds) = 0;
    virtual QCoro::Task<TitleSet> getAllUsedLabels() = 0;
    virtual kit::Stream<TitleSet> watchAllUsedLabels() = 0;

    // Attachments and access.
    virtual QCoro::Task<> addAttachmentToTask(QString attachmentId, QString taskId, DateTime updatedAt,
                                              std::optional<std::int64_t> sequenceId = std::nullopt) = 0;
    virtual QCoro::Task<> removeAttachmentFromTask(QString attachmentId, QString taskId, std::optional<std::int64_t> sequenceId,
                                                   DateTime updatedAt) = 0;
    virtual QCoro::Task<QStringList> getTaskAttachmentIds(QString taskId) = 0;
    virtual kit::Stream<std::vector<ZynAttachment>> watchAttachmentsByTaskId(QString taskId) = 0;
    virtual QCoro::Task<std::vector<TaskAccess>> getAccessList(QString taskId) = 0;
    virtual kit::Stream<std::vector<TaskAccess>> watchAccessList(QString taskId) = 0;
    // Every entry must name taskId ("Access list contains element with mismatched task id: ...").
    virtual QCoro::Task<> setAccessList(std::vector<TaskAccess> accessList, QString taskId) = 0;
    // A count of 0 or below removes the accessor.
    virtual QCoro::Task<> updateAccess(QString taskId, QString accessorId, TaskAccessorType accessorType, std::int64_t refCount) = 0;
};

}  // namespace quillane
