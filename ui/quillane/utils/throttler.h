#pragma once

#include "kit/async/timer_slot.h"

#include <chrono>
#include <functional>

namespace quillane {

// Runs an action at once, then drops every call for the next three seconds.
class Throttler {
public:
    static constexpr std::chrono::seconds kWindow{3};

    // Runs `action` now unless a window is open; dropped calls are not deferred.
    void call(const std::function<void()>& action);
    // Closes the open window: the next call runs at once.
    void cancel() { window_.cancel(); }

private:
    kit::TimerSlot window_;
};

}  // namespace quillane
