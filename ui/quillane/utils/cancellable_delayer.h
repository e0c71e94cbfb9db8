#pragma once

#include "kit/async/timer_slot.h"

#include <chrono>
#include <functional>

namespace quillane {

// Runs an action once, 100 ms after the call; calls made while one is pending are dropped.
class CancellableDelayer {
public:
    static constexpr std::chrono::milliseconds kDelay{100};

    void call(std::function<void()> action);
    // Drops the pending action; a later call schedules afresh.
    void cancel() { delay_.cancel(); }

private:
    kit::TimerSlot delay_;
};

}  // namespace quillane
