#pragma once

// Puts an engine on the in-process relay as the server engine (the helper's) or as a window's
// client engine, with the matching isolate info, for benchmarks that cross the IPC.

#include "kit/engine/engine_instance.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/tests/in_process_relay.h"

namespace bench {

inline quillane::EngineContext& attachToRelay(quillane::testing::InProcessRelay& relay, kit::EngineInstance& engine, bool isServer) {
    using quillane::IsolateInfo;
    using quillane::Module;
    if (isServer) {
        relay.attachServer(engine);
    } else {
        relay.attachClient(engine);
    }
    quillane::EngineContext& context = quillane::EngineContext::attach(engine);
    context.setIsolateInfo(IsolateInfo{isServer ? Module::zynhelper : Module::quillane, false, isServer ? 1 : 2, isServer});
    return context;
}

}  // namespace bench
