#include "kit/async/clock.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>

namespace kit {
namespace {

thread_local Clock* tCurrentClock = nullptr;
thread_local TimerFactory* tCurrentTimers = nullptr;

class QtTimer final : public Timer {
public:
    QtTimer(Micros delay, bool periodic, std::function<void()> callback) : timer_(new QTimer) {
        timer_->setSingleShot(!periodic);
        timer_->setTimerType(Qt::PreciseTimer);
        auto count = std::chrono::duration_cast<std::chrono::milliseconds>(delay + Micros(999)).count();
        timer_->setInterval(static_cast<int>(std::max<long long>(0, count)));
        QObject::connect(timer_, &QTimer::timeout, timer_, [cb = std::move(callback)] { cb(); });
        timer_->start();
    }
    ~QtTimer() override {
        // The QTimer outlives this handle while it is running; it deletes itself once done.
        if (timer_) {
            if (timer_->isActive() && timer_->isSingleShot()) {
                QObject::connect(timer_, &QTimer::timeout, timer_, &QObject::deleteLater);
            } else if (timer_->isActive()) {
                // A periodic timer without handle can never be cancelled again: stop it.
                timer_->stop();
                timer_->deleteLater();
            } else {
                timer_->deleteLater();
            }
        }
    }
    void cancel() override {
        if (timer_) timer_->stop();
    }
    bool isActive() const override { return timer_ && timer_->isActive(); }

private:
    QPointer<QTimer> timer_;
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
