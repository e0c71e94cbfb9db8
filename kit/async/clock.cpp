#include "kit/async/clock.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace kit {
namespace {

thread_local Clock* tCurrentClock = nullptr;
thread_local TimerFactory* tCurrentTimers = nullptr;

constexpr std::int64_t kMaxStepMs = std::numeric_limits<int>::max();

// A QTimer takes an int of milliseconds (24.8 days at most). A longer delay runs as a chain of
// single shots of at most that length, re-armed from the timeout until the whole delay has
// passed; only the last one calls back.
class QtTimer final : public Timer {
public:
    QtTimer(Micros delay, bool periodic, std::function<void()> callback) : timer_(new QTimer) {
        auto state = std::make_shared<State>();
        state->periodMs = std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(delay + Micros(999)).count());
        state->periodic = periodic;
        state_ = state;
        timer_->setTimerType(Qt::PreciseTimer);
        QTimer* timer = timer_;
        QObject::connect(timer_, &QTimer::timeout, timer_, [state, timer, cb = std::move(callback)] {
            if (state->remainingMs > 0) {
                arm(*state, timer, state->remainingMs);
                return;
            }
            // A long periodic timer starts its next chain before calling back.
            if (state->periodic && timer->isSingleShot()) arm(*state, timer, state->periodMs);
            cb();
            if (!state->periodic && state->orphaned && !timer->isActive()) timer->deleteLater();
        });
        if (periodic && state->periodMs <= kMaxStepMs) {
            timer_->setSingleShot(false);
            timer_->setInterval(static_cast<int>(state->periodMs));
            timer_->start();
        } else {
            timer_->setSingleShot(true);
            arm(*state, timer_, state->periodMs);
        }
    }
    ~QtTimer() override {
        // The QTimer outlives this handle while it is running; it deletes itself once done.
        if (!timer_) return;
        if (timer_->isActive() && !state_->periodic) {
            state_->orphaned = true;
        } else {
            // A periodic timer without handle can never be cancelled again: stop it.
            timer_->stop();
            timer_->deleteLater();
        }
    }
    void cancel() override {
        if (timer_) timer_->stop();
    }
    bool isActive() const override { return timer_ && timer_->isActive(); }

private:
    struct State {
        std::int64_t periodMs = 0;
        std::int64_t remainingMs = 0;
        bool periodic = false;
        bool orphaned = false;
    };
    static void arm(State& state, QTimer* timer, std::int64_t totalMs) {
        const std::int64_t step = std::min(totalMs, kMaxStepMs);
        state.remainingMs = totalMs - step;
        timer->start(static_cast<int>(step));
    }

    QPointer<QTimer> timer_;
    std::shared_ptr<State> state_;
};

}  // namespace

std::int64_t SystemClock::nowMicros() const {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

std::shared_ptr<Timer> QtTimerFactory::startTimer(Micros delay, std::function<void()> callback) {
    return std::make_shared<QtTimer>(delay, false, std::move(callback));
}

std::shared_ptr<Timer> QtTimerFactory::startPeriodic(Micros period, std::function<void()> callback) {
    return std::make_shared<QtTimer>(period, true, std::move(callback));
}

Clock& currentClock() {
    static SystemClock systemClock;
    return tCurrentClock ? *tCurrentClock : systemClock;
}

TimerFactory& currentTimers() {
    static thread_local QtTimerFactory qtTimers;
    return tCurrentTimers ? *tCurrentTimers : qtTimers;
}

ClockScope::ClockScope(Clock& clock, TimerFactory& timers)
    : previousClock_(tCurrentClock), previousTimers_(tCurrentTimers) {
    tCurrentClock = &clock;
    tCurrentTimers = &timers;
}

ClockScope::~ClockScope() {
    tCurrentClock = previousClock_;
    tCurrentTimers = previousTimers_;
}

}  // namespace kit
