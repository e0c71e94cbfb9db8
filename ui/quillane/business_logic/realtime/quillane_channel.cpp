/*
 * Sends pushes to one Phoenix channel, turns their outcomes into values, and streams the server's
 * messages back. A push is measured first: one over its event's limit is answered locally with a
 * 413 error, while the others go to the channel and pass through mapResponse, which turns replies
 * and exceptions alike into a QuillaneChannelPushResponse. From that variant eventResponseOf
 * chooses between success, ignore, discard and retry. Joining shares mapResponse but throws unless
 * the answer is ok. The watch streams filter the channel's messages by topic and event name.
 */
#include "ui/quillane/business_logic/realtime/quillane_channel.h"

#include "ui/quillane/business_logic/realtime/phoenix_quillane_channel.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "kit/phoenix/phoenix_socket.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/stream_operators.h"

namespace quillane {

namespace {
// Inherits the call operator of each lambda given, so std::visit picks the one for the alternative
// held. None of the visits below has a catch-all lambda, so a new alternative in the variant stops
// them from compiling until it is handled.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// Lets Overloaded{...} take its template arguments from the lambdas in the braces, whose types
// cannot be written out.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

// Subtracts the envelope because the backend's bound is on the whole message while callers measure
// the payload alone: 4194304 - 4096 = 4190208 bytes for a change, 67108864 - 4096 = 67104768 for a
// request for events.
std::size_t maxPushPayloadBytes(const QString& event) {
    // "Request" and "Events" have 7 + 6 = 13 characters, so more than 13 demands a kind between
    // them: "RequestTaskEvents" gets the large bound, a bare "RequestEvents" the ordinary one.
    const bool requestsEvents = event.size() > 13 && event.startsWith(QLatin1String("Request")) && event.endsWith(QLatin1String("Events"));
    return (requestsEvents ? kMaxRealtimeEventRequestBytes : kMaxRealtimeMessageBytes) - kRealtimeMessageEnvelopeBytes;
}

// Has the same nesting as a backend error, so eventResponseOf and isPushTooLargeResponse read it
// without a special case. push also takes its log message from the detail text, so that key must
// stay a string.
QuillaneChannelPushResponseError pushTooLargeResponse(std::size_t bytes, std::size_t limit) {
    const QString detail = QStringLiteral("The change takes %1 bytes; the server takes at most %2 bytes in one message.")
                               .arg(bytes)
                               .arg(limit);
    return QuillaneChannelPushResponseError{kit::Json{
        {"error", {{"status", kPushTooLargeStatus}, {"title", "Content Too Large"}, {"detail", detail.toStdString()}}}}};
}

// Checks the shape at each level before reading deeper, so a null payload, an "error" that is
// plain text or a status such as "413" in quotes gives false instead of throwing.
bool isPushTooLargeResponse(const QuillaneChannelPushResponseError& response) {
    const kit::Json& payload = response.payload;
    if (!payload.is_object() || !payload.contains("error") || !payload["error"].is_object()) return false;
    const kit::Json& error = payload["error"];
    return error.contains("status") && error["status"].is_number_integer() && error["status"].get<int>() == kPushTooLargeStatus;
}

// The status words are the format pushResponseFromJson reads; change a word or key in both, or
// responses already written can no longer be read.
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

// Reverses pushResponseToJson by its status word. Missing details are tolerated: no payload
// becomes JSON null, and an exception that is not text becomes a null string. A missing or
// unlisted status is not, and ends in the StateError below.
QuillaneChannelPushResponse pushResponseFromJson(const kit::Json& json) {
    const auto status = json.value("status", std::string());
    const auto payload = json.contains("payload") ? json["payload"] : kit::Json();
    const auto text = [&](const char* key) { return json.contains(key) && json[key].is_string() ? json[key].get<QString>() : QString(); };
    if (status == "ok") return QuillaneChannelPushResponseSuccess{payload};
    if (status == "error") return QuillaneChannelPushResponseError{payload};
    if (status == "timeout") return QuillaneChannelPushResponseTimeout{};
    if (status == "unknown") {
        std::optional<QString> payloadStatus;
        // Anything but text leaves the optional empty, which keeps "no status given" apart from an
        // empty status.
        if (json.contains("payload_status") && json["payload_status"].is_string()) payloadStatus = text("payload_status");
        return QuillaneChannelPushResponseStatusUnknown{payloadStatus, payload};
    }
    if (status == "socket_exception") return QuillaneChannelPushResponseSocketException{text("exception")};
    if (status == "push_future_exception") return QuillaneChannelPushResponsePushFutureException{text("exception")};
    throw kit::StateError(QStringLiteral("Could not deserialize QuillaneChannelPushResponse from json: ") +
                          kit::dumpJsonText(json));
}

// Decides the fate of the event behind a push. Success, ignore and discard are answers the server
// or the size check has given; whatever leaves the outcome open is retried, with a text saying
// why.
EventResponse eventResponseOf(const QuillaneChannelPushResponse& response, const std::vector<int>& extraDiscardCodes) {
    return std::visit(
        Overloaded{
            [](const QuillaneChannelPushResponseSuccess&) { return EventResponse::success(); },
            [&](const QuillaneChannelPushResponseError& r) {
                // Accepts the status nested or at the top: {"error": {"status": 422}} gives
                // discard(422) and {"status": 409} gives ignore. {"error": "busy"} has no status
                // to read, so it counts as 0 and, unless 0 is among the extra codes, is retried
                // with the whole payload as reason.
                const auto& error = r.payload.contains("error") ? r.payload["error"] : r.payload;
                const int status = error.is_object() && error.contains("status") && error["status"].is_number_integer()
                                       ? error["status"].get<int>()
                                       : 0;
                if (status == 409) return EventResponse::ignore();
                // The local 413 belongs here because the same payload would be refused again at
                // each retry.
                if (status == 403 || status == 404 || status == 422 || status == kPushTooLargeStatus ||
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

QString pushResponseText(const QuillaneChannelPushResponse& response) {
    return std::visit(
        Overloaded{
            [](const QuillaneChannelPushResponseSuccess& r) {
                return QStringLiteral("QuillaneChannelPushResponseSuccess{payload: %1}").arg(kit::dumpJsonText(r.payload));
            },
            [](const QuillaneChannelPushResponseError& r) {
                return QStringLiteral("QuillaneChannelPushResponseError{payload: %1}").arg(kit::dumpJsonText(r.payload));
            },
            [](const QuillaneChannelPushResponseTimeout&) { return QStringLiteral("QuillaneChannelPushResponseTimeout"); },
            [](const QuillaneChannelPushResponseStatusUnknown& r) {
                // Both values go into one arg call, which fills the places in a single pass. With
                // chained calls a "%2" inside the status text would be taken for the payload's
                // place.
                return QStringLiteral("QuillaneChannelPushResponseStatusUnknown{status: %1, payload: %2}")
                    .arg(r.payloadStatus.value_or(QStringLiteral("null")), kit::dumpJsonText(r.payload));
            },
            [](const QuillaneChannelPushResponseSocketException& r) {
                return QStringLiteral("QuillaneChannelPushResponseSocketException{exception: %1}").arg(r.exception);
            },
            [](const QuillaneChannelPushResponsePushFutureException& r) {
                return QStringLiteral("QuillaneChannelPushResponsePushFutureException{exception: %1}").arg(r.exception);
            },
        },
        response);
}

// The fallback for channels that have only parsed payloads: it writes each one out again.
// PhoenixQuillaneChannel overrides it to pass on the frame's own text where there is one.
kit::Stream<QByteArray> QuillaneChannel::watchText(const QString& eventName) {
    return kit::map(watch(eventName), [](const kit::Json& payload) { return QByteArray::fromStdString(kit::dumpJson(payload)); });
}

// Checks the type as well as the key, so {"user_id": 42} fails with the FormatException just as {}
// does.
UserPresenceData UserPresenceData::fromJson(const kit::Json& json) {
    if (!json.is_object() || !json.contains("user_id") || !json["user_id"].is_string()) {
        throw kit::FormatException(QStringLiteral("UserPresenceData needs a text \"user_id\""), kit::dumpJsonText(json));
    }
    return {json["user_id"].get<QString>()};
}

// Builds the tracker on the very channel it is given. watchUserPresences goes through a factory,
// so another tracker can be put in its place.
PhoenixQuillaneChannel::PresenceFactory PhoenixQuillaneChannel::defaultPresenceFactory() {
    return [](std::shared_ptr<kit::PhoenixChannel> channel) { return std::make_shared<kit::PhoenixPresence>(std::move(channel)); };
}

// The breadcrumb goes first so that the report that follows has its context. The error's text and
// fingerprint stay constant; the topic, params, status and payload that vary are in the breadcrumb
// alone.
void PhoenixQuillaneChannel::logUnknownResponse(const kit::PhoenixReply& reply) {
    const QString text = QStringLiteral("PhoenixQuillaneChannel._mapResponse() received unknown response");
    errorReporting_->leaveBreadcrumb(text, kWebsocketBreadcrumbCategory,
                                     kit::Json{{"topic", topic()},
                                               {"params", channel_->params()},
                                               {"status", reply.status},
                                               {"payload", reply.response}});
    errorReporting_->report(std::make_exception_ptr(kit::StateError(text)), {"phoenix", "response", "unknown"});
}

// Awaits a reply and gives a value for each way it can end, which is what lets push promise not to
// fail. An exception is kept past the first handler, reported once whatever its type, then
// rethrown only to sort it: a PhoenixException becomes a socket exception, the rest a push future
// exception.
QCoro::Task<QuillaneChannelPushResponse> PhoenixQuillaneChannel::mapResponse(QCoro::Task<kit::PhoenixReply> pending) {
    std::exception_ptr failure;
    try {
        const auto reply = co_await std::move(pending);
        if (reply.isError()) co_return QuillaneChannelPushResponseError{reply.response};
        if (reply.isTimeout()) co_return QuillaneChannelPushResponseTimeout{};
        if (reply.isOk()) co_return QuillaneChannelPushResponseSuccess{reply.response};
        logUnknownResponse(reply);
        co_return QuillaneChannelPushResponseStatusUnknown{reply.status, reply.response};
    } catch (...) {
        failure = std::current_exception();
    }
    errorReporting_->report(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const kit::PhoenixException&) {
        co_return QuillaneChannelPushResponseSocketException{kit::describeException(failure)};
    } catch (...) {
        co_return QuillaneChannelPushResponsePushFutureException{kit::describeException(failure)};
    }
}

// Since the reply goes through mapResponse, an exception while joining has already been reported
// when FailedToJoinChannelException is thrown with the mapped response inside.
QCoro::Task<kit::Json> PhoenixQuillaneChannel::join() {
    auto response = co_await mapResponse(channel_->join(defaultTimeout));
    if (auto* ok = std::get_if<QuillaneChannelPushResponseSuccess>(&response)) co_return std::move(ok->payload);
    throw FailedToJoinChannelException(response);
}

QCoro::Task<> PhoenixQuillaneChannel::leave() {
    try {
        auto reply = co_await channel_->leave(defaultTimeout);
        // Thrown only to reach the handler below, so that a timeout is reported in the same way as
        // a failed leave and neither gets to the caller.
        if (reply.isTimeout()) throw kit::StateError(QStringLiteral("Leaving %1 timed out").arg(topic()));
    } catch (...) {
        errorReporting_->report(std::current_exception());
    }
}

// Measures the payload as UTF-8 bytes, not characters, and before it is moved into the channel. An
// oversized push comes back as an ordinary error response, so callers need no separate path for
// it.
QCoro::Task<QuillaneChannelPushResponse> PhoenixQuillaneChannel::push(QString event, kit::Json payload,
                                                                      std::optional<std::chrono::milliseconds> timeout) {
    // A payload the backend could never take is not sent: it would close the connection.
    const std::size_t bytes = kit::dumpJsonText(payload).toUtf8().size();
    const std::size_t limit = maxPushPayloadBytes(event);
    // A payload of exactly the limit is still sent: for a change 4190208 bytes pass and 4190209
    // are refused.
    if (bytes > limit) {
        QuillaneChannelPushResponseError refused = pushTooLargeResponse(bytes, limit);
        // The listener hears of the refusal before the warning is awaited, so slow logging does
        // not hold it up.
        if (refused_) refused_(event);
        if (errorReporting_) {
            const QString message = QStringLiteral("A %1 push on %2 was refused for good: ").arg(event, topic()) +
                                    QString::fromStdString(refused.payload["error"]["detail"].get<std::string>());
            const QStringList fingerprint{QStringLiteral("realtime"), QStringLiteral("push"), QStringLiteral("too large")};
            // The message, the fingerprint and the task are named locals, so they live in the
            // coroutine's frame until the await has ended.
            auto reporting = errorReporting_->logWarning(message, fingerprint);
            co_await std::move(reporting);
        }
        co_return refused;
    }
    // Without a timeout the 10 s default becomes 10000 ms. The channel gets the original event and
    // payload, as the measuring above worked on a copy in text form.
    co_return co_await mapResponse(channel_->push(std::move(event), std::move(payload), timeout.value_or(defaultTimeout)));
}

// Topic and event name are captured by value because the filter runs long after this call has
// returned. The topic is compared too, so a message for another topic with the same event name is
// dropped.
kit::Stream<kit::Json> PhoenixQuillaneChannel::watch(const QString& eventName) {
    auto matching = kit::where(channel_->messages(), [topic = topic(), eventName](const kit::PhoenixMessage& m) {
        return m.topic == topic && m.event == eventName;
    });
    return kit::Stream<kit::Json>::create(true, [matching](const std::shared_ptr<kit::StreamSink<kit::Json>>& sink) {
        // The sink is given the subscription, whose callbacks need the sink. A strong pointer in
        // them would close that circle and keep both alive after the listener has gone.
        std::weak_ptr<kit::StreamSink<kit::Json>> weak = sink;
        sink->addResource(matching.listen(
            [weak](const kit::PhoenixMessage& m) {
                auto s = weak.lock();
                if (!s) return;
                // The text is looked at before the null check, so a frame kept as text is not
                // mistaken for one without payload.
                if (!m.payloadText.isEmpty()) {
                    // A frame whose payload came as text, read for a listener of the tree.
                    try {
                        s->add(kit::parseJson(m.payloadText));
                    } catch (...) {
                        // A payload that cannot be parsed becomes an error on the stream; the
                        // subscription stays and later messages still arrive.
                        s->addError(std::current_exception());
                    }
                } else if (m.payload.is_null()) {
                    s->addError(std::make_exception_ptr(kit::FormatException(QStringLiteral("A message without payload"), m.event)));
                } else {
                    s->add(m.payload);
                }
            },
            [weak](std::exception_ptr error) {
                if (auto s = weak.lock()) s->addError(std::move(error));
            },
            [weak] {
                if (auto s = weak.lock()) s->close();
            }));
    });
}

// Hands over a kept frame's text without parsing it, so malformed JSON shows up in the reader and
// not here. Unlike watch, it does not turn a null payload into an error but writes it out as JSON.
kit::Stream<QByteArray> PhoenixQuillaneChannel::watchText(const QString& eventName) {
    return kit::map(kit::where(channel_->messages(),
                               [topic = topic(), eventName](const kit::PhoenixMessage& m) { return m.topic == topic && m.event == eventName; }),
                    [](const kit::PhoenixMessage& m) {
                        return m.payloadText.isEmpty() ? QByteArray::fromStdString(kit::dumpJson(m.payload)) : m.payloadText;
                    });
}

kit::Stream<std::vector<UserPresenceData>> PhoenixQuillaneChannel::watchUserPresences() {
    using Users = std::vector<UserPresenceData>;
    // Keeps the subject and the tracker that feeds it under one owner, shared by the stream and
    // its listeners.
    struct Live {
        kit::BehaviorSubject<Users> subject;
        std::shared_ptr<kit::PhoenixPresence> presence;
    };
    auto live = std::make_shared<Live>();
    live->presence = presenceFactory_(channel_);
    // The tracker is a member of Live and stores this callback, so it may hold Live only weakly; a
    // strong pointer would keep both alive for good.
    live->presence->onSync([weak = std::weak_ptr<Live>(live)] {
        auto self = weak.lock();
        // A sync that arrives after the last cancel finds no tracker and is dropped.
        if (!self || !self->presence) return;
        Users present;
        for (const auto& entry : self->presence->list()) {
            // The latest connection's meta speaks for the user.
            const auto& meta = entry.metas.back();
            // Falls back to the entry's key: a last meta of {"user_id": "u7"} gives "u7", while {}
            // under the key "k1" gives "k1".
            const bool hasUser = meta.is_object() && meta.contains("user_id") && meta["user_id"].is_string();
            present.push_back({hasUser ? meta["user_id"].get<QString>() : entry.key});
        }
        // Sends the full list and not the difference, so a listener can replace what it had.
        self->subject.add(present);
    });
    // The last listener's cancel disposes of the tracker.
    live->subject.setOnCancel([weak = std::weak_ptr<Live>(live)] {
        // The subject that stores this callback is itself part of Live, hence the weak pointer
        // again.
        if (auto self = weak.lock()) self->presence.reset();
    });
    return kit::Stream<Users>::create(true, [live](const std::shared_ptr<kit::StreamSink<Users>>& sink) {
        std::weak_ptr<kit::StreamSink<Users>> weak = sink;
        sink->addResource(live->subject.stream().listen(
            [weak](const Users& users) {
                if (auto s = weak.lock()) s->add(users);
            },
            [weak](std::exception_ptr error) {
                if (auto s = weak.lock()) s->addError(std::move(error));
            }));
        // An empty subscription whose only work is its capture: it keeps Live, and with it the
        // tracker, alive while the sink does, even if the caller has let go of the stream.
        sink->addResource(kit::Subscription([live] {}));
    });
}

}  // namespace quillane
