#include "ui/zyn_permissions/zyn_permissions_platform.h"

#include "kit/engine/engine_instance.h"
#include "kit/engine/method_channel.h"

namespace zyn {
namespace {

constexpr const char* kPermissionsChannel = "com.quillane.zyn_permissions";
constexpr std::int64_t kDenied = 1;

}  // namespace

ZynPermissionsPlatform& ZynPermissionsPlatform::instance(kit::EngineInstance& engine) {
    auto& current = engine.currentImplementation<ZynPermissionsPlatform>();
    if (!current) current = std::make_shared<ZynPermissionsMethodChannel>(engine.uiMessenger());
    return *current;
}

void ZynPermissionsPlatform::setInstance(kit::EngineInstance& engine, std::shared_ptr<ZynPermissionsPlatform> platform) {
    engine.currentImplementation<ZynPermissionsPlatform>() = std::move(platform);
}

QCoro::Task<std::int64_t> ZynPermissionsMethodChannel::status(const char* method) {
    auto invoked = kit::MethodChannel(*messenger_, kPermissionsChannel).invokeMethod(method);
    const panecraft::Value reply = co_await std::move(invoked);
    if (reply.is_null()) co_return kDenied;
    const auto* index = reply.as_i64();
    if (!index) throw kit::PlatformException("invalid_reply", std::string("The reply to ") + method + " is not an integer");
    co_return *index;
}

QCoro::Task<> ZynPermissionsMethodChannel::call(const char* method) {
    auto invoked = kit::MethodChannel(*messenger_, kPermissionsChannel).invokeMethod(method);
    co_await std::move(invoked);
}

QCoro::Task<std::int64_t> ZynPermissionsMethodChannel::checkMicrophonePermission() { return status("checkMicrophonePermission"); }
QCoro::Task<std::int64_t> ZynPermissionsMethodChannel::requestMicrophonePermission() { return status("requestMicrophonePermission"); }
QCoro::Task<> ZynPermissionsMethodChannel::openMicrophoneSettings() { return call("openMicrophoneSettings"); }
QCoro::Task<std::int64_t> ZynPermissionsMethodChannel::checkSystemAudioPermission() { return status("checkSystemAudioPermission"); }
QCoro::Task<std::int64_t> ZynPermissionsMethodChannel::requestSystemAudioPermission() { return status("requestSystemAudioPermission"); }
QCoro::Task<> ZynPermissionsMethodChannel::openSystemAudioSettings() { return call("openSystemAudioSettings"); }

}  // namespace zyn
