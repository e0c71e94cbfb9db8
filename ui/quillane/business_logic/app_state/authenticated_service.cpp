/*
 * Keeps a signed-in connection running and exposes it to other engines over IPC. A start is a loop
 * of attempts: connect, join the monitor channel, read its flags, subscribe to flag and socket
 * changes, then turn the flags into the published state. From there the subscriptions drive the
 * work: a connected socket joins the sync engines, sets the user up and schedules a sync, and a
 * failed join or sync goes back to the loop through a forced reconnect. The loop, its callers and
 * a stop share one PendingStart, whose flags have to be looked at again after each wait, because a
 * stop can arrive during it. The IPC pair at the end carries the same interface over a method
 * channel, with states sent as integer positions.
 */
#include "ui/quillane/business_logic/app_state/authenticated_service.h"

#include "ui/quillane/utils/text_or_null.h"
#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include <QCoreApplication>
#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/account/join_account_channel_forbidden_exception.h"
#include "ui/quillane/business_logic/app_state/connection_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/business_logic/event_sourcing/sync_exceptions.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_values.h"
#include "ui/quillane/utils/freed_memory.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/quillane/utils/retry.h"

#include <cstdint>
#include <map>

namespace quillane {

namespace {

const QString kCategory = QStringLiteral("AuthenticatedService");


// Serves as the filter of the sync retry: a timeout may be tried again, another error is not. The
// type behind an exception_ptr shows only by rethrowing it, so `error` must not be null.
bool isSyncTimeout(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SyncWithServerTimeoutException&) {
        return true;
    } catch (...) {
        return false;
    }
}

// Used for log text only, so an error that is not a sync timeout gives an empty string instead of
// failing.
QString originOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SyncWithServerTimeoutException& timeout) {
        return timeout.origin();
    } catch (...) {
        return QString();
    }
}

}  // namespace

QString toString(AuthenticatedState state) {
    switch (state) {
        case AuthenticatedState::undecided:
            return QStringLiteral("AuthenticatedState.undecided");
        case AuthenticatedState::ok:
            return QStringLiteral("AuthenticatedState.ok");
        case AuthenticatedState::initialLoading:
            return QStringLiteral("AuthenticatedState.initialLoading");
        case AuthenticatedState::upgradeNeeded:
            return QStringLiteral("AuthenticatedState.upgradeNeeded");
        case AuthenticatedState::maintenanceMode:
            return QStringLiteral("AuthenticatedState.maintenanceMode");
    }
    // Reached only by a value outside the enumerators. Without a default case, a compiler that
    // checks switches can point out a newly added state here.
    return {};
}

QString ConnectionNotStartedException::typeName() const { return QStringLiteral("ConnectionNotStartedException"); }

// One start: its attempts from the first establish until one succeeds or a stop ends them,
// awaited by every start call meanwhile (each for at most kStartAnswerBound).
struct ZynAuthenticatedService::PendingStart {
    // Started, or stopped before it did; `failure` is then what later callers hear.
    bool done = false;
    // Null together with `done` means the start succeeded.
    std::exception_ptr failure;
    // Never cleared once set; a later startConnection needs a new PendingStart. It is separate
    // from `done` because a start that has already succeeded can still be stopped.
    bool stopped = false;
    // A forced reconnect asked for while an establish runs: that attempt counts as failed.
    bool reconnectRequested = false;
    // The last attempt's failure, for a caller who stops waiting.
    QString lastFailure;
    // Keyed by a number that is not reused, so that a caller's bound timer can remove exactly its
    // own waiter.
    std::map<std::uint64_t, kit::Completer<void>> waiters;
    std::uint64_t nextWaiter = 0;
    // The back-off between two attempts, which a stop cuts short.
    kit::Completer<void> backOff;
    // Set only while waitBackOff is waiting; retryNow reads it as the sign that there is a wait to
    // cut short.
    std::shared_ptr<kit::Timer> backOffTimer;

    // The first outcome wins: a stop after a successful start leaves `failure` null. The waiters
    // move to a local map before they are completed, so a caller that resumes and touches
    // `waiters` cannot disturb the loop.
    void finish(std::exception_ptr error) {
        if (done) return;
        done = true;
        failure = error;
        auto waiting = std::move(waiters);
        waiters.clear();
        for (auto& [id, waiter] : waiting) {
            if (error) {
                waiter.completeError(error);
            } else {
                waiter.complete();
            }
        }
    }

