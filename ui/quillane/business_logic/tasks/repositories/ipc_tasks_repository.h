#pragma once

#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <functional>
#include <map>
#include <memory>

namespace quillane {

inline const QString kTasksRepositoryChannel = QStringLiteral("TasksRepository");

// A client engine's tasks repository: every operation goes to the server engine's repository over
// the channel "TasksRepository", values as their JSON; instants as the text the database stores.
// updateTask does not cross: it fails at once with UnsupportedError.
class IpcTasksRepository final : public TasksRepository {
public:
    explicit IpcTasksRepository(EngineContext& context);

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

    // One call as it crosses the channel: the method's name and its argument in their JSON form,
    // the answer as JSON (for a peer that speaks the wire form itself, like the cross-process probe).
    QCoro::Task<kit::Json> callAsSent(QString method, kit::Json argument);

private:
    QCoro::Task<kit::Json> call(const char* method, kit::Json argument = nullptr);
    kit::Stream<kit::Json> stream(const char* method, kit::Json argument = nullptr);

    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the server engine's tasks repository on "TasksRepository": the methods of the proxy
// (another fails with "Cannot handle method call!") and its watch streams, one repository stream
// per client stream (another fails with "Cannot register event sink handler!").
class IpcTasksRepositoryHandler {
public:
    using RepositoryGetter = std::function<std::shared_ptr<TasksRepository>()>;
    // The repository is taken from getter at every call, as the container hands it out.
    IpcTasksRepositoryHandler(EngineContext& context, RepositoryGetter getter);

private:
    QCoro::Task<IpcValue> handle(IpcMethodCall call);
    QCoro::Task<kit::Json> dispatch(const QString& method, const kit::Json& argument);
    void listen(const ServerEventSinkPtr& sink);

    RepositoryGetter repository_;
    std::map<QString, kit::Subscription> subscriptions_;
    ServerMethodChannel channel_;
};

}  // namespace quillane
