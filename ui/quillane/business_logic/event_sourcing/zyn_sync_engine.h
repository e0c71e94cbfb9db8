#pragma once

#include "kit/async/behavior_subject.h"
#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/business_logic/event_sourcing/send_event_to_server_job.h"
#include "ui/quillane/business_logic/event_sourcing/started_task.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/event_sourcing/waiting_local_events.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/quillane/utils/ulid.h"
#include "ui/zyn_utils/duration_text.h"

#include <QElapsedTimer>
#include <deque>
#include <QSet>
#include <QUuid>

namespace quillane {

inline const QString kSyncEngineBreadcrumbCategory = QStringLiteral("es.syncEngine");

// The parts every domain's engine is built from, whatever its events.
struct SyncEngineCommonParts {
    std::shared_ptr<AddDebugLogEntryUseCase> debugLog;
    ZynDatabase* database = nullptr;
    std::shared_ptr<ErrorReportingService> errorReporting;
    std::shared_ptr<EventConsistencyChecker> checker;
    std::shared_ptr<EventReferencesProvider> referencesProvider;
    RecoveringPersistentJobQueue* jobQueue = nullptr;
    QString name;
    std::shared_ptr<ResourceDeleter> deleter;
    std::shared_ptr<SocketConnection> socket;
    // When a batched apply or its commit fails: report it and apply the same list through the
    // regular handler in one transaction, instead of failing the list (which, while the batched
    // way stays chosen, would fail every later list the same way).
    bool regularHandlerFallback = false;
    // Held while one list of events is applied (a catch-up's, each live window): a store that
    // defers its writes until released, so the list costs one write, failed or not. None by
    // default.
    std::function<std::shared_ptr<void>()> listScope;
    // Whether the domain's store of its own beyond the database (the account's preferences file)
    // holds changes its file refused (a full disk) and keeps in memory only: a window's event
    // applied meanwhile is answered as held until the store wrote them, and is applied again
    // when its window sends it again to the next engine, its job queued or not. None: no such
    // store.
    std::function<bool()> unwrittenElsewhere;
};

// Everything a ZynSyncEngine is built from: the common parts and the domain's own, which work on
// its events.
template <SyncEvent T>
struct SyncEngineParts : SyncEngineCommonParts {
    EventDefaultUpdater<T> defaultUpdater;
    EventHandler<T> eventHandler;
    std::shared_ptr<EventSourcingService<T>> service;
    BatchedEventHandlerFactory<T> batchedHandlerFactory;
    // The domain's own events that, while they still wait in the job queue, are applied again
    // over every list of incoming events of their resource (see ZynSyncEngine::apply): those that
    // set what they carry, so that applying one twice changes nothing. Empty: none is (a domain
    // whose handler puts its waiting events back over a snapshot itself).
    std::function<bool(const T&)> reappliedWhileWaiting;
    // Those applied again also while they are on their way: sent and not yet answered, or
    // answered with their acknowledgement not yet applied (it waits in the window). What comes in
    // meanwhile may hold them already, so only events the server cannot have followed with
    // another of their resource belong here (a deletion for good). Empty: none.
    std::function<bool(const T&)> reappliedWhileOnItsWay;
};

// What a domain's ZynSyncEngine does without touching its events, compiled once for every domain
// (zyn_sync_engine.cpp): the status, joining and leaving the channel, the window's timer, the gap
// check over the events' references, the debug log, breadcrumbs and log lines. The engine
// supplies the rest through the hooks below.
class ZynSyncEngineCore {
public:
    static constexpr std::chrono::milliseconds windowPeriod{500};
    static constexpr std::chrono::seconds synchronousSendTimeout{3};
    // How often events the file refused (a full disk, a folder that cannot be written) are tried again.
    static constexpr std::chrono::seconds heldEventsRetryPeriod{1};

