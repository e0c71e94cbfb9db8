/*
 * Carries local events to the database and the server, and keeps the join, status and sequence
 * bookkeeping that incoming events rely on. A queued event is applied and gets its send job in one
 * transaction; if the file refuses it, it goes into held_, and a timer stores the held events
 * later, front first. A synchronous event goes to the server first and is applied here only once
 * taken, falling back on the same held_ list. Joins share one JoinState, so concurrent callers
 * wait for one attempt. Sequence ids are noted before a check and after it, so that the check can
 * be undone.
 */
#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/sql/sql_exception.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace quillane {

namespace {

// A synchronous send the server took while local events wait for the file: its apply waits
// behind them.
struct HeldBehindOthers : kit::Exception {
    HeldBehindOthers() : kit::Exception(QStringLiteral("local events wait for the file to take writes")) {}
};

}  // namespace

// joinChannel(), joinedWithin(), storeHeldEvents() and the retry timers keep a weak pointer to
// alive_ and test it after waking, before they touch members, since the engine may have ended
// while they were suspended.
ZynSyncEngineCore::ZynSyncEngineCore(SyncEngineCommonParts parts)
    : c_(std::move(parts)), alive_(std::make_shared<bool>(true)), status_(SyncingStatus::initial) {}

ZynSyncEngineCore::~ZynSyncEngineCore() {
    // Its held events end with it, unstored: those waiting for them are told so.
    for (auto& waiter : std::exchange(heldWaiters_, {}))
        waiter.completeError(std::make_exception_ptr(kit::Exception(QStringLiteral("The engine ended before the file took its held events"))));
    wakeJoinWaiters();
}

SyncingStatus ZynSyncEngineCore::currentStatus() const {
    // There is a value to read even before the first setStatus(), because the constructor seeds
    // the stream with initial.
    return *status_.value();
}

kit::Stream<SyncingStatus> ZynSyncEngineCore::distinctStatus() {
    return kit::distinct(status_.stream());
}

void ZynSyncEngineCore::setStatus(SyncingStatus status) {
    // The new status is added before release() runs, so whatever release() sets off already finds
    // notSyncing.
    status_.add(status);
    // Held events go out once the status allows it, not only when another event arrives.
    if (status == SyncingStatus::notSyncing && holdsEvents()) release();
}

void ZynSyncEngineCore::crumb(const QString& message, kit::Json data) {
    c_.errorReporting->leaveBreadcrumb(message, kSyncEngineBreadcrumbCategory, std::move(data));
}

QCoro::Task<> ZynSyncEngineCore::joinChannel() {
    if (joining_) {
        crumb(QStringLiteral("Channel for %1 is already joined").arg(c_.name));
        co_await waitForJoin();
        co_return;
    }
    // Set before the first suspension, so a second caller arriving meanwhile waits for this
    // attempt instead of starting another. The local copy is needed because leaveChannel() may
    // drop joining_, or a later join replace it, while joinService() is suspended.
    joining_ = std::make_shared<JoinState>();
    auto state = joining_;
    std::weak_ptr<bool> alive = alive_;
    try {
        co_await joinService();
    } catch (...) {
        if (alive.expired()) throw;
        // Only this attempt's own state is cleared, not that of a newer join. With joining_ empty,
        // the next joinChannel() tries again rather than receiving the old error.
        if (joining_ == state) joining_.reset();
        state->finish(std::current_exception());
        wakeJoinWaiters();
        throw;
    }
    if (alive.expired()) co_return;
    crumb(QStringLiteral("Joined channel for ") + c_.name);
    // Incoming events are started before the waiters are told, so a caller resumed by the join
    // finds them already started.
    startIncoming();
    state->finish(nullptr);
    wakeJoinWaiters();
}

QCoro::Task<> ZynSyncEngineCore::leaveChannel() {
    stopIncoming();
    setStatus(SyncingStatus::initial);
    // Dropped before the service is asked to leave: hasJoined() is false from here on, and a
    // joinChannel() during the wait begins a new attempt.
    joining_.reset();
    co_await leaveService();
    crumb(QStringLiteral("Left channel for ") + c_.name);
}

QCoro::Task<std::vector<EventReference>> ZynSyncEngineCore::syncReferences() {
    crumb(QStringLiteral("Sync started for ") + c_.name);
    auto references = co_await c_.referencesProvider->getReferences();
    c_.checker->update(references);
    co_return references;
}

