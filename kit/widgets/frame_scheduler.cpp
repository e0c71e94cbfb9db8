#include "kit/widgets/frame_scheduler.h"

#include "kit/async/clock.h"
#include "kit/widgets/window_context.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QVariant>
#include <QWindow>

#include <algorithm>
#include <chrono>

namespace kit {

namespace {

// Set on a platform window once it has been on the screen.
constexpr const char* kSeenExposed = "kitFramesSeenExposed";

// The window's platform window while the window is shown but off the screen: minimised, or not
// exposed (unmapped) after it has been on the screen; a window not on the screen yet still runs
// the frames it asks for until it comes. Null otherwise, and for a window never shown.
QWindow* offScreenHandle(const QWidget* root) {
    if (!root || !root->isVisible()) return nullptr;
    QWindow* handle = root->windowHandle();
    if (!handle) return nullptr;
    if (root->isMinimized()) return handle;
    const bool seen = handle->property(kSeenExposed).toBool();
    if (handle->isExposed()) {
        if (!seen) handle->setProperty(kSeenExposed, true);
        return nullptr;
    }
    return seen ? handle : nullptr;
}

}  // namespace

FrameScheduler::FrameScheduler(WindowContext& context) : context_(context) {}

FrameScheduler::~FrameScheduler() { stopTimer(); }

void FrameScheduler::addFrameCallback(FrameCallback callback) {
    frameCallbacks_.push_back(std::move(callback));
    scheduleFrame();
}

void FrameScheduler::enqueue(std::vector<Callback>& list, Callback callback) {
    list.push_back(std::move(callback));
    scheduleFrame();
}

void FrameScheduler::addLayoutCallback(Callback callback) { enqueue(layout_, std::move(callback)); }

void FrameScheduler::addPrePaintCallback(Callback callback) { enqueue(prePaint_, std::move(callback)); }

void FrameScheduler::addPostFrameCallback(Callback callback) { enqueue(postFrame_, std::move(callback)); }

void FrameScheduler::addEndOfFrameCallback(Callback callback) { enqueue(endOfFrame_, std::move(callback)); }

void FrameScheduler::setTicker(FrameCallback tick, std::function<bool()> wantsFrames) {
    ticker_ = std::move(tick);
    tickerWants_ = std::move(wantsFrames);
}

bool FrameScheduler::wantsFrame() const {
    if (!frameCallbacks_.empty() || !layout_.empty() || !prePaint_.empty() || !postFrame_.empty() || !endOfFrame_.empty()) return true;
    if (!tickerWants_ || !tickerWants_()) return false;
    // The animations of a window off the screen wait for it to come back (its next Expose, or
    // its root's state change out of minimised, asks for a frame, the context watching both):
    // their time runs on meanwhile, as
    // it does for a hidden widget's, and the window does not wake at every period for frames
    // nobody sees.
    if (QWindow* handle = offScreenHandle(context_.root())) {
        handle->installEventFilter(&context_);
        return false;
    }
    return true;
}

void FrameScheduler::scheduleFrame() {
    if (timer_ && timer_->isActive()) return;
    // A frame asked for after a quiet spell runs as soon as the event loop is free, so that the
    // first layout of a scroll or a click does not wait out a frame period; while frames follow
    // each other (an animation), each starts one period after the one before.
    const std::int64_t now = context_.clock().nowMicros();
    const std::int64_t due = frameCount_ == 0 ? now : lastFrameMicros_ + kFrameMicros;
    const std::int64_t delay = std::max<std::int64_t>(0, due - now);
    timer_ = context_.timers().startTimer(std::chrono::microseconds(delay), [this] {
        timer_.reset();
        runFrame();
        if (wantsFrame()) scheduleFrame();
    });
}

bool FrameScheduler::hasScheduledFrame() const { return timer_ && timer_->isActive(); }

void FrameScheduler::stopTimer() {
    if (timer_) timer_->cancel();
    timer_.reset();
}

void FrameScheduler::runFrame() {
    if (inFrame_) return;
    inFrame_ = true;
    ++frameCount_;
    lastFrameMicros_ = context_.clock().nowMicros();
    const std::int64_t now = lastFrameMicros_;
    auto runAll = [this](std::vector<Callback>& list) {
        auto batch = std::move(list);
        list.clear();
        for (auto& callback : batch) context_.call(callback);
    };
    auto frames = std::move(frameCallbacks_);
    frameCallbacks_.clear();
    if (ticker_) context_.call([&] { ticker_(now); });
    for (auto& callback : frames) context_.call([&] { callback(now); });
    runAll(layout_);
    runAll(prePaint_);
    // The paint the phases above asked for happens inside the frame when post-frame callbacks
    // wait, so that they see it done. Otherwise Qt's own update request paints as soon as the
    // frame returns to the event loop: painting here too would paint the same region twice when
    // the window is repainted right after. End-of-frame callbacks are the frame's bookkeeping
    // (a layout pass ended, a per-frame count reset): they have no use for the paint.
    QWidget* root = context_.root();
    if (root && root->isVisible() && !postFrame_.empty()) {
        QCoreApplication::sendPostedEvents(root, QEvent::UpdateRequest);
    }
    runAll(postFrame_);
    runAll(endOfFrame_);
    inFrame_ = false;
}

}  // namespace kit
