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
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace quillane {

// Takes the channel of `topic` into `held` before joining it (so a second join meanwhile does
// nothing) and joins it. A refused join releases the channel and leaves it, so that a later
// join tries again instead of finding a channel that never joined; the failure is raised.
// Returns whether `held` is still that channel once joined.
QCoro::Task<bool> joinDomainChannel(QuillaneUserSocket& socket, QString topic, std::shared_ptr<QuillaneChannel>& held);

// Pushes one event as `eventName` on the channel (none: not joined, a retry) and maps the
// reply: a success hands the reply's sequence id to `acknowledged`; an error reply is logged
// with the pushed JSON under the event kind before it is mapped; any failure is a retry with
// its text.
QCoro::Task<EventResponse> pushDomainEvent(std::shared_ptr<QuillaneChannel> channel, QString eventName, kit::Json payload,
                                           std::optional<std::chrono::milliseconds> timeout,
                                           std::shared_ptr<WebsocketErrorLogger> websocketErrorLogger, QString eventKind,
                                           std::function<void(std::int64_t)> acknowledged);

// Drops the joined channel and its reply subject (closed), then leaves the channel.
template <class T>
QCoro::Task<> leaveDomainChannel(std::shared_ptr<QuillaneChannel>& held, std::shared_ptr<kit::ReplaySubject<T>>& heldReplies,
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

// The channel's "Event" messages read as `Message` and mapped by `map`, merged with `replies`.
template <class Message, class T, class Map>
kit::Stream<T> watchDomainEvents(QuillaneChannel& channel, kit::ReplaySubject<T>& replies, Map map) {
    auto reader = std::make_shared<zyn::ProtobufEventDeserializer<Message>>();
    const auto incoming =
        kit::map(channel.watch(QStringLiteral("Event")), [reader, map](const kit::Json& payload) { return map(reader->call(payload)); });
    return kit::merge(std::vector<kit::Stream<T>>{incoming, replies.stream()});
}

}  // namespace quillane
