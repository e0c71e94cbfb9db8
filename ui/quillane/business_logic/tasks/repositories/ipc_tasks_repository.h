#pragma once

#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace quillane {

inline const QString kTasksRepositoryChannel = QStringLiteral("TasksRepository");

// A client engine's tasks repository: every operation goes to the server engine's repository over
// the channel "TasksRepository", values as their JSON; instants as the text the database stores.
// updateTask does not cross: it fails at once with UnsupportedError.
class IpcTasksRepository final : public TasksRepository {
public:
    explicit IpcTasksRepository(EngineContext& context);

    QUILLANE_TASKS_REPOSITORY_METHODS(QUILLANE_DECLARE_TASKS_METHOD_OVERRIDE)

    // One call as it crosses the channel: the method's name and its argument in their JSON form,
    // the answer as JSON (for a peer that speaks the wire form itself, like the cross-process probe).
    QCoro::Task<kit::Json> callAsSent(QString method, kit::Json argument);

private:
    QCoro::Task<kit::Json> call(const char* method, kit::Json argument = nullptr);
    kit::Stream<kit::Json> stream(const char* method, kit::Json argument = nullptr);

    std::shared_ptr<ClientMethodChannel> channel_;
    // The window's engine, which outlives its repositories: whether it reads large answers apart.
    EngineContext* context_;
};

// A page of tasks read from the bytes of its encoded answer (a map of each task's JSON by its id),
// one entry at a time, as the window reads a large answer: none when the bytes are no such map; a
// task whose JSON does not read throws as reading its value would.
std::optional<BulkTaskData<Task>> tasksFromEncoded(panecraft::ByteView bytes);
// The same page read from the answer's value (a map of each task's JSON by its id; any other
// value read as the whole answer's JSON).
BulkTaskData<Task> tasksOfAnswer(const IpcValue& answer);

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
