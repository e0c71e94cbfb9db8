#pragma once

#include "kit/widgets/curves.h"
#include "kit/widgets/simulation.h"

#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace kit {

class AnimationManager;

enum class AnimationStatus { dismissed, forward, reverse, completed };

// A value that moves over time, driven by the frames of its owner's window: towards a bound over
// a duration along a curve, repeating, or along a simulation (a spring). Every running driver of
// a window ticks from one animation manager at the frame time. While its owner is hidden the
// driver is muted: time runs on, but the value and listeners wait until the owner shows again.
// The owner must outlive the driver, or the driver stops when the owner goes.
class AnimationDriver {
public:
    struct Options {
        std::int64_t durationMs = 0;
        std::int64_t reverseDurationMs = -1;  // -1: the forward duration
        double lowerBound = 0;
        double upperBound = 1;
        double value = 0;  // clamped to the bounds
    };

    AnimationDriver(QWidget* owner, Options options);
    // A driver without bounds: values are whatever the simulation or target says.
    static std::unique_ptr<AnimationDriver> unbounded(QWidget* owner, double value = 0);
    ~AnimationDriver();
    AnimationDriver(const AnimationDriver&) = delete;
    AnimationDriver& operator=(const AnimationDriver&) = delete;

    double value() const { return value_; }
    AnimationStatus status() const { return status_; }
    bool isAnimating() const { return running_; }
    std::int64_t durationMs() const { return options_.durationMs; }
    void setDurationMs(std::int64_t ms) { options_.durationMs = ms; }

    // Stops and jumps to `value` (clamped); listeners hear of the change.
    void setValue(double value);
    void forward();
    void reverse();
    // Animates from the current value to `target` over `durationMs` (-1: the driver's duration
    // scaled by the distance, as forward() does) along `curve`.
    void animateTo(double target, std::int64_t durationMs = -1, Curve curve = {});
    // Runs between the bounds every `periodMs`, from the current value, until stopped.
    void repeat(std::int64_t periodMs, bool reverse = false);
    void animateWith(std::shared_ptr<const Simulation> simulation);
    void stop();

    // Listeners; the returned id removes them.
    int addListener(std::function<void()> listener);
    int addStatusListener(std::function<void(AnimationStatus)> listener);
    void removeListener(int id);

private:
    friend class AnimationManager;
    struct Listener {
        int id;
        std::function<void()> value;
        std::function<void(AnimationStatus)> status;
    };

    void start(std::shared_ptr<const Simulation> simulation, AnimationStatus direction);
    void tick(std::int64_t frameMicros);
    void setStatus(AnimationStatus status);
    void notifyValue();
    bool muted() const;

    QPointer<QWidget> owner_;
    AnimationManager* manager_;
    Options options_;
    bool bounded_ = true;
    double value_ = 0;
    AnimationStatus status_ = AnimationStatus::dismissed;
    bool running_ = false;
    std::shared_ptr<const Simulation> simulation_;
    std::int64_t startMicros_ = 0;
    std::vector<Listener> listeners_;
    int nextListenerId_ = 1;
    // Whether the driver still exists, for code that runs listeners (which may end it). The
    // GUI thread alone touches it, so the count is a plain integer: no atomic operations on
    // every tick, as a shared_ptr copy would cost.
    struct Life {
        int refs = 1;
        bool alive = true;
    };
    class LifeGuard {
    public:
        explicit LifeGuard(Life* life) : life_(life) { ++life_->refs; }
        ~LifeGuard() {
            if (--life_->refs == 0) delete life_;
        }
        LifeGuard(const LifeGuard&) = delete;
        LifeGuard& operator=(const LifeGuard&) = delete;
        bool alive() const { return life_->alive; }

    private:
        Life* life_;
    };
    Life* life_ = new Life;
};

// The drivers of one window; ticks them from the window's frame scheduler.
class AnimationManager {
public:
    explicit AnimationManager(class WindowContext& context);
    ~AnimationManager();

    std::size_t runningCount() const;

private:
    friend class AnimationDriver;
    void add(AnimationDriver* driver);
    void remove(AnimationDriver* driver);
    void tick(std::int64_t frameMicros);

    WindowContext& context_;
    std::vector<AnimationDriver*> running_;
    bool ticking_ = false;
};

}  // namespace kit