    // Ends the attempts: the one in progress goes no further, the back-off ends at once, and
    // whoever waits hears that the connection was stopped.
    void stop() {
        // Set before the back-off is completed, so that whatever resumes from it already sees the
        // stop and makes no further attempt.
        stopped = true;
        if (backOffTimer) backOffTimer->cancel();
        backOff.complete();
        finish(std::make_exception_ptr(ConnectionNotStartedException(QStringLiteral("The connection was stopped before it started"))));
    }

    // Waits for the start to end, or for the bound to pass (the waiter then leaves the start,
    // which goes on without it).
    static QCoro::Task<> waitFor(std::shared_ptr<PendingStart> start);

    // Ends the back-off between two attempts at once, so that the next attempt starts now.
    // Whether a back-off was under way.
    bool retryNow() {
        // Without a timer an attempt or a teardown is running; it is left to go on, and the caller
        // learns that nothing was cut short.
        if (stopped || !backOffTimer) return false;
        backOffTimer->cancel();
        backOff.complete();
        return true;
    }

    // Each back-off gets a new completer, as the previous one is already completed. It is stored
    // in `backOff` so that stop and retryNow can end the same wait that the timer would end. A
    // zero delay goes through the timer as well.
    QCoro::Task<> waitBackOff(kit::Micros delay) {
        kit::Completer<void> woken;
        backOff = woken;
        backOffTimer = kit::currentTimers().startTimer(delay, [woken]() mutable { woken.complete(); });
        // A stop that came before this wait completed the older completer, not this one; without
        // the check the loop would sit out the whole delay, up to 32 s.
        if (stopped) woken.complete();
        co_await woken.future();
        // From here on retryNow finds no back-off, during the teardown and the attempt that
        // follow.
        backOffTimer.reset();
    }
};

namespace {

// For a start whose attempts have not failed yet, `lastFailure` is empty and the text ends after
// "still trying".
QString notStartedMessage(const QString& lastFailure) {
    QString message = QStringLiteral("The connection did not start within %1 s; it is still trying")
                          .arg(ZynAuthenticatedService::kStartAnswerBound.count());
    if (!lastFailure.isEmpty()) message += QStringLiteral(" (last failure: %1)").arg(lastFailure);
    return message;
}

}  // namespace

// Takes the shared_ptr by value: the coroutine's frame then keeps the start alive while it is
// suspended, even if the service has let go of it.
QCoro::Task<> ZynAuthenticatedService::PendingStart::waitFor(std::shared_ptr<PendingStart> start) {
    // A start that has ended answers at once, with nothing for a success and with the stored
    // exception for a stop.
    if (start->done) {
        if (start->failure) std::rethrow_exception(start->failure);
        co_return;
    }
    const std::uint64_t id = start->nextWaiter++;
    kit::Completer<void> waiter;
    start->waiters.emplace(id, waiter);
    // The timer holds the start weakly, so a pending bound does not prolong its life.
    const std::weak_ptr<PendingStart> weak = start;
    const auto bound = kit::currentTimers().startTimer(ZynAuthenticatedService::kStartAnswerBound, [weak, id] {
        const auto pending = weak.lock();
        if (!pending) return;
        const auto found = pending->waiters.find(id);
        // finish has already taken this waiter and answered it, so the bound has nothing left to
        // do.
        if (found == pending->waiters.end()) return;
        // Taken out of the map before it is completed, so that a later finish cannot complete it a
        // second time.
        auto late = found->second;
        pending->waiters.erase(found);
        late.completeError(std::make_exception_ptr(ConnectionNotStartedException(notStartedMessage(pending->lastFailure))));
    });
    // Held back until the timer is cancelled, which has to happen after a success and after a
    // failure alike.
    std::exception_ptr failure;
    try {
        co_await waiter.future();
    } catch (...) {
        failure = std::current_exception();
    }
    bound->cancel();
    if (failure) std::rethrow_exception(failure);
}

