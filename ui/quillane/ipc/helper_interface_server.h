#pragma once

#include "kit/async/clock.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <QUrl>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

inline constexpr const char* kHelperInterfaceChannel = "helper-interface";

// The helper's end of "helper-interface", in the server engine only: it keeps the main
// application's windows that said hello (ending the helper with status 1 when a window of another
// version arrives, and with status 0 one second after the last window has gone), holds each deep
// link until exactly one window fetches it, and tells a closing window whether it is the last.
class HelperInterfaceServer {
public:
    using ExitAction = std::function<void(int status)>;

    // `exit` ends the helper process; by default it ends the application's event loop with the
    // status, which the helper's main returns.
    explicit HelperInterfaceServer(EngineContext& context, ExitAction exit = {});
    ~HelperInterfaceServer();

    // The engine's one instance, made on first use.
    static HelperInterfaceServer& instance(EngineContext& context);

    void setLaunchClientAction(std::function<void()> action) { launchClient_ = std::move(action); }

    // Queues `url` behind the links not yet fetched (windows fetch them in the order they came,
    // so links handed over in quick succession all arrive) and tells every window to fetch one;
    // with no window, keeps it alone and launches the main application, whose window fetches it
    // as its initial route, and stays up until that window's hello (at most 10 s).
    void openDeepLink(const QString& url);

    const std::vector<QString>& clientIds() const { return clientIds_; }

private:
    QCoro::Task<IpcValue> onMethodCall(QString clientId, IpcMethodCall call);
    void maybeQuitIfNoClients();

    std::shared_ptr<kit::Timer> quitTimer_;
    std::optional<QString> clientVersion_;
    std::function<void()> launchClient_;
    std::deque<QString> pendingDeepLinks_;
    // While a launched window is awaited: until when (microseconds of the engine's clock).
    std::optional<std::int64_t> launchedClientDue_;
    ServerMethodChannel channel_;
    std::vector<QString> clientIds_;
    ExitAction exit_;
    bool exiting_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
