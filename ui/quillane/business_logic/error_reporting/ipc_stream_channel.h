#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

namespace quillane {

// The server end of a channel that serves only streams: each stream method builds its stream
// from the sink's arguments, one stream per client stream, cancelled with it. Another stream
// method fails with "Cannot register event sink handler!"; a method call fails with "Cannot
// handle method call!", or is answered with null where the channel's peers expect that.
class IpcStreamChannelHandler {
public:
    using StreamStarter = std::function<kit::Stream<IpcValue>(const IpcValue& arguments)>;
    enum class MethodCalls { refuse, answerNull };

    IpcStreamChannelHandler(EngineContext& context, QString channel, std::map<QString, StreamStarter> streams,
                            MethodCalls methodCalls = MethodCalls::refuse);

private:
    void listen(const ServerEventSinkPtr& sink);

    std::map<QString, StreamStarter> streams_;
    std::map<QString, kit::Subscription> subscriptions_;
    ServerMethodChannel channel_;
};

}  // namespace quillane
