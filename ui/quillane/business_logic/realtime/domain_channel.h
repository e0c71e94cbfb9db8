#pragma once

// What every event-sourced domain's channel service does alike: leaving its channel (a failure
// reported under ["<service>", "leave"], never raised) and watching its events (the channel's
// "Event" messages decoded and mapped, merged with the sequence notes of accepted pushes).
#include "kit/async/detached.h"
#include "kit/async/replay_subject.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/realtime/quillane_channel.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "ui/zyn_proto/protobuf_event_deserializer.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quillane {

// Drops the joined channel and its reply subject (closed), then leaves the channel. The subject
// is a kit::ReplaySubject (late listeners hear earlier replies) or a kit::PublishSubject.
template <class Subject>
QCoro::Task<> leaveDomainChannel(std::shared_ptr<QuillaneChannel>& held, std::shared_ptr<Subject>& heldReplies,
                                 std::shared_ptr<ErrorReportingService> errorReporting, QString serviceName) {
    const auto channel = std::exchange(held, nullptr);
    const auto replies = std::exchange(heldReplies, nullptr);
    if (replies) replies->close();
    if (!channel) co_return;
    try {
        co_await channel->leave();
    } catch (...) {
        kit::startDetached(errorReporting->logException(std::current_exception(), QString(), {serviceName, QStringLiteral("leave")}));
    }
}

// Leaves `channel` (nothing for none) and waits for the report of a failed leave, made under
// ["<service>", "leave"]; the failure itself is not passed on, a failing report is.
QCoro::Task<> leaveReportingFailure(std::shared_ptr<QuillaneChannel> channel, std::shared_ptr<ErrorReportingService> errorReporting,
                                    QString serviceName);

// The channel's "Event" messages read as `Message` and mapped by `map`, merged with `replies`.
// With `onUnreadable`, a message that does not read or map is handed to it and skipped, so one
// bad broadcast does not end the stream of every later one.
template <class Message, class T, class Map, template <class> class Subject>
kit::Stream<T> watchDomainEvents(QuillaneChannel& channel, Subject<T>& replies, Map map,
                                 std::function<void(std::exception_ptr)> onUnreadable = {}) {
    auto reader = std::make_shared<zyn::ProtobufEventDeserializer<Message>>();
    const auto messages = channel.watch(QStringLiteral("Event"));
    if (!onUnreadable) {
        const auto incoming = kit::map(messages, [reader, map](const kit::Json& payload) { return map(reader->call(payload)); });
        return kit::merge(std::vector<kit::Stream<T>>{incoming, replies.stream()});
    }
    const auto read = kit::map(messages, [reader, map, onUnreadable](const kit::Json& payload) -> std::optional<T> {
        try {
            return map(reader->call(payload));
        } catch (...) {
            onUnreadable(std::current_exception());
            return std::nullopt;
        }
    });
    const auto incoming = kit::map(kit::where(read, [](const std::optional<T>& e) { return e.has_value(); }),
                                   [](const std::optional<T>& e) { return *e; });
    return kit::merge(std::vector<kit::Stream<T>>{incoming, replies.stream()});
}

// Takes the channel of `topic` into `held` before joining it (so a second join meanwhile does
// nothing) and joins it. A refused join releases the channel and leaves it, so that a later
// join tries again instead of finding a channel that never joined; the failure is raised.
// Returns whether `held` is still that channel once joined. `parameters` go with the join.
QCoro::Task<bool> joinDomainChannel(QuillaneUserSocket& socket, QString topic, std::shared_ptr<QuillaneChannel>& held,
                                    kit::Json parameters = kit::Json::object());
// The same, answering the join's reply; none when `held` is no longer that channel once joined.
QCoro::Task<std::optional<kit::Json>> joinDomainChannelWithReply(QuillaneUserSocket& socket, QString topic,
                                                                 std::shared_ptr<QuillaneChannel>& held,
                                                                 kit::Json parameters = kit::Json::object());

// Pushes one domain event's payload as "Event" and turns the reply into the send outcome. Every
// error reply is reported to `errorLogger` (under `name`, the union's name) before its status
// decides; a success hands its sequence id (0 when the reply has none) to `accepted`, which may
// throw (the channel was left, say) to make the outcome a retry. No failure escapes: a missing
// channel, a lost socket or a reply that does not read all answer retry with their text.
QCoro::Task<EventResponse> pushDomainEvent(std::shared_ptr<QuillaneChannel> channel, kit::Json payload,
                                           std::optional<std::chrono::milliseconds> timeout,
                                           std::shared_ptr<WebsocketErrorLogger> errorLogger, QString name,
                                           std::function<void(std::int64_t)> accepted);

}  // namespace quillane
