#include "ui/quillane/business_logic/app_state/authenticated_service.h"

#include "ui/quillane/utils/text_or_null.h"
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

namespace quillane {

namespace {

const QString kCategory = QStringLiteral("AuthenticatedService");


bool isSyncTimeout(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const SyncWithServerTimeoutException&) {
        return true;
    } catch (...) {
        return false;
    }
}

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
    return {};
}

// The establishing of one start, awaited by every later start call until it ends.
struct ZynAuthenticatedService::PendingStart {
    bool done = false;
    std::exception_ptr failure;
    std::vector<kit::Completer<void>> waiters;

    void finish(std::exception_ptr error) {
        done = true;
        failure = error;
        auto waiting = std::move(waiters);
        for (auto& waiter : waiting) {
            if (error) {
                waiter.completeError(error);
            } else {
                waiter.complete();
            }
        }
    }
    QCoro::Task<> wait() {
        if (done) {
            if (failure) std::rethrow_exception(failure);
            co_return;
        }
        kit::Completer<void> waiter;
        waiters.push_back(waiter);
        co_await waiter.future();
    }
};

ZynAuthenticatedService::ZynAuthenticatedService(Collaborators collaborators) : c_(std::move(collaborators)) {}

void ZynAuthenticatedService::step(const QString& message, bool breadcrumb) {
    applicationStateLogger().info(message);
    if (breadcrumb) c_.errorReporting->leaveBreadcrumb(message, kCategory);
}

kit::Stream<AuthenticatedState> ZynAuthenticatedService::watchState() { return kit::distinct(states_.stream()); }

void ZynAuthenticatedService::setState(AuthenticatedState state) {
    state_ = state;
    states_.add(state);
    step(QStringLiteral("Authenticated state changed to %1").arg(toString(state)));
}

QCoro::Task<> ZynAuthenticatedService::startConnection() {
    const auto self = shared_from_this();
    // A failed start waits its back-off and starts again here, in this one call: the caller
    // still returns once a start succeeds, without a nested call per retry piling up for as long
    // as the server stays out of reach.
    while (true) {
        applicationStateLogger().info(QStringLiteral("Starting connection"));
        if (start_) {
            step(QStringLiteral("AuthenticatedService.startConnection() was already called"));
            const auto pending = start_;
            co_await pending->wait();
            co_return;
        }
        const auto pending = std::make_shared<PendingStart>();
        start_ = pending;
        std::exception_ptr failure;
        try {
            co_await establishConnection();
        } catch (...) {
            failure = std::current_exception();
        }
        pending->finish(failure);
        if (!failure) {
            applicationStateLogger().info(QStringLiteral("Connection started"));
            co_return;
        }
        applicationStateLogger().info(QStringLiteral("Failed to start connection"));
        c_.errorReporting->leaveBreadcrumb(QStringLiteral("Failed to start connection"), kCategory,
                                           kit::Json{{"error", kit::describeException(failure).toStdString()}});
        if (start_ == pending) start_.reset();
        co_await backOffAndStop();
    }
}

QCoro::Task<> ZynAuthenticatedService::establishConnection() {
    co_await c_.connectToServer->call();
    co_await c_.joinMonitorChannel->call();
    setupState_ = SetupState::notStarted;
    MonitorFlags flags;
    flags.initialSyncDone = co_await c_.accounts->getInitialSyncDone();
    flags.upgradeNeeded = co_await c_.getUpgradeNeeded->call();
    flags.maintenanceMode = co_await c_.getMaintenanceMode->call();
    watchMonitorChanges(flags);
    watchConnectivityChanges();
    co_await onUpdatedMonitorChannel(flags);
}

