#include "ui/quillane/business_logic/realtime/quillane_channel.h"

#include "kit/async/stream_operators.h"

namespace quillane {

namespace {
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

QuillaneChannelPushResponse responseOf(const kit::PhoenixReply& reply) {
    if (reply.isOk()) return QuillaneChannelPushResponseSuccess{reply.response};
    if (reply.isError()) return QuillaneChannelPushResponseError{reply.response};
    if (reply.isTimeout()) return QuillaneChannelPushResponseTimeout{};
    return QuillaneChannelPushResponseStatusUnknown{reply.status, reply.response};
}
}  // namespace

kit::Json pushResponseToJson(const QuillaneChannelPushResponse& response) {
    return std::visit(Overloaded{
                          [](const QuillaneChannelPushResponseSuccess& r) { return kit::Json{{"status", "ok"}, {"payload", r.payload}}; },
                          [](const QuillaneChannelPushResponseError& r) { return kit::Json{{"status", "error"}, {"payload", r.payload}}; },
                          [](const QuillaneChannelPushResponseTimeout&) { return kit::Json{{"status", "timeout"}}; },
                          [](const QuillaneChannelPushResponseStatusUnknown& r) {
                              return kit::Json{{"status", "unknown"}, {"payload_status", r.payloadStatus}, {"payload", r.payload}};
                          },
                          [](const QuillaneChannelPushResponseSocketException& r) {
                              return kit::Json{{"status", "socket_exception"}, {"exception", r.exception}};
                          },
                          [](const QuillaneChannelPushResponsePushFutureException& r) {
                              return kit::Json{{"status", "push_future_exception"}, {"exception", r.exception}};
                          },
                      },
                      response);
}

QuillaneChannelPushResponse pushResponseFromJson(const kit::Json& json) {
    const auto status = json.value("status", std::string());
    const auto payload = json.contains("payload") ? json["payload"] : kit::Json();
    const auto text = [&](const char* key) { return json.contains(key) && json[key].is_string() ? json[key].get<QString>() : QString(); };
    if (status == "ok") return QuillaneChannelPushResponseSuccess{payload};
    if (status == "error") return QuillaneChannelPushResponseError{payload};
    if (status == "timeout") return QuillaneChannelPushResponseTimeout{};
    if (status == "unknown") {
        std::optional<QString> payloadStatus;
        if (json.contains("payload_status") && json["payload_status"].is_string()) payloadStatus = text("payload_status");
        return QuillaneChannelPushResponseStatusUnknown{payloadStatus, payload};
    }
    if (status == "socket_exception") return QuillaneChannelPushResponseSocketException{text("exception")};
    if (status == "push_future_exception") return QuillaneChannelPushResponsePushFutureException{text("exception")};
    throw kit::StateError(QStringLiteral("Could not deserialize QuillaneChannelPushResponse from json: ") +
                          kit::dumpJsonText(json));
}

EventResponse eventResponseOf(const QuillaneChannelPushResponse& response, const std::vector<int>& extraDiscardCodes) {
    return std::visit(
        Overloaded{
            [](const QuillaneChannelPushResponseSuccess&) { return EventResponse::success(); },
            [&](const QuillaneChannelPushResponseError& r) {
                const auto& error = r.payload.contains("error") ? r.payload["error"] : r.payload;
                const int status = error.is_object() && error.contains("status") && error["status"].is_number_integer()
                                       ? error["status"].get<int>()
                                       : 0;
                if (status == 409) return EventResponse::ignore();
                if (status == 403 || status == 404 || status == 422 ||
                    std::find(extraDiscardCodes.begin(), extraDiscardCodes.end(), status) != extraDiscardCodes.end()) {
                    return EventResponse::discard(status);
                }
                return EventResponse::retry(kit::dumpJsonText(r.payload));
            },
            [](const QuillaneChannelPushResponseTimeout&) { return EventResponse::retry(QStringLiteral("timeout")); },
            [](const QuillaneChannelPushResponseStatusUnknown&) { return EventResponse::retry(QStringLiteral("status unknown")); },
            [](const QuillaneChannelPushResponseSocketException& r) { return EventResponse::retry(r.exception); },
            [](const QuillaneChannelPushResponsePushFutureException& r) { return EventResponse::retry(r.exception); },
        },
        response);
}

QCoro::Task<kit::Json> QuillaneChannel::join() {
    auto reply = co_await channel_->join(defaultTimeout);
    if (!reply.isOk()) throw FailedToJoinChannelException(responseOf(reply));
    co_return reply.response;
}

QCoro::Task<> QuillaneChannel::leave() { co_await channel_->leave(defaultTimeout); }

QCoro::Task<QuillaneChannelPushResponse> QuillaneChannel::push(QString event, kit::Json payload,
                                                               std::optional<std::chrono::milliseconds> timeout) {
    try {
        auto reply = co_await channel_->push(std::move(event), std::move(payload), timeout.value_or(defaultTimeout));
        co_return responseOf(reply);
    } catch (...) {
        co_return QuillaneChannelPushResponsePushFutureException{kit::describeException(std::current_exception())};
    }
}

kit::Stream<kit::Json> QuillaneChannel::watch(const QString& event) {
    auto matching = kit::where(channel_->messages(), [event](const kit::PhoenixMessage& m) { return m.event == event; });
    return kit::map(matching, [](const kit::PhoenixMessage& m) { return m.payload; });
}

}  // namespace quillane
