#pragma once

#include "ui/zyn_audio_recorder/audio_recorder.h"
#include "ui/zyn_permissions/permissions.h"

#include "kit/async/exception.h"
#include "kit/async/stream.h"
#include "kit/async/subscription.h"

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

enum class MicrophoneState { recording, paused, stopped };

// Thrown by start() when the microphone permission does not grant access.
class MicrophonePermissionException : public kit::Exception {
public:
    MicrophonePermissionException() : Exception(QStringLiteral("Microphone permission is not granted")) {}
    QString typeName() const override { return QStringLiteral("MicrophonePermissionException"); }
    // "MicrophonePermissionException: Microphone permission is not granted"
    QString toString() const { return typeName() + QStringLiteral(": ") + message(); }
};

// Thrown by start() while this service is recording.
class MicrophoneBusyException : public kit::Exception {
public:
    MicrophoneBusyException() : Exception(QStringLiteral("Microphone is busy")) {}
    QString typeName() const override { return QStringLiteral("MicrophoneBusyException"); }
    // "MicrophoneBusyException: Microphone is busy"
    QString toString() const { return typeName() + QStringLiteral(": ") + message(); }
};

// The microphone as the dictation and meeting use cases see it.
class MicrophoneService {
public:
    virtual ~MicrophoneService() = default;

    virtual void initialize() = 0;
    // The recording's stream of PCM chunks (16-bit, 16 kHz, mono).
    virtual QCoro::Task<kit::Stream<QByteArray>> start() = 0;
    virtual QCoro::Task<> pause() = 0;
    virtual QCoro::Task<> resume() = 0;
    virtual QCoro::Task<> stop() = 0;
    virtual QCoro::Task<zyn::MicrophonePermissionStatus> askForPermission() = 0;
    virtual QCoro::Task<zyn::MicrophonePermissionStatus> permissionStatus() = 0;
    virtual QCoro::Task<> openAppSettings() = 0;
};

// The windows' microphone: an audio recorder of the window's engine and the microphone
// permission. Its state follows the recorder's reported states only, never the calls.
class ZynMicrophoneService final : public MicrophoneService {
public:
    // How every recording is made.
    static zyn::RecordConfig recordConfig();

    ZynMicrophoneService(std::unique_ptr<zyn::AudioRecorder> recorder, zyn::MicrophonePermission permission);
    ~ZynMicrophoneService() override;

    // Follows the recorder's states (pause → paused, record → recording, stop → stopped).
    void initialize() override;
    // Requests the permission (the system may ask the user), then refuses while recording with
    // MicrophoneBusyException; a start while paused ends that recording and begins a new one.
    QCoro::Task<kit::Stream<QByteArray>> start() override;
    // Pauses unless paused (also when stopped: the recorder then does nothing).
    QCoro::Task<> pause() override;
    // Resumes unless recording.
    QCoro::Task<> resume() override;
    // Stops unless stopped, and waits for the recorder.
    QCoro::Task<> stop() override;
    QCoro::Task<zyn::MicrophonePermissionStatus> askForPermission() override { return permission_.request(); }
    QCoro::Task<zyn::MicrophonePermissionStatus> permissionStatus() override { return permission_.getStatus(); }
    QCoro::Task<> openAppSettings() override { return permission_.openMicrophoneSettings(); }

    MicrophoneState state() const { return state_; }

private:
    std::unique_ptr<zyn::AudioRecorder> recorder_;
    zyn::MicrophonePermission permission_;
    kit::Subscription subscription_;
    MicrophoneState state_ = MicrophoneState::stopped;
};

// The server engine's microphone: nothing to record. Both permission queries answer denied.
class NoopMicrophoneService final : public MicrophoneService {
public:
    void initialize() override {}
    QCoro::Task<kit::Stream<QByteArray>> start() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> resume() override;
    QCoro::Task<> stop() override;
    QCoro::Task<zyn::MicrophonePermissionStatus> askForPermission() override;
    QCoro::Task<zyn::MicrophonePermissionStatus> permissionStatus() override;
    QCoro::Task<> openAppSettings() override;
};

}  // namespace quillane
