#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace kit {

using Micros = std::chrono::microseconds;

// The source of the current instant. Everything that reads "now" goes through the clock of the
// current context (see currentClock()), so tests can replace it.
class Clock {
public:
    virtual ~Clock() = default;
    // Microseconds since 1970-01-01T00:00:00Z.
    virtual std::int64_t nowMicros() const = 0;
};

// A running one-shot or periodic timer. Destroying the handle does not cancel it; cancel() does.
class Timer {
public:
    virtual ~Timer() = default;
    virtual void cancel() = 0;
    virtual bool isActive() const = 0;
};

// Starts timers on the current event loop (or, for the fake clock, on its virtual time line).
class TimerFactory {
public:
    virtual ~TimerFactory() = default;
    virtual std::shared_ptr<Timer> startTimer(Micros delay, std::function<void()> callback) = 0;
    virtual std::shared_ptr<Timer> startPeriodic(Micros period, std::function<void()> callback) = 0;
};

// The real wall clock.
class SystemClock final : public Clock {
public:
    std::int64_t nowMicros() const override;
};

// Timers on the Qt event loop of the calling thread.
class QtTimerFactory final : public TimerFactory {
public:
    std::shared_ptr<Timer> startTimer(Micros delay, std::function<void()> callback) override;
    std::shared_ptr<Timer> startPeriodic(Micros period, std::function<void()> callback) override;
};

// The clock and timers of the current context: the innermost ClockScope on this thread, else
// the system clock and Qt timers.
Clock& currentClock();
TimerFactory& currentTimers();

// Replaces the current clock and timer factory for the lifetime of the scope (scopes nest).
class ClockScope {
public:
    ClockScope(Clock& clock, TimerFactory& timers);
    ~ClockScope();
    ClockScope(const ClockScope&) = delete;
    ClockScope& operator=(const ClockScope&) = delete;

private:
    Clock* previousClock_;
    TimerFactory* previousTimers_;
};

}  // namespace kit
