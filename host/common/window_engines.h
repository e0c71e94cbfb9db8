#pragma once

#include "host/panecraft/shell/context_ref.h"
#include "host/panecraft/shell/engine_manager.h"
#include "host/panecraft/shell/error.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quillane::host {

// Until the window shell has its window manager, a window is its engine: this creates and
// launches the engine that a window would get (with no initialisation data). `hidden` marks the
// helper's server window, which is never shown.
panecraft::Result<panecraft::EngineHandle> create_window_engine(const panecraft::ContextRef& context,
                                                               std::optional<panecraft::EngineHandle> parent, bool hidden);

// The native window of a window handle, or none; the window channels look windows up through it.
using WindowLookup = std::function<QWidget*(std::int64_t window_handle)>;
// The shell's lookup; it finds nothing until the shell's window manager exists.
WindowLookup shell_window_lookup(panecraft::Context context);

}  // namespace quillane::host
