#pragma once

// The quick command controller of every window engine: the window opens through the helper's
// "quickCommand" relay ("show" there, "onShow" back to the engine that owns the quick command
// window), the dialog in the asking window. The window's engine registers itself with the relay
// and hands the openings to its content as show and hide events.

#include "kit/async/stream.h"
#include "kit/async/stream_controller.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ui/quick_command/quick_command_controller.h"

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class EngineContext;

class IpcQuickCommandController final : public QuickCommandController {
public:
    struct Services {
        // The signed-in account's id; none while signed out.
        std::function<std::optional<QString>()> accountIdOrNull;
        // The application last in front, as the device reports it.
        std::function<std::optional<ForegroundApp>()> foregroundApp;
        // The application as its registered source app names and draws it; as given without one.
        std::function<QCoro::Task<ForegroundApp>(ForegroundApp)> withSourceApp;
        // Opens the in-app dialog in the window of the context; ends when it has closed.
        std::function<QCoro::Task<>(QWidget*, bool)> showDialog;
    };

    IpcQuickCommandController(EngineContext& context, Services services);
    ~IpcQuickCommandController() override;

    QCoro::Task<> showDialog(QWidget* context, bool openedUsingShortcut) override;
    // Asks the relay to open the window; ends when that opening ends, or at once when no window
    // is registered or nobody is signed in. Fails as the opening fails (a newer one replaced it).
    QCoro::Task<> showWindow(bool openedUsingShortcut) override;
    bool dialogEnabled() const override { return true; }
    bool windowEnabled() const override { return true; }

    // The openings and hidings of the quick command window, each delivered on the next pass of
    // the event loop; one listener (the window's content) each.
    kit::Stream<ShowQuickCommandEvent> onShowNotification() const { return shows_->stream(); }
    kit::Stream<HideQuickCommandEvent> onHideNotification() const { return hides_->stream(); }
    // The window is hiding (it lost the focus, or was asked to close).
    void notifyHidden();

    // Registers this engine as the quick command window's with the relay (not waited for) and
    // keeps what places and shows the window on every opening.
    void setOnShow(std::function<void()> onShow);

private:
    QCoro::Task<IpcValue> onMethodCall(IpcMethodCall call);
    static QCoro::Task<IpcValue> showIfAuthenticated(IpcQuickCommandController* self, bool openedUsingShortcut);

    Services services_;
    ClientMethodChannel channel_;
    std::function<void()> onShow_;
    std::shared_ptr<kit::StreamController<ShowQuickCommandEvent>> shows_;
    std::shared_ptr<kit::StreamController<HideQuickCommandEvent>> hides_;
};

}  // namespace quillane
