#include "plugins/zyn_native_extensions/zyn_native_extensions_plugin.h"

#include "plugins/engine_context/engine_context_plugin.h"
#include "plugins/zyn_native_extensions/native_engine.h"

#include "kit/engine/engine_instance.h"

extern "C" std::int64_t zyn_native_extensions_init_message_channel_context(void* engine) {
    auto* native = quillane::plugins::NativeEngine::forEngine(static_cast<kit::EngineInstance*>(engine));
    return native ? native->initContext() : 0;
}

extern "C" std::int32_t zyn_native_extensions_stream_write(std::int32_t, const std::uint8_t*, std::int64_t) { return -1; }

extern "C" void zyn_native_extensions_stream_close(std::int32_t, bool) {}

namespace quillane::plugins {

void ZynNativeExtensionsPlugin::registerWithRegistrar(kit::PluginRegistrar& registrar) {
    kit::EngineInstance& engine = registrar.engine();
    engine.object<NativeEngine>([&] { return new NativeEngine(engine, engineHandle(engine)); });
}

}  // namespace quillane::plugins