QCoro::Task<> ZynSyncEngineCore::handleSyncList(std::size_t count, std::function<QCoro::Task<>(bool)> handle) {
    try {
        crumb(QStringLiteral("Handling sync events for %1 - %2 sync events received").arg(c_.name).arg(count));
        // The connection hands the fetched events back inside its own transaction; the
        // missing-events request then waits outside it (see handleEvents).
        const bool inCallersTransaction = c_.database->sql().inTransaction();
        co_await handle(inCallersTransaction);
        crumb(QStringLiteral("Sync completed for %1 - %2 sync events received").arg(c_.name).arg(count));
    } catch (...) {
        // A failed list ends the syncing state too. Without this, events held back during the sync
        // would miss the release() that setStatus() makes on notSyncing.
        setStatus(SyncingStatus::notSyncing);
        throw;
    }
    setStatus(SyncingStatus::notSyncing);
}

// An event counts as held for either of two reasons: it was noted by noteWindowEvent() and the
// callback still reports unwritten events, or it sits in held_. Synchronous changes are held
// without a ulid, so an empty one matches nothing.
bool ZynSyncEngineCore::holdsEvent(const QString& ulid) const {
    if (ulid.isEmpty()) return false;
    if (unwrittenElsewhere_.contains(ulid) && c_.unwrittenElsewhere && c_.unwrittenElsewhere()) return true;
    return std::any_of(held_.begin(), held_.end(), [&](const HeldEvent& event) { return event.ulid == ulid; });
}

void ZynSyncEngineCore::noteWindowEvent(const QString& ulid) {
    if (!c_.unwrittenElsewhere || !c_.unwrittenElsewhere() || unwrittenElsewhere_.contains(ulid)) return;
    unwrittenElsewhere_ << ulid;
    watchElsewhere();
}

void ZynSyncEngineCore::watchElsewhere() {
    if (elsewhereTimer_) return;
    elsewhereTimer_ = kit::currentTimers().startTimer(heldEventsRetryPeriod, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        // Cleared before watchElsewhere() is called again, whose guard would otherwise see a timer
        // and not start the next one. The ulids are dropped together once the callback reports
        // nothing unwritten, and only then are the waiters woken.
        elsewhereTimer_.reset();
        if (c_.unwrittenElsewhere && c_.unwrittenElsewhere()) {
            watchElsewhere();
            return;
        }
        unwrittenElsewhere_.clear();
        wakeHeldWaiters();
    });
}

// Unlike storeEvent(), this applies the change without enqueueing a job, so applying an event
// again does not send it again.
QCoro::Task<> ZynSyncEngineCore::applyAgain(std::function<QCoro::Task<>()> applyHere) {
    co_await c_.database->sql().awaitingTransaction([&]() -> QCoro::Task<> { co_await applyHere(); });
}

// Finds an event only once its send job is stored. One still in held_ has no row in jobs yet;
// holdsEvent() answers for that.
bool ZynSyncEngineCore::queuesEvent(const QString& ulid) const {
    return !c_.database->sql()
                .select(QStringLiteral("SELECT 1 AS found FROM jobs WHERE name = ?1 AND json_extract(arguments, '$.eventUlid') = ?2 LIMIT 1"),
                        {kSendEventToServerJobName, ulid})
                .empty();
}

QCoro::Task<> ZynSyncEngineCore::waitUntilEventsStored(QStringList ulids) {
    // A wake means that something changed, not that these events are done, so the whole list is
    // tested again. Waiting for A and B, the storing of A wakes this, B is still held, and a new
    // waiter is registered. An event dropped because it no longer applies ends the wait as well,
    // and ulids that are not held return at once.
    while (std::any_of(ulids.begin(), ulids.end(), [this](const QString& ulid) { return holdsEvent(ulid); })) {
        kit::Completer<void> woken;
        heldWaiters_.push_back(woken);
        co_await woken.future();
    }
}

void ZynSyncEngineCore::wakeHeldWaiters() {
    // The list is emptied before anyone is woken: a waiter whose event is still held registers
    // again, and that must go into a fresh list, not the one being walked.
    auto waiters = std::exchange(heldWaiters_, {});
    for (auto& waiter : waiters) waiter.complete();
}

