/*
 * Starts the engine with the hooks that the screens provide: window contents, the quick command
 * window and its key, developer windows, probe commands and route names. Everything is filled in
 * before runApp takes over, and the hooks capture nothing, so they hold no state of a particular
 * engine.
 */
#include "ui/quillane/ui/app/run_quillane_app.h"

#include "ui/quillane/di/run_app/run_app.h"
#include "ui/quillane/ui/app/container_rows.h"
#include "ui/quillane/ui/app/quick_command_wiring.h"
#include "ui/quillane/ui/app/developer_windows_wiring.h"
#include "ui/panecraft/window_widget.h"
#include "ui/quillane/ui/app/quillane_app.h"
#include "ui/quillane/ui/app/routes/routes.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/ui/app/screen_probe_commands.h"

namespace quillane {

void runQuillaneApp(kit::EngineInstance& engine) {
    RunAppHooks hooks;
    hooks.probeCommands = &screenProbeCommands;
    hooks.containerRows = &registerScreenRows;
    hooks.mainWindowContent = [](EngineContext& context, QWidget* parent) -> QWidget* { return new QuillaneApp(context, parent); };
    hooks.contentMovesWindowButtons = true;
    hooks.quickCommandWindow = &makeQuickCommandWindow;
    hooks.holdQuickCommandKey = &holdQuickCommandKey;
    hooks.developerWindow = &makeDeveloperWindow;
    hooks.namesRoute = &isRouteName;
    // The launch link of a cold start routes by the same names as the deep links that come later.
    setDeepLinkRouteNames(&isRouteName);
    // The hooks are moved away here, so a new one has to be set above this call.
    runApp(engine, std::move(hooks));
}

}  // namespace quillane
