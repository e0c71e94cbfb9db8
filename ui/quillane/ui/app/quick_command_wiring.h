#pragma once

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace kit {
class EngineInstance;
}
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

// The server engine's hold of the quick command's key, from the start of its engine (done once
// the key is held) until the window's own engine takes it over (the newest registration of a
// combination takes its presses): a press meanwhile is tracked as the window's own are (once the
// container is up), makes the window as soon as it can be and opens it once the window has
// registered. Only where keys are grabbed (X11): a desktop portal's shortcut is the window's.
QCoro::Task<> holdQuickCommandKey(EngineContext& context, kit::EngineInstance& engine, std::function<void()> makeWindowNow);

}  // namespace quillane
