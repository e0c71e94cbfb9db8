#pragma once

#include "ui/quillane/di/run_app/window_kind.h"

#include <memory>

namespace panecraft::client {
class WindowState;
}

namespace quillane {

class EngineContext;

// The staff's extra windows, each in an engine of its own, over that engine's container once
// it is up: the feature flags and the notification panel (a 500-wide column on the developer
// windows' frame, 40 more above it for the window buttons) and the showcase (1000 x 600, at
// least 480 x 380; Escape hides it). None for another kind.
std::unique_ptr<panecraft::client::WindowState> makeDeveloperWindow(EngineContext& context, WindowKind kind);

}  // namespace quillane
