/*
 * Starts a timer that owns its callback, after cancelling the one before it.
 */
#include "ui/quillane/utils/timer_slot.h"

#include "kit/async/detached.h"

namespace quillane {

void TimerSlot::start(std::chrono::microseconds delay, std::function<void()> callback) {
    cancel();
    timer_ = kit::currentTimers().startTimer(delay, [callback = std::move(callback)] {
        try {
            callback();
        } catch (...) {
            kit::reportError(std::current_exception());
        }
    });
}

void TimerSlot::cancel() {
    if (timer_) timer_->cancel();
    // Dropping the timer leaves the slot empty, so a repeated cancel does nothing.
    timer_.reset();
}

}  // namespace quillane