ZynAuthenticatedService::ZynAuthenticatedService(Collaborators collaborators) : c_(std::move(collaborators)) {}

void ZynAuthenticatedService::step(const QString& message, bool breadcrumb) {
    applicationStateLogger().info(message);
    if (breadcrumb) c_.errorReporting->leaveBreadcrumb(message, kCategory);
}

// setState publishes even when the state stays the same, for example ok after ok; the repeats are
// dropped here.
kit::Stream<AuthenticatedState> ZynAuthenticatedService::watchState() { return kit::distinct(states_.stream()); }

// The field changes before the event goes out, so a listener that asks for the state gets the new
// one.
void ZynAuthenticatedService::setState(AuthenticatedState state) {
    state_ = state;
    states_.add(state);
    step(QStringLiteral("Authenticated state changed to %1").arg(toString(state)));
}

QCoro::Task<> ZynAuthenticatedService::startConnection() {
    const auto self = shared_from_this();
    applicationStateLogger().info(QStringLiteral("Starting connection"));
    if (start_) {
        step(QStringLiteral("AuthenticatedService.startConnection() was already called"));
        const auto pending = start_;
        // A start asked for again while the earlier one waits to retry (it was asked for before
        // a sign-in, say, and failed for want of it) tries again at once, its back-off from the
        // beginning: what held the connection back may be gone.
        if (!pending->done && pending->retryNow()) {
            // backOffAndStop has already counted the wait that was cut short. With four failures
            // behind it the next delay would be 8 s; after the reset it is 0 s.
            attempts_ = 0;
            step(QStringLiteral("Retrying the connection at once"));
        }
        co_await PendingStart::waitFor(pending);
        co_return;
    }
    const auto pending = std::make_shared<PendingStart>();
    // Stored before the loop is launched, because forceReconnect and further callers find the
    // running start through this field. The loop runs detached, so a caller who gives up at the
    // bound does not end it.
    start_ = pending;
    kit::startDetached(runStart(pending, false));
    co_await PendingStart::waitFor(pending);
}

// A failed attempt waits its back-off and tries again here, in this one loop: nothing piles up
// for as long as the server stays out of reach, and a stop ends the loop at its next step.
QCoro::Task<> ZynAuthenticatedService::runStart(std::shared_ptr<PendingStart> start, bool backOffFirst) {
    const auto self = shared_from_this();
    // A forced reconnect begins with the old connection still in place, so it has to be torn down
    // before the first establish.
    if (backOffFirst) co_await backOffAndStop(start);
    while (!start->stopped) {
        std::exception_ptr failure;
        try {
            co_await establishConnection(start);
        } catch (...) {
            failure = std::current_exception();
        }
        // stop has already answered the waiters, and stopConnection does the teardown, so the loop
        // just leaves.
        if (start->stopped) co_return;
        // An establish that went through still counts as failed if a reconnect was requested
        // meanwhile. The request is consumed here; after a real failure it is left alone, and the
        // next establish clears it.
        if (!failure && !std::exchange(start->reconnectRequested, false)) {
            start->finish(nullptr);
            applicationStateLogger().info(QStringLiteral("Connection started"));
            co_return;
        }
        // After a requested reconnect there is no exception to record, and only the back-off below
        // applies.
        if (failure) {
            start->lastFailure = kit::describeException(failure);
            applicationStateLogger().info(QStringLiteral("Failed to start connection"));
            c_.errorReporting->leaveBreadcrumb(QStringLiteral("Failed to start connection"), kCategory,
                                               kit::Json{{"error", start->lastFailure.toStdString()}});
        }
        co_await backOffAndStop(start);
    }
}

