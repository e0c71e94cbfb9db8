#pragma once

#include "host/panecraft/shell/context_ref.h"
#include "host/panecraft/shell/engine_manager.h"
#include "host/panecraft/shell/error.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace quillane::host {

// Creates a window with null initialisation data and no parent through the shell's window
// manager, and returns its engine. `hidden` marks the helper's server window, which is never
// shown (windows stay hidden until their UI program shows them).
panecraft::Result<panecraft::EngineHandle> create_window_engine(const panecraft::ContextRef& context,
                                                               std::optional<panecraft::EngineHandle> parent, bool hidden);

// The native window of a window handle, or none; the window channels look windows up through it.
using WindowLookup = std::function<QWidget*(std::int64_t window_handle)>;
// The shell's window manager's lookup.
WindowLookup shell_window_lookup(panecraft::Context context);

}  // namespace quillane::host
