#pragma once

#include "kit/async/clock.h"

#include <map>
#include <vector>

namespace kit {

// A virtual clock for tests: time moves only through advance()/elapse(), and the timers that
// fall due fire in order of their due time (then of their start), on the caller's stack.
class FakeClock final : public Clock, public TimerFactory {
public:
    explicit FakeClock(std::int64_t startMicros = 1'700'000'000'000'000);
    ~FakeClock() override;

    std::int64_t nowMicros() const override { return now_; }
    void setNowMicros(std::int64_t micros) { now_ = micros; }

    std::shared_ptr<Timer> startTimer(Micros delay, std::function<void()> callback) override;
    std::shared_ptr<Timer> startPeriodic(Micros period, std::function<void()> callback) override;

    // Moves time forward by `by`, firing every timer that falls due on the way, each with the
    // clock set to its due time. Timers started by a callback fire too when they fall due
    // within the same advance.
    void advance(Micros by);
    template <class Rep, class Period>
    void elapse(std::chrono::duration<Rep, Period> by) {
        advance(std::chrono::duration_cast<Micros>(by));
    }
    // Fires every timer that is due now (delay zero) without moving time.
    void flush() { advance(Micros(0)); }

    std::size_t pendingTimers() const;

private:
    class FakeTimer;
    struct Entry {
        std::int64_t due;
        std::uint64_t seq;
        std::shared_ptr<FakeTimer> timer;
    };
    void schedule(const std::shared_ptr<FakeTimer>& timer, std::int64_t due);

    std::int64_t now_;
    std::uint64_t nextSeq_ = 0;
    std::vector<Entry> queue_;
};

}  // namespace kit
