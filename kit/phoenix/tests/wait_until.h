#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <chrono>

namespace kit::testing {

// Runs real network traffic until `done` holds, bounded by `bound` of real time; never waits for
// the system's own timers, which tests run on a FakeClock.
template <class Pred>
bool waitUntil(Pred done, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    QDeadlineTimer deadline(bound);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

}  // namespace kit::testing
