/*
 * Guards an audio recorder with the microphone permission and with the last state the recorder
 * reported. initialize() subscribes to those reports and has to run before the state means
 * anything; start(), pause(), resume() and stop() only read the state to decide whether to call
 * the recorder. The second service fulfils the same interface without any recorder.
 */
#include "ui/quillane/business_logic/microphone/microphone_service.h"

namespace quillane {

using zyn::MicrophonePermissionStatus;

zyn::RecordConfig ZynMicrophoneService::recordConfig() {
    zyn::RecordConfig config;
    config.encoder = zyn::AudioEncoder::pcm16bits;
    config.sampleRate = 16000;
    config.numChannels = 1;
    config.bitRate = 128000;
    config.autoGain = true;
    config.echoCancel = false;
    config.noiseSuppress = true;
    return config;
}

ZynMicrophoneService::ZynMicrophoneService(std::unique_ptr<zyn::AudioRecorder> recorder, zyn::MicrophonePermission permission)
    : recorder_(std::move(recorder)), permission_(permission) {}

// The listener captures this, so it must be gone before the members are.
ZynMicrophoneService::~ZynMicrophoneService() { subscription_.cancel(); }

void ZynMicrophoneService::initialize() {
    // A repeated call replaces the earlier listener instead of adding a second one.
    subscription_.cancel();
    subscription_ = recorder_->onStateChanged().listen([this](zyn::RecordState state) {
        switch (state) {
        case zyn::RecordState::pause: state_ = MicrophoneState::paused; break;
        case zyn::RecordState::record: state_ = MicrophoneState::recording; break;
        case zyn::RecordState::stop: state_ = MicrophoneState::stopped; break;
        }
    });
}

QCoro::Task<kit::Stream<QByteArray>> ZynMicrophoneService::start() {
    auto requested = permission_.request();
    // The state is checked only after this wait, so a recording that began while the user was
    // answering is noticed. A missing permission is reported before a busy microphone.
    const MicrophonePermissionStatus status = co_await std::move(requested);
    if (status != MicrophonePermissionStatus::granted) throw MicrophonePermissionException();
    if (state_ == MicrophoneState::recording) throw MicrophoneBusyException();
    auto started = recorder_->startStream(recordConfig());
    co_return co_await std::move(started);
}

QCoro::Task<> ZynMicrophoneService::pause() {
    if (state_ == MicrophoneState::paused) co_return;
    // state_ is not set here; it changes when the recorder reports the pause. Until then another
    // call reaches the recorder again.
    auto paused = recorder_->pause();
    co_await std::move(paused);
}

QCoro::Task<> ZynMicrophoneService::resume() {
    if (state_ == MicrophoneState::recording) co_return;
    auto resumed = recorder_->resume();
    co_await std::move(resumed);
}

QCoro::Task<> ZynMicrophoneService::stop() {
    if (state_ == MicrophoneState::stopped) co_return;
    auto stopped = recorder_->stop();
    co_await std::move(stopped);
}

// Succeeds with an empty stream although the permission queries answer denied, so callers need not
// expect the exceptions of ZynMicrophoneService here.
QCoro::Task<kit::Stream<QByteArray>> NoopMicrophoneService::start() { co_return kit::Stream<QByteArray>::empty(); }
QCoro::Task<> NoopMicrophoneService::pause() { co_return; }
QCoro::Task<> NoopMicrophoneService::resume() { co_return; }
QCoro::Task<> NoopMicrophoneService::stop() { co_return; }
QCoro::Task<MicrophonePermissionStatus> NoopMicrophoneService::askForPermission() { co_return MicrophonePermissionStatus::denied; }
QCoro::Task<MicrophonePermissionStatus> NoopMicrophoneService::permissionStatus() { co_return MicrophonePermissionStatus::denied; }
QCoro::Task<> NoopMicrophoneService::openAppSettings() { co_return; }

}  // namespace quillane