QCoro::Task<> ZynAuthenticatedService::establishConnection(std::shared_ptr<PendingStart> start) {
    // Requests made before this attempt are met by the attempt itself, which builds the connection
    // anew.
    start->reconnectRequested = false;
    co_await c_.connectToServer->call();
    // Looked at again after the waits: stopConnection tears down in parallel, and going on would
    // join a channel or subscribe after that teardown.
    if (start->stopped) co_return;
    co_await c_.joinMonitorChannel->call();
    if (start->stopped) co_return;
    // Makes the next "connected" status join the sync engines and set the user up again instead of
    // only syncing.
    setupState_ = SetupState::notStarted;
    // Read once up front, both to seed the change streams with a known first record and to decide
    // the first state below.
    MonitorFlags flags;
    flags.initialSyncDone = co_await c_.accounts->getInitialSyncDone();
    flags.upgradeNeeded = co_await c_.getUpgradeNeeded->call();
    flags.maintenanceMode = co_await c_.getMaintenanceMode->call();
    // A stop while the flags were read leaves nothing behind that would outlive it.
    if (start->stopped) co_return;
    watchMonitorChanges(flags);
    watchConnectivityChanges();
    // Awaited here besides the seeded stream, so that an exception while applying the flags fails
    // this attempt, and the start is not reported before they are applied.
    co_await onUpdatedMonitorChannel(flags);
}

// Each stream starts with the value just read, so a combined record exists from the beginning.
// When maintenance alone changes, the new record carries the latest values of the other two flags.
void ZynAuthenticatedService::watchMonitorChanges(MonitorFlags flags) {
    auto combined = kit::combineLatest(
        kit::startWith(c_.watchUpgradeNeeded->call(), flags.upgradeNeeded), kit::startWith(c_.watchMaintenanceMode->call(), flags.maintenanceMode),
        kit::startWith(c_.accounts->watchInitialSyncDone(), flags.initialSyncDone),
        [](const std::optional<bool>& upgrade, const std::optional<bool>& maintenance, const bool& initialSyncDone) {
            // Follows the field order of MonitorFlags, not the order of the sources. Swapping the
            // two optionals would still compile and would confuse maintenance with upgrade.
            return MonitorFlags{initialSyncDone, maintenance, upgrade};
        });
    // The service owns the subscription, so a strong pointer in the handler would form a cycle and
    // neither would be released.
    const std::weak_ptr<ZynAuthenticatedService> weak = weak_from_this();
    auto handled = kit::asyncMap(kit::distinct(combined), [weak](const MonitorFlags& record) -> QCoro::Task<bool> {
        // The pointer and the record are passed as parameters because a coroutine copies these
        // into its frame, whereas a lambda's captures live in the lambda object, which may be gone
        // when the coroutine resumes.
        return [](std::weak_ptr<ZynAuthenticatedService> target, MonitorFlags next) -> QCoro::Task<bool> {
            const auto self = target.lock();
            if (!self) co_return false;
            co_await self->onUpdatedMonitorChannel(next);
            co_return true;
        }(weak, record);
    });
    monitorSubscription_ = handled.listen([](const bool&) {});
}

void ZynAuthenticatedService::watchConnectivityChanges() {
    connectivitySubscription_ = kit::Subscription();
    // Dropping a subscription does not remove statuses already queued in the event loop. Each
    // carries the number it was queued under: one queued under 3 is ignored once a teardown or a
    // new subscription has made it 4.
    const int generation = ++connectivityGeneration_;
    const std::weak_ptr<ZynAuthenticatedService> weak = weak_from_this();
    // Each status is handled from the event loop, after the step that subscribed has gone on:
    // the socket replays its status inside the subscription, and the monitor's first record
    // must decide maintenance and upgrade before a "connected" is looked at.
    connectivitySubscription_ = c_.userSocket->connectionStateChanges().listen([weak, generation](const SocketConnectionStatus& status) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [weak, generation, status] {
                const auto self = weak.lock();
                if (!self || self->connectivityGeneration_ != generation) return;
                self->onConnectionStatus(status);
            },
            Qt::QueuedConnection);
    });
}

void ZynAuthenticatedService::onConnectionStatus(SocketConnectionStatus status) {
    c_.errorReporting->leaveBreadcrumb(QStringLiteral("Connection state changed to SocketConnectionStatus.%1").arg(socketConnectionStatusName(status)),
                                       kCategory);
    // Other statuses leave only the breadcrumb above.
    if (status == SocketConnectionStatus::connected) {
        kit::startDetached(onConnectedConnectionState());
    } else if (status == SocketConnectionStatus::disconnected) {
        onDisconnectedConnectionState();
    }
}

