#include "kit/widgets/animation_driver.h"

#include "kit/async/clock.h"
#include "kit/widgets/frame_scheduler.h"
#include "kit/widgets/window_context.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace kit {

namespace {

// From one value to another over a duration, along a curve.
class Interpolation final : public Simulation {
public:
    Interpolation(double from, double to, double seconds, Curve curve)
        : from_(from), to_(to), seconds_(seconds), curve_(std::move(curve)) {}
    double x(double t) const override {
        if (seconds_ <= 0 || t >= seconds_) return to_;
        return from_ + (to_ - from_) * curve_.transform(std::max(0.0, t) / seconds_);
    }
    double dx(double t) const override {
        const double step = 0.001;
        return (x(t + step) - x(t - step)) / (2 * step);
    }
    bool isDone(double t) const override { return t >= seconds_; }

private:
    double from_, to_, seconds_;
    Curve curve_;
};

// Between two bounds every period, from a starting value, for ever.
class Repeating final : public Simulation {
public:
    Repeating(double start, double min, double max, double period, bool reverse)
        : min_(min), max_(max), period_(period), reverse_(reverse),
          offset_(max > min ? (start - min) / (max - min) * period : 0) {}
    double x(double t) const override {
        if (period_ <= 0 || max_ <= min_) return min_;
        const double total = (t + offset_) / period_;
        double phase = total - std::floor(total);
        if (reverse_ && static_cast<long long>(std::floor(total)) % 2 == 1) phase = 1 - phase;
        return min_ + (max_ - min_) * phase;
    }
    double dx(double) const override { return period_ > 0 ? (max_ - min_) / period_ : 0; }
    bool isDone(double) const override { return false; }

private:
    double min_, max_, period_;
    bool reverse_;
    double offset_;
};

}  // namespace

AnimationDriver::AnimationDriver(QWidget* owner, Options options)
    : owner_(owner), manager_(nullptr), options_(options),
      value_(std::clamp(options.value, options.lowerBound, options.upperBound)) {
    status_ = value_ >= options_.upperBound ? AnimationStatus::completed : AnimationStatus::dismissed;
}

std::unique_ptr<AnimationDriver> AnimationDriver::unbounded(QWidget* owner, double value) {
    auto driver = std::make_unique<AnimationDriver>(owner, Options{});
    driver->bounded_ = false;
    driver->options_.lowerBound = -INFINITY;
    driver->options_.upperBound = INFINITY;
    driver->value_ = value;
    driver->status_ = AnimationStatus::dismissed;
    return driver;
}

AnimationDriver::~AnimationDriver() {
    life_->alive = false;
    if (--life_->refs == 0) delete life_;
    if (manager_) manager_->remove(this);
}

void AnimationDriver::setValue(double value) {
    stop();
    value_ = bounded_ ? std::clamp(value, options_.lowerBound, options_.upperBound) : value;
    notifyValue();
    if (bounded_) {
        setStatus(value_ >= options_.upperBound ? AnimationStatus::completed
                                                : AnimationStatus::dismissed);
    }
}

void AnimationDriver::forward() { animateTo(options_.upperBound); }

void AnimationDriver::reverse() {
    const std::int64_t full = options_.reverseDurationMs >= 0 ? options_.reverseDurationMs
                                                              : options_.durationMs;
    const double range = options_.upperBound - options_.lowerBound;
    const double share = range > 0 && std::isfinite(range) ? (value_ - options_.lowerBound) / range : 1;
    animateTo(options_.lowerBound, static_cast<std::int64_t>(std::llround(full * share)));
}

void AnimationDriver::animateTo(double target, std::int64_t durationMs, Curve curve) {
    if (bounded_) target = std::clamp(target, options_.lowerBound, options_.upperBound);
    if (durationMs < 0) {
        const double range = options_.upperBound - options_.lowerBound;
        const double share = range > 0 && std::isfinite(range) ? std::abs(target - value_) / range : 1;
        durationMs = static_cast<std::int64_t>(std::llround(options_.durationMs * share));
    }
    const AnimationStatus direction = target >= value_ ? AnimationStatus::forward : AnimationStatus::reverse;
    if (durationMs <= 0 || target == value_) {
        stop();
        if (value_ != target) {
            value_ = target;
            notifyValue();
        }
        setStatus(direction == AnimationStatus::forward ? AnimationStatus::completed
                                                        : AnimationStatus::dismissed);
        return;
    }
    start(std::make_shared<Interpolation>(value_, target, durationMs / 1000.0, std::move(curve)), direction);
}

void AnimationDriver::repeat(std::int64_t periodMs, bool reverse) {
    start(std::make_shared<Repeating>(value_, options_.lowerBound, options_.upperBound,
                                      periodMs / 1000.0, reverse),
          AnimationStatus::forward);
}

void AnimationDriver::animateWith(std::shared_ptr<const Simulation> simulation) {
    start(std::move(simulation), AnimationStatus::forward);
}

