#pragma once

#include "ui/quillane/ipc/server_method_channel.h"

#include <optional>

namespace quillane {

inline constexpr const char* kQuickCommandChannel = "quickCommand";

// The server end of "quickCommand", a relay rather than a service: it remembers the client that
// calls "register" (the quick-command window's engine) and forwards every "show" call, with its
// arguments, to that client as the call "onShow". Every call is answered with nothing; a "show"
// before any "register" goes nowhere.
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
