#pragma once

#include "ui/quillane/di/run_app/e2e_probe_commands.h"

namespace quillane {

class EngineContext;

// The probe commands of the screens' probe windows, for the task probe of a window engine; each
// screen family describes its commands beside the window it opens.
ProbeCommands screenProbeCommands(EngineContext& context);

}  // namespace quillane
