#pragma once

#include "kit/engine/plugin_registry.h"

#include <cstdint>

// The library's entry points, looked up by name in the running process.
extern "C" {
// Makes the message-channel context of the engine `engine` (a kit::EngineInstance*) and answers
// its id; 0 when the plug-in was not registered with that engine.
__attribute__((visibility("default"))) std::int64_t zyn_native_extensions_init_message_channel_context(void* engine);
// Virtual-file streams: this desktop offers none, so a write answers -1 and a close does nothing.
__attribute__((visibility("default"))) std::int32_t zyn_native_extensions_stream_write(std::int32_t stream, const std::uint8_t* data,
                                                                                      std::int64_t length);
__attribute__((visibility("default"))) void zyn_native_extensions_stream_close(std::int32_t stream, bool discard);
}

namespace quillane::plugins {

// The Linux stand-in of the native-extension library: clipboard, context menus, drag and drop,
// hot keys and keyboard layout over Qt and X11, one state per engine.
class ZynNativeExtensionsPlugin {
public:
    static void registerWithRegistrar(kit::PluginRegistrar& registrar);
};

}  // namespace quillane::plugins
