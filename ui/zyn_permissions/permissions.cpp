/*
 * Asks the platform plug-in for permission states and turns the integer it answers with into an
 * enumeration value. Status reads and requests pass the support guard first, then await the
 * plug-in and check the range of its answer. The settings calls only await completion and return
 * no value.
 */
#include "ui/zyn_permissions/permissions.h"

#include "ui/zyn_utils/index_error.h"

namespace zyn {
namespace {

// The status at the plug-in's index, by position in the enumeration of `count` values.
template <class Status>
Status statusAt(std::int64_t index, int count) {
    // The cast below checks nothing, so the range is tested first. With a count of 4, indexes 0 to
    // 3 pass, while -1 and 4 throw; inside a coroutine that error reaches whoever awaits the task.
    if (index < 0 || index >= count) throw IndexError(index, count, QStringLiteral("index"));
    return Status(index);
}

}  // namespace

QCoro::Task<MicrophonePermissionStatus> MicrophonePermission::getStatus() const {
    // Comes before the plug-in call, so if it throws, the platform is never asked.
    Permission::guardSupport();
    auto asked = ZynPermissionsPlatform::instance(*engine_).checkMicrophonePermission();
    co_return statusAt<MicrophonePermissionStatus>(co_await std::move(asked), 4);
}

QCoro::Task<MicrophonePermissionStatus> MicrophonePermission::request() const {
    Permission::guardSupport();
    auto asked = ZynPermissionsPlatform::instance(*engine_).requestMicrophonePermission();
    co_return statusAt<MicrophonePermissionStatus>(co_await std::move(asked), 4);
}

QCoro::Task<> MicrophonePermission::openMicrophoneSettings() const {
    auto opened = ZynPermissionsPlatform::instance(*engine_).openMicrophoneSettings();
    co_await std::move(opened);
}

QCoro::Task<SystemAudioPermissionStatus> SystemAudioPermission::getStatus() const {
    Permission::guardSupport();
    auto asked = ZynPermissionsPlatform::instance(*engine_).checkSystemAudioPermission();
    // The count must follow the enumeration: three values here, so 3 is rejected although it is
    // valid for the microphone.
    co_return statusAt<SystemAudioPermissionStatus>(co_await std::move(asked), 3);
}

QCoro::Task<SystemAudioPermissionStatus> SystemAudioPermission::request() const {
    Permission::guardSupport();
    auto asked = ZynPermissionsPlatform::instance(*engine_).requestSystemAudioPermission();
    co_return statusAt<SystemAudioPermissionStatus>(co_await std::move(asked), 3);
}

QCoro::Task<> SystemAudioPermission::openSettingsScreen() const {
    auto opened = ZynPermissionsPlatform::instance(*engine_).openSystemAudioSettings();
    co_await std::move(opened);
}

}  // namespace zyn
