#pragma once

#include "kit/async/timer_slot.h"

#include <chrono>
#include <functional>

namespace kit {

// Runs the last action of a burst of calls one quiet period after the last call, on the given
// timer factory (which must outlive the debouncer) or, without one, on the timers of the context
// current at each call. After dispose() every operation but isActive() throws kit::StateError.
class Debouncer {
public:
    explicit Debouncer(std::chrono::milliseconds duration, TimerFactory* timers = nullptr)
        : duration_(duration), timer_(timers) {}

    // Restarts the quiet period with `action` as the one to run.
    void call(std::function<void()> action);
    void cancel();
    bool isActive() const { return timer_.isActive(); }
    // Cancels the pending action and refuses further use; a second dispose() throws too.
    void dispose();

private:
    void checkNotDisposed() const;

    std::chrono::milliseconds duration_;
    TimerSlot timer_;
    bool disposed_ = false;
};

}  // namespace kit