// Maintenance is decided before upgrade, so with both demanded the state is maintenanceMode. When
// maintenance then ends while the upgrade is still needed, the state goes straight to
// upgradeNeeded without rejoining the engines in between.
QCoro::Task<> ZynAuthenticatedService::onUpdatedMonitorChannel(MonitorFlags flags) {
    const auto self = shared_from_this();
    applicationStateLogger().info(QStringLiteral("Monitor channel updated: upgradeNeeded: %1, maintenanceMode: %2, initialSyncDone: %3")
                                      .arg(textOrNull(flags.upgradeNeeded), textOrNull(flags.maintenanceMode), textOrNull(flags.initialSyncDone)));
    // An absent value does not equal true, so a maintenance flag that is not known counts as no
    // maintenance.
    if (flags.maintenanceMode == true) {
        // A further record during maintenance, such as a changed sync flag, must not leave the
        // engines or publish the state again.
        if (state_ == AuthenticatedState::maintenanceMode) co_return;
        applicationStateLogger().info(QStringLiteral("Server is currently undergoing maintenance"));
        // Runs detached, so the new state is published without waiting for the channels to be
        // left.
        kit::startDetached(leaveSyncEngines());
        setState(AuthenticatedState::maintenanceMode);
        co_return;
    }
    if (flags.upgradeNeeded == true) {
        if (state_ == AuthenticatedState::upgradeNeeded) co_return;
        applicationStateLogger().info(QStringLiteral("App upgrade is needed"));
        kit::startDetached(leaveSyncEngines());
        setState(AuthenticatedState::upgradeNeeded);
        co_return;
    }
    if (state_ == AuthenticatedState::maintenanceMode) {
        applicationStateLogger().info(QStringLiteral("Server is no longer in maintenance mode"));
        // The state stays maintenanceMode until this returns, so a "connected" status arriving
        // meanwhile does not start a second join.
        co_await rejoinAndSync();
    } else if (state_ == AuthenticatedState::upgradeNeeded) {
        // Only a definite "no upgrade" clears the state; a version the monitor has not sent, or
        // one that cannot be read, keeps the upgrade page.
        if (!flags.upgradeNeeded) co_return;
        c_.errorReporting->report(std::make_exception_ptr(kit::StateError(QStringLiteral("Bad State: UpgradeNeeded"))),
                                  {QStringLiteral("authentication"), QStringLiteral("state"), QStringLiteral("upgrade needed")});
        // The sync engines left when the upgrade was demanded are joined again, as after
        // maintenance, so the running app does not stay cut off until its next start.
        co_await rejoinAndSync();
    }
    // Ordinary records end here too, so the first full sync moves the state from initialLoading to
    // ok through the changed flag alone.
    if (flags.initialSyncDone) {
        setState(AuthenticatedState::ok);
    } else {
        applicationStateLogger().info(QStringLiteral("Initial sync is not done yet"));
        setState(AuthenticatedState::initialLoading);
    }
}

// A failed join reaches the caller as an exception, while syncWithServer handles its own failure
// by forcing a reconnect.
QCoro::Task<> ZynAuthenticatedService::rejoinAndSync() {
    co_await joinSyncEngines();
    co_await syncWithServer();
    setup();
}

