/*
 * Works out a value from the clock whenever it is asked for, with no ticks between; the timer
 * serves only to mark a run as active and to end it. At rest, both ends of the range hold the same
 * value.
 */
#include "ui/quillane/ui/common/animations/timed_animation.h"

#include <algorithm>
#include <cmath>

namespace quillane {

TimedAnimation::TimedAnimation(double value, std::int64_t durationMs)
    : TimedAnimation(value, durationMs, kit::currentClock(), kit::currentTimers()) {}

TimedAnimation::TimedAnimation(double value, std::int64_t durationMs, kit::Clock& clock, kit::TimerFactory& timers)
    : clock_(clock), durationMs_(durationMs), from_(value), to_(value), timer_(&timers) {}

double TimedAnimation::value() const {
    if (!timer_.isActive() || lengthMicros_ <= 0) return to_;
    // Clamped, so a timer that fires late leaves the value at its target instead of past it.
    const double t = std::clamp(static_cast<double>(clock_.nowMicros() - startMicros_) / static_cast<double>(lengthMicros_), 0.0, 1.0);
    return from_ + (to_ - from_) * curve_.transform(t);
}

void TimedAnimation::animateTo(double target, std::int64_t durationMs, kit::Curve curve, std::function<void()> done) {
    // Read before the timer is cancelled: without an active timer `value()` gives the old target,
    // and a run turned back halfway would jump.
    const double start = value();
    timer_.cancel();
    // A negative length means the default one scaled by the distance: 1150 ms from 0.87 to 0
    // becomes about 1000.
    if (durationMs < 0) durationMs = std::llround(static_cast<double>(durationMs_) * std::abs(target - start));
    from_ = start;
    to_ = target;
    curve_ = std::move(curve);
    startMicros_ = clock_.nowMicros();
    lengthMicros_ = durationMs * 1000;
    // With no time or no way to go, `done` runs inside this call, before it returns. The callback
    // of a run cut short is not called.
    if (durationMs <= 0 || start == target) {
        from_ = target;
        if (done) done();
        return;
    }
    timer_.start(std::chrono::milliseconds(durationMs), [this, done = std::move(done)] {
        from_ = to_;
        if (done) done();
    });
}

void TimedAnimation::stop() {
    // Taken before the cancel for the same reason as in `animateTo`; the run's `done` is dropped.
    const double now = value();
    timer_.cancel();
    from_ = to_ = now;
}

void TimedAnimation::setValue(double value) {
    timer_.cancel();
    from_ = to_ = value;
}

}  // namespace quillane
