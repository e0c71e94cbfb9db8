#include "host/common/window_engines.h"

#include "host/panecraft/shell/context.h"

namespace quillane::host {

panecraft::Result<panecraft::EngineHandle> create_window_engine(const panecraft::ContextRef& context,
                                                               std::optional<panecraft::EngineHandle> parent, bool) {
    std::optional<panecraft::WindowHandle> parent_window;
    (void)parent;  // windows made here have no parent window
    // The window stays hidden until the UI program shows it; the helper's server window never is.
    auto window = context->window_manager.borrow_mut()->create_window(panecraft::Value(), parent_window);
    if (!window) return std::unexpected(window.error());
    auto engine = context->window_manager.borrow()->get_engine_for_window(*window);
    if (!engine) return std::unexpected(panecraft::Error::invalid_engine_handle());
    return *engine;
}

WindowLookup shell_window_lookup(panecraft::Context context) {
    return [context](std::int64_t handle) -> QWidget* {
        auto live = context.get();
        if (!live) return nullptr;
        return (*live)->window_manager.borrow()->get_platform_window(panecraft::WindowHandle{handle});
    };
}

}  // namespace quillane::host
