#include "ui/zyn_system_audio/zyn_system_audio_platform.h"

#include "kit/async/stream_operators.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/event_channel.h"
#include "kit/engine/method_channel.h"

namespace zyn {
namespace {

constexpr const char* kSystemAudioChannel = "com.quillane.zyn_system_audio";
constexpr const char* kSystemAudioEventChannel = "com.quillane.zyn_system_audio/audio";

}  // namespace

ZynSystemAudioPlatform& ZynSystemAudioPlatform::instance(kit::EngineInstance& engine) {
    auto& current = engine.currentImplementation<ZynSystemAudioPlatform>();
    if (!current) current = std::make_shared<ZynSystemAudioMethodChannel>(engine.uiMessenger());
    return *current;
}

void ZynSystemAudioPlatform::setInstance(kit::EngineInstance& engine, std::shared_ptr<ZynSystemAudioPlatform> platform) {
    engine.currentImplementation<ZynSystemAudioPlatform>() = std::move(platform);
}

AudioContainer ZynSystemAudioMethodChannel::convertEvent(const panecraft::Value& event) {
    return AudioContainer::fromJson(NativeInterfaceMapUtils::toJsonMap(event));
}

QCoro::Task<kit::Stream<AudioContainer>> ZynSystemAudioMethodChannel::start() {
    kit::BinaryMessenger* messenger = messenger_;
    auto started = kit::MethodChannel(*messenger, kSystemAudioChannel).invokeMethod("start");
    co_await std::move(started);
    co_return kit::map(kit::EventChannel(*messenger, kSystemAudioEventChannel).receiveBroadcastStream(),
                       [](const panecraft::Value& event) { return convertEvent(event); });
}

QCoro::Task<> ZynSystemAudioMethodChannel::stop() {
    auto stopped = kit::MethodChannel(*messenger_, kSystemAudioChannel).invokeMethod("stop");
    co_await std::move(stopped);
}

}  // namespace zyn
