#pragma once

#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"
#include "ui/quillane/business_logic/messages/messages_store.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_event_handler.h"
#include "ui/quillane/business_logic/tasks/repositories/task_repository_with_events.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"

#include <QHash>

#include <memory>
#include <vector>

namespace quillane {

class ZynDatabase;

// The in-memory task and message store of one first sync: every write the task event handler
// makes is kept here, nothing is read from the database, and commit() writes the final rows in
// one transaction. Operations the handler never calls are refused with kit::UnsupportedError
// ("<name> is not supported for batched repository").
// The commit writes around the server's repository with events; given it (`announcer`), the
// committed rows reach the windows already watching through it, once the transaction commits.
class BatchedTaskRepository final : public TasksRepository, public MessagesStore {
public:
    BatchedTaskRepository(ZynDatabase* database, std::shared_ptr<ErrorReportingService> errorReporting,
                          std::shared_ptr<TaskRepositoryWithEvents> announcer = nullptr)
        : database_(database), errorReporting_(std::move(errorReporting)), announcer_(std::move(announcer)) {}

    QCoro::Task<> upsertTask(Task task) override;
    // Fails with kit::StateError "Task <id> not found (sequenceId: <n or null>)" when the task
    // is not held.
    QCoro::Task<> updateTask(QString id, TaskRowUpdate update) override;
    QCoro::Task<> addSubtask(QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId, DateTime updatedAt) override;
    QCoro::Task<> removeSubtask(QString taskId, QString subtaskId, std::optional<std::int64_t> sequenceId, DateTime updatedAt,
                                bool removeRelationLocally) override;
    QCoro::Task<> addLabels(QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,
                            ColumnValue<DateTime> updatedAt) override;
    QCoro::Task<> removeLabels(QStringList labels, QString taskId, ColumnValue<std::int64_t> sequenceId,
                               ColumnValue<DateTime> updatedAt) override;
    QCoro::Task<> clearLabels(QString taskId, ColumnValue<std::int64_t> sequenceId, ColumnValue<DateTime> updatedAt) override;
    QCoro::Task<> addAttachmentToTask(QString attachmentId, QString taskId, DateTime updatedAt,
                                      std::optional<std::int64_t> sequenceId = std::nullopt) override;
    QCoro::Task<> removeAttachmentFromTask(QString attachmentId, QString taskId, std::optional<std::int64_t> sequenceId,
                                           DateTime updatedAt) override;
    QCoro::Task<std::vector<TaskAccess>> getAccessList(QString taskId) override;
    QCoro::Task<> updateAccess(QString taskId, QString accessorId, TaskAccessorType accessorType, std::int64_t refCount) override;

    // Keeps a held message of the same uuid, as the database does.
    QCoro::Task<> insertMessage(rows::Message message) override;
    // A message that is not held is reported as a warning and skipped.
    QCoro::Task<> updateMessage(QString messageId, ColumnValue<std::int64_t> sequenceId, QString taskId,
                                ColumnValue<QString> dismissChoice, ColumnValue<bool> read) override;
    QCoro::Task<> deleteMessage(QString messageId) override;

    // Room for this many tasks, so that a first sync's rows are laid out once.
    void reserveTasks(std::size_t count);

    // Drops a task deleted for good within the batch with all that hangs on it: its links in
    // both directions, access entries and messages.
    void forgetTask(const QString& taskId);

    // Writes everything held in one transaction: tasks, subtask links, labels (a title the
    // database holds keeps its stored id, the links follow it), label links, attachment links,
    // access entries, messages (or-ignore, as the database form inserts them); then hands the
    // written rows, labels and subtask links to the announcer. The batch is spent afterwards.
    QCoro::Task<> commit();

    // What the batch holds, in commit order (for tests and logs).
    std::vector<Task> heldTasks() const;
    std::vector<std::pair<std::int64_t, QString>> heldLabels() const { return labels_; }
    std::vector<std::pair<QString, std::int64_t>> heldLabelLinks() const { return labelLinks_; }

