#include "ui/quillane/ui/app/run_quillane_app.h"

#include "ui/quillane/di/run_app/run_app.h"
#include "ui/quillane/ui/app/screen_probe_commands.h"

namespace quillane {

void runQuillaneApp(kit::EngineInstance& engine) {
    RunAppHooks hooks;
    hooks.probeCommands = &screenProbeCommands;
    runApp(engine, std::move(hooks));
}

}  // namespace quillane
