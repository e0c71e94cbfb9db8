/*
 * Carries joins, leaves and pushes of a domain's channel as coroutines that work on state their
 * callers own. A join stores its channel in the caller's `held` slot, awaits the join, then
 * compares the slot with its own copy to learn whether the slot changed meanwhile. Leave and push
 * take the channel by shared pointer, so it stays alive across their awaits. Push turns both
 * replies and exceptions into an EventResponse.
 */
#include "ui/quillane/business_logic/realtime/domain_channel.h"

#include "ui/zyn_proto/proto/results/results.pb.h"

namespace quillane {

QCoro::Task<std::optional<kit::Json>> joinDomainChannelWithReply(QuillaneUserSocket& socket, QString topic,
                                                                 std::shared_ptr<QuillaneChannel>& held, kit::Json parameters) {
    held = socket.channel(topic, std::move(parameters));
    // This copy keeps the channel alive during the await and is the identity that `held` is
    // compared with afterwards.
    const auto channel = held;
    kit::Json reply;
    try {
        reply = co_await channel->join();
    } catch (...) {
        // The slot may have been cleared or refilled during the await; a newer channel in it must
        // stay.
        if (held == channel) held = nullptr;
        // Started detached because a catch handler cannot contain co_await.
        kit::startDetached(channel->leave());
        throw;
    }
    if (held != channel) co_return std::nullopt;
    co_return reply;
}

QCoro::Task<> leaveReportingFailure(std::shared_ptr<QuillaneChannel> channel, std::shared_ptr<ErrorReportingService> errorReporting,
                                    QString serviceName) {
    if (!channel) co_return;
    // Carries the exception out of the handler, since the report has to be awaited and co_await is
    // not allowed there.
    std::exception_ptr failure;
    try {
        co_await channel->leave();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    const QStringList fingerprint{serviceName, QStringLiteral("leave")};
    co_await errorReporting->logException(failure, QString(), fingerprint);
}

QCoro::Task<bool> joinDomainChannel(QuillaneUserSocket& socket, QString topic, std::shared_ptr<QuillaneChannel>& held,
                                    kit::Json parameters) {
    const auto reply = co_await joinDomainChannelWithReply(socket, std::move(topic), held, std::move(parameters));
    co_return reply.has_value();
}

QCoro::Task<EventResponse> pushDomainEvent(std::shared_ptr<QuillaneChannel> channel, kit::Json payload,
                                           std::optional<std::chrono::milliseconds> timeout,
                                           std::shared_ptr<WebsocketErrorLogger> errorLogger, QString name,
                                           std::function<void(std::int64_t)> accepted) {
    try {
        if (!channel) throw kit::StateError(QStringLiteral("The %1 channel is not joined").arg(name));
        const QString eventName = QStringLiteral("Event");
        const QuillaneChannelPushResponse reply = co_await channel->push(eventName, payload, timeout);
        if (const auto* success = std::get_if<QuillaneChannelPushResponseSuccess>(&reply)) {
            zyn::ProtobufEventDeserializer<results::Result> reader;
            const auto& result = reader.call(success->payload);
            // Runs inside the try, so a throw from `accepted` ends in the catch below and becomes
            // a retry.
            accepted(std::int64_t(result.success().sequence_id()));
        } else if (const auto* error = std::get_if<QuillaneChannelPushResponseError>(&reply)) {
            zyn::ProtobufEventDeserializer<results::Result> reader;
            const auto& result = reader.call(error->payload);
            errorLogger->pushResponseError(result.error().status(), QString::fromStdString(result.error().detail()),
                                           QString::fromStdString(result.error().title()), name, payload, EventType::sendEvent);
        }
        co_return eventResponseOf(reply);
    } catch (...) {
        co_return EventResponse::retry(kit::describeException(std::current_exception()));
    }
}

}  // namespace quillane
