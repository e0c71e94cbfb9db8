/*
 * Starts and cancels the slot's one timer, wrapping the callback so that its exceptions reach
 * reportError.
 */
#include "kit/async/timer_slot.h"

#include "kit/async/detached.h"

namespace kit {

void TimerSlot::start(std::chrono::microseconds delay, std::function<void()> callback) {
    // Assigning timer_ below would otherwise drop the old handle without calling cancel() on it.
    cancel();
    TimerFactory& timers = timers_ ? *timers_ : currentTimers();
    timer_ = timers.startTimer(delay, [callback = std::move(callback)] {
        try {
            callback();
        } catch (...) {
            reportError(std::current_exception());
        }
    });
}

void TimerSlot::cancel() {
    if (timer_) timer_->cancel();
    timer_.reset();
}

}  // namespace kit
