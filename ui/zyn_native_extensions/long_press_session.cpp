/*
 * Counts an engine's open long-press scopes, runs the registered clean-ups when the last one
 * closes, and stands in for a drag still being prepared. DelayedDrag records recognition, end and
 * cancel until its task yields the real drag, then replays them and forwards what follows.
 * findPrimaryItem is an independent search by position.
 */
#include "ui/zyn_native_extensions/long_press_session.h"

#include "kit/async/detached.h"
#include "kit/engine/engine_instance.h"

namespace zyn {

LongPressSession& LongPressSession::of(kit::EngineInstance& engine) {
    return engine.object<LongPressSession>([] { return new LongPressSession(); });
}

void LongPressSession::leave() {
    if (--depth_ == 0) cleanup();
}

void LongPressSession::cleanup() {
    // A callback that opens and closes a scope comes back here: the clean-up already running
    // goes on with its own list, and what was registered meanwhile waits for the next one.
    if (cleaning_) return;
    cleaning_ = true;
    std::vector<std::function<void()>> callbacks;
    // Swapped out first, so a callback can register another clean-up without disturbing the loop.
    callbacks.swap(cleanups_);
    for (auto& callback : callbacks) {
        // One failing release must not keep the others' resources.
        try {
            if (callback) callback();
        } catch (...) {
            kit::reportError(std::current_exception());
        }
    }
    cleaning_ = false;
}

std::shared_ptr<DelayedDrag> DelayedDrag::start(QCoro::Task<std::shared_ptr<SingleDrag>> real) {
    auto drag = std::make_shared<DelayedDrag>();
    kit::startDetached([](std::shared_ptr<DelayedDrag> self, QCoro::Task<std::shared_ptr<SingleDrag>> task) -> QCoro::Task<> {
        auto preparing = self->prepare(std::move(task));
        co_await std::move(preparing);
    }(drag, std::move(real)));
    return drag;
}

QCoro::Task<> DelayedDrag::prepare(QCoro::Task<std::shared_ptr<SingleDrag>> real) {
    real_ = co_await std::move(real);
    if (!real_) co_return;
    // A cancel outranks a recorded recognition or end.
    if (cancelled_) {
        real_->cancel();
        co_return;
    }
    // Replayed in the finger's order: recognised at 300 ms, lifted at 400, drag ready at 500 gives
    // longPressRecognized, then end.
    if (longPress_) real_->longPressRecognized();
    if (ended_) real_->end(*ended_);
}

void DelayedDrag::update(const SingleDragUpdateDetails& details) {
    // Moves made before the real drag exists are dropped, not replayed.
    if (real_) real_->update(details);
}

void DelayedDrag::end(const SingleDragEndDetails& details) {
    ended_ = details;
    if (real_) real_->end(details);
}

void DelayedDrag::cancel() {
    cancelled_ = true;
    if (real_) real_->cancel();
}

void DelayedDrag::longPressRecognized() {
    longPress_ = true;
    if (real_) real_->longPressRecognized();
}

std::optional<std::size_t> findPrimaryItem(const std::vector<QRectF>& rects, QPointF p) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const QRectF& r = rects[i];
        // Right and bottom edges are outside: x = 10 falls in 10 to 20, not in 0 to 10.
        if (r.left() <= p.x() && p.x() < r.right() && r.top() <= p.y() && p.y() < r.bottom()) return i;
    }
    std::optional<std::size_t> nearest;
    double best = 0;
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const QPointF d = rects[i].center() - p;
        const double squared = d.x() * d.x() + d.y() * d.y();
        // A tie goes to the later rectangle: squared distances of 25 and 25 pick index 1.
        if (!nearest || squared <= best) {
            nearest = i;
            best = squared;
        }
    }
    return nearest;
}

}  // namespace zyn
