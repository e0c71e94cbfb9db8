#pragma once

#include "kit/async/behavior_subject.h"
#include "kit/async/clock.h"
#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/event_sourcing/send_event_to_server_job.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_utils/duration_text.h"

#include <QElapsedTimer>
#include <QUuid>

#include <algorithm>
#include <numeric>

namespace quillane {

inline const QString kSyncEngineBreadcrumbCategory = QStringLiteral("es.syncEngine");

template <SyncEvent T>
class SyncEngine {
public:
    virtual ~SyncEngine() = default;
    virtual kit::Stream<SyncingStatus> syncingStatus() = 0;
    virtual QCoro::Task<> sendEvent(T event, std::optional<QString> ulid = std::nullopt) = 0;
    virtual QCoro::Task<> sendSynchronousEvent(T event, std::optional<QString> ulid = std::nullopt) = 0;
    virtual QCoro::Task<> join() = 0;
    virtual QCoro::Task<> leave() = 0;
    virtual QCoro::Task<std::vector<T>> requestSyncEvents() = 0;
    virtual QCoro::Task<> handleSyncEvents(std::vector<T> events) = 0;
    virtual void resetSyncingStatus() = 0;
};

// Everything a ZynSyncEngine is built from.
template <SyncEvent T>
struct SyncEngineParts {
    std::shared_ptr<AddDebugLogEntryUseCase> debugLog;
    ZynDatabase* database = nullptr;
    std::shared_ptr<ErrorReportingService> errorReporting;
    std::shared_ptr<EventConsistencyChecker> checker;
    EventDefaultUpdater<T> defaultUpdater;
    EventHandler<T> eventHandler;
    std::shared_ptr<EventReferencesProvider> referencesProvider;
    RecoveringPersistentJobQueue* jobQueue = nullptr;
    QString name;
    std::shared_ptr<ResourceDeleter> deleter;
    std::shared_ptr<EventSourcingService<T>> service;
    std::shared_ptr<SocketConnection> socket;
    BatchedEventHandlerFactory<T> batchedHandlerFactory;
    // When a batched apply or its commit fails: report it and apply the same list through the
    // regular handler in one transaction, instead of failing the list (which, while the batched
    // way stays chosen, would fail every later list the same way).
    bool regularHandlerFallback = false;
    // Held while one list of events is applied (a catch-up's, each live window): a store that
    // defers its writes until released, so the list costs one write, failed or not. None by
    // default.
    std::function<std::shared_ptr<void>()> listScope;
};

// The event-sourcing machinery one synchronised domain instantiates for its event union. Every
// member is defined below the class, not in it: g++ 12 compiles a coroutine defined in the class
// body in every file that sees it, even under `extern template` (QUILLANE_EXTERN_SYNC_DOMAIN).
template <SyncEvent T>
class ZynSyncEngine final : public SyncEngine<T> {
public:
    static constexpr std::chrono::milliseconds windowPeriod{500};
    static constexpr std::chrono::seconds synchronousSendTimeout{3};

    explicit ZynSyncEngine(SyncEngineParts<T> parts);
    ~ZynSyncEngine() override;

    kit::Stream<SyncingStatus> syncingStatus() override;
    SyncingStatus currentStatus() const;

    // Applies the event and stores its job in one transaction: either both happen or neither,
    // and a failure reaches the caller. The job runs later, when the queue is awake.
    QCoro::Task<> sendEvent(T event, std::optional<QString> ulid = std::nullopt) override;
    QCoro::Task<> sendSynchronousEvent(T event, std::optional<QString> ulid = std::nullopt) override;
    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    QCoro::Task<std::vector<T>> requestSyncEvents() override;
    QCoro::Task<> handleSyncEvents(std::vector<T> events) override;
    void resetSyncingStatus() override;

    // Applies a batch as incoming events are applied: gap check, missing events, one transaction.
    // Called inside the caller's transaction that awaits, the request for missing events goes
    // through outside(): a window's write meanwhile waits for the lock instead of joining that
    // transaction and rolling back with it.
    QCoro::Task<> handleEvents(std::vector<T> events, bool inCallersTransaction = false);

    // The handler for events refetched after a discarded send.
    typename SendEventToServerJob<T>::RefetchedHandler refetchedHandler();