QCoro::Task<> ZynAuthenticatedService::onConnectedConnectionState() {
    const auto self = shared_from_this();
    applicationStateLogger().info(QStringLiteral("Connected to server"));
    // In these two states the engines were left on purpose; onUpdatedMonitorChannel joins them
    // again once the state is lifted.
    if (state_ == AuthenticatedState::maintenanceMode || state_ == AuthenticatedState::upgradeNeeded) {
        applicationStateLogger().info(
            QStringLiteral("Authenticated state is %1. Not joining channels or syncing with server.").arg(toString(state_)));
        co_return;
    }
    // The socket came back by itself after a finished setup, so only the missed events need
    // fetching.
    if (setupState_ == SetupState::done) {
        delayedSync();
        co_return;
    }
    // The setup under way schedules a sync when it is done, so this status needs no sync of its
    // own.
    if (setupState_ == SetupState::inProgress) {
        step(QStringLiteral("Setup is in progress. Not syncing with server."));
        co_return;
    }
    // Set before the first wait, so that another "connected" status during the join takes the
    // branch above.
    setupState_ = SetupState::inProgress;
    applicationStateLogger().info(QStringLiteral("Setup is in progress."));
    // The outcome is carried out of the try block because co_await is not allowed inside a catch
    // handler.
    std::exception_ptr failure;
    bool forbidden = false;
    try {
        co_await joinSyncEngines();
    } catch (const JoinAccountChannelForbiddenException&) {
        forbidden = true;
    } catch (...) {
        failure = std::current_exception();
    }
    // A forbidden account ends in a logout and not in another attempt. Called without a start to
    // keep, the teardown clears `start_`, so the next startConnection begins a new start.
    if (forbidden) {
        step(QStringLiteral("Failed to join account sync engine, since a forbidden account was used. Logging out."));
        co_await terminateConnection();
        co_await c_.logout->call();
        co_return;
    }
    if (failure) {
        applicationStateLogger().severe(QStringLiteral("Failed to join sync engines. Resetting connection."), kit::describeException(failure));
        c_.errorReporting->report(failure);
        // The setup state stays inProgress during the back-off; the teardown after it resets it,
        // so no second join begins while the delay runs.
        co_await forceReconnect();
        co_return;
    }
    setup();
    applicationStateLogger().info(QStringLiteral("Setup is done."));
    setupState_ = SetupState::done;
    delayedSync();
}

// The connection is not torn down here: the pending sync is dropped and the job queue sleeps until
// a sync succeeds after the socket is back.
void ZynAuthenticatedService::onDisconnectedConnectionState() {
    if (setupState_ == SetupState::done) {
        delayer_.cancel();
        c_.jobQueue->putToSleep();
        return;
    }
    step(QStringLiteral("Disconnected from server while setup is not complete"));
}

// A disconnect cancels the delayer stage, and only a teardown cancels the throttler stage as well.
// Both hold the service weakly, so a waiting sync does not keep it alive.
void ZynAuthenticatedService::delayedSync() {
    const std::weak_ptr<ZynAuthenticatedService> weak = weak_from_this();
    delayer_.call([weak] {
        const auto self = weak.lock();
        if (!self) return;
        self->throttler_.call([weak] {
            if (const auto live = weak.lock()) kit::startDetached(live->syncWithServer());
        });
    });
}

QCoro::Task<> ZynAuthenticatedService::syncWithServer() {
    const auto self = shared_from_this();
    // Syncs do not overlap: a second one is logged and dropped. After a failure the flag stays set
    // until the teardown clears it, so no sync starts during the back-off.
    if (syncInProgress_) {
        const auto inProgress = std::make_exception_ptr(kit::StateError(QStringLiteral("Sync already in progress")));
        const QStringList fingerprint{QStringLiteral("authentication"), QStringLiteral("sync"), QStringLiteral("in progress")};
        co_await c_.errorReporting->logException(inProgress, QString(), fingerprint);
        co_return;
    }
    syncInProgress_ = true;
    step(QStringLiteral("Syncing with server"));
    RetryOptions options;
    options.maxAttempts = 8;
    const auto sync = c_.syncWithServer;
    std::exception_ptr failure;
    try {
        std::function<QCoro::Task<>()> attempt = [sync] { return sync->call(); };
        // Capturing `this` is sound because `self` lives in the coroutine's frame until the
        // retries are over.
        OnRetry onRetry = [this](const std::exception_ptr& error) { step(QStringLiteral("Retrying sync with server: %1").arg(originOf(error))); };
        co_await retry<void>(std::move(attempt), options, isSyncTimeout, std::move(onRetry));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        c_.errorReporting->report(std::make_exception_ptr(FailedToSyncWithServerException(kit::describeException(failure))));
        // A failed catch-up leaves its burst behind as well (the request and whatever came back).
        releaseFreedMemory();
        co_await forceReconnect();
        co_return;
    }
    step(QStringLiteral("Synced with server"));
    // Jobs run again only after the catch-up, whether a disconnect or a teardown had put the queue
    // to sleep.
    c_.jobQueue->wakeUp();
    syncInProgress_ = false;
    // Reset after a sync and not after a mere start: a connection that starts each time but fails
    // to sync still gets growing delays.
    attempts_ = 0;
    // A catch-up parses and applies every missed event in one burst of small allocations, which
    // the allocator would otherwise keep at their peak long after they are freed.
    releaseFreedMemory();
}