    ZynSyncEngineCore(const ZynSyncEngineCore&) = delete;
    ZynSyncEngineCore& operator=(const ZynSyncEngineCore&) = delete;

    SyncingStatus currentStatus() const;
    // How many local events wait in memory for the file to take them.
    std::size_t heldEventCount() const { return held_.size(); }
    // Whether the local event of `ulid` waits in memory for the file to take it.
    bool holdsEvent(const QString& ulid) const;
    // Completes once none of the local events of `ulids` waits in memory any more (each stored,
    // given up, or never held here); fails when the engine ends first.
    QCoro::Task<> waitUntilEventsStored(QStringList ulids);

protected:
    explicit ZynSyncEngineCore(SyncEngineCommonParts parts);
    virtual ~ZynSyncEngineCore();

    // What the checker knew of a resource before and after the gap check, to put back if
    // applying fails: the rolled-back sequence ids must not count as seen.
    struct KnownSequenceIds {
        std::optional<std::int64_t> before;
        std::optional<std::int64_t> after;
    };
    // Each run of references to one resource, its id read once: its key, and what the checker
    // knew of it; reference i belongs to run runOf[i]. A resource whose runs are apart is known
    // twice, with the same values.
    struct KnownResources {
        std::vector<EventConsistencyChecker::Key> keys;
        std::vector<KnownSequenceIds> known;
        std::vector<std::uint32_t> runOf;
    };
    // The events' positions in their order by sequence id and, in that order, the references of
    // those whose sequence ids do not follow what the checker knows.
    struct Gap {
        std::vector<std::size_t> order;
        std::vector<EventReference> inconsistent;
    };

    // The domain's channel and its incoming events.
    virtual QCoro::Task<> joinService() = 0;
    virtual QCoro::Task<> leaveService() = 0;
    virtual void startIncoming() = 0;
    virtual void stopIncoming() = 0;
    // Whether events wait until the status allows them, and moving them into the window.
    virtual bool holdsEvents() const = 0;
    virtual void release() = 0;
    // The window's events applied as one list (every windowPeriod while the window is open).
    virtual void flushWindow() = 0;

    kit::Stream<SyncingStatus> distinctStatus();
    void setStatus(SyncingStatus status);
    void crumb(const QString& message, kit::Json data = nullptr);

    // A second join waits for the first (and fails as it did); a join starts the incoming events.
    QCoro::Task<> joinChannel();
    QCoro::Task<> leaveChannel();
    // The status set to syncing, the stored references read and handed to the checker.
    QCoro::Task<std::vector<EventReference>> syncReferences();
    // `handle` applies the fetched list of `count` events; told whether the caller holds a
    // transaction.
    QCoro::Task<> handleSyncList(std::size_t count, std::function<QCoro::Task<>(bool)> handle);
    // Applies the local event through `applyHere` and stores its job in one transaction, then
    // writes its debug-log entry. When the file refuses the write (a full disk, a folder that
    // cannot be written, an I/O error), the event and its job are kept in memory, in order, and
    // stored every heldEventsRetryPeriod until the file takes them; an event sent meanwhile waits
    // behind them. Any other failure reaches the caller. `ulid` names the event while it is held.
    QCoro::Task<> queueEvent(std::function<QCoro::Task<>()> applyHere, std::shared_ptr<Job> job, QString debugLogId, kit::Json logJson,
                             QString ulid = {});
    // Whether the job queue stores a send of the event of `ulid` (it was stored and has not gone
    // out yet).
    bool queuesEvent(const QString& ulid) const;
    // A window's event of `ulid` was applied: held while the domain's own store keeps changes in
    // memory only (SyncEngineCommonParts::unwrittenElsewhere).
    void noteWindowEvent(const QString& ulid);
    // The event applied again in a transaction of its own, without a job (its job is queued).
    QCoro::Task<> applyAgain(std::function<QCoro::Task<>()> applyHere);
    // The server's answer to a synchronous send: applied through `applyHere` when accepted,
    // raised as the failure it means when not. An accepted change the file refuses to store (or
    // that waits behind local events the file refused) is no failure: the server has it. It is
    // reported as such, kept in memory like a refused local event and applied once the file takes
    // writes; the next sync brings it back too, should the helper end before.
    QCoro::Task<> answerSynchronousSend(QCoro::Task<EventResponse> sending, kit::Json logJson,
                                        std::function<QCoro::Task<>()> applyHere);
    // Whether the channel has joined (and not been left since).
    bool hasJoined() const;
    // A synchronous send made before the domain's channel has joined (a connection coming up after
    // the start or a sign-in joins the monitor's channel first, then the domains' one after the
    // other) waits for the join, for at most synchronousSendTimeout, and goes out once joined;
    // `send` starts the push. A join that fails or does not end in time fails the send as
    // CannotReachServerException, as the push would have. A joined channel sends at once.
    QCoro::Task<> sendSynchronouslyOnceJoined(std::function<QCoro::Task<EventResponse>()> send, kit::Json logJson,
                                              std::function<QCoro::Task<>()> applyHere);

