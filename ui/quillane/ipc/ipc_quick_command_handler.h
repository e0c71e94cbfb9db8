#pragma once

#include "ui/quillane/ipc/server_method_channel.h"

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

    const std::optional<QString>& registeredClient() const { return registeredClient_; }

private:
    QCoro::Task<IpcValue> onMethodCall(QString clientId, IpcMethodCall call);

    ServerMethodChannel channel_;
    std::optional<QString> registeredClient_;
};

}  // namespace quillane