void ZynAuthenticatedService::watchMonitorChanges(MonitorFlags flags) {
    auto combined = kit::combineLatest(
        kit::startWith(c_.watchUpgradeNeeded->call(), flags.upgradeNeeded), kit::startWith(c_.watchMaintenanceMode->call(), flags.maintenanceMode),
        kit::startWith(c_.accounts->watchInitialSyncDone(), flags.initialSyncDone),
        [](const std::optional<bool>& upgrade, const std::optional<bool>& maintenance, const bool& initialSyncDone) {
            return MonitorFlags{initialSyncDone, maintenance, upgrade};
        });
    const std::weak_ptr<ZynAuthenticatedService> weak = weak_from_this();
    auto handled = kit::asyncMap(kit::distinct(combined), [weak](const MonitorFlags& record) -> QCoro::Task<bool> {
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
    if (status == SocketConnectionStatus::connected) {
        kit::startDetached(onConnectedConnectionState());
    } else if (status == SocketConnectionStatus::disconnected) {
        onDisconnectedConnectionState();
    }
}

QCoro::Task<> ZynAuthenticatedService::onUpdatedMonitorChannel(MonitorFlags flags) {
    const auto self = shared_from_this();
    applicationStateLogger().info(QStringLiteral("Monitor channel updated: upgradeNeeded: %1, maintenanceMode: %2, initialSyncDone: %3")
                                      .arg(textOrNull(flags.upgradeNeeded), textOrNull(flags.maintenanceMode), textOrNull(flags.initialSyncDone)));
    if (flags.maintenanceMode == true) {
        if (state_ == AuthenticatedState::maintenanceMode) co_return;
        applicationStateLogger().info(QStringLiteral("Server is currently undergoing maintenance"));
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
    if (flags.initialSyncDone) {
        setState(AuthenticatedState::ok);
    } else {
        applicationStateLogger().info(QStringLiteral("Initial sync is not done yet"));
        setState(AuthenticatedState::initialLoading);
    }
}

QCoro::Task<> ZynAuthenticatedService::rejoinAndSync() {
    co_await joinSyncEngines();
    co_await syncWithServer();
    setup();
}

QCoro::Task<> ZynAuthenticatedService::onConnectedConnectionState() {
    const auto self = shared_from_this();
    applicationStateLogger().info(QStringLiteral("Connected to server"));
    if (state_ == AuthenticatedState::maintenanceMode || state_ == AuthenticatedState::upgradeNeeded) {
        applicationStateLogger().info(
            QStringLiteral("Authenticated state is %1. Not joining channels or syncing with server.").arg(toString(state_)));
        co_return;
    }
    if (setupState_ == SetupState::done) {
        delayedSync();
        co_return;
    }
    if (setupState_ == SetupState::inProgress) {
        step(QStringLiteral("Setup is in progress. Not syncing with server."));
        co_return;
    }
    setupState_ = SetupState::inProgress;
    applicationStateLogger().info(QStringLiteral("Setup is in progress."));
    std::exception_ptr failure;
    bool forbidden = false;
    try {
        co_await joinSyncEngines();
    } catch (const JoinAccountChannelForbiddenException&) {
        forbidden = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (forbidden) {
        step(QStringLiteral("Failed to join account sync engine, since a forbidden account was used. Logging out."));
        co_await terminateConnection();
        co_await c_.logout->call();
        co_return;
    }
    if (failure) {
        applicationStateLogger().severe(QStringLiteral("Failed to join sync engines. Resetting connection."), kit::describeException(failure));
        c_.errorReporting->report(failure);
        co_await forceReconnect();
        co_return;
    }
    setup();
    applicationStateLogger().info(QStringLiteral("Setup is done."));
    setupState_ = SetupState::done;
    delayedSync();
}

void ZynAuthenticatedService::onDisconnectedConnectionState() {
    if (setupState_ == SetupState::done) {
        delayer_.cancel();
        c_.jobQueue->putToSleep();
        return;
    }
    step(QStringLiteral("Disconnected from server while setup is not complete"));
}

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
        OnRetry onRetry = [this](const std::exception_ptr& error) { step(QStringLiteral("Retrying sync with server: %1").arg(originOf(error))); };
        co_await retry<void>(std::move(attempt), options, isSyncTimeout, std::move(onRetry));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        c_.errorReporting->report(std::make_exception_ptr(FailedToSyncWithServerException(kit::describeException(failure))));
        co_await forceReconnect();
        co_return;
    }
    step(QStringLiteral("Synced with server"));
    c_.jobQueue->wakeUp();
    syncInProgress_ = false;
    attempts_ = 0;
    // A catch-up parses and applies every missed event in one burst of small allocations, which
    // the allocator would otherwise keep at their peak long after they are freed.
    releaseFreedMemory();
}

QCoro::Task<> ZynAuthenticatedService::backOffAndStop() {
    const auto self = shared_from_this();
    const auto delay = kReconnectDelays[static_cast<std::size_t>(std::min(attempts_, static_cast<int>(kReconnectDelays.size()) - 1))];
    ++attempts_;
    co_await waitOnTimers(delay);
    std::exception_ptr failure;
    try {
        co_await stopConnection();
    } catch (...) {
        failure = std::current_exception();
    }
    // A failed disconnect has already reset the connection's fields; the chain goes on to the
    // next start rather than ending with the app disconnected for good.
    if (failure) c_.errorReporting->report(failure, {QStringLiteral("authentication"), QStringLiteral("reconnect"), QStringLiteral("stop")});
}

QCoro::Task<> ZynAuthenticatedService::forceReconnect() {
    const auto self = shared_from_this();
    co_await backOffAndStop();
    co_await startConnection();
}

QCoro::Task<> ZynAuthenticatedService::stopConnection() {
    const auto self = shared_from_this();
    applicationStateLogger().info(QStringLiteral("Stopping connection"));
    co_await terminateConnection();
    applicationStateLogger().info(QStringLiteral("Connection stopped"));
}

QCoro::Task<> ZynAuthenticatedService::terminateConnection() {
    const auto reporting = c_.errorReporting;
    const auto reported = [](QCoro::Task<> task, std::shared_ptr<ErrorReportingService> errors) -> QCoro::Task<> {
        std::exception_ptr failure;
        try {
            co_await std::move(task);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) co_await errors->logException(failure, QString());
    };
    auto monitor = reported(c_.leaveMonitorChannel->call(), reporting);
    auto engines = reported(leaveSyncEngines(), reporting);
    co_await std::move(monitor);
    co_await std::move(engines);
    std::exception_ptr failure;
    try {
        co_await c_.disconnectFromServer->call();
    } catch (...) {
        failure = std::current_exception();
    }
    start_.reset();
    syncInProgress_ = false;
    setupState_ = SetupState::notStarted;
    throttler_.cancel();
    delayer_.cancel();
    monitorSubscription_ = kit::Subscription();
    connectivitySubscription_ = kit::Subscription();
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

AuthenticatedState stateAt(const IpcValue& value) {
    const auto* position = value.as_i64();
    if (!position || *position < 0 || *position > static_cast<std::int64_t>(AuthenticatedState::maintenanceMode))
        throw kit::FormatException(QStringLiteral("Expected the position of an authenticated state"), QString::fromStdString(value.debug()));
    return static_cast<AuthenticatedState>(*position);
}

IpcValue positionOf(AuthenticatedState state) { return IpcValue(static_cast<std::int64_t>(state)); }

}  // namespace

IpcAuthenticatedService::IpcAuthenticatedService(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kAuthenticatedServiceChannel)) {}

QCoro::Task<> IpcAuthenticatedService::startConnection() { co_await channel_->invokeMethod(QStringLiteral("startConnection")); }
QCoro::Task<> IpcAuthenticatedService::stopConnection() { co_await channel_->invokeMethod(QStringLiteral("stopConnection")); }

QCoro::Task<AuthenticatedState> IpcAuthenticatedService::getState() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getState"));
    co_return stateAt(answer);
}

kit::Stream<AuthenticatedState> IpcAuthenticatedService::watchState() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchState")), stateAt);
}

IpcAuthenticatedServiceHandler::IpcAuthenticatedServiceHandler(EngineContext& context, std::function<std::shared_ptr<AuthenticatedService>()> service) {
    using Answer = IpcStreamChannelHandler::MethodAnswer;
    std::map<QString, Answer> answers{
        {QStringLiteral("startConnection"), [service](IpcValue) -> QCoro::Task<IpcValue> {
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
    std::map<QString, IpcStreamChannelHandler::StreamStarter> streams{
        {QStringLiteral("watchState"), [service](const IpcValue&) { return kit::map(service()->watchState(), positionOf); }},
    };
    channel_ = std::make_shared<IpcStreamChannelHandler>(context, kAuthenticatedServiceChannel, std::move(streams),
                                                         IpcStreamChannelHandler::MethodCalls::refuse, std::move(answers));
}

}  // namespace quillane