    KnownResources knownSequenceIds(const std::vector<EventReference>& refs) const;
    void noteCheckedSequenceIds(KnownResources& known) const;
    void restoreSequenceIds(const KnownResources& known) const;
    Gap gapOf(const std::vector<EventReference>& refs, const KnownResources& known) const;
    // The UUIDs of the fetched events whose gaps the fetch did not fill.
    QSet<QString> stillInconsistent(const std::vector<EventReference>& fetched) const;
    QCoro::Task<> deleteResource(QString uuid);

    // The list scope held while one list is applied.
    std::shared_ptr<void> openListScope() const;
    void reportBatchedFailure(std::exception_ptr failure, std::size_t count);
    // `count` events applied in one transaction, `applyOne(i)` applying the i-th.
    QCoro::Task<> applyEach(std::size_t count, std::function<QCoro::Task<>(std::size_t)> applyOne);
    static void logReceived(const QStringList& lines);
    static void logHandled(std::size_t count, const QString& kind, qint64 nanoseconds, bool batched);
    static void logReapplied(std::size_t count, const QString& kind);

    // The window's timer runs while events are in it.
    void openWindow();
    void closeWindow();

    // The positions of the events in their order by sequence id (a stable sort), found on their
    // references, so that no event is copied or moved to learn whether any is out of step.
    static std::vector<std::size_t> orderBySequenceId(const std::vector<EventReference>& refs);

    SyncEngineCommonParts c_;
    // Gone once the engine is: a coroutine that resumes after its engine's end stops there.
    std::shared_ptr<bool> alive_;
    kit::Subscription subscription_;

private:
    // A local event the file refused, kept until it can be stored.
    struct HeldEvent {
        std::function<QCoro::Task<>()> applyHere;
        std::shared_ptr<Job> job;
        QString debugLogId;
        kit::Json logJson;
        QString ulid;
    };
    QCoro::Task<> storeEvent(const HeldEvent& event);
    void wakeHeldWaiters();
    QCoro::Task<> logQueued(HeldEvent event);
    void hold(HeldEvent event, std::exception_ptr refusal);
    void retryHeldLater();
    QCoro::Task<> storeHeldEvents();

    struct JoinState {
        bool done = false;
        std::exception_ptr error;
        std::vector<kit::Completer<void>> waiters;
        void finish(std::exception_ptr e);
    };

    QCoro::Task<> waitForJoin();
    // Whether the channel has joined within `bound`: a join under way, or one started meanwhile,
    // that ends joined.
    QCoro::Task<bool> joinedWithin(std::chrono::milliseconds bound);
    void wakeJoinWaiters();
    QStringList batchedFailureFingerprint() const;

