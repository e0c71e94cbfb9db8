#pragma once

// A value that moves between 0 and 1 over time, read from the clock whenever it is asked for (a
// view repaints on its window's frames and reads it then); its end is a timer. No widgets, so the
// row animations of lists and their timings are tested on a fake clock.

#include "kit/async/clock.h"
#include "kit/async/timer_slot.h"
#include "kit/widgets/curves.h"

#include <cstdint>
#include <functional>

namespace quillane {

class TimedAnimation {
public:
    // The clock and timers of the current context, captured now.
    TimedAnimation(double value, std::int64_t durationMs);
    // A window's clock and timers (views take them from their window's context).
    TimedAnimation(double value, std::int64_t durationMs, kit::Clock& clock, kit::TimerFactory& timers);
    TimedAnimation(const TimedAnimation&) = delete;
    TimedAnimation& operator=(const TimedAnimation&) = delete;

    double value() const;
    bool isAnimating() const { return timer_.isActive(); }
    bool isForward() const { return isAnimating() && to_ > from_; }
    std::int64_t durationMs() const { return durationMs_; }
    // A running animation keeps its course; the next run takes the new duration.
    void setDurationMs(std::int64_t ms) { durationMs_ = ms; }

    // From the current value to `target` in `durationMs` (-1: the duration scaled by the distance)
    // along `curve`; `done` once there (at once for a zero duration). A new run or stop() drops
    // the pending `done`.
    void animateTo(double target, std::int64_t durationMs = -1, kit::Curve curve = {}, std::function<void()> done = {});
    void stop();
    void setValue(double value);

private:
    kit::Clock& clock_;
    std::int64_t durationMs_;
    double from_, to_;
    std::int64_t startMicros_ = 0, lengthMicros_ = 0;
    kit::Curve curve_;
    kit::TimerSlot timer_;
};

}  // namespace quillane