QCoro::Task<> ZynSyncEngineCore::queueEvent(std::function<QCoro::Task<>()> applyHere, std::shared_ptr<Job> job, QString debugLogId,
                                            kit::Json logJson, QString ulid) {
    HeldEvent event{std::move(applyHere), std::move(job), std::move(debugLogId), std::move(logJson), std::move(ulid)};
    // Behind events the file refused earlier: stored after them, in the order they were sent.
    if (!held_.empty()) {
        hold(std::move(event), nullptr);
        co_return;
    }
    // Inside a caller's transaction its own fate decides; only a store of its own is kept.
    const bool ownTransaction = !c_.database->sql().inTransaction();
    std::exception_ptr refusal;
    try {
        // The event is lent, not moved, so it is still whole for hold() if the file refuses it.
        // Errors other than a storage failure reach the caller, since trying again later would not
        // cure them.
        co_await storeEvent(event);
    } catch (const kit::SqlException& failed) {
        if (!ownTransaction || !kit::SqlDatabase::isStorageFailure(failed.code())) throw;
        refusal = std::current_exception();
    }
    if (refusal) {
        hold(std::move(event), refusal);
        co_return;
    }
    co_await logQueued(std::move(event));
}

QCoro::Task<> ZynSyncEngineCore::storeEvent(const HeldEvent& event) {
    // The change and its job are written together or not at all. Apart, a failure between them
    // could leave a change here that is never sent, or a job for a change this device does not
    // show.
    co_await c_.database->sql().awaitingTransaction([&]() -> QCoro::Task<> {
        co_await event.applyHere();
        // A synchronous send the server took has no job: only its apply was held.
        if (event.job) co_await c_.jobQueue->enqueue(event.job);
    });
}

QCoro::Task<> ZynSyncEngineCore::logQueued(HeldEvent event) {
    if (!event.job) co_return;
    co_await c_.debugLog->call(event.debugLogId, QStringLiteral("Queueing ") + c_.name,
                               std::optional<kit::Json>(std::in_place, std::move(event.logJson)), DebugLogEntryCategory::queue(),
                               DebugLogEntrySeverity::info);
}

void ZynSyncEngineCore::hold(HeldEvent event, std::exception_ptr refusal) {
    // Read before the push, so one warning covers a whole run of refusals rather than one per
    // event. Callers that pass no refusal either stand behind earlier events or have logged their
    // own warning.
    const bool first = held_.empty();
    held_.push_back(std::move(event));
    if (first && refusal) {
        const QString message = QStringLiteral("The database refused a local %1 (%2); it is kept in memory and stored once the file takes writes again")
                                    .arg(c_.name, kit::describeException(refusal));
        crumb(message);
        kit::startDetached(c_.errorReporting->logWarning(message, {QStringLiteral("sync engine"), c_.name, QStringLiteral("held")}));
    }
    retryHeldLater();
}

void ZynSyncEngineCore::retryHeldLater() {
    // One timer at a time is enough, as a single pass takes all held events. While a pass is
    // running, it picks up new arrivals itself or starts the timer at its end.
    if (heldTimer_ || storingHeld_) return;
    heldTimer_ = kit::currentTimers().startTimer(heldEventsRetryPeriod, [this, alive = std::weak_ptr<bool>(alive_)] {
        if (alive.expired()) return;
        heldTimer_.reset();
        kit::startDetached(storeHeldEvents());
    });
}

// Stores held events one by one, each in its own transaction, from the front. With A, B and C
// held, if A is stored and the file refuses B, B and C stay in order for the next timer. If B
// fails for another reason, it is reported and dropped, and C is tried next.
QCoro::Task<> ZynSyncEngineCore::storeHeldEvents() {
    if (storingHeld_) co_return;
    storingHeld_ = true;
    std::weak_ptr<bool> alive = alive_;
    std::size_t stored = 0;
    bool refused = false;
    while (!held_.empty()) {
        std::exception_ptr failure;
        try {
            // The event stays at the front while it is being stored, so holdsEvent() still reports
            // it and events arriving meanwhile line up behind it.
            co_await storeEvent(held_.front());
        } catch (...) {
            failure = std::current_exception();
        }
        if (alive.expired()) co_return;
        if (failure) {
            bool storage = false;
            try {
                // Rethrown only to learn its type. Anything but a kit::SqlException leaves storage
                // false, so the event is dropped rather than retried.
                std::rethrow_exception(failure);
            } catch (const kit::SqlException& e) {
                storage = kit::SqlDatabase::isStorageFailure(e.code());
            } catch (...) {
            }
            if (storage) {
                refused = true;
                break;
            }
            // The file takes writes again but this event no longer applies: it is reported, not
            // kept for good in front of the others.
            kit::startDetached(c_.errorReporting->logException(failure, QString(), {QStringLiteral("sync engine"), c_.name, QStringLiteral("held")}));
            held_.pop_front();
            wakeHeldWaiters();
            continue;
        }
        HeldEvent done = std::move(held_.front());
        // Removed before the debug log call suspends: the event is stored by now, and those
        // waiting for it need not wait for the log.
        held_.pop_front();
        wakeHeldWaiters();
        ++stored;
        co_await logQueued(std::move(done));
        if (alive.expired()) co_return;
    }
    // Must come before retryHeldLater(), which does nothing while this flag is set and would leave
    // the remaining events without a timer.
    storingHeld_ = false;
    if (stored > 0) crumb(QStringLiteral("Stored %1 local %2 events the database had refused").arg(stored).arg(c_.name));
    if (refused || !held_.empty()) retryHeldLater();
}

