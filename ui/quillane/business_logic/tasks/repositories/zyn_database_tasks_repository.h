#pragma once

#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"

#include <QHash>

#include <utility>
#include <vector>

namespace quillane {

class ZynDatabase;

// The tasks repository over the server engine's database. Every operation is one named query or
// one transaction of several. The writes run under the database's write lock (a transaction
// that awaits keeps them out until it ends, and one that calls in while it runs takes them into
// itself as a savepoint). The synchronous forms below are the same operations for callers that
// already hold the lock and must read, write and act in one uninterrupted step.
class ZynDatabaseTasksRepository final : public TasksRepository {
public:
    explicit ZynDatabaseTasksRepository(ZynDatabase* database);

    ZynDatabase& database() const { return *database_; }

    QCoro::Task<BulkTaskData<Task>> getTasksByIds(QStringList ids) override;
    QCoro::Task<std::optional<Task>> getTaskById(QString id) override;
    QCoro::Task<> upsertTask(Task task) override;
    QCoro::Task<> updateTask(QString id, TaskRowUpdate update) override;
    QCoro::Task<> deleteTask(QString id) override;
    QCoro::Task<> changeTaskDeletedAt(QStringList taskIds, std::optional<DateTime> deletedAt) override;
    QCoro::Task<std::vector<EventReference>> getAllTasksReferences() override;
    QCoro::Task<std::int64_t> countCompletedTasksByUserId(QString userId) override;
    kit::Stream<QStringList> watchIdsOfAllTasks() override;
    kit::Stream<QStringList> watchIdsOfTasksDueTodayOrOverdue(QString forUserId, zyn::LocalDate today) override;
    kit::Stream<std::vector<Task>> watchNotifiableTasks() override;
    // Fails with UnimplementedError: change events come from TaskRepositoryWithEvents.
    kit::Stream<TaskRepositoryEvent> watchEvents() override;

    QCoro::Task<> addSubtask(QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId, DateTime updatedAt) override;
    QCoro::Task<> removeSubtask(QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId, DateTime updatedAt,
                                bool removeRelationLocally) override;
    QCoro::Task<QStringList> getTaskSubtaskIds(QString taskId) override;
    QCoro::Task<QStringList> getTaskIdsThatContainSubtask(QString subtaskId) override;
    QCoro::Task<BulkTaskData<std::vector<TaskParentModel>>> getParentTasksBySubtaskIds(QStringList subtaskIds) override;
    QCoro::Task<SubtaskMap> getSubtaskIdsByDeletedAt(DateTime deletedAt) override;
    QCoro::Task<SubtaskMap> getSubtaskIdsThatHaveNotBeenDeleted() override;
    QCoro::Task<BulkTaskData<std::int64_t>> getTotalSubtaskCountsByParentTaskIds(QStringList parentIds) override;
    QCoro::Task<BulkTaskData<std::int64_t>> getCompletedSubtaskCountsByParentTaskIds(QStringList parentIds) override;

    QCoro::Task<> addLabels(QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,
                            ColumnValue<DateTime> updatedAt) override;
    QCoro::Task<> removeLabels(QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,
                               ColumnValue<DateTime> updatedAt) override;
    QCoro::Task<> clearLabels(QString taskId, ColumnValue<std::int64_t> sequenceId, ColumnValue<DateTime> updatedAt) override;
    QCoro::Task<TitleSet> getLabelsForTaskId(QString taskId) override;
    QCoro::Task<BulkTaskData<TitleSet>> getLabelsForTaskIds(QStringList taskIds) override;
    QCoro::Task<TitleSet> getAllUsedLabels() override;
    kit::Stream<TitleSet> watchAllUsedLabels() override;

