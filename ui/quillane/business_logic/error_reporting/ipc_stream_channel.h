#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace quillane {

// The server end of a channel that serves streams and a few method calls: each stream method
// builds its stream from the sink's arguments, one stream per client stream, cancelled with it;
// each answered method awaits its answer to the call's arguments. Another stream method fails
// with "Cannot register event sink handler!"; another method call fails with "Cannot handle
// method call!" (or "Unsupported method"), or is answered with null where the channel's peers
// take that for "not served" (an older helper answering a newer window).
class IpcStreamChannelHandler {
public:
    using StreamStarter = std::function<kit::Stream<IpcValue>(const IpcValue& arguments)>;
    using MethodAnswer = std::function<QCoro::Task<IpcValue>(IpcValue arguments)>;
    // How another method call is answered: "Cannot handle method call!", "Unsupported method",
    // or null.
    enum class MethodCalls { refuse, unsupported, answerNull };
    // How another stream is refused: "Cannot register event sink handler!", "Cannot handle
    // event sink method!", "Unsupported sink method", or not at all (nothing is subscribed, no
    // error is sent).
    enum class OtherStreams { cannotRegister, cannotHandle, unsupported, ignore };

    IpcStreamChannelHandler(EngineContext& context, QString channel, std::map<QString, StreamStarter> streams,
                            MethodCalls methodCalls = MethodCalls::refuse, std::map<QString, MethodAnswer> answers = {},
                            OtherStreams otherStreams = OtherStreams::cannotRegister);

    // Answers `method` with its result already encoded (ServerMethodChannel's encoded handler),
    // in place of an answer of the same name.
    using EncodedAnswer = std::function<QCoro::Task<IpcBytes>(IpcValue arguments)>;
    void answerEncoded(QString method, EncodedAnswer answer);

private:
    void listen(const ServerEventSinkPtr& sink);

    std::map<QString, StreamStarter> streams_;
    std::map<QString, MethodAnswer> answers_;
    OtherStreams otherStreams_;
    // A sink's stream id, client and method: what its id says on this channel, compared id first
    // (ids differ from sink to sink, while the few client ids are long and alike).
    struct SinkKey {
        std::int64_t streamId;
        QString clientId;
        QString method;
        bool operator<(const SinkKey& other) const {
            return std::tie(streamId, clientId, method) < std::tie(other.streamId, other.clientId, other.method);
        }
    };
    static SinkKey keyOf(const ServerMethodChannelEventSink& sink) { return SinkKey{sink.streamId(), sink.clientId(), sink.method()}; }
    std::map<SinkKey, kit::Subscription> subscriptions_;
    ServerMethodChannel channel_;
};

}  // namespace quillane
