/*
 * Links task syncing to the account's realtime channel. join() opens the channel and must have
 * finished before watchEvents() or requestEvents() is used; leave() drops it again. Incoming
 * payloads become TaskEvents, and an event accepted by the server comes back into the same watched
 * stream through sendReplies_ with its new sequence id. Replies to a send are sorted into success,
 * retry, discard or ignore. channel_, joined_, joining_ and sendReplies_ are shared by these steps
 * and can change during an await, which is why coroutines keep local copies and weak handles to
 * alive_.
 */
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_service.h"

#include "ui/quillane/business_logic/event_sourcing/proto_texts.h"
#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/realtime/missing_events_fetcher.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event_mapper.h"
#include "ui/quillane/business_logic/tasks/models/task_values.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_proto/event_requests.h"
#include "ui/zyn_proto/proto/results/results.pb.h"
#include "ui/zyn_proto/proto/synchronizer/synchronizer.pb.h"
#include "ui/zyn_proto/proto/tasks/actions.pb.h"
#include "ui/zyn_proto/proto/tasks/events.pb.h"
#include "ui/zyn_proto/proto3_json.h"
#include "ui/zyn_proto/protobuf_event_deserializer.h"
#include "ui/zyn_proto/push_payload.h"

namespace quillane {

namespace {

// The account id is appended to form the topic, so account a1 joins tasks:a1.
const QString kTasksTopicPrefix = QStringLiteral("tasks:");

// Built outside the coroutine: g++ 12 cannot keep a braced list's array in a coroutine frame.
QStringList leaveFingerprint() { return {QStringLiteral("TasksService"), QStringLiteral("leave")}; }

}  // namespace

// One join that overlapping callers wait for together.
struct TasksService::JoinInFlight {
    // Holds only the later callers; the one that started the join awaits the channel itself.
    std::vector<kit::Completer<void>> waiters;
    // The list is emptied before anyone is completed, so a second call finds nobody left. That
    // happens when leave() finishes the state first and the join it interrupted finishes it again
    // afterwards.
    void finish(const std::exception_ptr& error) {
        for (auto& waiter : std::exchange(waiters, {})) {
            if (error) {
                waiter.completeError(error);
            } else {
                waiter.complete();
            }
        }
    }
};

// The fallback logger is built from the member errorReporting_, as the parameter has been moved
// from by then. This needs errorReporting_ to be declared ahead of errorLogger_, since members are
// initialised in declaration order.
TasksService::TasksService(std::shared_ptr<QuillaneUserSocket> socket, std::shared_ptr<ResourceDeleter> deleter,
                           AccountIdSource accountId, std::shared_ptr<ErrorReportingService> errorReporting,
                           std::shared_ptr<WebsocketErrorLogger> errorLogger)
    : socket_(std::move(socket)),
      deleter_(std::move(deleter)),
      accountId_(std::move(accountId)),
      errorReporting_(std::move(errorReporting)),
      errorLogger_(errorLogger ? std::move(errorLogger) : std::make_shared<WebsocketErrorLogger>(errorReporting_)) {}

// Drops the handles without telling the channel to leave, as a destructor cannot await.
TasksService::~TasksService() { release(); }

// Returns at once when joined, waits along when a join is running, and otherwise starts one.
// Waiters get the same failure as the caller that started it.
QCoro::Task<> TasksService::join() {
    if (joined_) co_return;
    if (joining_) {
        kit::Completer<void> waiter;
        joining_->waiters.push_back(waiter);
        co_await waiter.future();
        co_return;
    }
    auto state = std::make_shared<JoinInFlight>();
    // Set before the first suspension, so that a call overlapping this one finds the running join
    // instead of starting a second.
    joining_ = state;
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<QuillaneChannel> channel;
    try {
        channel = socket_->channel(kTasksTopicPrefix + accountId_());
        // Stored before the join completes so that a leave() in between can find and drop it; the
        // comparisons below detect that through the local copy.
        channel_ = channel;
        co_await channel->join();
    } catch (...) {
        const auto error = std::current_exception();
        // The alive test must come first, because joining_ belongs to an object that may be gone.
        // The second test protects a newer join: after join, leave and join again, a late failure
        // of the first must not clear the state of the second.
        if (!alive.expired() && joining_ == state) {
            joining_.reset();
            // The channel goes again, quietly, so that the next join joins instead of finding a
            // channel that never joined.
            if (channel_ == channel) channel_.reset();
            if (channel) kit::startDetached(channel->leave());
        }
        // Stands outside the test because the waiters live in the shared state, which outlasts the
        // service.
        state->finish(error);
        throw;
    }
    if (alive.expired()) co_return;
    if (joining_ == state) {
        joining_.reset();
        // A leave while the join was under way wins: nothing is started for a dropped channel.
        if (channel_ == channel) {
            watchAccessDenied();
            // Made anew for each join, since release() closes the previous one.
            sendReplies_ = std::make_shared<kit::PublishSubject<TaskEvent>>();
            joined_ = true;
        }
    }
    state->finish(nullptr);
}

// Callers waiting for a running join are completed without an error, so a join() that returned
// does not prove that the channel is joined. The channel is copied first because release() drops
// the member.
QCoro::Task<> TasksService::leave() {
    auto channel = channel_;
    if (joining_) {
        auto pending = std::exchange(joining_, nullptr);
        pending->finish(nullptr);
    }
    // Runs before the await, so the service already counts as not joined while the channel is
    // still leaving.
    release();
    if (!channel) co_return;
    std::exception_ptr failed;
    try {
        co_await channel->leave();
    } catch (...) {
        // C++ forbids co_await inside a catch handler, so the error is carried out and reported
        // below. The caller of leave() does not see it.
        failed = std::current_exception();
    }
    if (!failed) co_return;
    co_await errorReporting_->logException(failed, QString(), leaveFingerprint());
}

// Shared by leave() and the destructor. Closing the subject ends the accepted-send part of the
// streams handed out by watchEvents(); a second call finds nothing left to close.
void TasksService::release() {
    channel_.reset();
    joined_ = false;
    accessDenied_ = {};
    if (auto replies = std::exchange(sendReplies_, nullptr)) replies->close();
}

kit::Stream<TaskEvent> TasksService::watchEvents() {
    if (!joined_ || !channel_ || !sendReplies_) {
        throw kit::StateError(QStringLiteral("The tasks channel is not joined"));
    }
    auto deserializer = std::make_shared<zyn::ProtobufEventDeserializer<tasks::TaskEvent>>();
    auto errors = errorReporting_;
    // Captures the deserializer and the error reporter but not the service, so the mapping does
    // not depend on the service's lifetime.
    auto incoming = kit::map(channel_->watch(kTaskEventName), [deserializer, errors](const kit::Json& payload) {
        try {
            return std::optional<TaskEvent>(TaskEventMapper::fromProto(deserializer->call(payload)));
        } catch (...) {
            // One unreadable event must not end the stream of every later one.
            errors->report(std::current_exception(), {QStringLiteral("TasksService"), QStringLiteral("watchEvents")});
            return std::optional<TaskEvent>();
        }
    });
    // An unreadable event arrives here as an empty optional; filtering comes before unwrapping
    // because dereferencing an empty one would be undefined.
    auto read = kit::map(kit::where(incoming, [](const std::optional<TaskEvent>& e) { return e.has_value(); }),
                         [](const std::optional<TaskEvent>& e) { return *e; });
    return kit::merge(std::vector<kit::Stream<TaskEvent>>{read, sendReplies_->stream()});
}

// The conversion stands before the try, so an event that cannot be put on the wire throws to the
// caller. Failures from the push onwards become a retry response instead.
QCoro::Task<EventResponse> TasksService::sendEvent(TaskEvent event, QString ulid, std::optional<std::chrono::milliseconds> timeout) {
    auto message = TaskEventMapper::toProto(event);
    message.set_ulid(ulid.toStdString());
    std::optional<std::string> origin;
    if (event.origin()) origin = event.origin()->toStdString();
    kit::Json payload = zyn::pushPayload(message, origin);
    eventSourcingLogger().info(QStringLiteral("sendEvent: TaskEvent\n") + kit::dumpJsonText(payload));
    try {
        auto channel = channel_;
        // Caught just below, so sending while not joined yields a retry, not an exception.
        if (!channel) throw kit::StateError(QStringLiteral("The tasks channel is not joined"));
        std::weak_ptr<bool> alive = alive_;
        const auto reply = co_await channel->push(kTaskEventName, payload, timeout);
        // handleResponse uses members, so it must not run if the service went away during the
        // push.
        if (alive.expired()) co_return EventResponse::retry(QStringLiteral("The tasks service is gone"));
        co_return handleResponse(reply, payload, event.id());
    } catch (...) {
        co_return EventResponse::retry(errorTextForm(std::current_exception()));
    }
}

// Only an error reply can lead to discard or ignore; a timeout, an unknown status or a socket
// failure gives a retry. An unreadable payload throws from here, which sendEvent turns into a
// retry too.
EventResponse TasksService::handleResponse(const QuillaneChannelPushResponse& reply, const kit::Json& payload, const QString& taskId) {
    if (std::holds_alternative<QuillaneChannelPushResponseTimeout>(reply)) return EventResponse::retry(QStringLiteral("timeout"));
    if (std::holds_alternative<QuillaneChannelPushResponseStatusUnknown>(reply)) {
        return EventResponse::retry(QStringLiteral("status unknown"));
    }
    if (const auto* failed = std::get_if<QuillaneChannelPushResponseSocketException>(&reply)) return EventResponse::retry(failed->exception);
    if (const auto* failed = std::get_if<QuillaneChannelPushResponsePushFutureException>(&reply)) {
        return EventResponse::retry(failed->exception);
    }
    zyn::ProtobufEventDeserializer<results::Result> deserializer;
    if (const auto* error = std::get_if<QuillaneChannelPushResponseError>(&reply)) {
        const auto& result = deserializer.call(error->payload).error();
        const int status = result.status();
        errorLogger_->pushResponseError(status, QString::fromStdString(result.detail()), QString::fromStdString(result.title()),
                                        kTaskEventName, payload, EventType::sendEvent);
        // The Part gives the discard no error code; the response's slot holds 0 for it.
        if (status == 403 || status == 404 || status == 422 || status == kPushTooLargeStatus) return EventResponse::discard(0);
        // A conflict is neither sent again nor discarded. Statuses not listed here fall through to
        // the retry: 500, for example, is retried with the result's text as the reason.
        if (status == 409) return EventResponse::ignore();
        return EventResponse::retry(QString::fromStdString(result.DebugString()));
    }
    const auto& success = std::get<QuillaneChannelPushResponseSuccess>(reply);
    // Has no payload member, so the mapper makes it sequenceIdChanged: an event accepted with
    // sequence id 12 reaches the watchers as id 12 for that task.
    tasks::TaskEvent accepted;
    accepted.set_uuid(taskId.toStdString());
    accepted.set_sequence_id(deserializer.call(success.payload).success().sequence_id());
    // The subject is null after a leave() during the push. The event still counts as sent, but its
    // new sequence id is not passed on.
    if (sendReplies_) sendReplies_->add(TaskEventMapper::fromProto(accepted));
    return EventResponse::success();
}

QCoro::Task<std::vector<TaskEvent>> TasksService::requestEvents(std::vector<EventReference> references, bool extend) {
    // The local copy keeps the channel alive through the fetch, even if leave() drops the member
    // meanwhile.
    auto channel = channel_;
    if (!channel || !joined_) throw RequestEventsFailedChannelNotJoined();
    std::vector<zyn::EventRequestEntry> entries;
    entries.reserve(references.size());
    for (const auto& ref : references) entries.push_back({ref.uuid.toStdString(), ref.sequenceId});
    const kit::Json payload = zyn::Proto3Json::write(zyn::requestTasksEvents(entries, extend));
    // A full sync's request names every stored task: its text is made only for a log that is heard.
    if (eventSourcingLogger().isHeard(zyn::Level::INFO))
        eventSourcingLogger().info(QStringLiteral("requestEvents: RequestTasksEvents\n") + kit::dumpJsonText(payload));
    // A stream's events share their repeated texts (a first sync holds every one of them).
    auto texts = std::make_shared<WireTexts>();
    MissingEventsFetcher<TaskEvent>::StreamEventMapper mapper = [texts](const synchronizer::StreamEvent& streamEvent) {
        return TaskEventMapper::fromProto(streamEvent.task_event(), *texts);
    };
    MissingEventsFetcher<TaskEvent> fetcher(kTaskEventName, errorReporting_, errorLogger_);
    std::weak_ptr<bool> alive = alive_;
    // The handler is a named local: g++ 12 destroys a closure built inside an awaited call's
    // arguments twice, which releases its weak handle one time too many.
    std::function<void(QStringList)> denied = [this, alive](const QStringList& ids) {
        // Denials can arrive while the fetch is running, so the service must be known to exist
        // before `this` is used.
        if (!alive.expired()) deleteTasks(ids);
    };
    auto events = co_await fetcher.perform(*channel, mapper, payload, kRequestTasksEventsName, MissingEventsFetcher<TaskEvent>::StreamSnapshotMapper(),
                                           std::move(denied));
    co_return events;
}

// Needs channel_ to be set, as it is in join(). The old subscription is dropped first, so that no
// two listeners delete the same tasks.
void TasksService::watchAccessDenied() {
    accessDenied_ = {};
    auto deserializer = std::make_shared<zyn::ProtobufEventDeserializer<synchronizer::AccessDenied>>();
    std::weak_ptr<bool> alive = alive_;
    accessDenied_ = channel_->watch(kAccessDeniedName).listen([this, alive, deserializer](const kit::Json& payload) {
        if (alive.expired()) return;
        const auto& denied = deserializer->call(payload);
        // Those with a reference id answer a running request; its fetcher handles them.
        if (!denied.ref_id().empty()) return;
        const auto ids = textList(denied.uuids());
        eventSourcingLogger().info(QStringLiteral("Access denied to tasks ") + listText(ids));
        deleteTasks(ids);
    });
}

// Starts one deletion per id and returns without waiting, so several may be under way at once and
// callers cannot rely on the tasks being gone. An empty list only writes the log line.
void TasksService::deleteTasks(const QStringList& ids) {
    eventSourcingLogger().info(QStringLiteral("Deleting tasks: ") + listText(ids));
    for (const auto& id : ids) kit::startDetached(deleter_->deletePermanently(id));
}

}  // namespace quillane
