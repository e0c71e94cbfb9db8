/*
 * Polls the system-audio permission and publishes it as a stream: each timer tick becomes one
 * asynchronous status check, and repeated answers are filtered out.
 */
#include "ui/quillane/business_logic/microphone/microphone_use_cases.h"

#include "kit/async/clock.h"
#include "kit/async/stream_operators.h"

#include <chrono>

namespace quillane {

using zyn::SystemAudioPermissionStatus;

namespace {

constexpr kit::Micros kPermissionCheckPeriod = std::chrono::seconds(1);

// One tick per period from the listen on, the first a period after it.
kit::Stream<int> ticks(kit::Micros period) {
    return kit::Stream<int>::create(false, [period](const std::shared_ptr<kit::StreamSink<int>>& sink) {
        // Held weakly because the sink owns the subscription that owns the timer; a strong capture
        // in the timer's callback could keep all three alive.
        std::weak_ptr<kit::StreamSink<int>> weak = sink;
        auto count = std::make_shared<int>(0);
        const std::shared_ptr<kit::Timer> timer = kit::currentTimers().startPeriodic(period, [weak, count] {
            if (auto live = weak.lock()) live->add((*count)++);
        });
        sink->addResource(kit::Subscription([timer] { timer->cancel(); }));
    });
}

}  // namespace

kit::Stream<SystemAudioPermissionStatus> WatchSystemAudioPermissionUseCase::call() const {
    // The cast tests the concrete type, and a null service also fails it.
    if (!std::dynamic_pointer_cast<ZynSystemAudioService>(systemAudio_)) return kit::Stream<SystemAudioPermissionStatus>::empty();
    // The lambda captures this copy, not the use case, which the stream may outlive.
    const std::shared_ptr<SystemAudioService> service = systemAudio_;
    return kit::distinct(kit::asyncMap(ticks(kPermissionCheckPeriod), [service](const int&) { return service->checkPermissionStatus(); }));
}

}  // namespace quillane
