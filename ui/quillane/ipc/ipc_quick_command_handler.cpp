#include "ui/quillane/ipc/ipc_quick_command_handler.h"

#include "kit/async/detached.h"

namespace quillane {

IpcQuickCommandHandler::IpcQuickCommandHandler(EngineContext& context) : channel_(context, kQuickCommandChannel) {
    channel_.setMethodCallHandler([this](const QString& clientId, IpcMethodCall call) { return onMethodCall(clientId, std::move(call)); });
}

QCoro::Task<IpcValue> IpcQuickCommandHandler::onMethodCall(QString clientId, IpcMethodCall call) {
    if (call.method == "register") {
        registeredClient_ = clientId;
    } else if (call.method == "show" && registeredClient_) {
        // The window's answer is not awaited: the caller only asks for the window to appear.
        kit::startDetached(channel_.invokeMethod(*registeredClient_, QStringLiteral("onShow"), std::move(call.arguments)));
    }
    co_return IpcValue();
}

}  // namespace quillane
