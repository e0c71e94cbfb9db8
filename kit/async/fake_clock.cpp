/*
 * Runs timers on virtual time from an unsorted queue. Starting a timer adds an entry with an
 * absolute due time; advance() keeps taking the earliest entry, moves the clock to it and calls
 * back, until nothing is due by the target. Cancelling only clears a flag in the shared timer, and
 * advance() drops such entries before each pick.
 */
#include "kit/async/fake_clock.h"

#include <algorithm>

namespace kit {

class FakeClock::FakeTimer final : public Timer {
public:
    FakeTimer(std::function<void()> cb, std::int64_t period) : callback(std::move(cb)), period(period) {}
    void cancel() override { active = false; }
    bool isActive() const override { return active; }

    std::function<void()> callback;
    std::int64_t period;  // 0 for a one-shot timer
    bool active = true;
};

FakeClock::FakeClock(std::int64_t startMicros) : now_(startMicros) {}
FakeClock::~FakeClock() = default;

void FakeClock::schedule(const std::shared_ptr<FakeTimer>& timer, std::int64_t due) {
    queue_.push_back(Entry{due, nextSeq_++, timer});
}

std::shared_ptr<Timer> FakeClock::startTimer(Micros delay, std::function<void()> callback) {
    auto timer = std::make_shared<FakeTimer>(std::move(callback), 0);
    schedule(timer, now_ + std::max<std::int64_t>(0, delay.count()));
    return timer;
}

std::shared_ptr<Timer> FakeClock::startPeriodic(Micros period, std::function<void()> callback) {
    // At least 1, because a period of 0 marks a one-shot and would also keep advance() from
    // getting past this due time.
    auto p = std::max<std::int64_t>(1, period.count());
    auto timer = std::make_shared<FakeTimer>(std::move(callback), p);
    schedule(timer, now_ + p);
    return timer;
}

void FakeClock::advance(Micros by) {
    const std::int64_t target = now_ + std::max<std::int64_t>(0, by.count());
    for (;;) {
        queue_.erase(std::remove_if(queue_.begin(), queue_.end(),
                                    [](const Entry& e) { return !e.timer->active; }),
                     queue_.end());
        auto next = std::min_element(queue_.begin(), queue_.end(), [](const Entry& a, const Entry& b) {
            return a.due != b.due ? a.due < b.due : a.seq < b.seq;
        });
        if (next == queue_.end() || next->due > target) break;
        // Copied out, because erase() and schedule() invalidate the iterator.
        Entry entry = *next;
        queue_.erase(next);
        // After setNowMicros() has jumped ahead an entry may be overdue; the clock must not step
        // back to it.
        now_ = std::max(now_, entry.due);
        if (entry.timer->period > 0) {
            // Counted from the due time and queued before the callback, which can thus cancel it.
            // With period 10 started at 0, advance(25) fires at 10 and 20 and leaves 30 queued.
            schedule(entry.timer, entry.due + entry.timer->period);
        } else {
            entry.timer->active = false;
        }
        auto callback = entry.timer->callback;  // a callback may cancel or drop its own timer
        callback();
    }
    // A callback may itself have moved the clock past the target.
    now_ = std::max(now_, target);
}

std::size_t FakeClock::pendingTimers() const {
    return static_cast<std::size_t>(std::count_if(queue_.begin(), queue_.end(),
                                                  [](const Entry& e) { return e.timer->active; }));
}

}  // namespace kit
