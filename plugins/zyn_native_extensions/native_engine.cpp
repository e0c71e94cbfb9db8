/*
 * Holds the native-extension state of one engine and lets other code find it from the engine
 * instance through a process-wide table. Construction only enters the table; the channels start
 * working when initContext builds the clipboard, menu, hot-key and drag services. Those services
 * come back to this object for their channels and for the registered data providers.
 */
#include "plugins/zyn_native_extensions/native_engine.h"

#include "plugins/zyn_native_extensions/native_clipboard.h"
#include "plugins/zyn_native_extensions/native_context_menus.h"
#include "plugins/zyn_native_extensions/native_drag_drop.h"
#include "plugins/zyn_native_extensions/native_hot_keys.h"

#include "kit/engine/engine_instance.h"
#include "kit/engine/platform_exception.h"

#include <map>
#include <mutex>

namespace quillane::plugins {

using panecraft::Value;

namespace {

// The mutex covers the map only, not the lifetime of the objects it points to.
struct EngineTable {
    std::mutex mutex;
    std::map<kit::EngineInstance*, NativeEngine*> engines;
};

EngineTable& engines() {
    static EngineTable table;
    return table;
}

}  // namespace

NativeEngine::NativeEngine(kit::EngineInstance& engine, std::int64_t handle) : engine_(engine), handle_(handle) {
    std::lock_guard lock(engines().mutex);
    engines().engines[&engine] = this;
}

NativeEngine::~NativeEngine() {
    // Expires the token before the services go, so their pending callbacks see the engine as gone.
    // The services are then destroyed in the reverse of the order initContext made them, so drag
    // and drop, which uses the clipboard, goes before it.
    alive_.reset();
    dragDrop_.reset();
    hotKeys_.reset();
    menus_.reset();
    clipboard_.reset();
    std::lock_guard lock(engines().mutex);
    engines().engines.erase(&engine_);
}

NativeEngine* NativeEngine::forEngine(kit::EngineInstance* engine) {
    std::lock_guard lock(engines().mutex);
    auto it = engines().engines.find(engine);
    return it == engines().engines.end() ? nullptr : it->second;
}

// Makes a new channel object on each call; the full name identifies it, such as
// "zyn_native_extensions/DragManager".
kit::MethodChannel NativeEngine::channel(const std::string& name) const {
    return kit::MethodChannel(engine_.binaryMessenger(), kNativeChannelPrefix + name);
}

std::int64_t NativeEngine::initContext() {
    // Later calls only return the handle, so existing services and providers survive a repeated
    // initialisation.
    if (!initialized_) {
        initialized_ = true;
        channel("DataProviderManager").setMethodCallHandler([this](panecraft::MethodCall call) -> QCoro::Task<Value> {
            if (call.method == "registerDataProvider") {
                if (!call.arguments.as_map()) throw kit::PlatformException("invalid_argument", "a provider is a map");
                co_return Value(registerProvider(std::move(call.arguments)));
            }
            if (call.method == "unregisterDataProvider") {
                if (const auto* id = call.arguments.as_i64()) unregisterProvider(*id);
                co_return Value();
            }
            // Virtual-file answers of the program: nothing here asks for virtual files.
            co_return Value();
        });
        clipboard_ = std::make_unique<NativeClipboard>(*this);
        menus_ = std::make_unique<NativeContextMenus>(*this);
        hotKeys_ = std::make_unique<NativeHotKeys>(*this);
        dragDrop_ = std::make_unique<NativeDragDrop>(*this);
    }
    return handle_;
}

std::int64_t NativeEngine::registerProvider(Value provider) {
    // Ids start at 1 and are not reused after a provider is removed, so an old id cannot reach a
    // newer provider.
    const std::int64_t id = nextProviderId_++;
    providers_.emplace(id, std::move(provider));
    return id;
}

// The pointer stays valid while other providers come and go, but not once this id is unregistered.
const Value* NativeEngine::provider(std::int64_t id) const {
    auto it = providers_.find(id);
    return it == providers_.end() ? nullptr : &it->second;
}

}  // namespace quillane::plugins