    std::shared_ptr<SendEventToServerJob<T>> makeJob(const T& event, std::optional<QString> debugLogId, QString ulid);

private:
    struct JoinState {
        bool done = false;
        std::exception_ptr error;
        std::vector<kit::Completer<void>> waiters;
        void finish(std::exception_ptr e);
    };

    QCoro::Task<> waitForJoin();
    QStringList batchedFailureFingerprint() const;
    void crumb(const QString& message, kit::Json data = nullptr);
    void setStatus(SyncingStatus status);
    void startIncoming();
    void stopIncoming();
    void release();
    void flushWindow();
    QCoro::Task<> onEvents(std::vector<T> events);

    // The positions of the events in their order by sequence id (a stable sort), found on their
    // references, so that no event is copied or moved to learn whether any is out of step.
    static std::vector<std::size_t> orderBySequenceId(const std::vector<EventReference>& refs);
    static std::vector<T> sortedBySequenceId(std::vector<T> events);
    static std::vector<EventReference> referencesOf(const std::vector<T>& events);

    QCoro::Task<std::vector<T>> requestMissingEvents(std::vector<EventReference> references, bool inCallersTransaction);
    QCoro::Task<std::vector<T>> findAndTryToHandleInconsistentEvents(std::vector<T> events, bool inCallersTransaction);
    QCoro::Task<> deleteResource(QString uuid);
    QCoro::Task<> apply(const std::vector<T>& events);