QCoro::Task<> ZynAuthenticatedService::backOffAndStop(std::shared_ptr<PendingStart> start) {
    const auto self = shared_from_this();
    // The index stops at the last entry: attempts_ 0 gives 0 s, 3 gives 4 s, and 9 is cut to 6,
    // which gives 32 s.
    const auto delay = kReconnectDelays[static_cast<std::size_t>(std::min(attempts_, static_cast<int>(kReconnectDelays.size()) - 1))];
    // Counted before the wait, so that a reset by startConnection during the wait stays in force.
    ++attempts_;
    co_await start->waitBackOff(delay);
    // A stop brings its own teardown through stopConnection, so none is made here.
    if (start->stopped) co_return;
    applicationStateLogger().info(QStringLiteral("Stopping connection"));
    std::exception_ptr failure;
    try {
        co_await terminateConnection(start);
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed disconnect has already reset the connection's fields; the attempts go on rather
    // than ending with the app disconnected for good.
    if (failure) {
        c_.errorReporting->report(failure, {QStringLiteral("authentication"), QStringLiteral("reconnect"), QStringLiteral("stop")});
    } else {
        applicationStateLogger().info(QStringLiteral("Connection stopped"));
    }
}

QCoro::Task<> ZynAuthenticatedService::forceReconnect() {
    const auto self = shared_from_this();
    // Stopped, or never started: there is nothing to reconnect.
    if (!start_ || start_->stopped) co_return;
    // A start still making its attempts makes one more instead of a second start beside it.
    if (!start_->done) {
        // The loop reads this after its current establish. During a back-off the request is
        // already met by the attempt to come, whose establish clears it.
        start_->reconnectRequested = true;
        co_return;
    }
    // The finished start has answered its waiters and cannot be used again; callers of
    // startConnection now wait on this one.
    const auto pending = std::make_shared<PendingStart>();
    start_ = pending;
    co_await runStart(pending, true);
}

QCoro::Task<> ZynAuthenticatedService::stopConnection() {
    const auto self = shared_from_this();
    applicationStateLogger().info(QStringLiteral("Stopping connection"));
    // Comes before the teardown, so that the loop cannot establish a new connection while the
    // teardown is waiting.
    if (start_) start_->stop();
    co_await terminateConnection();
    applicationStateLogger().info(QStringLiteral("Connection stopped"));
}

QCoro::Task<> ZynAuthenticatedService::terminateConnection(std::shared_ptr<PendingStart> keep) {
    const auto reporting = c_.errorReporting;
    // Logs a failure and swallows it, so that a channel that cannot be left does not prevent the
    // disconnect. It captures nothing and takes its inputs as parameters, which live in the
    // coroutine's frame.
    const auto reported = [](QCoro::Task<> task, std::shared_ptr<ErrorReportingService> errors) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) co_await errors->logException(failure, QString());
    };
    // QCoro tasks start running when they are created, so both leaves proceed side by side and are
    // then awaited in turn.
    auto monitor = reported(c_.leaveMonitorChannel->call(), reporting);
    auto engines = reported(leaveSyncEngines(), reporting);
    co_await std::move(monitor);
    co_await std::move(engines);
    // Kept until the fields below are reset; throwing at once would leave subscriptions and flags
    // of the dead connection behind.
    std::exception_ptr failure;
    try {
        co_await c_.disconnectFromServer->call();
    } catch (...) {
        failure = std::current_exception();
    }
    // Between the attempts of one start, `keep` is that start and the field stays, so later
    // callers join it. With the default null, a start that is set is cleared.
    if (start_ != keep) start_.reset();
    syncInProgress_ = false;
    setupState_ = SetupState::notStarted;
    throttler_.cancel();
    delayer_.cancel();
    monitorSubscription_ = kit::Subscription();
    connectivitySubscription_ = kit::Subscription();
    // Invalidates statuses that the dropped subscription had already queued.
    ++connectivityGeneration_;
    c_.jobQueue->putToSleep();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<> ZynAuthenticatedService::joinSyncEngines() {
    step(QStringLiteral("Joining sync engines"));
    co_await c_.joinChannels->call();
    applicationStateLogger().info(QStringLiteral("Joined sync engines"));
}

