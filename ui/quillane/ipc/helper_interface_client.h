#pragma once

#include "kit/async/stream_controller.h"
#include "ui/quillane/ipc/client_method_channel.h"

#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

namespace quillane {

// A window's end of "helper-interface", in client engines only. In an engine of the main
// application it says hello with the application's version when made and after every
// (re)connection, so a restarted helper learns its windows again.
class HelperInterfaceClient {
public:
    using CloseRequest = std::monostate;

    // `version` gives the application's "<version>+<build number>" text (by default the
    // application's own).
    explicit HelperInterfaceClient(EngineContext& context, std::function<QString()> version = {});
    ~HelperInterfaceClient();

    // The engine's one instance, made on first use.
    static HelperInterfaceClient& instance(EngineContext& context);

    // Sends "hello" without waiting (queued until connected).
    void hello();
    // The helper's pending deep link, which the helper forgets; none in a helper engine.
    QCoro::Task<std::optional<QUrl>> getPendingDeepLink();
    QCoro::Task<bool> isLastClientWindow();

    kit::Stream<QUrl> onDeepLink() const { return deepLinks_.stream(); }
    kit::Stream<CloseRequest> onCloseRequested() const { return closeRequests_.stream(); }

private:
    QCoro::Task<IpcValue> onMethodCall(IpcMethodCall call);
    bool isQuillaneEngine() const;

    EngineContext& context_;
    kit::StreamController<QUrl> deepLinks_{kit::StreamKind::Broadcast};
    kit::StreamController<CloseRequest> closeRequests_{kit::StreamKind::Broadcast};
    ClientMethodChannel channel_;
    std::function<QString()> version_;
    int observer_ = -1;
};

}  // namespace quillane
