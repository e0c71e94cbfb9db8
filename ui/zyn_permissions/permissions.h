#pragma once

#include "ui/zyn_permissions/zyn_permissions_platform.h"

namespace zyn {

enum class MicrophonePermissionStatus { granted, denied, canAsk, restricted };
enum class SystemAudioPermissionStatus { granted, denied, canAsk };

// The platform-support guard every permission object runs before it asks the plug-in; the
// desktop build supports both permissions, so it passes.
struct Permission {
    static void guardSupport() {}
};

// The microphone permission of one engine. An index outside 0 to 3 throws zyn::IndexError.
class MicrophonePermission {
public:
    explicit MicrophonePermission(kit::EngineInstance& engine) : engine_(&engine) {}

    QCoro::Task<MicrophonePermissionStatus> getStatus() const;
    QCoro::Task<MicrophonePermissionStatus> request() const;
    QCoro::Task<> openMicrophoneSettings() const;

private:
    kit::EngineInstance* engine_;
};

// The system-audio permission of one engine. An index outside 0 to 2 throws zyn::IndexError;
// an error reply of the plug-in reaches the caller unchanged.
class SystemAudioPermission {
public:
    explicit SystemAudioPermission(kit::EngineInstance& engine) : engine_(&engine) {}

    QCoro::Task<SystemAudioPermissionStatus> getStatus() const;
    QCoro::Task<SystemAudioPermissionStatus> request() const;
    QCoro::Task<> openSettingsScreen() const;

private:
    kit::EngineInstance* engine_;
};

}  // namespace zyn