// Turns the server's answer into the caller's result. Success applies the change here, Ignore
// returns normally without applying it, and Discard throws with the server's error code. Retry
// throws as if the server were out of reach, because a synchronous send has no job that could try
// again.
QCoro::Task<> ZynSyncEngineCore::answerSynchronousSend(QCoro::Task<EventResponse> sending, kit::Json logJson,
                                                       std::function<QCoro::Task<>()> applyHere) {
    const auto response = co_await std::move(sending);
    if (std::holds_alternative<EventResponse::Success>(response.value())) {
        crumb(QStringLiteral("Synchronous event sent for ") + c_.name, logJson);
        // In a transaction of its own, as every other apply: handlers read before they write
        // (access counts), which is safe only under the write lock.
        const bool ownTransaction = !c_.database->sql().inTransaction();
        std::exception_ptr refusal;
        try {
            // Thrown so that it takes the same path as a refusal by the file. Applying now would
            // put this change ahead of older ones still in held_. Unlike a storage failure, it
            // leads to holding even inside a caller's transaction.
            if (!held_.empty()) throw HeldBehindOthers();
            co_await c_.database->sql().awaitingTransaction(applyHere);
        } catch (const HeldBehindOthers&) {
            refusal = std::current_exception();
        } catch (const kit::SqlException& failed) {
            if (!ownTransaction || !kit::SqlDatabase::isStorageFailure(failed.code())) throw;
            refusal = std::current_exception();
        }
        if (refusal) {
            // The server has the change: that is no failure to report to the caller. The file
            // refused it here, so it is kept in memory and applied once the file takes writes
            // again (the next sync brings it back too, should the helper end before).
            const QString message = QStringLiteral("The server took a %1 change the database refused to store here (%2); it is on the server, "
                                                   "kept in memory and stored once the file takes writes again, and the next sync "
                                                   "restores it on this device")
                                        .arg(c_.name, kit::describeException(refusal));
            crumb(message, logJson);
            kit::startDetached(c_.errorReporting->logWarning(message, {QStringLiteral("sync engine"), c_.name, QStringLiteral("held after the server took it")}));
            // No job goes with it, since the server already has the change and a job would send it
            // twice. The refusal is left null because the warning was logged just above.
            hold(HeldEvent{std::move(applyHere), nullptr, QString(), std::move(logJson)}, nullptr);
        }
    } else if (std::holds_alternative<EventResponse::Ignore>(response.value())) {
        crumb(QStringLiteral("Synchronous event ignored for ") + c_.name, logJson);
    } else if (auto* discard = std::get_if<EventResponse::Discard>(&response.value())) {
        crumb(QStringLiteral("Synchronous event discarded for ") + c_.name, logJson);
        throw ServerRejectedEventException(discard->errorCode);
    } else {
        const auto& retry = std::get<EventResponse::Retry>(response.value());
        crumb(QStringLiteral("Synchronous event retry for %1 with error %2").arg(c_.name, retry.error), logJson);
        throw CannotReachServerException();
    }
}

// A join still under way has a state too, so its presence alone does not mean joined.
bool ZynSyncEngineCore::hasJoined() const { return joining_ && joining_->done && !joining_->error; }

