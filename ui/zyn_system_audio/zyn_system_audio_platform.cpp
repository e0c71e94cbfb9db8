#include "ui/zyn_system_audio/zyn_system_audio_platform.h"

#include "kit/async/held_until_listened.h"
#include "kit/async/publish_subject.h"
#include "kit/async/stream_operators.h"
#include "kit/engine/engine_instance.h"
#include "kit/engine/event_channel.h"
#include "kit/engine/method_channel.h"

namespace zyn {
namespace {

constexpr const char* kSystemAudioChannel = "com.quillane.zyn_system_audio";
constexpr const char* kSystemAudioEventChannel = "com.quillane.zyn_system_audio/audio";
// The events a capture keeps for a caller that has not listened yet: about a minute of both
// sources in chunks of about 10 ms, the oldest dropped first.
constexpr std::size_t kHeldEvents = 12'000;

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

// The plug-in's event channel, listened to once, from the first start on. The plug-in keeps one
// event sink, so every start's stream is fed from this one listen: a stream dropped unlistened (a
// second start's, say) takes nothing from the others.
struct ZynSystemAudioMethodChannel::Events {
    kit::PublishSubject<panecraft::Value> events;
    kit::Subscription listening;  // last member: it goes first, before the subject it feeds
};

QCoro::Task<kit::Stream<AudioContainer>> ZynSystemAudioMethodChannel::start() {
    kit::BinaryMessenger* messenger = messenger_;
    if (!events_) {
        events_ = std::make_shared<Events>();
        Events* shared = events_.get();
        // The channel never ends its stream; a refused listen (an engine without the plug-in)
        // reaches the streams as an error.
        events_->listening = kit::EventChannel(*messenger, kSystemAudioEventChannel)
                                 .receiveBroadcastStream()
                                 .listen([shared](const panecraft::Value& event) { shared->events.add(event); },
                                         [shared](std::exception_ptr error) { shared->events.addError(std::move(error)); });
    }
    // Held from before "start" goes out until the caller listens: the plug-in sends the capture's
    // first chunks as soon as it runs, before its answer arrives.
    auto events = kit::heldUntilListened(events_->events.stream(), kHeldEvents);
    auto started = kit::MethodChannel(*messenger, kSystemAudioChannel).invokeMethod("start");
    co_await std::move(started);
    co_return kit::map(events, [](const panecraft::Value& event) { return convertEvent(event); });
}

QCoro::Task<> ZynSystemAudioMethodChannel::stop() {
    auto stopped = kit::MethodChannel(*messenger_, kSystemAudioChannel).invokeMethod("stop");
    co_await std::move(stopped);
}

}  // namespace zyn
