/*
 * Queues coroutine actions and runs them in batches under a mutex. updateItem() puts an action in
 * pending_ and restarts the one shared timer; when that fires, sync() takes the lock and flush()
 * moves the queue into a batch, awaits its actions in turn and reports through the callbacks.
 * Actions queued while a batch runs gather in pending_ for a later flush. After close() a restart
 * flushes at once instead of waiting.
 */
#include "ui/quillane/ui/task_list/item_action_debouncer.h"

#include "kit/async/detached.h"

#include <algorithm>
#include <set>

namespace quillane {

QString debounceAspectName(DebounceAspect aspect) {
    switch (aspect) {
    case DebounceAspect::persist: return QStringLiteral("DebounceAspect.persist");
    case DebounceAspect::completed: return QStringLiteral("DebounceAspect.completed");
    case DebounceAspect::title: return QStringLiteral("DebounceAspect.title");
    case DebounceAspect::dueDate: return QStringLiteral("DebounceAspect.dueDate");
    case DebounceAspect::reminder: return QStringLiteral("DebounceAspect.reminder");
    case DebounceAspect::assignee: return QStringLiteral("DebounceAspect.assignee");
    }
    return {};
}

std::shared_ptr<ItemActionDebouncer> ItemActionDebouncer::create(kit::TimerFactory& timers, Callbacks callbacks) {
    // The constructor is private, so make_shared cannot reach it; sync() calls shared_from_this()
    // and needs an owning shared_ptr.
    return std::shared_ptr<ItemActionDebouncer>(new ItemActionDebouncer(timers, std::move(callbacks)));
}

void ItemActionDebouncer::enqueue(PendingAction action) {
    // An action without an aspect neither replaces nor is replaced, so all of those run. A
    // replacement goes to the back: title, dueDate, title leaves dueDate, title.
    if (action.aspect) {
        std::erase_if(pending_, [&](const PendingAction& p) { return p.itemId == action.itemId && p.aspect == action.aspect; });
    }
    pending_.push_back(std::move(action));
}

bool ItemActionDebouncer::hasPending(const QString& itemId) const {
    // running_ keeps the whole batch until the flush ends, so an item still counts after its own
    // action has finished.
    return std::any_of(pending_.begin(), pending_.end(), [&](const PendingAction& p) { return p.itemId == itemId; }) ||
           std::find(running_.begin(), running_.end(), itemId) != running_.end();
}

void ItemActionDebouncer::updateItem(Action action, std::optional<DebounceAspect> aspect, QString itemId) {
    enqueue(PendingAction{std::move(itemId), aspect, std::move(action)});
    restartTimer();
}

void ItemActionDebouncer::restartTimer() {
    // One timer serves all items: an edit of one also postpones the actions waiting for another.
    if (timer_) timer_->cancel();
    timer_.reset();
    if (closed_) {
        // Nobody is left to wait a second for: the flush runs now.
        kit::startDetached(sync());
        return;
    }
    std::weak_ptr<ItemActionDebouncer> weak = weak_from_this();
    timer_ = timers_->startTimer(quietTime, [weak] {
        if (auto self = weak.lock()) kit::startDetached(self->sync());
    });
}

QCoro::Task<> ItemActionDebouncer::sync() {
    // The flush holds the debouncer (and through the actions the use cases) until it ends, also
    // when its owner is gone meanwhile.
    std::shared_ptr<ItemActionDebouncer> self = shared_from_this();
    if (self->timer_) self->timer_->cancel();
    self->timer_.reset();
    // Named, not a temporary of the await expression: g++ 12 destroys captured temporaries there twice.
    std::function<QCoro::Task<>()> flushing = [self]() { return self->flush(); };
    QCoro::Task<> locked = self->lock_.protect(std::move(flushing));
    co_await std::move(locked);
}

QCoro::Task<> ItemActionDebouncer::flush() {
    // The batch is local because updateItem() may push to pending_ while an action is awaited,
    // which would invalidate this loop's iterators.
    std::vector<PendingAction> batch = std::move(pending_);
    pending_.clear();
    running_.clear();
    for (const PendingAction& p : batch) running_.push_back(p.itemId);
    std::exception_ptr first;
    std::set<QString> failed;
    bool requeued = false;
    for (PendingAction& p : batch) {
        std::exception_ptr error;
        try {
            co_await p.action();
        } catch (...) {
            error = std::current_exception();
        }
        if (!error) continue;
        // retries is the count before this failure, 0 the first time. Without a retry callback a
        // failure is final.
        if (callbacks_.retry && callbacks_.retry(p.itemId, p.aspect, error, p.retries)) {
            // A newer action of the same aspect queued meanwhile supersedes the retry.
            const bool superseded = std::any_of(pending_.begin(), pending_.end(),
                                                [&](const PendingAction& q) { return q.itemId == p.itemId && q.aspect == p.aspect; });
            if (!superseded) {
                PendingAction again = p;
                ++again.retries;
                pending_.push_back(std::move(again));
                requeued = true;
            }
            continue;
        }
        failed.insert(p.itemId);
        // Tested at the call, since close() may drop the callbacks while an action is awaited.
        if (callbacks_.failed) callbacks_.failed(p.itemId, p.aspect, error);
        if (!first) first = error;
        else kit::reportError(error);
    }
    // One entry per item in batch order: actions for A, B, A report A, then B.
    std::vector<QString> done;
    for (const PendingAction& p : batch) {
        if (std::find(done.begin(), done.end(), p.itemId) != done.end()) continue;
        done.push_back(p.itemId);
    }
    // Cleared before the callbacks, so that hasPending(id) asked from one of them sees just what
    // is queued again.
    running_.clear();
    for (const QString& id : done) {
        if (failed.count(id)) continue;
        const bool stillPending = std::any_of(pending_.begin(), pending_.end(), [&](const PendingAction& q) { return q.itemId == id; });
        // An item with a retry or a newer edit queued is reported by a later flush.
        if (!stillPending && callbacks_.completed) callbacks_.completed(id);
    }
    if (requeued) restartTimer();
    // Rethrown last, so that the callbacks have run and the retry is scheduled.
    if (first) std::rethrow_exception(first);
}

void ItemActionDebouncer::close() {
    if (closed_) return;
    closed_ = true;
    // retry stays, so a flush after closing can still queue a failed action again.
    callbacks_.completed = nullptr;
    callbacks_.failed = nullptr;
    if (timer_) timer_->cancel();
    timer_.reset();
    if (!pending_.empty()) kit::startDetached(sync());
}

}  // namespace quillane
