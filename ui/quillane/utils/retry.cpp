/*
 * Works out the jittered, doubling waits between attempts and suspends the awaiting coroutine on
 * the context's timers until one has passed.
 */
#include "ui/quillane/utils/retry.h"

#include "kit/async/completer.h"
#include "kit/async/random.h"

#include <algorithm>
#include <cmath>

namespace quillane {

kit::Micros RetryOptions::delayAfter(int attempt) const {
    const double base = std::chrono::duration<double, std::micro>(delayFactor).count() * std::pow(2.0, attempt);
    const double factor = 1 + randomizationFactor * (2 * kit::currentRandom().nextDouble() - 1);
    // The cap comes after the jitter, so no wait exceeds maxDelay. With the defaults attempt 1
    // waits 300 to 500 ms.
    const double capped = std::min(base * factor, std::chrono::duration<double, std::micro>(maxDelay).count());
    return kit::Micros(std::llround(std::max(0.0, capped)));
}

QCoro::Task<> waitOnTimers(kit::Micros delay) {
    kit::Completer<void> done;
    auto timer = kit::currentTimers().startTimer(delay, [done]() mutable { done.complete(); });
    co_await done.future();
}

}  // namespace quillane
