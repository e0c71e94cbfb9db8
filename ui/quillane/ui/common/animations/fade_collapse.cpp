/*
 * Turns timed values into the fading and shrinking of rows. Completing a task starts two things
 * side by side: a signal that has the row draw itself struck through, and, with collapse, a
 * controller run whose last stretch becomes the collapse progress. What the row awaits ends with
 * that run, or after the strike time alone when there is no collapse. The hooks pass the row's
 * calls on while the animator exists.
 */
#include "ui/quillane/ui/common/animations/fade_collapse.h"

#include "kit/async/completer.h"

#include <algorithm>
#include <cmath>

namespace quillane {

double FadeCollapse::opacity(double progress) { return 1.0 - std::min(1.0, progress / 0.5); }

double FadeCollapse::sizeFactor(double progress, bool animateSize) { return animateSize ? 1.0 - progress : 1.0; }

AnimatedFadeCollapseModel::AnimatedFadeCollapseModel(bool hidden) : hidden_(hidden), animation_(hidden ? 1 : 0, kDurationMs) {}

std::int64_t AnimatedFadeCollapseModel::durationFor(double target, double value) {
    // Keeps the division below from dividing by zero. Otherwise a shorter way takes longer: from
    // 0.25 to 1 is 300 / 0.75 = 400 ms.
    if (value == target) return kDurationMs;
    return static_cast<std::int64_t>(static_cast<double>(kDurationMs) / std::abs(target - value));
}

void AnimatedFadeCollapseModel::setHidden(bool hidden) {
    if (hidden == hidden_) return;
    hidden_ = hidden;
    const double target = hidden ? 1 : 0;
    lastRunMs_ = durationFor(target, animation_.value());
    animation_.animateTo(target, lastRunMs_, kit::curves::easeInOut());
}

TaskAnimatorModel::TaskAnimatorModel(bool collapseOnComplete)
    : collapse_(collapseOnComplete), controller_(0, collapseOnComplete ? kStrikeMs + kCollapseMs : kStrikeMs) {}

TaskAnimatorModel::~TaskAnimatorModel() {
    *alive_ = false;
    controller_.stop();
}

double TaskAnimatorModel::progress() const {
    // Without collapse the start is 1, so the division below would be by zero.
    if (!collapse_) return 0;
    const double r = collapseStart();
    // At 950 of 1150 ms this is (0.826 - 0.652) / 0.348 = 0.5; before the start it is clamped to
    // 0.
    return std::clamp((controller_.value() - r) / (1 - r), 0.0, 1.0);
}

void TaskAnimatorModel::setCollapseOnComplete(bool collapse) {
    collapse_ = collapse;
    // `durationMs()` reads the flag, which therefore has to be set first.
    controller_.setDurationMs(durationMs());
}

std::shared_ptr<const TaskListTileAnimationHooks> TaskAnimatorModel::hooks() {
    auto hooks = std::make_shared<TaskListTileAnimationHooks>();
    const std::weak_ptr<bool> alive = alive_;
    hooks->onTaskComplete = [this, alive](bool isComplete) -> QCoro::Task<> {
        // The weak pointer expires with the animator's member, its only owner. The inner coroutine
        // captures nothing, so it needs nothing from the temporary lambda that made it.
        if (alive.expired()) return []() -> QCoro::Task<> { co_return; }();
        return onTaskComplete(isComplete);
    };
    hooks->strikeThrough = [this, alive] {
        if (alive.expired()) return kit::Stream<std::optional<bool>>();
        return strikeThrough();
    };
    return hooks;
}

QCoro::Task<> TaskAnimatorModel::onTaskComplete(bool isComplete) {
    kit::Completer<void> done;
    if (isComplete) {
        // A repeated completion drops the pending none of the one before, so the strike lasts the
        // full time from the latest call.
        strikeTimer_.cancel();
        strikeThrough_.add(true);
        strikeTimer_.start(std::chrono::milliseconds(durationMs()), [this] { strikeThrough_.add(std::nullopt); });
        if (collapse_) {
            controller_.animateTo(1, -1, {}, [done]() mutable { done.complete(); });
        } else {
            // Not tied to the animator: the row waiting for it is told even if the animator goes.
            kit::currentTimers().startTimer(std::chrono::milliseconds(kStrikeMs), [done]() mutable { done.complete(); });
        }
    } else {
        strikeTimer_.cancel();
        strikeThrough_.add(std::nullopt);
        // Only a run under way is turned back and waited for; a row at rest completes at once,
        // wherever it stands.
        if (controller_.isAnimating()) {
            controller_.animateTo(0, -1, {}, [done]() mutable { done.complete(); });
        } else {
            done.complete();
        }
    }
    co_await done.future();
}

}  // namespace quillane