    QCoro::Task<> addAttachmentToTask(QString attachmentId, QString taskId, DateTime updatedAt,
                                      std::optional<std::int64_t> sequenceId = std::nullopt) override;
    QCoro::Task<> removeAttachmentFromTask(QString attachmentId, QString taskId, std::optional<std::int64_t> sequenceId,
                                           DateTime updatedAt) override;
    QCoro::Task<QStringList> getTaskAttachmentIds(QString taskId) override;
    kit::Stream<std::vector<ZynAttachment>> watchAttachmentsByTaskId(QString taskId) override;
    QCoro::Task<std::vector<TaskAccess>> getAccessList(QString taskId) override;
    kit::Stream<std::vector<TaskAccess>> watchAccessList(QString taskId) override;
    QCoro::Task<> setAccessList(std::vector<TaskAccess> accessList, QString taskId) override;
    QCoro::Task<> updateAccess(QString taskId, QString accessorId, TaskAccessorType accessorType, std::int64_t refCount) override;

    // Synchronous forms; the writes must run inside a transaction of the caller's (under
    // ZynDatabase::sql().locked()).
    std::optional<Task> readTask(const QString& id) const;
    void writeTask(const Task& task);
    // The number of rows changed (0 for an id without a row).
    std::int64_t writeUpdate(const QString& id, const TaskRowUpdate& update);
    void removeTask(const QString& id);
    void writeDeletedAt(const QStringList& taskIds, const std::optional<DateTime>& deletedAt);
    // The link operations also touch the parent row (its sequence id when given, its update
    // time); the caller's transaction keeps the link and its touch together. Each returns the
    // change that touch made, so that a cached row can follow without being read again: an
    // empty update when it wrote nothing, none when it cannot be told that way (no row took it,
    // or the update time went NULL).
    using Touch = std::optional<TaskRowUpdate>;
    Touch linkSubtask(const QString& taskId, const QString& subtaskId, std::optional<std::int64_t> sequenceId, const DateTime& updatedAt);
    Touch unlinkSubtask(const QString& taskId, const QString& subtaskId, std::optional<std::int64_t> sequenceId,
                        const DateTime& updatedAt, bool removeRelationLocally);
    Touch linkLabels(const QStringList& labels, const QString& taskId, const ColumnValue<std::int64_t>& sequenceId,
                     const ColumnValue<DateTime>& updatedAt);
    Touch unlinkLabels(const QStringList& labels, const QString& taskId, const ColumnValue<std::int64_t>& sequenceId,
                       const ColumnValue<DateTime>& updatedAt);
    Touch unlinkAllLabels(const QString& taskId, const ColumnValue<std::int64_t>& sequenceId, const ColumnValue<DateTime>& updatedAt);
    Touch linkAttachment(const QString& attachmentId, const QString& taskId, std::optional<std::int64_t> sequenceId,
                         const DateTime& updatedAt);
    Touch unlinkAttachment(const QString& attachmentId, const QString& taskId, std::optional<std::int64_t> sequenceId,
                           const DateTime& updatedAt);
    void writeAccessList(const std::vector<TaskAccess>& accessList, const QString& taskId);
    void writeAccess(const QString& taskId, const QString& accessorId, TaskAccessorType accessorType, std::int64_t refCount);
    QStringList parentIdsOf(const QString& subtaskId) const;
    // Every link (parent id, subtask id) of the given subtasks: one pass over the links for all of
    // them, where parentIdsOf makes one per subtask.
    std::vector<std::pair<QString, QString>> linksOfSubtasks(const QStringList& subtaskIds) const;
    // The total and completed subtask counts of each parent that has subtasks, read together.
    struct SubtaskCounts {
        std::int64_t total = 0;
        std::int64_t completed = 0;
    };
    QHash<QString, SubtaskCounts> subtaskCounts(const QStringList& parentIds) const;
    BulkTaskData<std::int64_t> totalSubtaskCounts(const QStringList& parentIds) const;
    BulkTaskData<std::int64_t> completedSubtaskCounts(const QStringList& parentIds) const;

private:
    // Sequence id (when given) and update time of a link operation's parent row.
    Touch touch(const QString& taskId, const ColumnValue<std::int64_t>& sequenceId, const ColumnValue<DateTime>& updatedAt);
    template <class F>
    QCoro::Task<> locked(F body);

    ZynDatabase* database_;
};

}  // namespace quillane
