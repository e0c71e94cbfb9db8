/*
 * Gives each thread a current clock and timer factory: the ones installed by the innermost scope,
 * or the system clock and Qt timers when there is none. Timers wrap a heap-allocated QTimer whose
 * lifetime is separate from the handle's, so a one-shot callback still fires after its handle is
 * dropped. They need a running Qt event loop on the thread that starts them.
 */
#include "kit/async/clock.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <memory>

namespace kit {
namespace {

thread_local Clock* tCurrentClock = nullptr;
thread_local TimerFactory* tCurrentTimers = nullptr;

// QTimer takes an int of milliseconds (about 24.8 days); a longer single-shot delay runs as a
// chain of steps on the same QTimer, the callback after the last one.
constexpr long long kMaxQtIntervalMs = std::numeric_limits<int>::max();

class QtTimer final : public Timer {
public:
    QtTimer(Micros delay, bool periodic, std::function<void()> callback) : timer_(new QTimer) {
        timer_->setSingleShot(!periodic);
        timer_->setTimerType(Qt::PreciseTimer);
        // Rounds up to whole milliseconds so a fraction isn't cut off: 1500 microseconds become
        // 2499 and then 2 ms. Negative delays become 0.
        const long long count =
            std::max<long long>(0, std::chrono::duration_cast<std::chrono::milliseconds>(delay + Micros(999)).count());
        if (periodic) {
            timer_->setInterval(static_cast<int>(std::min(count, kMaxQtIntervalMs)));
            QObject::connect(timer_, &QTimer::timeout, timer_, [cb = std::move(callback)] { cb(); });
        } else {
            auto remaining = std::make_shared<long long>(count);
            QTimer* timer = timer_;
            const auto step = [timer, remaining] {
                // A delay of 3,000,000,000 ms runs as 2,147,483,647 and then 852,516,353.
                const long long next = std::min(*remaining, kMaxQtIntervalMs);
                *remaining -= next;
                timer->setInterval(static_cast<int>(next));
            };
            step();
            QObject::connect(timer_, &QTimer::timeout, timer_, [timer, remaining, step, fired = fired_, cb = std::move(callback)] {
                if (*remaining > 0) {
                    step();
                    timer->start();
                    return;
                }
                *fired = true;
                cb();
            });
        }
        timer_->start();
    }
    ~QtTimer() override {
        // The QTimer outlives this handle while it is running; it deletes itself once done.
        if (timer_) {
            if (timer_->isActive() && timer_->isSingleShot()) {
                QTimer* timer = timer_;
                // Connected after the constructor's slot, so it runs second in each timeout and
                // sees fired set only after the final step; deleting sooner would drop the rest of
                // a long delay.
                QObject::connect(timer_, &QTimer::timeout, timer_, [timer, fired = fired_] {
                    if (*fired) timer->deleteLater();
                });
            } else if (timer_->isActive()) {
                // A periodic timer without handle can never be cancelled again: stop it.
                timer_->stop();
                timer_->deleteLater();
            } else {
                // Already fired or cancelled. Deletion is deferred because the handle may be
                // dropped inside the timer's own callback.
                timer_->deleteLater();
            }
        }
    }
    void cancel() override {
        // Also ends a chain of steps, since the next one is started only from a timeout.
        if (timer_) timer_->stop();
    }
    bool isActive() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
    std::shared_ptr<bool> fired_ = std::make_shared<bool>(false);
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

// Keeps plain pointers, so both objects must outlive the scope, and nested scopes must end in
// reverse order on the thread that created them, or a stale pointer would be restored.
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
