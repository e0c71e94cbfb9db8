#pragma once

#include "plugins/pulse/audio_backend.h"

#include "kit/engine/plugin_registry.h"

#include <memory>

namespace quillane::plugins {

inline constexpr const char* kPermissionsChannel = "com.quillane.zyn_permissions";

// The permissions plug-in of one engine. Nothing asks the user here: a permission is granted
// (0) where its source exists and denied (1) otherwise, so a request answers as a check.
class ZynPermissionsPlugin {
public:
    static void registerWithRegistrar(kit::PluginRegistrar& registrar, std::shared_ptr<AudioBackend> backend);

    explicit ZynPermissionsPlugin(std::shared_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}

    // 0 when the server answers and has a default source, else 1.
    int microphoneStatus();
    // 0 when the server's default sink has a monitor source, else 1.
    int systemAudioStatus();

private:
    std::shared_ptr<AudioBackend> backend_;
};

}  // namespace quillane::plugins
