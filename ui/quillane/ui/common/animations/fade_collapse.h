#pragma once

// How rows disappear: they fade out during the first half of the progress while their height
// shrinks to nothing over the whole of it; and the task that, once completed, is struck through,
// stays a moment, then fades and collapses before its completion is committed.

#include "kit/async/publish_subject.h"
#include "kit/async/stream.h"
#include "kit/async/timer_slot.h"
#include "ui/quillane/ui/common/animations/timed_animation.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>

namespace quillane {

// Progress 0 (shown) to 1 (gone).
struct FadeCollapse {
    static double opacity(double progress);
    // The vertical size factor; 1 at every progress when only fading.
    static double sizeFactor(double progress, bool animateSize = true);
};

// A row hiding and showing again over 300 ms, ease-in-out; a run from part of the way takes
// 300 ÷ the distance (integer milliseconds), so a change from halfway takes 600 ms, not 150.
class AnimatedFadeCollapseModel {
public:
    static constexpr std::int64_t kDurationMs = 300;
    explicit AnimatedFadeCollapseModel(bool hidden);
    static std::int64_t durationFor(double target, double value);
    void setHidden(bool hidden);
    double progress() const { return animation_.value(); }
    std::int64_t lastRunMs() const { return lastRunMs_; }

private:
    bool hidden_;
    TimedAnimation animation_;
    std::int64_t lastRunMs_ = 0;
};

// What a task row reads from the animator around it (through `kit::SharedScope`): the
// completion to wait for before committing it, and the strike-through signal.
struct TaskListTileAnimationHooks {
    std::function<QCoro::Task<>(bool isComplete)> onTaskComplete;
    std::function<kit::Stream<std::optional<bool>>()> strikeThrough;
};

// A completed task in a list: struck through at once, unchanged for 750 ms, then (with collapse)
// fading within 200 ms while its height goes to 0 over 400 ms; the completion is committed when
// `onTaskComplete` completes.
class TaskAnimatorModel {
public:
    static constexpr std::int64_t kStrikeMs = 750;
    static constexpr std::int64_t kCollapseMs = 400;

    explicit TaskAnimatorModel(bool collapseOnComplete);
    ~TaskAnimatorModel();
    TaskAnimatorModel(const TaskAnimatorModel&) = delete;
    TaskAnimatorModel& operator=(const TaskAnimatorModel&) = delete;

    // true while the row draws itself completed and struck through; none gives it back its own state.
    kit::Stream<std::optional<bool>> strikeThrough() const { return strikeThrough_.stream(); }
    QCoro::Task<> onTaskComplete(bool isComplete);
    void setCollapseOnComplete(bool collapse);
    // The hooks for the rows below (they do nothing once the animator is gone).
    std::shared_ptr<const TaskListTileAnimationHooks> hooks();

    std::int64_t durationMs() const { return collapse_ ? kStrikeMs + kCollapseMs : kStrikeMs; }
    // Where the fade and collapse start, as a fraction of the controller's run.
    double collapseStart() const { return collapse_ ? 1.0 - static_cast<double>(kCollapseMs) / static_cast<double>(durationMs()) : 1.0; }
    // The progress of the row's fade and collapse (0 without collapse: it never fades).
    double progress() const;
    double controllerValue() const { return controller_.value(); }
    // While the fade and collapse run (either way).
    bool isAnimating() const { return controller_.isAnimating(); }

private:
    bool collapse_;
    TimedAnimation controller_;
    kit::PublishSubject<std::optional<bool>> strikeThrough_;
    kit::TimerSlot strikeTimer_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
