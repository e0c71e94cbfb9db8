#include "plugins/engine_context/engine_context_plugin.h"

#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"

#include <atomic>
#include <map>
#include <mutex>

namespace quillane::plugins {
namespace {

// Handles of the live engines. Engines live on the GUI thread, but a native library may ask from
// any thread, so the table is locked.
struct HandleTable {
    std::mutex mutex;
    std::map<std::int64_t, kit::EngineInstance*> engines;
    std::atomic<std::int64_t> next{1};
};

HandleTable& table() {
    static HandleTable instance;
    return instance;
}

// Kept by the engine: its handle, withdrawn from the table when the engine's objects go.
struct EngineHandleSlot {
    std::int64_t handle;
    explicit EngineHandleSlot(kit::EngineInstance& engine) : handle(table().next.fetch_add(1)) {
        std::lock_guard lock(table().mutex);
        table().engines[handle] = &engine;
    }
    ~EngineHandleSlot() {
        std::lock_guard lock(table().mutex);
        table().engines.erase(handle);
    }
};

}  // namespace

std::int64_t engineHandle(kit::EngineInstance& engine) {
    return engine.object<EngineHandleSlot>([&] { return new EngineHandleSlot(engine); }).handle;
}

kit::EngineInstance* engineForHandle(std::int64_t handle) {
    std::lock_guard lock(table().mutex);
    auto it = table().engines.find(handle);
    return it == table().engines.end() ? nullptr : it->second;
}

void EngineContextPlugin::registerWithRegistrar(kit::PluginRegistrar& registrar) {
    const std::int64_t handle = engineHandle(registrar.engine());
    kit::MethodChannel(registrar.messenger(), kEngineContextChannel)
        .setMethodCallHandler([handle](panecraft::MethodCall call) -> QCoro::Task<panecraft::Value> {
            if (call.method == "getEngineHandle") co_return panecraft::Value(handle);
            throw kit::MissingPluginException(call.method, kEngineContextChannel);
        });
}

}  // namespace quillane::plugins
