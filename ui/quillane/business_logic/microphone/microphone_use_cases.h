#pragma once

// What the dictation and meeting screens ask of the microphone and of the system's audio output:
// each use case holds its engine's service and hands one call to it. A window's engine has the
// working services, the server engine the no-op ones.
#include "ui/quillane/business_logic/microphone/microphone_service.h"
#include "ui/quillane/business_logic/microphone/system_audio_service.h"

#include "kit/async/stream.h"

#include <QByteArray>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

// The microphone permission as the permissions plug-in answers it now.
class CheckMicrophonePermissionUseCase {
public:
    explicit CheckMicrophonePermissionUseCase(std::shared_ptr<MicrophoneService> microphone) : microphone_(std::move(microphone)) {}
    QCoro::Task<zyn::MicrophonePermissionStatus> call() const { return microphone_->permissionStatus(); }

private:
    std::shared_ptr<MicrophoneService> microphone_;
};

// Asks for the microphone (the system may ask the user) and answers the resulting status.
class RequestMicrophonePermissionUseCase {
public:
    explicit RequestMicrophonePermissionUseCase(std::shared_ptr<MicrophoneService> microphone) : microphone_(std::move(microphone)) {}
    QCoro::Task<zyn::MicrophonePermissionStatus> call() const { return microphone_->askForPermission(); }

private:
    std::shared_ptr<MicrophoneService> microphone_;
};

// Opens the system settings' microphone privacy page.
class OpenMicrophoneAppSettingsUseCase {
public:
    explicit OpenMicrophoneAppSettingsUseCase(std::shared_ptr<MicrophoneService> microphone) : microphone_(std::move(microphone)) {}
    QCoro::Task<> call() const { return microphone_->openAppSettings(); }

private:
    std::shared_ptr<MicrophoneService> microphone_;
};

// Starts a recording and answers its stream of PCM chunks; fails with
// MicrophonePermissionException without the grant and MicrophoneBusyException while recording.
class StartMicrophoneStreamUseCase {
public:
    explicit StartMicrophoneStreamUseCase(std::shared_ptr<MicrophoneService> microphone) : microphone_(std::move(microphone)) {}
    QCoro::Task<kit::Stream<QByteArray>> call() const { return microphone_->start(); }

private:
    std::shared_ptr<MicrophoneService> microphone_;
};

// Ends the recording (its stream is done) once the recorder has stopped.
class StopMicrophoneStreamUseCase {
public:
    explicit StopMicrophoneStreamUseCase(std::shared_ptr<MicrophoneService> microphone) : microphone_(std::move(microphone)) {}
    QCoro::Task<> call() const { return microphone_->stop(); }

private:
    std::shared_ptr<MicrophoneService> microphone_;
};

class PauseMicrophoneStreamUseCase {
public:
    explicit PauseMicrophoneStreamUseCase(std::shared_ptr<MicrophoneService> microphone) : microphone_(std::move(microphone)) {}
    QCoro::Task<> call() const { return microphone_->pause(); }

private:
    std::shared_ptr<MicrophoneService> microphone_;
};

class ResumeMicrophoneStreamUseCase {
public:
    explicit ResumeMicrophoneStreamUseCase(std::shared_ptr<MicrophoneService> microphone) : microphone_(std::move(microphone)) {}
    QCoro::Task<> call() const { return microphone_->resume(); }

private:
    std::shared_ptr<MicrophoneService> microphone_;
};

class CheckSystemAudioPermissionUseCase {
public:
    explicit CheckSystemAudioPermissionUseCase(std::shared_ptr<SystemAudioService> systemAudio) : systemAudio_(std::move(systemAudio)) {}
    QCoro::Task<zyn::SystemAudioPermissionStatus> call() const { return systemAudio_->checkPermissionStatus(); }

private:
    std::shared_ptr<SystemAudioService> systemAudio_;
};

class RequestSystemAudioPermissionUseCase {
public:
    explicit RequestSystemAudioPermissionUseCase(std::shared_ptr<SystemAudioService> systemAudio)
        : systemAudio_(std::move(systemAudio)) {}
    QCoro::Task<zyn::SystemAudioPermissionStatus> call() const { return systemAudio_->requestPermission(); }

private:
    std::shared_ptr<SystemAudioService> systemAudio_;
};

// Opens the system settings' audio-capture privacy page.
class OpenSystemAudioAppSettingsUseCase {
public:
    explicit OpenSystemAudioAppSettingsUseCase(std::shared_ptr<SystemAudioService> systemAudio) : systemAudio_(std::move(systemAudio)) {}
    QCoro::Task<> call() const { return systemAudio_->openAppSettings(); }

private:
    std::shared_ptr<SystemAudioService> systemAudio_;
};

// Starts capturing what the computer plays and the microphone beside it.
class StartSystemAudioUseCase {
public:
    explicit StartSystemAudioUseCase(std::shared_ptr<SystemAudioService> systemAudio) : systemAudio_(std::move(systemAudio)) {}
    QCoro::Task<kit::Stream<zyn::AudioContainer>> call() const { return systemAudio_->start(); }

private:
    std::shared_ptr<SystemAudioService> systemAudio_;
};

class StopSystemAudioUseCase {
public:
    explicit StopSystemAudioUseCase(std::shared_ptr<SystemAudioService> systemAudio) : systemAudio_(std::move(systemAudio)) {}
    QCoro::Task<> call() const { return systemAudio_->stop(); }

private:
    std::shared_ptr<SystemAudioService> systemAudio_;
};

// The system-audio permission while the user may be granting it in the system settings. Over the
// working service: a check every second, the first one second after the listen, one check at a
// time in order, and a status only when it differs from the one before (a failed check is an
// error event; the checks go on). Over any other service: an empty broadcast stream. The ticks
// come from the timers of the context current at listen.
class WatchSystemAudioPermissionUseCase {
public:
    explicit WatchSystemAudioPermissionUseCase(std::shared_ptr<SystemAudioService> systemAudio) : systemAudio_(std::move(systemAudio)) {}
    kit::Stream<zyn::SystemAudioPermissionStatus> call() const;

private:
    std::shared_ptr<SystemAudioService> systemAudio_;
};

}  // namespace quillane
