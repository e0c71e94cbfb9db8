#include "ui/quillane/ui/app/screen_probe_commands.h"

#include "ui/quillane/ipc/engine_context.h"

namespace quillane {

ProbeCommands screenProbeCommands(EngineContext& context) {
    (void)context;
    ProbeCommands commands;
    return commands;
}

}  // namespace quillane
