#pragma once

#include "kit/async/clock.h"

#include <chrono>
#include <functional>
#include <memory>

namespace quillane {

// At most one pending timer of the current context's timer factory. The callback runs on the
// event loop; an exception it throws goes to the current error hook instead of the loop.
// Destroying the slot cancels its timer, so a callback never outlives its owner.
class TimerSlot {
public:
    TimerSlot() = default;
    ~TimerSlot() { cancel(); }
    TimerSlot(const TimerSlot&) = delete;
    TimerSlot& operator=(const TimerSlot&) = delete;

    bool isActive() const { return timer_ && timer_->isActive(); }
    // Cancels the pending timer, if any, and starts a new one.
    void start(std::chrono::microseconds delay, std::function<void()> callback);
    void cancel();

private:
    std::shared_ptr<kit::Timer> timer_;
};

}  // namespace quillane
