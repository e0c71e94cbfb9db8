#pragma once

#include "kit/async/clock.h"

#include <chrono>
#include <functional>
#include <memory>

namespace kit {

// At most one pending timer. The timers come from the factory given at construction (which
// must outlive the slot), or, without one, from the context current at each start(). The
// callback runs on the factory's event loop; an exception it throws goes to the current error
// hook instead of the loop. Destroying the slot cancels its timer, so a callback never outlives
// its owner.
class TimerSlot {
public:
    explicit TimerSlot(TimerFactory* timers = nullptr) : timers_(timers) {}
    ~TimerSlot() { cancel(); }
    TimerSlot(const TimerSlot&) = delete;
    TimerSlot& operator=(const TimerSlot&) = delete;

    bool isActive() const { return timer_ && timer_->isActive(); }
    // Cancels the pending timer, if any, and starts a new one.
    void start(std::chrono::microseconds delay, std::function<void()> callback);
    void cancel();

private:
    TimerFactory* timers_;
    std::shared_ptr<Timer> timer_;
};

}  // namespace kit
