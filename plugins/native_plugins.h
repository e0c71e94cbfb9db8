#pragma once

#include "plugins/pulse/audio_backend.h"

#include "kit/engine/plugin_registry.h"

#include <functional>
#include <memory>

namespace quillane::plugins {

// Registers the system-audio and permissions plug-ins, the engine-context plug-in and the
// native-extension stand-in under the class names of the host's plug-in table
// ("ZynSystemAudioPlugin", "ZynPermissionsPlugin", "EngineContextPlugin",
// "ZynNativeExtensionsPlugin"). Each engine's audio plug-ins get
// their backend from `backend` when the engine registers them; by default the process's
// libpulse connection.
void registerNativePlugins(kit::PluginRegistry& registry,
                           std::function<std::shared_ptr<AudioBackend>()> backend = pulseAudioBackend);

}  // namespace quillane::plugins
