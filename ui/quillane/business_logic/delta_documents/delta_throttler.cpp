/*
 * Merges local changes into one pending delta and passes it to a flush function when a timer
 * fires, or earlier through handOnNow(). Each compose() leaves a waiter that travels with its
 * group, and handOn() settles it with the outcome of the flush. transform() keeps the pending
 * delta in step with remote changes.
 */
#include "ui/quillane/business_logic/delta_documents/delta_throttler.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"

namespace quillane {

namespace {

QCoro::Task<> waitFor(kit::Completer<void> completer) { co_await completer.future(); }

}  // namespace

DeltaThrottler::DeltaThrottler(FlushFunction flush) : flush_(std::move(flush)) {}

DeltaThrottler::~DeltaThrottler() { *alive_ = false; }

void DeltaThrottler::throwIfDisposed() const {
    if (disposed_) throw kit::StateError(QStringLiteral("Cannot use a disposed DeltaThrottler."));
}

// Not a coroutine itself, so a disposed throttler throws at the call, not when the task is
// awaited.
QCoro::Task<> DeltaThrottler::compose(const kit::Delta& change, const QString& origin) {
    throwIfDisposed();
    pending_ = pending_ ? pending_->compose(change) : change;
    if (!origins_.contains(origin)) origins_ << origin;
    kit::Completer<void> waiter;
    waiters_.push_back(waiter);
    if (!timerHeld_) {
        timerHeld_ = true;
        timer_.start(kInterval, [this] { timerFired(); });
    }
    return waitFor(std::move(waiter));
}

kit::Delta DeltaThrottler::transform(const kit::Delta& remoteChange) {
    throwIfDisposed();
    if (!pending_) return remoteChange;
    // Both sides are rebased from the same state, so pending_ may change only after this. Pending
    // insert a and remote insert b, both at 0, become retain 1, insert a and insert b; both orders
    // give ba.
    kit::Delta rebased = pending_->transform(remoteChange, false);
    pending_ = remoteChange.transform(*pending_, true);
    return rebased;
}

std::optional<DeltaThrottler::Group> DeltaThrottler::takePending() {
    if (!pending_) return std::nullopt;
    Group group{std::move(*pending_), origins_, std::exchange(waiters_, {})};
    // Moving the value out leaves the optional engaged, so it has to be reset.
    pending_.reset();
    origins_.clear();
    return group;
}

// Static and given its own copies, so it can finish after the throttler is gone.
QCoro::Task<> DeltaThrottler::handOn(FlushFunction flush, Group group) {
    std::exception_ptr failure;
    try {
        co_await flush(std::move(group.change), std::move(group.origins));
    } catch (...) {
        failure = std::current_exception();
    }
    for (auto& waiter : group.waiters) {
        if (failure) {
            waiter.completeError(failure);
        } else {
            waiter.complete();
        }
    }
}

void DeltaThrottler::timerFired() {
    auto group = disposed_ ? std::nullopt : takePending();
    if (!group) {
        timerHeld_ = false;
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    // Captures nothing, since captures would die with the lambda object while parameters live in
    // the coroutine frame. self is touched only after alive shows that the throttler still exists.
    auto run = [](DeltaThrottler* self, std::weak_ptr<bool> alive, QCoro::Task<> handingOn) -> QCoro::Task<> {
        co_await std::move(handingOn);
        if (alive.expired()) co_return;
        self->timerHeld_ = false;
        if (self->pending_ && !self->disposed_) {
            self->timerHeld_ = true;
            self->timer_.start(kInterval, [self] { self->timerFired(); });
        }
    };
    kit::startDetached(run(this, alive, handOn(flush_, std::move(*group))));
}

void DeltaThrottler::handOnNow() {
    if (timer_.isActive()) {
        // The group had not left yet: its timer goes with it.
        timer_.cancel();
        timerHeld_ = false;
    }
    if (auto group = takePending()) kit::startDetached(handOn(flush_, std::move(*group)));
}

void DeltaThrottler::clear() {
    timer_.cancel();
    timerHeld_ = false;
    pending_.reset();
    origins_.clear();
    // The list is swapped out first, so a resumed caller cannot alter it during the loop.
    for (auto& waiter : std::exchange(waiters_, {})) waiter.complete();
}

void DeltaThrottler::dispose() {
    // Comes before clear(), which would drop the pending group.
    handOnNow();
    disposed_ = true;
    clear();
}

}  // namespace quillane