    kit::BehaviorSubject<SyncingStatus> status_;
    std::deque<HeldEvent> held_;
    // Those waiting for held events to be stored, woken whenever one leaves.
    std::vector<kit::Completer<void>> heldWaiters_;
    // The window events applied while the domain's own store held changes in memory only, and
    // the timer that looks each heldEventsRetryPeriod whether it wrote them.
    QStringList unwrittenElsewhere_;
    std::shared_ptr<kit::Timer> elsewhereTimer_;
    void watchElsewhere();
    std::shared_ptr<kit::Timer> heldTimer_;
    bool storingHeld_ = false;
    std::shared_ptr<JoinState> joining_;
    // Synchronous sends waiting for a join to end.
    std::vector<kit::Completer<void>> joinWaiters_;
    std::shared_ptr<kit::Timer> windowTimer_;
};

// The event-sourcing machinery one synchronised domain instantiates for its event union: only
// what works on its events; the rest is ZynSyncEngineCore's. Every member is defined below the
// class, not in it: g++ 12 compiles a coroutine defined in the class body in every file that
// sees it, even under `extern template` (QUILLANE_EXTERN_SYNC_DOMAIN).
template <SyncEvent T>
class ZynSyncEngine final : public SyncEngine<T>, public ZynSyncEngineCore {
public:
    explicit ZynSyncEngine(SyncEngineParts<T> parts);
    ~ZynSyncEngine() override;

    kit::Stream<SyncingStatus> syncingStatus() override;

    // Applies the event and stores its job in one transaction: either both happen or neither,
    // and a failure reaches the caller. The job runs later, when the queue is awake.
    QCoro::Task<> sendEvent(T event, std::optional<QString> ulid = std::nullopt) override;
    QCoro::Task<> sendSynchronousEvent(T event, std::optional<QString> ulid = std::nullopt) override;
    QCoro::Task<> join() override;
    QCoro::Task<> leave() override;
    QCoro::Task<std::vector<T>> requestSyncEvents() override;
    QCoro::Task<> handleSyncEvents(std::vector<T> events) override;
    void resetSyncingStatus() override;
    // As sendEvent; the event sent again is left alone when it is held here already or its job
    // is in the queue (its send may have gone out too: the server takes a ULID once).
    QCoro::Task<std::optional<QString>> sendWindowEvent(T event, std::optional<QString> ulid, bool again) override;
    QCoro::Task<> waitUntilStored(QStringList ulids) override;

    // Applies a batch as incoming events are applied: gap check, missing events, one transaction.
    // Called inside the caller's transaction that awaits, the request for missing events goes
    // through outside(): a window's write meanwhile waits for the lock instead of joining that
    // transaction and rolling back with it.
    QCoro::Task<> handleEvents(std::vector<T> events, bool inCallersTransaction = false);

    // The handler for events refetched after a discarded send.
    typename SendEventToServerJob<T>::RefetchedHandler refetchedHandler();

    std::shared_ptr<SendEventToServerJob<T>> makeJob(const T& event, std::optional<QString> debugLogId, QString ulid);

private:
    QCoro::Task<> joinService() override;
    QCoro::Task<> leaveService() override;
    void startIncoming() override;
    void stopIncoming() override;
    bool holdsEvents() const override;
    void release() override;
    void flushWindow() override;
    QCoro::Task<> onEvents(std::vector<T> events);

    static std::vector<T> sortedBySequenceId(std::vector<T> events);
    static std::vector<EventReference> referencesOf(const std::vector<T>& events);

    // Applies a list of incoming events, then puts back over them the local events of their
    // resources that still wait in the job queue or are on their way.
    QCoro::Task<> apply(const std::vector<T>& events);
    QCoro::Task<> applyIncoming(const std::vector<T>& events);
    QCoro::Task<> reapplyWaiting(const std::vector<T>& events);

