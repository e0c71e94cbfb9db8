#pragma once

#include "ui/quillane/di/run_app/e2e_probe_commands.h"

namespace quillane {

// {"method": "touch", "steps": [{"id": n, "down" | "move" | "up": [x, y] | "cancel": true, "after": ms}, ...]}:
// fingers on a touch screen, in screen coordinates. Each step waits `after` milliseconds (none:
// at once) after the one before, then puts finger `id` down, moves it or lifts it, the other
// fingers down held still; all of them in the window under the first finger's first point. A
// finger a command leaves down stays down for the next ones (until its window goes). A "cancel"
// step takes every finger down back at once, as the system does (the window gets a TouchCancel).
// The window sees them as a touch screen's points (and Qt makes the primary one a mouse for the
// widgets that take no touches). Answers {"steps": count} once the last step is sent.
ProbeCommands touchProbeCommands();

}  // namespace quillane
