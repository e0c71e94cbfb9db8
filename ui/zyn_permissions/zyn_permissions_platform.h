#pragma once

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>

namespace kit {
class EngineInstance;
class BinaryMessenger;
}  // namespace kit

namespace zyn {

// How the UI program asks the permissions plug-in. Each status is the plug-in's index (see the
// permission objects); a null reply counts as 1 (denied). Error replies fail the task with
// kit::PlatformException unchanged. One current implementation per engine, kept in the engine's
// context and made on first use.
class ZynPermissionsPlatform {
public:
    virtual ~ZynPermissionsPlatform() = default;

    virtual QCoro::Task<std::int64_t> checkMicrophonePermission() = 0;
    virtual QCoro::Task<std::int64_t> requestMicrophonePermission() = 0;
    virtual QCoro::Task<> openMicrophoneSettings() = 0;
    virtual QCoro::Task<std::int64_t> checkSystemAudioPermission() = 0;
    virtual QCoro::Task<std::int64_t> requestSystemAudioPermission() = 0;
    virtual QCoro::Task<> openSystemAudioSettings() = 0;

    static ZynPermissionsPlatform& instance(kit::EngineInstance& engine);
    static void setInstance(kit::EngineInstance& engine, std::shared_ptr<ZynPermissionsPlatform> platform);
};

// The plug-in's channel "com.quillane.zyn_permissions"; no call sends arguments.
class ZynPermissionsMethodChannel final : public ZynPermissionsPlatform {
public:
    explicit ZynPermissionsMethodChannel(kit::BinaryMessenger& messenger) : messenger_(&messenger) {}

    QCoro::Task<std::int64_t> checkMicrophonePermission() override;
    QCoro::Task<std::int64_t> requestMicrophonePermission() override;
    QCoro::Task<> openMicrophoneSettings() override;
    QCoro::Task<std::int64_t> checkSystemAudioPermission() override;
    QCoro::Task<std::int64_t> requestSystemAudioPermission() override;
    QCoro::Task<> openSystemAudioSettings() override;

private:
    QCoro::Task<std::int64_t> status(const char* method);
    QCoro::Task<> call(const char* method);

    kit::BinaryMessenger* messenger_;
};

}  // namespace zyn
