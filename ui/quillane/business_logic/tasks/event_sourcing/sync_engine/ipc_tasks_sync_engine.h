#pragma once

#include "ui/quillane/business_logic/event_sourcing/held_event_outbox.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/remote_exception_translator.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <functional>
#include <map>
#include <memory>

namespace quillane {

inline const QString kTasksSyncEngineChannel = QStringLiteral("TasksSyncEngine");

// A client engine's task sync engine: every operation goes to the server engine's engine over
// the channel "TasksSyncEngine", events as their JSON. The failures of a synchronous send come
// back as the exceptions they were (CannotReachServerException, ServerRejectedEventException
// with its code), so callers handle them alike in every engine.
class IpcTasksSyncEngine final : public SyncEngine<TaskEvent> {
public:
    explicit IpcTasksSyncEngine(EngineContext& context);

    kit::Stream<SyncingStatus> syncingStatus() override;
    QCoro::Task<> sendEvent(TaskEvent event, std::optional<QString> ulid = std::nullopt) override;
    QCoro::Task<> sendSynchronousEvent(TaskEvent event, std::optional<QString> ulid = std::nullopt) override;
    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    QCoro::Task<std::vector<TaskEvent>> requestSyncEvents() override;
    QCoro::Task<> handleSyncEvents(std::vector<TaskEvent> events) override;
    // The channel serves no such method: fails with kit::UnsupportedError
    // "resetSyncingStatus() is not supported over IPC".
    void resetSyncingStatus() override;

    // One call as it crosses the channel, its arguments in their JSON form, unchecked here (for a
    // peer that speaks the wire form itself, like the cross-process probe).
    QCoro::Task<> callAsSent(QString method, kit::Json arguments);

private:
    QCoro::Task<> invoke(QString method, IpcValue arguments = {});

    std::shared_ptr<ClientMethodChannel> channel_;
    RemoteExceptionTranslator translator_;
    std::shared_ptr<HeldEventOutbox> outbox_;
};

// Serves the server engine's task sync engine, looked up at every call: the methods "join",
// "leave", "sendEvent" (answered as detail::sentEventAnswer), "sendSynchronousEvent",
// "requestSyncEvents", "handleSyncEvents", "waitUntilStored" and the
// stream "syncingStatus" (status names), one subscription per client stream. Other methods fail
// with "Cannot handle method call!", other streams with "Cannot handle event sink method!".
class IpcTasksSyncEngineHandler {
public:
    using EngineLookup = std::function<std::shared_ptr<SyncEngine<TaskEvent>>()>;
    IpcTasksSyncEngineHandler(EngineContext& context, EngineLookup engine);

private:
    QCoro::Task<IpcValue> handle(IpcMethodCall call);
    void listen(const ServerEventSinkPtr& sink);

    EngineLookup engine_;
    std::map<QString, kit::Subscription> subscriptions_;
    ServerMethodChannel channel_;
};

}  // namespace quillane