QCoro::Task<> ZynSyncEngineCore::sendSynchronouslyOnceJoined(std::function<QCoro::Task<EventResponse>()> send, kit::Json logJson,
                                                             std::function<QCoro::Task<>()> applyHere) {
    if (!hasJoined()) {
        crumb(QStringLiteral("Synchronous event for %1 waits for its channel to join").arg(c_.name), logJson);
        std::weak_ptr<bool> alive = alive_;
        const bool joined = co_await joinedWithin(synchronousSendTimeout);
        if (alive.expired()) throw CannotReachServerException();
        // Both are tested, as the connection may have dropped again after the join ended.
        if (!joined || !c_.socket->isConnectedNow()) {
            crumb(QStringLiteral("Synchronous event for %1 not sent: its channel did not join in time").arg(c_.name), logJson);
            throw CannotReachServerException();
        }
    }
    // The request is made only here, which is why the caller passes a function and not a started
    // task: an event given up on above never left this device.
    auto sending = send();
    auto answering = answerSynchronousSend(std::move(sending), std::move(logJson), std::move(applyHere));
    co_await std::move(answering);
}

QCoro::Task<bool> ZynSyncEngineCore::joinedWithin(std::chrono::milliseconds bound) {
    if (hasJoined()) co_return true;
    // The end of a join (under way, or one the connection starts later) or the bound, whichever
    // comes first, wakes the waiter; the other finds it woken already.
    kit::Completer<void> woken;
    joinWaiters_.push_back(woken);
    const auto timer = kit::currentTimers().startTimer(bound, [woken]() mutable { woken.complete(); });
    std::weak_ptr<bool> alive = alive_;
    co_await woken.future();
    timer->cancel();
    // A wake is not yet a join: the bound, a failed join and the engine's end wake this too, so
    // the state is read afresh. A failed join therefore answers false without waiting out the
    // bound.
    co_return !alive.expired() && hasJoined();
}

void ZynSyncEngineCore::wakeJoinWaiters() {
    for (auto& waiter : std::exchange(joinWaiters_, {})) waiter.complete();
}

// Notes each resource's last sequence id before a check, with one entry per run of neighbouring
// references. For resources A A B A, keys holds A, B, A and runOf holds 0, 0, 1, 2.
ZynSyncEngineCore::KnownResources ZynSyncEngineCore::knownSequenceIds(const std::vector<EventReference>& refs) const {
    KnownResources known;
    known.runOf.reserve(refs.size());
    const QString* previous = nullptr;
    for (const auto& ref : refs) {
        // A resource's run of events needs one look.
        if (!previous || ref.uuid != *previous) {
            previous = &ref.uuid;
            known.keys.push_back(EventConsistencyChecker::keyOf(ref.uuid));
            known.known.push_back(KnownSequenceIds{c_.checker->lastSequenceId(known.keys.back()), std::nullopt});
        }
        known.runOf.push_back(std::uint32_t(known.keys.size() - 1));
    }
    return known;
}

// Call this right after the check: restoreSequenceIds() uses these values to tell the check's own
// changes from later ones.
void ZynSyncEngineCore::noteCheckedSequenceIds(KnownResources& known) const {
    for (std::size_t i = 0; i < known.keys.size(); ++i) known.known[i].after = c_.checker->lastSequenceId(known.keys[i]);
}

void ZynSyncEngineCore::restoreSequenceIds(const KnownResources& known) const {
    for (std::size_t i = 0; i < known.keys.size(); ++i) {
        // Goes back only if nothing has moved the id since. With 4 before and 7 after the check, a
        // 7 becomes 4 again, but a 9 set meanwhile stays. A resource with two runs is put back at
        // the first; the second then no longer matches and changes nothing.
        if (c_.checker->lastSequenceId(known.keys[i]) == known.known[i].after) c_.checker->setLastSequenceId(known.keys[i], known.known[i].before);
    }
}

ZynSyncEngineCore::Gap ZynSyncEngineCore::gapOf(const std::vector<EventReference>& refs, const KnownResources& known) const {
    Gap gap;
    gap.order = orderBySequenceId(refs);
    gap.inconsistent = c_.checker->detectInconsistencies(refs, gap.order, known.keys, known.runOf);
    return gap;
}

// Several references to one resource collapse into a single uuid in the set.
QSet<QString> ZynSyncEngineCore::stillInconsistent(const std::vector<EventReference>& fetched) const {
    QSet<QString> still;
    for (const auto& ref : c_.checker->detectInconsistencies(fetched)) still.insert(ref.uuid);
    return still;
}

