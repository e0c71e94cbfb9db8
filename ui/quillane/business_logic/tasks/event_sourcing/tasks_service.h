#pragma once

#include "kit/async/completer.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <functional>
#include <memory>

namespace quillane {

inline const QString kTaskEventName = QStringLiteral("TaskEvent");
inline const QString kRequestTasksEventsName = QStringLiteral("RequestTasksEvents");
inline const QString kAccessDeniedName = QStringLiteral("AccessDenied");

// The task domain's side of the realtime server, on the channel "tasks:<account id>": pushes one
// event at a time and maps the reply, delivers the channel's task events together with the
// sequence ids of accepted sends, fetches missing events and deletes the tasks the user lost
// access to. Server engine only; the task sync engine is its caller.
//
// Joins that overlap share one join; a failed join leaves the channel again, so the next join
// tries anew, and after every completed join `watchEvents` works.
class TasksService final : public EventSourcingService<TaskEvent> {
public:
    using AccountIdSource = std::function<QString()>;

    TasksService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<ResourceDeleter> deleter,
                 AccountIdSource accountId, std::shared_ptr<ErrorReportingService> errorReporting,
                 std::shared_ptr<WebsocketErrorLogger> errorLogger);
    ~TasksService() override;

    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    // Fails with kit::StateError before a completed join. An incoming event that cannot be read
    // (a malformed ULID, say) is reported and dropped; the stream goes on.
    kit::Stream<TaskEvent> watchEvents() override;
    QCoro::Task<EventResponse> sendEvent(TaskEvent event, QString ulid,
                                         std::optional<std::chrono::milliseconds> timeout = std::nullopt) override;
    QCoro::Task<std::vector<TaskEvent>> requestEvents(std::vector<EventReference> references, bool extend = false) override;

private:
    struct JoinInFlight;
    EventResponse handleResponse(const QuillaneChannelPushResponse& reply, const kit::Json& payload, const QString& taskId);
    void watchAccessDenied();
    void deleteTasks(const QStringList& ids);
    void release();

    std::shared_ptr<QuillaneUserSocket> socket_;
    std::shared_ptr<ResourceDeleter> deleter_;
    AccountIdSource accountId_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::shared_ptr<WebsocketErrorLogger> errorLogger_;
    std::shared_ptr<QuillaneChannel> channel_;
    std::shared_ptr<JoinInFlight> joining_;
    bool joined_ = false;
    std::shared_ptr<kit::PublishSubject<TaskEvent>> sendReplies_;
    kit::Subscription accessDenied_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