    SyncEngineParts<T> p_;
    kit::BehaviorSubject<SyncingStatus> status_;
    std::shared_ptr<JoinState> joining_;
    kit::Subscription subscription_;
    std::vector<T> held_;
    std::vector<T> window_;
    std::shared_ptr<kit::Timer> windowTimer_;
    std::shared_ptr<bool> alive_;
};

template <SyncEvent T>
ZynSyncEngine<T>::ZynSyncEngine(SyncEngineParts<T> parts)
    : p_(std::move(parts)), status_(SyncingStatus::initial), alive_(std::make_shared<bool>(true)) {}

template <SyncEvent T>
ZynSyncEngine<T>::~ZynSyncEngine() {
    stopIncoming();
}

template <SyncEvent T>
kit::Stream<SyncingStatus> ZynSyncEngine<T>::syncingStatus() {
    return kit::distinct(status_.stream());
}

template <SyncEvent T>
SyncingStatus ZynSyncEngine<T>::currentStatus() const {
    return *status_.value();
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::sendEvent(T event, std::optional<QString> ulid) {
    auto updated = p_.defaultUpdater(event);
    const auto eventUlid = ulid.value_or(UlidGenerator::create(updated.timestamp()));
    const auto debugLogId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto job = makeJob(updated, debugLogId, eventUlid);
    co_await p_.database->sql().awaitingTransaction([&]() -> QCoro::Task<> {
        co_await p_.eventHandler(updated);
        co_await p_.jobQueue->enqueue(job);
    });
    co_await p_.debugLog->call(debugLogId, QStringLiteral("Queueing ") + p_.name, std::optional<kit::Json>(std::in_place, eventLogJson(updated)),
                               DebugLogEntryCategory::queue(), DebugLogEntrySeverity::info);
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::sendSynchronousEvent(T event, std::optional<QString> ulid) {
    if (!p_.socket->isConnectedNow()) throw CannotReachServerException();
    auto updated = p_.defaultUpdater(event);
    const auto eventUlid = ulid.value_or(UlidGenerator::create(updated.timestamp()));
    const auto response = co_await p_.service->sendEvent(updated, eventUlid, synchronousSendTimeout);
    const auto data = eventLogJson(updated);
    if (std::holds_alternative<EventResponse::Success>(response.value())) {
        crumb(QStringLiteral("Synchronous event sent for ") + p_.name, data);
        // In a transaction of its own, as every other apply: handlers read before they write
        // (access counts), which is safe only under the write lock.
        co_await p_.database->sql().awaitingTransaction([&]() -> QCoro::Task<> { co_await p_.eventHandler(updated); });
    } else if (std::holds_alternative<EventResponse::Ignore>(response.value())) {
        crumb(QStringLiteral("Synchronous event ignored for ") + p_.name, data);
    } else if (auto* discard = std::get_if<EventResponse::Discard>(&response.value())) {
        crumb(QStringLiteral("Synchronous event discarded for ") + p_.name, data);
        throw ServerRejectedEventException(discard->errorCode);
    } else {
        const auto& retry = std::get<EventResponse::Retry>(response.value());
        crumb(QStringLiteral("Synchronous event retry for %1 with error %2").arg(p_.name, retry.error), data);
        throw CannotReachServerException();
    }
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::join() {
    if (joining_) {
        crumb(QStringLiteral("Channel for %1 is already joined").arg(p_.name));
        co_await waitForJoin();
        co_return;
    }
    joining_ = std::make_shared<JoinState>();
    auto state = joining_;
    std::weak_ptr<bool> alive = alive_;
    try {
        co_await p_.service->join();
    } catch (...) {
        if (alive.expired()) throw;
        if (joining_ == state) joining_.reset();
        state->finish(std::current_exception());
        throw;
    }
    if (alive.expired()) co_return;
    crumb(QStringLiteral("Joined channel for ") + p_.name);
    startIncoming();
    state->finish(nullptr);
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::leave() {
    stopIncoming();
    setStatus(SyncingStatus::initial);
    joining_.reset();
    co_await p_.service->leave();
    crumb(QStringLiteral("Left channel for ") + p_.name);
}

template <SyncEvent T>
QCoro::Task<std::vector<T>> ZynSyncEngine<T>::requestSyncEvents() {
    setStatus(SyncingStatus::syncing);
    try {
        crumb(QStringLiteral("Sync started for ") + p_.name);
        auto references = co_await p_.referencesProvider->getReferences();
        p_.checker->update(references);
        co_return co_await p_.service->requestEvents(std::move(references), true);
    } catch (...) {
        setStatus(SyncingStatus::notSyncing);
        throw;
    }
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::handleSyncEvents(std::vector<T> events) {
    const auto n = events.size();
    try {
        crumb(QStringLiteral("Handling sync events for %1 - %2 sync events received").arg(p_.name).arg(n));
        // The connection hands the fetched events back inside its own transaction; the
        // missing-events request then waits outside it (see handleEvents).
        const bool inCallersTransaction = p_.database->sql().inTransaction();
        co_await handleEvents(std::move(events), inCallersTransaction);
        crumb(QStringLiteral("Sync completed for %1 - %2 sync events received").arg(p_.name).arg(n));
    } catch (...) {
        setStatus(SyncingStatus::notSyncing);
        throw;
    }
    setStatus(SyncingStatus::notSyncing);
}

template <SyncEvent T>
void ZynSyncEngine<T>::resetSyncingStatus() {
    setStatus(SyncingStatus::notSyncing);
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::handleEvents(std::vector<T> events, bool inCallersTransaction) {
    // What the checker knew of these resources before and after the gap check, to put back
    // if applying fails: the rolled-back sequence ids must not count as seen. One entry a
    // resource, both values in it.
    struct Known {
        std::optional<std::int64_t> before;
        std::optional<std::int64_t> after;
    };
    QHash<QString, Known> known;
    std::optional<QString> previous;
    for (const auto& e : events) {
        // A resource's run of events needs one look.
        if (previous && e.id() == *previous) continue;
        previous = e.id();
        if (!known.contains(e.id())) known.insert(e.id(), Known{p_.checker->lastSequenceId(e.id()), std::nullopt});
    }
    auto toApply = co_await findAndTryToHandleInconsistentEvents(std::move(events), inCallersTransaction);
    for (auto it = known.begin(); it != known.end(); ++it) it->after = p_.checker->lastSequenceId(it.key());
    try {
        co_await apply(toApply);
    } catch (...) {
        for (auto it = known.cbegin(); it != known.cend(); ++it) {
            if (p_.checker->lastSequenceId(it.key()) == it->after) p_.checker->setLastSequenceId(it.key(), it->before);
        }
        throw;
    }
}

template <SyncEvent T>
typename SendEventToServerJob<T>::RefetchedHandler ZynSyncEngine<T>::refetchedHandler() {
    return [this, alive = std::weak_ptr<bool>(alive_)](std::vector<T> events) -> QCoro::Task<> {
        if (alive.expired()) co_return;
        co_await handleEvents(std::move(events));
    };
}

template <SyncEvent T>
std::shared_ptr<SendEventToServerJob<T>> ZynSyncEngine<T>::makeJob(const T& event, std::optional<QString> debugLogId,
                                                                   QString ulid) {
    auto job = std::make_shared<SendEventToServerJob<T>>(event, std::move(debugLogId), std::move(ulid), p_.deleter,
                                                         p_.service,
                                                         SendEventJobDiagnostics{p_.errorReporting, p_.debugLog});
    job->setRefetchedHandler(refetchedHandler());
    return job;
}

template <SyncEvent T>
void ZynSyncEngine<T>::JoinState::finish(std::exception_ptr e) {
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

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::waitForJoin() {
    auto state = joining_;
    if (state->done) {
        if (state->error) std::rethrow_exception(state->error);
        co_return;
    }
    kit::Completer<void> waiter;
    state->waiters.push_back(waiter);
    co_await waiter.future();
}

template <SyncEvent T>
QStringList ZynSyncEngine<T>::batchedFailureFingerprint() const {
    return {QStringLiteral("ZynSyncEngine"), p_.name, QStringLiteral("batched")};
}

template <SyncEvent T>
void ZynSyncEngine<T>::crumb(const QString& message, kit::Json data) {
    p_.errorReporting->leaveBreadcrumb(message, kSyncEngineBreadcrumbCategory, std::move(data));
}

template <SyncEvent T>
void ZynSyncEngine<T>::setStatus(SyncingStatus status) {
    status_.add(status);
    // Held events go out once the status allows it, not only when another event arrives.
    if (status == SyncingStatus::notSyncing && !held_.empty()) release();
}

template <SyncEvent T>
void ZynSyncEngine<T>::startIncoming() {
    stopIncoming();
    subscription_ = p_.service->watchEvents().listen([this](const T& event) {
        held_.push_back(event);
        if (currentStatus() == SyncingStatus::notSyncing) release();
    });
}

template <SyncEvent T>
void ZynSyncEngine<T>::stopIncoming() {
    subscription_ = {};
    held_.clear();
    window_.clear();
    if (windowTimer_) windowTimer_->cancel();
    windowTimer_.reset();
}

template <SyncEvent T>
void ZynSyncEngine<T>::release() {
    for (auto& event : std::exchange(held_, {})) window_.push_back(std::move(event));
    if (!windowTimer_) {
        windowTimer_ = kit::currentTimers().startPeriodic(windowPeriod, [this] { flushWindow(); });
    }
}

template <SyncEvent T>
void ZynSyncEngine<T>::flushWindow() {
    if (window_.empty()) return;
    kit::startDetached(onEvents(std::exchange(window_, {})));
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::onEvents(std::vector<T> events) {
    QStringList lines{QStringLiteral("Received %1 %2s").arg(events.size()).arg(T::baseName())};
    for (const auto& e : events) lines << e.toString();
    eventSourcingLogger().info(lines.join(QLatin1Char('\n')));
    co_await handleEvents(std::move(events));
}

template <SyncEvent T>
std::vector<std::size_t> ZynSyncEngine<T>::orderBySequenceId(const std::vector<EventReference>& refs) {
    std::vector<std::size_t> order(refs.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto& sa = refs[a].sequenceId;
        const auto& sb = refs[b].sequenceId;
        return sa && sb && *sa < *sb;
    });
    return order;
}

template <SyncEvent T>
std::vector<T> ZynSyncEngine<T>::sortedBySequenceId(std::vector<T> events) {
    const auto order = orderBySequenceId(referencesOf(events));
    std::vector<T> sorted;
    sorted.reserve(events.size());
    for (const auto i : order) sorted.push_back(std::move(events[i]));
    return sorted;
}

template <SyncEvent T>
std::vector<EventReference> ZynSyncEngine<T>::referencesOf(const std::vector<T>& events) {
    std::vector<EventReference> refs;
    refs.reserve(events.size());
    for (const auto& e : events) refs.push_back({e.id(), e.sequenceId()});
    return refs;
}

template <SyncEvent T>
QCoro::Task<std::vector<T>> ZynSyncEngine<T>::requestMissingEvents(std::vector<EventReference> references,
                                                                   bool inCallersTransaction) {
    auto request = p_.service->requestEvents(std::move(references), false);
    if (!inCallersTransaction) co_return co_await std::move(request);
    co_return co_await p_.database->sql().outside(std::move(request));
}

template <SyncEvent T>
QCoro::Task<std::vector<T>> ZynSyncEngine<T>::findAndTryToHandleInconsistentEvents(std::vector<T> events,
                                                                                   bool inCallersTransaction) {
    const auto refs = referencesOf(events);
    const auto order = orderBySequenceId(refs);
    std::vector<EventReference> sortedRefs;
    sortedRefs.reserve(refs.size());
    for (const auto i : order) sortedRefs.push_back(refs[i]);
    auto inconsistent = p_.checker->detectInconsistencies(sortedRefs);
    if (inconsistent.empty()) co_return events;
    std::vector<T> sorted;
    sorted.reserve(events.size());
    for (const auto i : order) sorted.push_back(events[i]);
    QSet<QString> gapIds;
    for (const auto& ref : inconsistent) gapIds.insert(ref.uuid);
    std::vector<T> result;
    for (const auto& e : sorted) {
        if (!gapIds.contains(e.id())) result.push_back(e);
    }
    auto fetched = co_await requestMissingEvents(inconsistent, inCallersTransaction);
    if (fetched.empty()) co_return result;
    fetched = sortedBySequenceId(std::move(fetched));
    QSet<QString> still;
    for (const auto& ref : p_.checker->detectInconsistencies(referencesOf(fetched))) still.insert(ref.uuid);
    for (const auto& e : sorted) {
        if (!still.contains(e.id())) continue;
        kit::startDetached(deleteResource(e.id()));
    }
    for (const auto& e : fetched) {
        if (!still.contains(e.id())) result.push_back(e);
    }
    co_return result;
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::deleteResource(QString uuid) {
    co_await p_.deleter->deletePermanently(uuid);
    crumb(QStringLiteral("Deleted resource permanently for ") + p_.name, kit::Json::object({{"uuid", uuid}}));
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::apply(const std::vector<T>& events) {
    const std::shared_ptr<void> scope = p_.listScope ? p_.listScope() : std::shared_ptr<void>();
    QElapsedTimer stopwatch;
    stopwatch.start();
    std::shared_ptr<BatchedEventHandler<T>> batched;
    if (p_.batchedHandlerFactory) batched = co_await p_.batchedHandlerFactory();
    bool batchedApplied = false;
    if (batched) {
        std::exception_ptr failure;
        try {
            co_await batched->call(events);
            batchedApplied = true;
        } catch (...) {
            if (!p_.regularHandlerFallback) throw;
            failure = std::current_exception();
        }
        if (failure) {
            p_.errorReporting->report(failure, batchedFailureFingerprint());
            crumb(QStringLiteral("Batched handling failed for %1, applying %2 events one by one").arg(p_.name).arg(events.size()));
        }
    }
    if (!batchedApplied) {
        co_await p_.database->sql().awaitingTransaction([&]() -> QCoro::Task<> {
            for (const auto& e : events) co_await p_.eventHandler(e);
        });
    }
    const auto micros = stopwatch.nsecsElapsed() / 1000;
    eventSourcingLogger().info(QStringLiteral("Handled %1 %2 events in %3 (batched: %4)")
                                   .arg(events.size())
                                   .arg(T::baseName())
                                   .arg(zyn::durationText(micros))
                                   .arg(batchedApplied ? QStringLiteral("true") : QStringLiteral("false")));
}

}  // namespace quillane

// A synchronised domain compiles its engine and send job once, in one .cpp of its own, instead of
// in every file that includes its header (their coroutines are the heaviest code to compile):
//   the domain's header:   QUILLANE_EXTERN_SYNC_DOMAIN(TaskEvent);
//   one .cpp of the domain: QUILLANE_INSTANTIATE_SYNC_DOMAIN(TaskEvent);
// A domain that declares but never instantiates fails to link, naming the missing members.
#define QUILLANE_EXTERN_SYNC_DOMAIN(Event)                        \
    extern template class ::quillane::ZynSyncEngine<Event>;       \
    extern template class ::quillane::SendEventToServerJob<Event>
#define QUILLANE_INSTANTIATE_SYNC_DOMAIN(Event)            \
    template class ::quillane::ZynSyncEngine<Event>;       \
    template class ::quillane::SendEventToServerJob<Event>