    // The refused operations.
    QCoro::Task<BulkTaskData<Task>> getTasksByIds(QStringList ids) override;
    QCoro::Task<std::optional<Task>> getTaskById(QString id) override;
    QCoro::Task<> deleteTask(QString id) override;
    QCoro::Task<> changeTaskDeletedAt(QStringList taskIds, std::optional<DateTime> deletedAt) override;
    QCoro::Task<std::vector<EventReference>> getAllTasksReferences() override;
    QCoro::Task<std::int64_t> countCompletedTasksByUserId(QString userId) override;
    kit::Stream<QStringList> watchIdsOfAllTasks() override;
    kit::Stream<QStringList> watchIdsOfTasksDueTodayOrOverdue(QString forUserId, zyn::LocalDate today) override;
    kit::Stream<QStringList> watchIdsOfTasksDueTodayOrOverdueByDueTime(QString forUserId, zyn::LocalDate today) override;
    kit::Stream<std::vector<Task>> watchNotifiableTasks() override;
    kit::Stream<TaskRepositoryEvent> watchEvents() override;
    QCoro::Task<QStringList> getTaskSubtaskIds(QString taskId) override;
    QCoro::Task<QStringList> getTaskIdsThatContainSubtask(QString subtaskId) override;
    QCoro::Task<BulkTaskData<std::vector<TaskParentModel>>> getParentTasksBySubtaskIds(QStringList subtaskIds) override;
    QCoro::Task<SubtaskMap> getSubtaskIdsByDeletedAt(DateTime deletedAt) override;
    QCoro::Task<SubtaskMap> getSubtaskIdsThatHaveNotBeenDeleted() override;
    QCoro::Task<BulkTaskData<std::int64_t>> getTotalSubtaskCountsByParentTaskIds(QStringList parentIds) override;
    QCoro::Task<BulkTaskData<std::int64_t>> getCompletedSubtaskCountsByParentTaskIds(QStringList parentIds) override;
    QCoro::Task<TitleSet> getLabelsForTaskId(QString taskId) override;
    QCoro::Task<BulkTaskData<TitleSet>> getLabelsForTaskIds(QStringList taskIds) override;
    QCoro::Task<TitleSet> getAllUsedLabels() override;
    kit::Stream<TitleSet> watchAllUsedLabels() override;
    QCoro::Task<QStringList> getTaskAttachmentIds(QString taskId) override;
    kit::Stream<std::vector<ZynAttachment>> watchAttachmentsByTaskId(QString taskId) override;
    kit::Stream<std::vector<TaskAccess>> watchAccessList(QString taskId) override;
    QCoro::Task<> setAccessList(std::vector<TaskAccess> accessList, QString taskId) override;

private:
    Task& held(const QString& id, const ColumnValue<std::int64_t>& sequenceId);
    void update(const QString& id, const ColumnValue<std::int64_t>& sequenceId, const std::optional<DateTime>& updatedAt);
    std::int64_t labelId(const QString& title);
    void writeAll();
    // What the commit wrote, for the announcer; moves the held rows out.
    WrittenTasks written();

    ZynDatabase* database_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<TaskRepositoryWithEvents> announcer_;
    // Tasks in order of first insertion; a forgotten one leaves a dead slot, marked in
    // `forgotten_` (the index no longer points at it).
    std::vector<Task> tasks_;
    std::vector<bool> forgotten_;
    QHash<QString, std::size_t> taskIndex_;
    bool live(std::size_t slot) const;
    std::vector<std::pair<QString, QString>> subtaskLinks_;
    std::vector<std::pair<std::int64_t, QString>> labels_;  // id, title
    std::vector<std::pair<QString, std::int64_t>> labelLinks_;  // task id, label id
    std::vector<std::pair<QString, QString>> attachmentLinks_;
    // Access entries per task, tasks in the order they first got one, found by task id (a
    // shared account's first sync has an access event for most of its tasks).
    std::vector<std::pair<QString, std::vector<TaskAccess>>> access_;
    QHash<QString, std::size_t> accessIndex_;
    std::vector<std::optional<rows::Message>> messages_;
    QHash<QString, std::size_t> messageIndex_;
};

// Applies one list of task events to a fresh batch and commits it.
class BatchedTaskEventHandler final : public BatchedEventHandler<TaskEvent> {
public:
    BatchedTaskEventHandler(std::shared_ptr<TasksEventHandler> handler, std::shared_ptr<BatchedTaskRepository> repository)
        : handler_(std::move(handler)), repository_(std::move(repository)) {}
    // Fails with the first failing event (nothing held is written) or with a failing commit.
    QCoro::Task<> call(const std::vector<TaskEvent>& events) override;

private:
    std::shared_ptr<TasksEventHandler> handler_;
    std::shared_ptr<BatchedTaskRepository> repository_;
};

// Takes the batched way exactly while the tasks table holds no row. `announcer`: the server's
// repository with events, through which the batches' commits reach watching windows.
class BatchedTaskEventHandlerFactory {
public:
    BatchedTaskEventHandlerFactory(ZynDatabase* database, std::shared_ptr<ErrorReportingService> errorReporting,
                                   std::shared_ptr<TaskDeleter> deleter, std::shared_ptr<AccountRepository> account,
                                   std::shared_ptr<UpdateDeleter> updates, std::shared_ptr<TaskRepositoryWithEvents> announcer = nullptr)
        : database_(database), errorReporting_(std::move(errorReporting)), deleter_(std::move(deleter)), account_(std::move(account)),
          updates_(std::move(updates)), announcer_(std::move(announcer)) {}

    // A handler over a new, empty batch, or nothing when a task is stored.
    QCoro::Task<std::shared_ptr<BatchedEventHandler<TaskEvent>>> create();
    // The form the sync engine's parts take; it keeps the factory alive.
    static BatchedEventHandlerFactory<TaskEvent> asFactory(std::shared_ptr<BatchedTaskEventHandlerFactory> factory);

private:
    ZynDatabase* database_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<TaskDeleter> deleter_;
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<UpdateDeleter> updates_;
    std::shared_ptr<TaskRepositoryWithEvents> announcer_;
};

}  // namespace quillane
