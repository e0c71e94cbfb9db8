#pragma once

#include <memory>

namespace panecraft::client {
class WindowState;
}

namespace quillane {

class DIContainer;
class EngineContext;

// The quick command's rows: the engine's `QuickCommandController` (the do-nothing one in the
// server engine, the one over the helper's relay in every window engine; lazy) and the
// `QuickCommandViewModel` factory over the use cases.
void registerQuickCommandRows(EngineContext& context, DIContainer& container);

// The helper's quick command window in the engine of `context`, over that engine's container
// once it is up.
std::unique_ptr<panecraft::client::WindowState> makeQuickCommandWindow(EngineContext& context);

}  // namespace quillane
