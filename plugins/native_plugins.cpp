/*
 * Fills an engine's plug-in registry with named functions that each install one plug-in when an
 * engine registers it.
 */
#include "plugins/native_plugins.h"

#include "plugins/audio_recorder/audio_recorder_plugin.h"
#include "plugins/engine_context/engine_context_plugin.h"
#include "plugins/zyn_native_extensions/zyn_native_extensions_plugin.h"
#include "plugins/zyn_permissions/zyn_permissions_plugin.h"
#include "plugins/zyn_system_audio/zyn_system_audio_plugin.h"

namespace quillane::plugins {

void registerNativePlugins(kit::PluginRegistry& registry, std::function<std::shared_ptr<AudioBackend>()> backend) {
    // Each lambda keeps its own copy of the factory and calls it at registration, so filling the
    // registry opens no sound connection. Whether the plug-ins share a backend is up to the
    // factory.
    registry.registerClass("ZynSystemAudioPlugin", [backend](kit::PluginRegistrar& registrar) {
        ZynSystemAudioPlugin::registerWithRegistrar(registrar, backend());
    });
    registry.registerClass("AudioRecorderPlugin", [backend](kit::PluginRegistrar& registrar) {
        AudioRecorderPlugin::registerWithRegistrar(registrar, backend());
    });
    registry.registerClass("ZynPermissionsPlugin", [backend](kit::PluginRegistrar& registrar) {
        ZynPermissionsPlugin::registerWithRegistrar(registrar, backend());
    });
    // These two need no backend, so their functions are registered directly.
    registry.registerClass("EngineContextPlugin", EngineContextPlugin::registerWithRegistrar);
    registry.registerClass("ZynNativeExtensionsPlugin", ZynNativeExtensionsPlugin::registerWithRegistrar);
}

}  // namespace quillane::plugins