QCoro::Task<> ZynSyncEngineCore::deleteResource(QString uuid) {
    co_await c_.deleter->deletePermanently(uuid);
    crumb(QStringLiteral("Deleted resource permanently for ") + c_.name, kit::Json::object({{"uuid", uuid}}));
}

std::shared_ptr<void> ZynSyncEngineCore::openListScope() const {
    return c_.listScope ? c_.listScope() : std::shared_ptr<void>();
}

void ZynSyncEngineCore::reportBatchedFailure(std::exception_ptr failure, std::size_t count) {
    c_.errorReporting->report(failure, batchedFailureFingerprint());
    crumb(QStringLiteral("Batched handling failed for %1, applying %2 events one by one").arg(c_.name).arg(count));
}

// All events share one transaction and run strictly in index order, each finished before the next
// starts. An exception from one ends the loop, so those after it are not applied.
QCoro::Task<> ZynSyncEngineCore::applyEach(std::size_t count, std::function<QCoro::Task<>(std::size_t)> applyOne) {
    co_await c_.database->sql().awaitingTransaction([&]() -> QCoro::Task<> {
        for (std::size_t i = 0; i < count; ++i) co_await applyOne(i);
    });
}

void ZynSyncEngineCore::logReceived(const QStringList& lines) {
    eventSourcingLogger().info(lines.join(QLatin1Char('\n')));
}

void ZynSyncEngineCore::logHandled(std::size_t count, const QString& kind, qint64 nanoseconds, bool batched) {
    // Whole microseconds, with the rest cut off: 1234567 ns gives 1234, and 999 ns gives 0.
    const auto micros = nanoseconds / 1000;
    eventSourcingLogger().info(QStringLiteral("Handled %1 %2 events in %3 (batched: %4)")
                                   .arg(count)
                                   .arg(kind)
                                   .arg(zyn::durationText(micros))
                                   .arg(batched ? QStringLiteral("true") : QStringLiteral("false")));
}

void ZynSyncEngineCore::logReapplied(std::size_t count, const QString& kind) {
    eventSourcingLogger().info(QStringLiteral("Applied %1 waiting local %2s again over incoming events").arg(count).arg(kind));
}

void ZynSyncEngineCore::openWindow() {
    // A running timer is kept, so opening the window repeatedly does not push the next flush back.
    if (!windowTimer_) {
        windowTimer_ = kit::currentTimers().startPeriodic(windowPeriod, [this] { flushWindow(); });
    }
}

// Only stops the timer; whatever the window has gathered is not flushed here.
void ZynSyncEngineCore::closeWindow() {
    if (windowTimer_) windowTimer_->cancel();
    windowTimer_.reset();
}

// Returns positions in refs and leaves refs itself untouched. Sequence ids 7, 3, 5 give the order
// 1, 2, 0, and equal ids keep the order they arrived in.
std::vector<std::size_t> ZynSyncEngineCore::orderBySequenceId(const std::vector<EventReference>& refs) {
    std::vector<std::size_t> order(refs.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto& sa = refs[a].sequenceId;
        const auto& sb = refs[b].sequenceId;
        return sa && sb && *sa < *sb;
    });
    return order;
}

void ZynSyncEngineCore::JoinState::finish(std::exception_ptr e) {
    // The outcome is recorded before anyone is woken, so a waitForJoin() called from now on reads
    // it directly instead of registering a waiter that nobody would complete.
    done = true;
    error = e;
    for (auto& w : std::exchange(waiters, {})) {
        if (e) {
            w.completeError(e);
        } else {
            w.complete();
        }
    }
}

QCoro::Task<> ZynSyncEngineCore::waitForJoin() {
    // Needs a join under way or done, as joinChannel() checks before calling. The copy keeps the
    // state alive if leaveChannel() drops joining_ during the wait.
    auto state = joining_;
    if (state->done) {
        if (state->error) std::rethrow_exception(state->error);
        co_return;
    }
    kit::Completer<void> waiter;
    state->waiters.push_back(waiter);
    co_await waiter.future();
}

QStringList ZynSyncEngineCore::batchedFailureFingerprint() const {
    // Does not depend on the exception, so batched failures of engines with the same name share
    // one fingerprint.
    return {QStringLiteral("ZynSyncEngine"), c_.name, QStringLiteral("batched")};
}

}  // namespace quillane
