#pragma once

#include "ui/quillane/di/ipc_di_configuration.h"
#include "ui/quillane/di/run_app/e2e_probe_commands.h"
#include "ui/quillane/di/run_app/window_kind.h"

#include "kit/codec/value.h"
#include "kit/async/stream_controller.h"

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>
#include <memory>
#include <optional>

class QWidget;

namespace kit {
class EngineInstance;
}
namespace panecraft::client {
class WindowState;
}

namespace quillane {

class DeepLinkRouteInfoProvider;
class DIContainer;
class EngineContext;
class ErrorReportingService;

inline constexpr const char* kAppNotificationsChannel = "zynshell/app-notifications";

// The application that became frontmost ("application-changed"). Text form "<name> (<bundleId>)".
struct AppInfo {
    QString name;
    QString bundleId;
    std::optional<QByteArray> icon;  // PNG
    QString toString() const { return QStringLiteral("%1 (%2)").arg(name, bundleId); }
    bool operator==(const AppInfo&) const = default;
};

// What the screens above the composition root add to every engine the program starts; the
// screens' own entry (ui/quillane/ui/app) fills it, and each field is optional.
struct RunAppHooks {
    // The probe commands of the screens (their probe windows), asked once the window engine's
    // container is up and merged into the task probe's commands when the probe is on.
    std::function<ProbeCommands(EngineContext& context)> probeCommands;
    // The main window's content (the application root), built when the window is; none: an
    // empty page in the window's theme.
    std::function<QWidget*(EngineContext& context, QWidget* parent)> mainWindowContent;
    // The quick command window's state, made in the engine the helper starts for that window;
    // none: the window stays empty and the server engine does not create it.
    std::function<std::unique_ptr<panecraft::client::WindowState>(EngineContext& context)> quickCommandWindow;
    // Run by the server engine as its start begins (the quick command window is made once the
    // windows starting beside it have been answered): holds the window's key until the window's
    // engine does, a press meanwhile making the window as soon as the start allows
    // (`makeWindowNow`) and opening it; none: presses before the window's engine holds the key go
    // to whichever window has focus.
    std::function<QCoro::Task<>(EngineContext& context, kit::EngineInstance& engine, std::function<void()> makeWindowNow)> holdQuickCommandKey;
    // The staff's extra windows by kind (feature flags, notifications, showcase), made in the
    // engine that shows each; none (or none for a kind): the window stays empty and hidden.
    std::function<std::unique_ptr<panecraft::client::WindowState>(EngineContext& context, WindowKind kind)> developerWindow;
    // Rows of the screens' view models, added to every engine's container right after it is set up.
    std::function<void(EngineContext& context, DIContainer& container)> containerRows;
    // Whether a deep link's host is the first segment of a route ("quillane://quick-create?mode=list"
    // is the route "/quick-create?mode=list"); none: a link's route is its path alone.
    std::function<bool(const QString& host)> namesRoute;
    // The main window's style comes from its content: its window buttons start out of sight.
    bool contentMovesWindowButtons = false;
};

// What start-up leaves in the engine's context for the windows and screens.
struct EngineStartState {
    // The main window's action that shows and activates it; a dock reopen runs it.
    std::function<void()> reopenAction;
    kit::StreamController<AppInfo> currentAppInfo{kit::StreamKind::Broadcast};
    // The engine's error reporter: unset until error reporting has been initialised.
    std::shared_ptr<ErrorReportingService> errorReporter;
    // The window builder: the kind of window this engine shows for its window's init data.
    std::function<WindowKind(const panecraft::Value& initData)> windowKind;
    // The router's route information (the initial path, then the deep links) once the
    // application is launched. Each change shows and activates the engine's window.
    std::shared_ptr<DeepLinkRouteInfoProvider> routeInfo;
    // Set by the engine's window once it exists.
    std::function<void()> showAndActivateWindow;
    // The engine itself, for its root view (set by runApp; none for engines started otherwise).
    kit::EngineInstance* engine = nullptr;
    // What the screens gave runApp.
    RunAppHooks hooks;
    // The kind of the window this engine shows, once its init data arrived.
    std::optional<WindowKind> shownKind;
    // Runs `listener` with the engine's window kind once it is known (at once when it is).
    void whenWindowKindKnown(std::function<void(WindowKind)> listener);
    void windowKindKnown(WindowKind kind);
    std::vector<std::function<void(WindowKind)>> windowKindListeners;
    bool launched = false;
    // Runs `listener` once the application is launched (at once when it is).
    void whenLaunched(std::function<void()> listener);
    std::vector<std::function<void()>> launchListeners;

    static EngineStartState& of(EngineContext& context);
};

struct AppStartOptions {
    // The cloud back-end project's web API key (a build setting).
    QString webApiKey;
    ServerConfigurationPaths serverPaths;
    // The feedback board a "/frill" deep link opens when it names no "redirect" (a setting).
    QString defaultFeedbackBoard;
};

// The engine start-up, in this order: the start-up logger; the application-support folder; the
// engine's role from the host; in the server engine the helper-interface server (its
// launch-client action and the host's pending launch URL), in a client engine the
// helper-interface client (which connects and says hello); the role configuration; the host's
// application notifications and the window builder; the desktop Google sign-in; then
// mainCommon.
QCoro::Task<> startEngine(EngineContext& context, AppStartOptions options);

// The start-up common to both roles, in this order: logging, the over-the-air translations, the
// cloud back-end (when `initializeCloudServices`, the server engine), the dependency container,
// error reporting (from then on the engine's error reporter), the initial path and the route
// information with the deep links.
QCoro::Task<> mainCommon(EngineContext& context, DIConfiguration configuration, bool initializeCloudServices,
                         AppStartOptions options);

// The UI program's entry point for every engine: makes the engine's context, keeps the screens'
// hooks in it, installs its error hook and runs startEngine without waiting.
void runApp(kit::EngineInstance& engine, RunAppHooks hooks = {});

// The engine's handling of an uncaught error: printed with its text on the console until the
// engine has an error reporter, then reported to it.
void reportUncaught(EngineContext& context, std::exception_ptr error);

// Handles one host notification map {"event", "detail", "appInfo"}.
void onAppNotification(EngineContext& context, const panecraft::Value& notification);

}  // namespace quillane
