#pragma once

#include "kit/async/event_wait.h"

#include <chrono>

namespace kit::testing {

// Runs real network traffic until `done` holds, bounded by `bound` of real time; never waits for
// the system's own timers, which tests run on a FakeClock.
template <class Pred>
bool waitUntil(Pred done, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    return runEventsUntil(done, bound);
}

}  // namespace kit::testing