    EventDefaultUpdater<T> defaultUpdater_;
    EventHandler<T> eventHandler_;
    std::shared_ptr<EventSourcingService<T>> service_;
    BatchedEventHandlerFactory<T> batchedHandlerFactory_;
    std::function<bool(const T&)> reappliedWhileWaiting_;
    std::function<bool(const T&)> reappliedWhileOnItsWay_;
    std::vector<T> held_;
    std::vector<T> window_;
};

template <SyncEvent T>
ZynSyncEngine<T>::ZynSyncEngine(SyncEngineParts<T> parts)
    : ZynSyncEngineCore(std::move(static_cast<SyncEngineCommonParts&>(parts))),
      defaultUpdater_(std::move(parts.defaultUpdater)),
      eventHandler_(std::move(parts.eventHandler)),
      service_(std::move(parts.service)),
      batchedHandlerFactory_(std::move(parts.batchedHandlerFactory)),
      reappliedWhileWaiting_(std::move(parts.reappliedWhileWaiting)),
      reappliedWhileOnItsWay_(std::move(parts.reappliedWhileOnItsWay)) {}

template <SyncEvent T>
ZynSyncEngine<T>::~ZynSyncEngine() {
    stopIncoming();
}

template <SyncEvent T>
kit::Stream<SyncingStatus> ZynSyncEngine<T>::syncingStatus() {
    return distinctStatus();
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::sendEvent(T event, std::optional<QString> ulid) {
    return detail::startedTask([&] {
        auto updated = defaultUpdater_(event);
        auto eventUlid = ulid.value_or(UlidGenerator::create(updated.timestamp()));
        auto debugLogId = QUuid::createUuid().toString(QUuid::WithoutBraces);
        auto job = makeJob(updated, debugLogId, eventUlid);
        auto logJson = eventLogJson(updated);
        return queueEvent([this, updated = std::move(updated)] { return eventHandler_(updated); }, std::move(job),
                          std::move(debugLogId), std::move(logJson), std::move(eventUlid));
    });
}

template <SyncEvent T>
QCoro::Task<std::optional<QString>> ZynSyncEngine<T>::sendWindowEvent(T event, std::optional<QString> ulid, bool again) {
    // The ULID is made here, not in sendEvent, so that a held event can be named; the defaults
    // set (the actor, the time the ULID carries) stay as they are there.
    T updated = defaultUpdater_(event);
    if (!ulid) ulid = UlidGenerator::create(updated.timestamp());
    const QString named = *ulid;
    if (!again || (!holdsEvent(named) && !queuesEvent(named))) {
        auto sending = sendEvent(std::move(updated), std::move(ulid));
        co_await std::move(sending);
    } else if (!holdsEvent(named) && c_.unwrittenElsewhere) {
        // Stored with its job by an engine that ended before its own store wrote it: that store
        // lacks it here.
        auto applying = applyAgain([this, updated = std::move(updated)] { return eventHandler_(updated); });
        co_await std::move(applying);
    }
    noteWindowEvent(named);
    if (holdsEvent(named)) co_return named;
    co_return std::nullopt;
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::waitUntilStored(QStringList ulids) {
    return waitUntilEventsStored(std::move(ulids));
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::sendSynchronousEvent(T event, std::optional<QString> ulid) {
    return detail::startedTask([&] {
        // A connection lost after the channel joined fails the send at once.
        if (hasJoined() && !c_.socket->isConnectedNow()) throw CannotReachServerException();
        auto updated = defaultUpdater_(event);
        const auto eventUlid = ulid.value_or(UlidGenerator::create(updated.timestamp()));
        auto logJson = eventLogJson(updated);
        std::function<QCoro::Task<EventResponse>()> send = [service = service_, updated, eventUlid] {
            return service->sendEvent(updated, eventUlid, synchronousSendTimeout);
        };
        return sendSynchronouslyOnceJoined(std::move(send), std::move(logJson),
                                           [this, updated = std::move(updated)] { return eventHandler_(updated); });
    });
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::join() {
    return joinChannel();
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::leave() {
    return leaveChannel();
}

template <SyncEvent T>
QCoro::Task<std::vector<T>> ZynSyncEngine<T>::requestSyncEvents() {
    setStatus(SyncingStatus::syncing);
    try {
        auto references = co_await syncReferences();
        co_return co_await service_->requestEvents(std::move(references), true);
    } catch (...) {
        setStatus(SyncingStatus::notSyncing);
        throw;
    }
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::handleSyncEvents(std::vector<T> events) {
    const auto count = events.size();
    return handleSyncList(count, [this, events = std::move(events)](bool inCallersTransaction) mutable {
        return handleEvents(std::move(events), inCallersTransaction);
    });
}

template <SyncEvent T>
void ZynSyncEngine<T>::resetSyncingStatus() {
    setStatus(SyncingStatus::notSyncing);
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::handleEvents(std::vector<T> events, bool inCallersTransaction) {
    const auto refs = referencesOf(events);
    auto known = knownSequenceIds(refs);
    auto gap = gapOf(refs, known);
    if (!gap.inconsistent.empty()) {
        std::vector<T> sorted;
        sorted.reserve(events.size());
        for (const auto i : gap.order) sorted.push_back(events[i]);
        QSet<QString> gapIds;
        for (const auto& ref : gap.inconsistent) gapIds.insert(ref.uuid);
        std::vector<T> result;
        for (const auto& e : sorted) {
            if (!gapIds.contains(e.id())) result.push_back(e);
        }
        auto request = service_->requestEvents(gap.inconsistent, false);
        std::vector<T> fetched;
        if (inCallersTransaction) {
            fetched = co_await c_.database->sql().outside(std::move(request));
        } else {
            fetched = co_await std::move(request);
        }
        if (!fetched.empty()) {
            fetched = sortedBySequenceId(std::move(fetched));
            const auto still = stillInconsistent(referencesOf(fetched));
            for (const auto& e : sorted) {
                if (still.contains(e.id())) kit::startDetached(deleteResource(e.id()));
            }
            for (const auto& e : fetched) {
                if (!still.contains(e.id())) result.push_back(e);
            }
        }
        events = std::move(result);
    }
    noteCheckedSequenceIds(known);
    try {
        co_await apply(events);
    } catch (...) {
        restoreSequenceIds(known);
        throw;
    }
}

template <SyncEvent T>
typename SendEventToServerJob<T>::RefetchedHandler ZynSyncEngine<T>::refetchedHandler() {
    return [this, alive = std::weak_ptr<bool>(alive_)](std::vector<T> events) {
        if (alive.expired()) return detail::finishedTask();
        return handleEvents(std::move(events));
    };
}

template <SyncEvent T>
std::shared_ptr<SendEventToServerJob<T>> ZynSyncEngine<T>::makeJob(const T& event, std::optional<QString> debugLogId,
                                                                   QString ulid) {
    auto job = std::make_shared<SendEventToServerJob<T>>(event, std::move(debugLogId), std::move(ulid), c_.deleter,
                                                         service_,
                                                         SendEventJobDiagnostics{c_.errorReporting, c_.debugLog});
    job->setRefetchedHandler(refetchedHandler());
    return job;
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::joinService() {
    return service_->join();
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::leaveService() {
    return service_->leave();
}

template <SyncEvent T>
void ZynSyncEngine<T>::startIncoming() {
    stopIncoming();
    subscription_ = service_->watchEvents().listen([this](const T& event) {
        held_.push_back(event);
        if (currentStatus() == SyncingStatus::notSyncing) release();
    });
}

template <SyncEvent T>
void ZynSyncEngine<T>::stopIncoming() {
    subscription_ = {};
    held_.clear();
    window_.clear();
    closeWindow();
}

template <SyncEvent T>
bool ZynSyncEngine<T>::holdsEvents() const {
    return !held_.empty();
}

template <SyncEvent T>
void ZynSyncEngine<T>::release() {
    for (auto& event : std::exchange(held_, {})) window_.push_back(std::move(event));
    openWindow();
}

template <SyncEvent T>
void ZynSyncEngine<T>::flushWindow() {
    if (window_.empty()) return;
    kit::startDetached(onEvents(std::exchange(window_, {})));
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::onEvents(std::vector<T> events) {
    return detail::startedTask([&] {
        QStringList lines{QStringLiteral("Received %1 %2s").arg(events.size()).arg(T::baseName())};
        for (const auto& e : events) lines << e.toString();
        logReceived(lines);
        return handleEvents(std::move(events));
    });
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

// The server's state of a resource lacks the local changes whose jobs have not gone out yet; an
// incoming event of it, say the catch-up after a restart bringing an event sent just before the
// restart, writes an older value over them. The jobs then record only the sequence ids the
// server answers, so without this the row would keep the older value for good. The waiting
// events are applied again over the incoming ones, as the server applies them when they arrive,
// in one transaction with them, and no job can be stored between the two (sendEvent applies and
// stores under the same lock).
template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::apply(const std::vector<T>& events) {
    if ((!reappliedWhileWaiting_ && !reappliedWhileOnItsWay_) || events.empty()) {
        co_await applyIncoming(events);
        co_return;
    }
    co_await c_.database->sql().awaitingTransaction([this, &events]() -> QCoro::Task<> {
        co_await applyIncoming(events);
        co_await reapplyWaiting(events);
    });
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::reapplyWaiting(const std::vector<T>& events) {
    // Nothing received waits to be applied and no send job is stored (a first sync): the set of
    // the events' resources is not made.
    const bool received = reappliedWhileOnItsWay_ && (!held_.empty() || !window_.empty());
    if (!received && !anySendJobStored(c_.database)) co_return;
    QSet<QString> resources;
    for (const auto& e : events) resources.insert(e.id());
    // Oldest first: the acknowledgements not applied yet (their jobs are gone), then the queue's
    // jobs, the one on its way leading.
    std::vector<T> again;
    if (reappliedWhileOnItsWay_)
        for (const std::vector<T>* received : {&held_, &window_})
            for (const auto& e : *received)
                if (resources.contains(e.id()) && reappliedWhileOnItsWay_(e)) again.push_back(e);
    for (auto& local : waitingLocalEventsOfAny<T>(c_.database, c_.jobQueue, resources, reappliedWhileOnItsWay_))
        if ((reappliedWhileWaiting_ && reappliedWhileWaiting_(local)) || (reappliedWhileOnItsWay_ && reappliedWhileOnItsWay_(local)))
            again.push_back(std::move(local));
    std::size_t count = 0;
    for (const auto& local : again) {
        co_await eventHandler_(local);
        ++count;
    }
    if (count > 0) logReapplied(count, T::baseName());
}

template <SyncEvent T>
QCoro::Task<> ZynSyncEngine<T>::applyIncoming(const std::vector<T>& events) {
    const std::shared_ptr<void> scope = openListScope();
    QElapsedTimer stopwatch;
    stopwatch.start();
    std::shared_ptr<BatchedEventHandler<T>> batched;
    if (batchedHandlerFactory_) batched = co_await batchedHandlerFactory_();
    bool batchedApplied = false;
    if (batched) {
        std::exception_ptr failure;
        try {
            co_await batched->call(events);
            batchedApplied = true;
        } catch (...) {
            if (!c_.regularHandlerFallback) throw;
            failure = std::current_exception();
        }
        if (failure) reportBatchedFailure(failure, events.size());
    }
    if (!batchedApplied) {
        co_await applyEach(events.size(), [this, &events](std::size_t i) { return eventHandler_(events[i]); });
    }
    logHandled(events.size(), T::baseName(), stopwatch.nsecsElapsed(), batchedApplied);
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
