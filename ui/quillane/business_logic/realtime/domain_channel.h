#pragma once

// What every event-sourced domain's channel service does alike: leaving its channel (a failure
// reported under ["<service>", "leave"], never raised) and watching its events (the channel's
// "Event" messages decoded and mapped, merged with the sequence notes of accepted pushes).
#include "kit/async/detached.h"
#include "kit/async/replay_subject.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/realtime/quillane_channel.h"
#include "ui/zyn_proto/protobuf_event_deserializer.h"

#include <memory>
#include <utility>
#include <vector>

namespace quillane {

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
