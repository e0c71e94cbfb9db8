/*
 * Answers every system-audio call at once with a fixed result, so code written against the
 * interface runs without a capture.
 */
#include "ui/quillane/business_logic/microphone/system_audio_service.h"

namespace quillane {

using zyn::SystemAudioPermissionStatus;

QCoro::Task<kit::Stream<zyn::AudioContainer>> NoopSystemAudioService::start() { co_return kit::Stream<zyn::AudioContainer>::empty(); }
QCoro::Task<> NoopSystemAudioService::stop() { co_return; }
QCoro::Task<SystemAudioPermissionStatus> NoopSystemAudioService::checkPermissionStatus() { co_return SystemAudioPermissionStatus::denied; }
// Denied without asking anyone, so a request never changes what checkPermissionStatus answers.
QCoro::Task<SystemAudioPermissionStatus> NoopSystemAudioService::requestPermission() { co_return SystemAudioPermissionStatus::denied; }
QCoro::Task<> NoopSystemAudioService::openAppSettings() { co_return; }

}  // namespace quillane
