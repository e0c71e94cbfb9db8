/*
 * Answers method calls and starts streams on one channel, looking both up by method name in maps
 * given at construction. A new event sink leads to its starter, whose stream is piped into the
 * sink by serveStream, and the resulting subscription is held under the sink's key until the
 * client cancels. Names found in neither map are treated as the two policy enums say.
 */
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"

#include "ui/quillane/business_logic/error_reporting/ipc_stream_serving.h"
#include "ui/quillane/ipc/ipc_refusals.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

IpcStreamChannelHandler::IpcStreamChannelHandler(EngineContext& context, QString channel, std::map<QString, StreamStarter> streams,
                                                 MethodCalls methodCalls, std::map<QString, MethodAnswer> answers,
                                                 OtherStreams otherStreams)
    : streams_(std::move(streams)), answers_(std::move(answers)), otherStreams_(otherStreams), channel_(context, std::move(channel)) {
    channel_.setMethodCallHandler([this, methodCalls](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> {
        // Registered answers come first; the policy applies only to names that are not in the map.
        const auto answer = answers_.find(call.method);
        if (answer != answers_.end()) {
            // A copy: the handler may go while the answer is awaited.
            const MethodAnswer answering = answer->second;
            co_return co_await answering(std::move(call.arguments));
        }
        if (methodCalls == MethodCalls::unsupported) throw unsupportedMethod(call.method);
        if (methodCalls == MethodCalls::answerNull) co_return IpcValue();
        throw cannotHandleMethodCall(call.method);
    });
    // Cancelling finds the subscription by the same key that listen stored it under. Erasing a key
    // that was never stored, as after a refused stream, does nothing.
    channel_.setEventSinkHandlers([this](const ServerEventSinkPtr& sink) { listen(sink); },
                                  [this](const ServerEventSinkPtr& sink) { subscriptions_.erase(keyOf(*sink)); });
}

void IpcStreamChannelHandler::answerEncoded(QString method, EncodedAnswer answer) {
    channel_.setEncodedMethodCallHandler(std::move(method), [answer = std::move(answer)](const QString&, IpcMethodCall call) {
        return answer(std::move(call.arguments));
    });
}

void IpcStreamChannelHandler::listen(const ServerEventSinkPtr& sink) {
    // A starter may throw, for instance on bad arguments. The client then receives that as a
    // stream error followed by the end of the stream, and the exception does not escape into the
    // channel's callback.
    try {
        const auto starter = streams_.find(sink->method());
        if (starter == streams_.end()) {
            if (otherStreams_ == OtherStreams::ignore) return;
            if (otherStreams_ == OtherStreams::cannotHandle) throw cannotHandleEventSinkMethod(sink->method());
            if (otherStreams_ == OtherStreams::unsupported) throw unsupportedSinkMethod(sink->method());
            throw cannotRegisterEventSinkHandler(sink->method());
        }
        // The streams already carry IpcValue, so the conversion hands each value through
        // unchanged.
        subscriptions_[keyOf(*sink)] = serveStream(starter->second(sink->arguments()), sink, [](const IpcValue& value) { return value; });
    } catch (...) {
        sink->addError(std::current_exception());
        sink->close();
    }
}

}  // namespace quillane
