/*
 * Turns the byte messenger into method calls, single messages and event streams, using the
 * standard method codec. Outgoing requests go through exchange(), which pairs a send with an
 * awaitable answer; invoke() adds the envelope rules and also carries the listen and cancel calls
 * of event streams. Incoming calls and messages are decoded in the installed handler and answered
 * by detached coroutines that own the reply. Zero bytes mean no answer to a call, but the end of
 * the stream as an event.
 */
#include "kit/engine/basic_message_channel.h"
#include "kit/engine/event_channel.h"
#include "kit/engine/method_channel.h"

#include "kit/codec/standard_codec.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"

#include <vector>

namespace kit {

using panecraft::MethodCall;
using panecraft::StandardMethodCodec;
using panecraft::Value;

namespace {

// The explicit length keeps text that follows an embedded zero byte.
QString fromUtf8(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

// Sends bytes and waits for the answer, decoded from the messenger's bytes where they lie rather
// than from a copy (an answer can be megabytes). `decode` sees no bytes when nobody answered.
template <class T, class Decode>
QCoro::Task<T> exchange(BinaryMessenger* messenger, std::string channel, MessageBytes message, Decode decode) {
    Completer<T> answer;
    messenger->send(channel, std::move(message),
                    [answer, decode](const MessageBytes& reply) mutable { answer.completeWith([&] { return decode(reply); }); });
    co_return co_await answer.future();
}

// An answered envelope, or none when nobody answered.
struct EnvelopeReply {
    bool answered = false;
    // Empty while answered is true means that bytes came back but did not decode as an envelope.
    std::optional<panecraft::MethodCallResult> result;
};

// Zero bytes throw MissingPluginException, undecodable bytes throw PlatformException with code
// invalid_envelope, an error envelope throws PlatformException with its own code, and a success
// envelope gives its value. The strings are taken by value because method and channel are still
// read after the wait.
QCoro::Task<Value> invoke(BinaryMessenger* messenger, std::string channel, std::string method, Value arguments) {
    // Tasks are made in their own statement and then awaited: g++ 12 destroys some temporaries
    // of a co_await expression twice.
    const MethodCall call{method, std::move(arguments)};
    MessageBytes request = StandardMethodCodec::encode_method_call_shared(call);
    auto exchanged = exchange<EnvelopeReply>(messenger, channel, std::move(request), [](const MessageBytes& reply) {
        return reply.empty() ? EnvelopeReply{} : EnvelopeReply{true, StandardMethodCodec::decode_envelope_shared(reply)};
    });
    EnvelopeReply reply = co_await std::move(exchanged);
    if (!reply.answered) throw MissingPluginException(method, channel);
    auto& result = reply.result;
    if (!result) throw PlatformException("invalid_envelope", "The answer to " + method + " is not an envelope");
    if (!*result) throw PlatformException(result->error().code, result->error().message, result->error().details);
    co_return std::move(**result);
}

// The coroutine owns its copy of the handler, since a handler that is itself a coroutine may use
// its captures after suspending, when the channel's handler may have been replaced. An exception
// of a type not caught here destroys the reply unsent, which answers with zero bytes.
QCoro::Task<> answerCall(MethodChannel::Handler handler, MethodCall call, BinaryReply reply) {
    try {
        auto answered = handler(std::move(call));
        Value result = co_await std::move(answered);
        reply.send(StandardMethodCodec::encode_success_envelope_shared(result));
    } catch (const PlatformException& error) {
        reply.send(StandardMethodCodec::encode_error_envelope(
            error.code(), error.errorMessage() ? std::optional<std::string_view>(*error.errorMessage()) : std::nullopt,
            error.details()));
    } catch (const MissingPluginException&) {
        // Dropping the reply answers with zero bytes.
    } catch (const std::exception& error) {
        reply.send(StandardMethodCodec::encode_error_envelope("error", std::string_view(error.what()), Value()));
    }
}

// Unlike answerCall(), nothing is caught: an exception ends the coroutine before send(), and the
// reply's destructor answers.
QCoro::Task<> answerMessage(BasicMessageChannel::Handler handler, Value message, BinaryReply reply) {
    auto answered = handler(std::move(message));
    Value result = co_await std::move(answered);
    reply.send(StandardMethodCodec::encode_message_shared(result));
}

// The listeners of one receiveBroadcastStream: one platform subscription for all of them.
struct EventListeners : std::enable_shared_from_this<EventListeners> {
    BinaryMessenger* messenger;
    std::string channel;
    Value arguments;
    // Going from zero to one entry subscribes and going back to zero cancels; with two listeners,
    // the first to leave sends nothing.
    std::vector<std::shared_ptr<StreamSink<Value>>> sinks;

    void start(const std::shared_ptr<StreamSink<Value>>& sink) {
        sinks.push_back(sink);
        // Weak, because this object holds the sink and the sink holds this callback, so a strong
        // pointer would close a cycle. The raw pointer is only compared, never followed.
        sink->addResource(Subscription([weak = weak_from_this(), raw = sink.get()] {
            if (auto self = weak.lock()) self->stop(raw);
        }));
        if (sinks.size() != 1) return;
        // Installed before listen is sent, so that an early event finds a handler. It holds a
        // strong reference until stop() removes it.
        messenger->setMessageHandler(channel, [self = shared_from_this()](const MessageBytes& bytes, BinaryReply) { self->onEvent(bytes); });
        startDetached(listen(shared_from_this()));
    }

    void stop(StreamSink<Value>* sink) {
        std::erase_if(sinks, [sink](const auto& s) { return s.get() == sink; });
        if (!sinks.empty()) return;
        // This drops the handler's strong reference; the pointer locked by the sink's callback
        // keeps the object alive until stop() returns.
        messenger->setMessageHandler(channel, {});
        startDetached(cancel(messenger, channel));
    }

    void onEvent(const MessageBytes& bytes) {
        // A copy, because a listener may leave while it is being told, and stop() would then erase
        // from the vector being walked.
        const auto current = sinks;
        if (bytes.empty()) {
            for (const auto& sink : current) sink->close();
            return;
        }
        auto event = StandardMethodCodec::decode_envelope_shared(bytes);
        if (!event) return;
        for (const auto& sink : current) {
            if (*event) {
                sink->add(**event);
            } else {
                sink->addError(std::make_exception_ptr(
                    PlatformException(event->error().code, event->error().message, event->error().details)));
            }
        }
    }

    static QCoro::Task<> listen(std::shared_ptr<EventListeners> self) {
        try {
            auto listened = invoke(self->messenger, self->channel, std::string("listen"), self->arguments);
            co_await std::move(listened);
        } catch (...) {
            // Read after the wait, so listeners that joined while listen was pending get the error
            // too.
            const auto current = self->sinks;
            for (const auto& sink : current) sink->addError(std::current_exception());
        }
    }

    static QCoro::Task<> cancel(BinaryMessenger* messenger, std::string channel) {
        try {
            auto cancelled = invoke(messenger, channel, std::string("cancel"), Value());
            co_await std::move(cancelled);
        } catch (...) {
            // The stream has no listener left to tell.
        }
    }
};

}  // namespace

// The base class is initialised first, so the text is built before the arguments are moved into
// the members. Code busy without a message gives a text starting PlatformException(busy, null.
PlatformException::PlatformException(std::string code, std::optional<std::string> message, Value details)
    : Exception(fromUtf8("PlatformException(" + code + ", " + message.value_or("null") + ", " + details.debug() + ")")),
      code_(std::move(code)),
      errorMessage_(std::move(message)),
      details_(std::move(details)) {}

QString PlatformException::typeName() const { return QStringLiteral("PlatformException"); }

MissingPluginException::MissingPluginException(const std::string& method, const std::string& channel)
    : Exception(fromUtf8("No implementation found for method " + method + " on channel " + channel)) {}

QString MissingPluginException::typeName() const { return QStringLiteral("MissingPluginException"); }

QCoro::Task<Value> MethodChannel::invokeMethod(std::string method, Value arguments) const {
    return invoke(messenger_, name_, std::move(method), std::move(arguments));
}

void MethodChannel::setMethodCallHandler(Handler handler) const {
    if (!handler) {
        messenger_->setMessageHandler(name_, {});
        return;
    }
    messenger_->setMessageHandler(name_, [handler = std::move(handler)](const MessageBytes& bytes, BinaryReply reply) {
        auto call = StandardMethodCodec::decode_method_call_shared(bytes);
        if (!call) return;  // an undecodable call is answered with zero bytes
        // Detached, so a slow call does not hold up the next one, and answers may go out in a
        // different order from the calls.
        startDetached(answerCall(handler, std::move(*call), std::move(reply)));
    });
}

QCoro::Task<Value> BasicMessageChannel::send(Value message) const {
    MessageBytes request = StandardMethodCodec::encode_message_shared(message);
    // Copied out so that nothing after the wait touches the channel object, which may be gone by
    // then.
    BinaryMessenger* messenger = messenger_;
    std::string channel = name_;
    // A caller cannot tell a failed answer from a genuine Null.
    auto exchanged = exchange<Value>(messenger, std::move(channel), std::move(request), [](const MessageBytes& reply) {
        return StandardMethodCodec::decode_message_shared(reply).value_or(Value());
    });
    co_return co_await std::move(exchanged);
}

void BasicMessageChannel::setMessageHandler(Handler handler) const {
    if (!handler) {
        messenger_->setMessageHandler(name_, {});
        return;
    }
    messenger_->setMessageHandler(name_, [handler = std::move(handler)](const MessageBytes& bytes, BinaryReply reply) {
        auto message = StandardMethodCodec::decode_message_shared(bytes);
        if (!message) return;
        startDetached(answerMessage(handler, std::move(*message), std::move(reply)));
    });
}

Stream<Value> EventChannel::receiveBroadcastStream(Value arguments) const {
    // Made anew on each call, so listeners share a subscription within one returned stream, not
    // across streams.
    auto listeners = std::make_shared<EventListeners>();
    listeners->messenger = messenger_;
    listeners->channel = name_;
    listeners->arguments = std::move(arguments);
    return Stream<Value>::create(true, [listeners](const std::shared_ptr<StreamSink<Value>>& sink) { listeners->start(sink); });
}

}  // namespace kit