QCoro::Task<> ZynAuthenticatedService::leaveSyncEngines() {
    // May run detached, so it holds the service itself until the channels are left.
    const auto self = shared_from_this();
    step(QStringLiteral("Leaving sync engines"));
    co_await c_.leaveChannels->call();
    applicationStateLogger().info(QStringLiteral("Left sync engines"));
}

void ZynAuthenticatedService::setup() {
    step(QStringLiteral("Setting up user"));
    c_.setupUser->call();
}

namespace {

// Accepts the positions 0 to 4; -1, 5 or a value that is not an integer throws. The upper limit
// relies on maintenanceMode being the last enumerator, so a state added after it has to move the
// limit as well.
AuthenticatedState stateAt(const IpcValue& value) {
    const auto* position = value.as_i64();
    if (!position || *position < 0 || *position > static_cast<std::int64_t>(AuthenticatedState::maintenanceMode))
        throw kit::FormatException(QStringLiteral("Expected the position of an authenticated state"), QString::fromStdString(value.debug()));
    return static_cast<AuthenticatedState>(*position);
}

// The inverse of stateAt, for example ok becomes 1. Reordering the enumerators changes what is
// sent, so both ends have to agree on the order.
IpcValue positionOf(AuthenticatedState state) { return IpcValue(static_cast<std::int64_t>(state)); }

}  // namespace

IpcAuthenticatedService::IpcAuthenticatedService(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kAuthenticatedServiceChannel)) {}

// The waiting and its bound happen in the service behind the channel; the value of the reply is
// not read.
QCoro::Task<> IpcAuthenticatedService::startConnection() { co_await channel_->invokeMethod(QStringLiteral("startConnection")); }
QCoro::Task<> IpcAuthenticatedService::stopConnection() { co_await channel_->invokeMethod(QStringLiteral("stopConnection")); }

QCoro::Task<AuthenticatedState> IpcAuthenticatedService::getState() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getState"));
    co_return stateAt(answer);
}

kit::Stream<AuthenticatedState> IpcAuthenticatedService::watchState() {
    // Each event is decoded with the same range check as the answer of getState.
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchState")), stateAt);
}

// `service` is called anew for each request, not once here, so a request reaches the service that
// is current at that moment.
IpcAuthenticatedServiceHandler::IpcAuthenticatedServiceHandler(EngineContext& context, std::function<std::shared_ptr<AuthenticatedService>()> service) {
    using Answer = IpcStreamChannelHandler::MethodAnswer;
    std::map<QString, Answer> answers{
        {QStringLiteral("startConnection"), [service](IpcValue) -> QCoro::Task<IpcValue> {
             // The inner coroutine takes the service as a parameter, which keeps it alive in the
             // frame until the call has finished, independent of the lambda around it.
             return [](std::shared_ptr<AuthenticatedService> s) -> QCoro::Task<IpcValue> {
                 co_await s->startConnection();
                 co_return IpcValue();
             }(service());
         }},
        {QStringLiteral("stopConnection"), [service](IpcValue) -> QCoro::Task<IpcValue> {
             return [](std::shared_ptr<AuthenticatedService> s) -> QCoro::Task<IpcValue> {
                 co_await s->stopConnection();
                 co_return IpcValue();
             }(service());
         }},
        {QStringLiteral("getState"), [service](IpcValue) -> QCoro::Task<IpcValue> {
             return [](std::shared_ptr<AuthenticatedService> s) -> QCoro::Task<IpcValue> {
                 co_return positionOf(co_await s->getState());
             }(service());
         }},
    };
    // The service is looked up when the stream is started, and its states leave as positions,
    // which the client turns back with stateAt.
    std::map<QString, IpcStreamChannelHandler::StreamStarter> streams{
        {QStringLiteral("watchState"), [service](const IpcValue&) { return kit::map(service()->watchState(), positionOf); }},
    };
    channel_ = std::make_shared<IpcStreamChannelHandler>(context, kAuthenticatedServiceChannel, std::move(streams),
                                                         IpcStreamChannelHandler::MethodCalls::refuse, std::move(answers));
}

}  // namespace quillane
