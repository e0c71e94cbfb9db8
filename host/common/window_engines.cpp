#include "host/common/window_engines.h"

#include "host/panecraft/shell/context.h"

namespace quillane::host {

panecraft::Result<panecraft::EngineHandle> create_window_engine(const panecraft::ContextRef& context,
                                                               std::optional<panecraft::EngineHandle> parent, bool) {
    auto engines = context->engine_manager.borrow_mut();
    auto engine = engines->create_engine(parent);
    if (!engine) return engine;
    if (auto launched = engines->launch_engine(*engine); !launched) return std::unexpected(launched.error());
    return engine;
}

WindowLookup shell_window_lookup(panecraft::Context) {
    return [](std::int64_t) -> QWidget* { return nullptr; };
}

}  // namespace quillane::host
