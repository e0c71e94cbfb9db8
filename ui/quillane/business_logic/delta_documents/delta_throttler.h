#pragma once

#include "kit/async/completer.h"
#include "kit/async/timer_slot.h"
#include "kit/delta/delta.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

// Groups the local changes of one open body: every change composed within one second of the
// first of a group is handed on with it, as one change with its origins. At most one group is
// handed on by the timer at a time; changes made meanwhile form the next group, whose second
// starts when the hand-on has finished. Timers come from the context's timer factory.
class DeltaThrottler {
public:
    using FlushFunction = std::function<QCoro::Task<>(kit::Delta change, QStringList origins)>;
    static constexpr std::chrono::seconds kInterval{1};

    explicit DeltaThrottler(FlushFunction flush);
    ~DeltaThrottler();
    DeltaThrottler(const DeltaThrottler&) = delete;
    DeltaThrottler& operator=(const DeltaThrottler&) = delete;

    // Adds the change to the pending group; the task completes when that group has been handed
    // on (with the flush function's error, if it fails). Throws StateError once disposed.
    QCoro::Task<> compose(const kit::Delta& change, const QString& origin);
    // The remote change rebased past the pending change, which is rebased past it in turn
    // (remote text first at one position). Throws StateError once disposed.
    kit::Delta transform(const kit::Delta& remoteChange);
    // Hands the pending group on now, beside any group already being handed on; the next change
    // starts a new group with its own second.
    void handOnNow();
    // Cancels the timer and drops the pending group; its callers are resumed without error.
    void clear();
    // Hands the pending group on (not awaited), then refuses further use.
    void dispose();

    bool hasPendingChange() const { return pending_.has_value(); }
    bool isDisposed() const { return disposed_; }

private:
    struct Group {
        kit::Delta change;
        QStringList origins;
        std::vector<kit::Completer<void>> waiters;
    };

    void throwIfDisposed() const;
    std::optional<Group> takePending();
    void timerFired();
    static QCoro::Task<> handOn(FlushFunction flush, Group group);

    FlushFunction flush_;
    bool disposed_ = false;
    // Set from the timer's start until the hand-on it started has finished.
    bool timerHeld_ = false;
    kit::TimerSlot timer_;
    std::optional<kit::Delta> pending_;
    QStringList origins_;
    std::vector<kit::Completer<void>> waiters_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
