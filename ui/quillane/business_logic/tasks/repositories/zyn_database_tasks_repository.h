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

    // Every operation of TasksRepository; watchEvents fails with UnimplementedError: change events
    // come from TaskRepositoryWithEvents.
    QUILLANE_TASKS_REPOSITORY_METHODS(QUILLANE_DECLARE_TASKS_METHOD_OVERRIDE)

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
