#pragma once

#include "kit/engine/engine_instance.h"

#include <QObject>
#include <QPointer>

namespace kit {

// The native root widget of the window an engine draws into, and the view inside it that holds
// the engine's content (the root view of the UI program parents itself there and fills it). A
// window engine sets both before it launches the engine, so the engine's entry point finds its
// own window there; engines without a window leave them empty. Held weakly: the window may go
// before the engine does.
struct EngineRootWindow {
    QPointer<QObject> widget;
    QPointer<QObject> view;
};

inline EngineRootWindow& rootWindowOf(EngineInstance& engine) {
    return engine.object<EngineRootWindow>([] { return std::make_shared<EngineRootWindow>(); });
}

}  // namespace kit
