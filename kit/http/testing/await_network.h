#pragma once

#include "kit/async/event_wait.h"
#include "kit/async/exception.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <exception>
#include <optional>
#include <type_traits>

namespace kit::testing {

// For tests that talk to a real peer on loopback: runs the event loop until `task` ends
// (bounded by `bound` of real time), then returns its result or rethrows its failure. The
// system's own timers are not waited for here; tests drive them with a FakeClock.
template <class T>
T awaitNetwork(QCoro::Task<T> task, std::chrono::milliseconds bound = std::chrono::seconds(15)) {
    using Slot = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Slot> result;
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
        } catch (...) {
            error = std::current_exception();
        }
    };
    auto running = runner();
    runEventsUntil([&] { return result || error; }, bound);
    if (error) std::rethrow_exception(error);
    if (!result) throw StateError(QStringLiteral("The network task did not finish in time"));
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Runs real network traffic until `done` holds, bounded by `bound` of real time; whether it held.
template <class Pred>
bool networkUntil(Pred done, std::chrono::milliseconds bound = std::chrono::seconds(20)) {
    return runEventsUntil(done, bound);
}

// For tests whose real peer answers while the system's own timers run on a fake clock: runs
// real network traffic and moves `clock` 100 ms for every 25 ms of real time until `done`,
// bounded by `bound` of real time (the peer on loopback answers long before a virtual timeout).
template <class FakeClockT, class Pred>
bool networkUntil(FakeClockT& clock, Pred done, std::chrono::milliseconds bound) {
    using namespace std::chrono_literals;
    QDeadlineTimer deadline(bound);
    EventWait wait;
    while (!done() && !deadline.hasExpired()) {
        QDeadlineTimer slice(25ms);
        while (!done() && !slice.hasExpired()) wait.round();
        clock.advance(100ms);
    }
    return done();
}

}  // namespace kit::testing