void AnimationDriver::start(std::shared_ptr<const Simulation> simulation, AnimationStatus direction) {
    if (!owner_) return;
    WindowContext& context = WindowContext::of(owner_);
    if (manager_ && manager_ != &context.animations()) manager_->remove(this);
    simulation_ = std::move(simulation);
    startMicros_ = context.clock().nowMicros();
    running_ = true;
    manager_ = &context.animations();
    manager_->add(this);
    setStatus(direction);
}

void AnimationDriver::stop() {
    if (!running_) return;
    running_ = false;
    simulation_.reset();
    if (manager_) manager_->remove(this);
}

bool AnimationDriver::muted() const { return owner_ && !owner_->isVisible(); }

void AnimationDriver::tick(std::int64_t frameMicros) {
    if (!running_ || !simulation_) return;
    if (!owner_) {
        stop();
        return;
    }
    const double seconds = std::max<std::int64_t>(0, frameMicros - startMicros_) / 1e6;
    // Hidden, the driver waits, unless its time is over: an animation ends at its end whether
    // or not its owner shows, else a button hidden in the middle of a fade would keep its
    // window's frames running for as long as it stays hidden.
    if (muted() && !simulation_->isDone(seconds)) return;
    // Nothing runs between here and stop(): the simulation needs no reference of its own.
    const Simulation* simulation = simulation_.get();
    double next = simulation->x(seconds);
    const bool done = simulation->isDone(seconds);
    if (bounded_) next = std::clamp(next, options_.lowerBound, options_.upperBound);
    const AnimationStatus direction = status_;
    if (done) stop();
    if (next != value_) {
        const LifeGuard guard(life_);
        value_ = next;
        notifyValue();
        if (!guard.alive()) return;
    }
    if (done && bounded_) {
        setStatus(direction == AnimationStatus::reverse ? AnimationStatus::dismissed
                                                        : AnimationStatus::completed);
    } else if (done) {
        setStatus(AnimationStatus::completed);
    }
}

void AnimationDriver::setStatus(AnimationStatus status) {
    if (status_ == status) return;
    status_ = status;
    const LifeGuard guard(life_);
    auto copy = listeners_;
    for (auto& listener : copy) {
        if (!guard.alive()) return;
        if (listener.status) listener.status(status);
    }
}

void AnimationDriver::notifyValue() {
    // By index, without a copy (this runs on every tick): listeners added meanwhile are heard
    // too; the driver's end stops the loop.
    const LifeGuard guard(life_);
    for (std::size_t i = 0; i < listeners_.size(); ++i) {
        if (listeners_[i].value) {
            auto listener = listeners_[i].value;
            listener();
            if (!guard.alive()) return;
        }
    }
}

int AnimationDriver::addListener(std::function<void()> listener) {
    listeners_.push_back({nextListenerId_, std::move(listener), {}});
    return nextListenerId_++;
}

int AnimationDriver::addStatusListener(std::function<void(AnimationStatus)> listener) {
    listeners_.push_back({nextListenerId_, {}, std::move(listener)});
    return nextListenerId_++;
}

void AnimationDriver::removeListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

namespace {
// A time no finite animation lasts: a simulation not done by then repeats.
constexpr double kNeverSeconds = 1e9;
}  // namespace

AnimationManager::AnimationManager(WindowContext& context) : context_(context) {
    context_.scheduler().setTicker([this](std::int64_t micros) { tick(micros); }, [this] {
        // A hidden driver that never ends (a spinner on a hidden page) asks for no frames: it
        // waits anyway until its owner shows, and frames for it would keep the window waking at
        // every period. Its owner's Show asks for the next frame (the context watches it). A
        // hidden driver that ends still runs to its end.
        bool wants = false;
        for (AnimationDriver* driver : running_) {
            if (!driver) continue;
            if (driver->muted() && driver->simulation_ && !driver->simulation_->isDone(kNeverSeconds)) {
                if (driver->owner_) driver->owner_->installEventFilter(&context_);
                continue;
            }
            wants = true;
        }
        return wants;
    });
}

AnimationManager::~AnimationManager() {
    for (AnimationDriver* driver : running_) {
        if (driver) driver->manager_ = nullptr;
    }
}

std::size_t AnimationManager::runningCount() const {
    return static_cast<std::size_t>(std::count_if(running_.begin(), running_.end(),
                                                  [](AnimationDriver* d) { return d != nullptr; }));
}

void AnimationManager::add(AnimationDriver* driver) {
    if (std::find(running_.begin(), running_.end(), driver) == running_.end()) running_.push_back(driver);
    context_.scheduler().scheduleFrame();
}

void AnimationManager::remove(AnimationDriver* driver) {
    auto it = std::find(running_.begin(), running_.end(), driver);
    if (it == running_.end()) return;
    // Removal during a tick leaves a hole, compacted when the tick ends, so the loop's
    // positions stay valid.
    if (ticking_) *it = nullptr;
    else running_.erase(it);
}

void AnimationManager::tick(std::int64_t frameMicros) {
    ticking_ = true;
    // Drivers started during this tick are appended and wait for the next frame.
    const std::size_t count = running_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (AnimationDriver* driver = running_[i]) context_.call([&] { driver->tick(frameMicros); });
    }
    ticking_ = false;
    std::erase(running_, nullptr);
}

}  // namespace kit
