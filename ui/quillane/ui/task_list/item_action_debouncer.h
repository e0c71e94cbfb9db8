#pragma once

// Coalesces the remote actions of a list's edits: one pending action per item and aspect,
// flushed one second after the last change to any item, one batch at a time in queue order.

#include "kit/async/clock.h"
#include "kit/async/mutex.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

enum class DebounceAspect { persist, completed, title, dueDate, reminder, assignee };
// "DebounceAspect.title"
QString debounceAspectName(DebounceAspect aspect);

class ItemActionDebouncer : public std::enable_shared_from_this<ItemActionDebouncer> {
public:
    using Action = std::function<QCoro::Task<>()>;
    struct Callbacks {
        // The debouncer is done with an item: its actions ran and none is pending.
        std::function<void(const QString& itemId)> completed;
        // An action failed and is not retried; the error also leaves sync() (the batch's first).
        std::function<void(const QString& itemId, std::optional<DebounceAspect> aspect, std::exception_ptr error)> failed;
        // Whether a failed action is queued once more; `retries` is how often it was already.
        std::function<bool(const QString& itemId, std::optional<DebounceAspect> aspect, std::exception_ptr error, int retries)> retry;
    };

    static constexpr kit::Micros quietTime{1'000'000};

    // The timers are the window's; they must outlive the debouncer or its close().
    static std::shared_ptr<ItemActionDebouncer> create(kit::TimerFactory& timers, Callbacks callbacks);

    // Queues the action, replacing a pending one of the same item and aspect, and restarts the
    // quiet-time timer.
    void updateItem(Action action, std::optional<DebounceAspect> aspect, QString itemId);
    // Runs everything pending now (after a flush in progress). Each action runs even when an
    // earlier one of the batch failed; the batch's first failure is rethrown at the end.
    QCoro::Task<> sync();
    // The owner goes away: the timer stops, the callbacks are dropped and what is pending is
    // flushed at once, so no edit is lost.
    void close();

    bool hasPending() const { return !pending_.empty(); }
    // Whether an action of the item waits or runs.
    bool hasPending(const QString& itemId) const;
    bool timerActive() const { return timer_ && timer_->isActive(); }

private:
    ItemActionDebouncer(kit::TimerFactory& timers, Callbacks callbacks) : timers_(&timers), callbacks_(std::move(callbacks)) {}

    struct PendingAction {
        QString itemId;
        std::optional<DebounceAspect> aspect;
        Action action;
        int retries = 0;
    };

    void enqueue(PendingAction action);
    void restartTimer();
    QCoro::Task<> flush();

    kit::TimerFactory* timers_;
    Callbacks callbacks_;
    std::vector<PendingAction> pending_;
    // The items of the batch being flushed.
    std::vector<QString> running_;
    std::shared_ptr<kit::Timer> timer_;
    kit::Mutex lock_;
    bool closed_ = false;
};

}  // namespace quillane
