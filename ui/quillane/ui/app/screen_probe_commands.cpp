#include "ui/quillane/ui/app/screen_probe_commands.h"

#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ui/app/smart_field_probe.h"

namespace quillane {

ProbeCommands screenProbeCommands(EngineContext& context) {
    ProbeCommands commands;
    commands.merge(smartFieldProbeCommands(context));
    return commands;
}

}  // namespace quillane
