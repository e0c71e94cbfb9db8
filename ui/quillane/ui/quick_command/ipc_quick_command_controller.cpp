/*
 * Carries quick command openings between window engines over a method channel. showWindow() sends
 * "show"; an incoming "onShow" becomes an event whose completer holds back the channel's reply
 * until the listener ends that opening. Hidings go to the listener the same way but expect no
 * answer. The engine that owns the window calls setOnShow() to register for these calls.
 */
#include "ui/quillane/ui/quick_command/ipc_quick_command_controller.h"

#include "kit/async/detached.h"
#include "ui/quillane/ipc/ipc_quick_command_handler.h"

#include <QTimer>

#include <utility>

namespace quillane {

namespace {

// Delivers on the next pass of the event loop, so the listener runs after the code that emitted.
template <class T>
void addOnNextPass(const std::shared_ptr<kit::StreamController<T>>& controller, T value) {
    // Holds the stream controller weakly: if it is destroyed before the next pass, the event is
    // dropped.
    QTimer::singleShot(0, [weak = std::weak_ptr(controller), value = std::move(value)]() mutable {
        if (const auto alive = weak.lock()) alive->add(std::move(value));
    });
}

}  // namespace

IpcQuickCommandController::IpcQuickCommandController(EngineContext& context, Services services)
    : services_(std::move(services)),
      channel_(context, kQuickCommandChannel),
      shows_(std::make_shared<kit::StreamController<ShowQuickCommandEvent>>()),
      hides_(std::make_shared<kit::StreamController<HideQuickCommandEvent>>()) {
    channel_.setMethodCallHandler([this](IpcMethodCall call) { return onMethodCall(std::move(call)); });
}

IpcQuickCommandController::~IpcQuickCommandController() = default;

QCoro::Task<> IpcQuickCommandController::showDialog(QWidget* context, bool openedUsingShortcut) {
    if (!services_.showDialog) co_return;
    // The copy lives in the coroutine's frame, so the callable outlasts the wait even if the
    // controller does not.
    const auto show = services_.showDialog;
    co_await show(context, openedUsingShortcut);
}

QCoro::Task<> IpcQuickCommandController::showWindow(bool openedUsingShortcut) {
    auto shown = channel_.invokeMethod(QStringLiteral("show"), panecraft::ValueMap{{"openedUsingShortcut", openedUsingShortcut}});
    co_await std::move(shown);
}

void IpcQuickCommandController::notifyHidden() { addOnNextPass(hides_, HideQuickCommandEvent::instance()); }

void IpcQuickCommandController::setOnShow(std::function<void()> onShow) {
    // Stored before registering, so that an opening that arrives right after the registration
    // finds it.
    onShow_ = std::move(onShow);
    kit::startDetached(channel_.invokeMethod(QStringLiteral("register")));
}

QCoro::Task<IpcValue> IpcQuickCommandController::onMethodCall(IpcMethodCall call) {
    if (call.method != "onShow") return []() -> QCoro::Task<IpcValue> { co_return IpcValue(); }();
    bool openedUsingShortcut = false;
    if (const auto* map = call.arguments.as_map()) {
        if (const auto* flag = map->find_key("openedUsingShortcut"); flag && flag->as_bool()) openedUsingShortcut = *flag->as_bool();
    }
    return showIfAuthenticated(this, openedUsingShortcut);
}

QCoro::Task<IpcValue> IpcQuickCommandController::showIfAuthenticated(IpcQuickCommandController* self, bool openedUsingShortcut) {
    // Signed out, the call is answered at once with an empty value: no event is sent and no window
    // is shown.
    if (!self->services_.accountIdOrNull || !self->services_.accountIdOrNull()) co_return IpcValue();
    // Read before the window comes forward: then this application is in front.
    std::optional<ForegroundApp> app;
    if (self->services_.foregroundApp) app = self->services_.foregroundApp();
    if (app && self->services_.withSourceApp) {
        const auto lookUp = self->services_.withSourceApp;
        ForegroundApp named = co_await lookUp(*app);
        app = std::move(named);
    }
    kit::Completer<void> opening;
    // The event is only queued here, so onShow_ below normally runs before the listener sees it.
    // Completing the event's completer ends the wait below; failing it makes this call fail too.
    addOnNextPass(self->shows_, ShowQuickCommandEvent{app, openedUsingShortcut, opening});
    if (self->onShow_) self->onShow_();
    auto ended = opening.future();
    co_await std::move(ended);
    co_return IpcValue();
}

}  // namespace quillane
