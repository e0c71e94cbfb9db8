#pragma once

#include "ui/quillane/di/ipc_di_configuration.h"

#include "host/panecraft/codec/value.h"
#include "kit/async/stream_controller.h"

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace kit {
class EngineInstance;
}

namespace quillane {

class EngineContext;

inline constexpr const char* kAppNotificationsChannel = "zynshell/app-notifications";

// The application that became frontmost ("application-changed"). Text form "<name> (<bundleId>)".
struct AppInfo {
    QString name;
    QString bundleId;
    std::optional<QByteArray> icon;  // PNG
    QString toString() const { return QStringLiteral("%1 (%2)").arg(name, bundleId); }
    bool operator==(const AppInfo&) const = default;
};

// What start-up leaves in the engine's context for the windows and screens.
struct EngineStartState {
    // The main window's action that shows and activates it; a dock reopen runs it.
    std::function<void()> reopenAction;
    kit::StreamController<AppInfo> currentAppInfo{kit::StreamKind::Broadcast};

    static EngineStartState& of(EngineContext& context);
};

struct AppStartOptions {
    // The cloud back-end project's web API key (a build setting).
    QString webApiKey;
    ServerConfigurationPaths serverPaths;
};

// The engine start-up, in this order: the engine's role from the host; in the server engine the
// helper-interface server (its launch-client action and the host's pending launch URL), in a
// client engine the helper-interface client (which connects and says hello); the role
// configuration; the host's application notifications; the dependency container.
QCoro::Task<> startEngine(EngineContext& context, AppStartOptions options);

// The UI program's entry point, handed to the host for every engine: makes the engine's
// context, installs its error hook and runs startEngine without waiting. Uncaught errors are
// printed until the engine's error-reporting service exists, then reported to it.
void runApp(kit::EngineInstance& engine);

// Handles one host notification map {"event", "detail", "appInfo"}.
void onAppNotification(EngineContext& context, const panecraft::Value& notification);

}  // namespace quillane
