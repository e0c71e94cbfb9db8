#pragma once

#include "ui/quillane/di/run_app/e2e_probe_commands.h"

namespace quillane {

// {"method": "inputTrace"}: the last pointer presses, releases, context menus, drag events and keys
// the application's widgets received and the keyboard's moves from widget to widget ("focus", its
// "text" naming the widget it left) (oldest first), each with its receiver, its global position,
// the open popup and the pointer's grabber at that moment (and, but for keys, focus and window
// changes, the drags alive), for a test to show what the window made of the input it sent once an
// expected reaction did not come. Recording starts when the commands are made.
ProbeCommands inputTraceProbeCommands();

}  // namespace quillane
