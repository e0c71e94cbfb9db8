#pragma once

#include "plugins/pulse/audio_backend.h"

#include "kit/engine/plugin_registry.h"

#include <QString>

#include <memory>

namespace quillane::plugins {

inline constexpr const char* kPermissionsChannel = "com.quillane.zyn_permissions";

// The setting that names a permissions file (see ZynPermissionsPlugin).
inline constexpr const char* kPermissionsFileVariable = "QUILLANE_PERMISSIONS_FILE";

// The permissions plug-in of one engine. Nothing asks the user here: a permission is granted
// (0) where its source exists and denied (1) otherwise, so a request answers as a check.
//
// A permissions file, when one is named, decides instead: a JSON object whose "microphone" and
// "systemAudio" hold "granted", "denied", "canAsk" or (the microphone only) "restricted", read
// at each check; a key it lacks falls back to the source. A request while a permission reads
// "canAsk" writes "granted" for it, as a user answering the system's prompt would. Opening a
// settings page only logs that it would open.
class ZynPermissionsPlugin {
public:
    // The file comes from QUILLANE_PERMISSIONS_FILE (none when unset or empty).
    static void registerWithRegistrar(kit::PluginRegistrar& registrar, std::shared_ptr<AudioBackend> backend);
    static void registerWithRegistrar(kit::PluginRegistrar& registrar, std::shared_ptr<AudioBackend> backend, QString permissionsFile);

    explicit ZynPermissionsPlugin(std::shared_ptr<AudioBackend> backend, QString permissionsFile = {})
        : backend_(std::move(backend)), file_(std::move(permissionsFile)) {}

    // The file's status, else 0 when the server answers and has a default source, else 1.
    int microphoneStatus();
    // The file's status, else 0 when the server's default sink has a monitor source, else 1.
    int systemAudioStatus();
    // A check that, from "canAsk" in the file, grants first.
    int requestMicrophone();
    int requestSystemAudio();

private:
    int sourceMicrophoneStatus();
    int sourceSystemAudioStatus();
    int request(const char* key, int (ZynPermissionsPlugin::*check)());

    std::shared_ptr<AudioBackend> backend_;
    QString file_;
};

}  // namespace quillane::plugins
