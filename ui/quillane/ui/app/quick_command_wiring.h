#pragma once

namespace quillane {

class DIContainer;
class EngineContext;

// The quick command's rows: the engine's `QuickCommandController` (the do-nothing one in the
// server engine, the one over the helper's relay in every window engine; lazy) and the
// `QuickCommandViewModel` factory over the use cases.
void registerQuickCommandRows(EngineContext& context, DIContainer& container);

}  // namespace quillane
