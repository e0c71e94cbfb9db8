#pragma once

#include "ui/quillane/ipc/server_method_channel.h"

#include <memory>
#include <optional>

namespace quillane {

inline constexpr const char* kQuickCommandChannel = "quickCommand";

// The server end of "quickCommand", a relay rather than a service: it remembers the client that
// last called "register" (the quick-command window's engine), for the server's life, and
// forwards every "show" call, with its arguments, to that client as the call "onShow". A "show"
// is answered with what "onShow" answers, when that opening ends, or fails as it fails (a newer
// opening; a window engine that is gone fails with the channel's error). A "show" before any
// "register" goes nowhere and is answered with nothing at once, as is every other call.
class IpcQuickCommandHandler {
public:
    explicit IpcQuickCommandHandler(EngineContext& context);

    // The handler the server engine serves the channel with (none before it is made, or in a
    // client engine).
    static std::shared_ptr<IpcQuickCommandHandler> of(EngineContext& context);
    static void provide(EngineContext& context, const std::shared_ptr<IpcQuickCommandHandler>& handler);

    const std::optional<QString>& registeredClient() const { return registeredClient_; }

    // An opening the server engine asks for itself (the quick command's key pressed while the
    // server engine still holds it for the window, which is made after the starting windows'
    // answers): "onShow" to the registered client at once, or to the first client that
    // registers; not answered to anyone. Asked again before a client registers, one opening.
    // Asked of the engine before its handler is made, the handler takes it over.
    void showOnRegisteredClient(bool openedUsingShortcut);
    static void showOnRegisteredClient(EngineContext& context, bool openedUsingShortcut);

private:
    QCoro::Task<IpcValue> onMethodCall(QString clientId, IpcMethodCall call);
    void relayShow(const QString& client, bool openedUsingShortcut);

    ServerMethodChannel channel_;
    std::optional<QString> registeredClient_;
    std::optional<bool> pendingShow_;
};

}  // namespace quillane
