#pragma once

#include "kit/engine/engine_instance.h"

#include <QObject>
#include <QPointer>

namespace kit {

// The native root widget of the window an engine draws into. A window engine sets it before it
// launches the engine, so the engine's entry point finds its own window there; engines without a
// window leave it empty. Held weakly: the window may go before the engine does.
struct EngineRootWindow {
    QPointer<QObject> widget;
};

inline EngineRootWindow& rootWindowOf(EngineInstance& engine) {
    return engine.object<EngineRootWindow>([] { return std::make_shared<EngineRootWindow>(); });
}

}  // namespace kit
