#include "ui/quillane/ipc/ipc_quick_command_handler.h"

#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "kit/async/detached.h"

#include <optional>
#include <utility>

namespace quillane {

namespace {

// The window's failure passed on to the caller as the window raised it: its own message and type
// name, not the relay's wrapping of them.
class RelayedFailure final : public kit::Exception {
public:
    explicit RelayedFailure(const RemoteException& remote) : kit::Exception(remote.message()), typeName_(remote.originalExceptionClass()) {}
    QString typeName() const override { return typeName_; }

private:
    QString typeName_;
};

}  // namespace

namespace {

struct QuickCommandHandlerSlot {
    std::weak_ptr<IpcQuickCommandHandler> handler;
    // An opening asked before the handler was made.
    std::optional<bool> pendingShow;
};

QuickCommandHandlerSlot& slotOf(EngineContext& context) {
    return context.object<QuickCommandHandlerSlot>([] { return std::make_shared<QuickCommandHandlerSlot>(); });
}

}  // namespace

IpcQuickCommandHandler::IpcQuickCommandHandler(EngineContext& context) : channel_(context, kQuickCommandChannel) {
    channel_.setMethodCallHandler([this](const QString& clientId, IpcMethodCall call) { return onMethodCall(clientId, std::move(call)); });
}

std::shared_ptr<IpcQuickCommandHandler> IpcQuickCommandHandler::of(EngineContext& context) {
    const QuickCommandHandlerSlot* slot = context.findObject<QuickCommandHandlerSlot>();
    return slot ? slot->handler.lock() : nullptr;
}

void IpcQuickCommandHandler::provide(EngineContext& context, const std::shared_ptr<IpcQuickCommandHandler>& handler) {
    QuickCommandHandlerSlot& slot = slotOf(context);
    slot.handler = handler;
    if (const std::optional<bool> pending = std::exchange(slot.pendingShow, std::nullopt); pending && handler)
        handler->showOnRegisteredClient(*pending);
}

void IpcQuickCommandHandler::showOnRegisteredClient(EngineContext& context, bool openedUsingShortcut) {
    if (const auto handler = of(context)) handler->showOnRegisteredClient(openedUsingShortcut);
    else slotOf(context).pendingShow = openedUsingShortcut;
}

void IpcQuickCommandHandler::showOnRegisteredClient(bool openedUsingShortcut) {
    if (registeredClient_) relayShow(*registeredClient_, openedUsingShortcut);
    else pendingShow_ = openedUsingShortcut;
}

void IpcQuickCommandHandler::relayShow(const QString& client, bool openedUsingShortcut) {
    // Its end (or a newer opening's failure of it) is the window's own business.
    kit::startDetached(channel_.invokeMethod(client, QStringLiteral("onShow"), panecraft::ValueMap{{"openedUsingShortcut", openedUsingShortcut}}),
                       [](std::exception_ptr) {});
}

QCoro::Task<IpcValue> IpcQuickCommandHandler::onMethodCall(QString clientId, IpcMethodCall call) {
    if (call.method == "register") {
        registeredClient_ = clientId;
        if (const std::optional<bool> pending = std::exchange(pendingShow_, std::nullopt)) relayShow(clientId, *pending);
    } else if (call.method == "show" && registeredClient_) {
        // Answered when that opening of the quick command ends, with the window's answer or its
        // failure (a newer opening, or a window engine that is gone), however long it stays open.
        const QString client = *registeredClient_;
        auto shown = channel_.invokeMethod(client, QStringLiteral("onShow"), std::move(call.arguments));
        IpcValue answer;
        std::optional<RelayedFailure> failed;
        try {
            answer = co_await std::move(shown);
        } catch (const RemoteException& remote) {
            failed.emplace(remote);
        }
        if (failed) throw *failed;
        co_return answer;
    }
    co_return IpcValue();
}

}  // namespace quillane
