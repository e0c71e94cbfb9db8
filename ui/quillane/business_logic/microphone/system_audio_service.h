#pragma once

#include "ui/zyn_permissions/permissions.h"
#include "ui/zyn_system_audio/zyn_system_audio_platform.h"

#include "kit/async/stream.h"

#include <qcoro/qcorotask.h>

namespace quillane {

// The capture of what the computer plays beside the microphone, for meeting recordings.
class SystemAudioService {
public:
    virtual ~SystemAudioService() = default;

    virtual QCoro::Task<kit::Stream<zyn::AudioContainer>> start() = 0;
    virtual QCoro::Task<> stop() = 0;
    virtual QCoro::Task<zyn::SystemAudioPermissionStatus> checkPermissionStatus() = 0;
    virtual QCoro::Task<zyn::SystemAudioPermissionStatus> requestPermission() = 0;
    virtual QCoro::Task<> openAppSettings() = 0;
};

// The windows' system audio, over the system-audio plug-in's client; failures of the plug-in
// reach the caller unchanged.
class ZynSystemAudioService final : public SystemAudioService {
public:
    ZynSystemAudioService(zyn::ZynSystemAudio systemAudio, zyn::SystemAudioPermission permission)
        : systemAudio_(systemAudio), permission_(permission) {}

    QCoro::Task<kit::Stream<zyn::AudioContainer>> start() override { return systemAudio_.start(); }
    QCoro::Task<> stop() override { return systemAudio_.stop(); }
    QCoro::Task<zyn::SystemAudioPermissionStatus> checkPermissionStatus() override { return permission_.getStatus(); }
    QCoro::Task<zyn::SystemAudioPermissionStatus> requestPermission() override { return permission_.request(); }
    QCoro::Task<> openAppSettings() override { return permission_.openSettingsScreen(); }

private:
    zyn::ZynSystemAudio systemAudio_;
    zyn::SystemAudioPermission permission_;
};

// The server engine's system audio: an empty stream, and both permission queries answer denied.
class NoopSystemAudioService final : public SystemAudioService {
public:
    QCoro::Task<kit::Stream<zyn::AudioContainer>> start() override;
    QCoro::Task<> stop() override;
    QCoro::Task<zyn::SystemAudioPermissionStatus> checkPermissionStatus() override;
    QCoro::Task<zyn::SystemAudioPermissionStatus> requestPermission() override;
    QCoro::Task<> openAppSettings() override;
};

}  // namespace quillane
