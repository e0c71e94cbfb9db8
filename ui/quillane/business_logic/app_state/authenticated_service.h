#pragma once

#include "kit/async/exception.h"
#include "kit/async/publish_subject.h"
#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/utils/cancellable_delayer.h"
#include "ui/quillane/utils/throttler.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace quillane {

class ClientMethodChannel;
class ConnectToServerUseCase;
class DisconnectFromServerUseCase;
class EngineContext;
class ErrorReportingService;
class AccountRepository;
class GetMaintenanceModeUseCase;
class GetUpgradeNeededUseCase;
class JoinChannelsUseCase;
class JoinMonitorChannelUseCase;
class LeaveChannelsUseCase;
class LeaveMonitorChannelUseCase;
class LogoutUseCase;
class PersistentJobQueue;
class QuillaneUserSocket;
enum class SocketConnectionStatus;
class SetupUserUseCase;
class SyncWithServerUseCase;
class WatchMaintenanceModeUseCase;
class WatchUpgradeNeededUseCase;

inline const QString kAuthenticatedServiceChannel = QStringLiteral("AuthenticatedService");

// The signed-in connection's coarse state; positions cross the IPC.
enum class AuthenticatedState { undecided, ok, initialLoading, upgradeNeeded, maintenanceMode };
// "AuthenticatedState.<name>".
QString toString(AuthenticatedState state);

// What startConnection answers when the connection has not started: it was stopped first, or it
// did not start within ZynAuthenticatedService::kStartAnswerBound (the service then goes on
// trying in the background).
class ConnectionNotStartedException : public kit::Exception {
public:
    using kit::Exception::Exception;
    QString typeName() const override;
};

class AuthenticatedService {
public:
    virtual ~AuthenticatedService() = default;
    // Completes once the connection has started; fails with ConnectionNotStartedException when
    // it is stopped first or has not started within a bound.
    virtual QCoro::Task<> startConnection() = 0;
    virtual QCoro::Task<> stopConnection() = 0;
    virtual QCoro::Task<AuthenticatedState> getState() = 0;
    // Later changes only, repeats dropped.
    virtual kit::Stream<AuthenticatedState> watchState() = 0;
};

// Runs the signed-in user's connection in the server engine: connects, joins the monitor,
// decides maintenance, upgrade and first-sync states, joins the sync engines, sets the user up,
// syncs after every (re)connection, and on a failure tears down and starts again after 0, 1, 2,
// 4, 8, 16 and then 32 s, until a start succeeds or stopConnection ends the attempts; a call of
// startConnection while the attempts wait to retry (one made before the sign-in, say) retries at
// once with the delays from the beginning. A caller of startConnection waits at most
// kStartAnswerBound for the start. Made with
// std::make_shared (its detached steps keep it alive).
class ZynAuthenticatedService final : public AuthenticatedService, public std::enable_shared_from_this<ZynAuthenticatedService> {
public:
    struct Collaborators {
        std::shared_ptr<GetUpgradeNeededUseCase> getUpgradeNeeded;
        std::shared_ptr<WatchUpgradeNeededUseCase> watchUpgradeNeeded;
        std::shared_ptr<QuillaneUserSocket> userSocket;
        std::shared_ptr<GetMaintenanceModeUseCase> getMaintenanceMode;
        std::shared_ptr<WatchMaintenanceModeUseCase> watchMaintenanceMode;
        std::shared_ptr<ConnectToServerUseCase> connectToServer;
        std::shared_ptr<DisconnectFromServerUseCase> disconnectFromServer;
        std::shared_ptr<JoinMonitorChannelUseCase> joinMonitorChannel;
        std::shared_ptr<LeaveMonitorChannelUseCase> leaveMonitorChannel;
        std::shared_ptr<JoinChannelsUseCase> joinChannels;
        std::shared_ptr<LeaveChannelsUseCase> leaveChannels;
        std::shared_ptr<SyncWithServerUseCase> syncWithServer;
        // The first full sync's flag, and its stream (the account's).
        std::shared_ptr<AccountRepository> accounts;
        std::shared_ptr<SetupUserUseCase> setupUser;
        std::shared_ptr<LogoutUseCase> logout;
        std::shared_ptr<ErrorReportingService> errorReporting;
        std::shared_ptr<PersistentJobQueue> jobQueue;
    };

    static constexpr std::array<std::chrono::seconds, 7> kReconnectDelays{
        std::chrono::seconds(0), std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(4),
        std::chrono::seconds(8), std::chrono::seconds(16), std::chrono::seconds(32)};

    // How long a caller of startConnection waits for the start before it hears that the
    // connection has not started (which covers the first five attempts of an unreachable
    // server); the attempts go on.
    static constexpr std::chrono::seconds kStartAnswerBound{30};

    explicit ZynAuthenticatedService(Collaborators collaborators);

    QCoro::Task<> startConnection() override;
    QCoro::Task<> stopConnection() override;
    QCoro::Task<AuthenticatedState> getState() override { co_return AuthenticatedState(state_); }
    kit::Stream<AuthenticatedState> watchState() override;

    int reconnectAttempts() const { return attempts_; }

    struct MonitorFlags {
        bool initialSyncDone = false;
        std::optional<bool> maintenanceMode;
        std::optional<bool> upgradeNeeded;
        friend bool operator==(const MonitorFlags&, const MonitorFlags&) = default;
    };

private:
    enum class SetupState { notStarted, inProgress, done };
    struct PendingStart;

    // The attempts of one start, from its first establish to its success or its stop; a forced
    // reconnect begins with the back-off and the stop.
    QCoro::Task<> runStart(std::shared_ptr<PendingStart> start, bool backOffFirst);
    QCoro::Task<> establishConnection(std::shared_ptr<PendingStart> start);
    void watchMonitorChanges(MonitorFlags flags);
    void watchConnectivityChanges();
    void onConnectionStatus(SocketConnectionStatus status);
    QCoro::Task<> onUpdatedMonitorChannel(MonitorFlags flags);
    QCoro::Task<> onConnectedConnectionState();
    void onDisconnectedConnectionState();
    void delayedSync();
    QCoro::Task<> syncWithServer();
    // Waits the reconnect delay of the attempt (counting it; a stop cuts the wait short) and
    // tears the connection down for the next attempt of `start`.
    QCoro::Task<> backOffAndStop(std::shared_ptr<PendingStart> start);
    QCoro::Task<> forceReconnect();
    // Tears everything down and clears the start future, unless it is `keep` (a start that
    // tears down between its own attempts stays the one later calls join).
    QCoro::Task<> terminateConnection(std::shared_ptr<PendingStart> keep = nullptr);
    QCoro::Task<> joinSyncEngines();
    QCoro::Task<> leaveSyncEngines();
    QCoro::Task<> rejoinAndSync();
    void setup();
    void setState(AuthenticatedState state);
    void step(const QString& message, bool breadcrumb = true);

    Collaborators c_;
    int attempts_ = 0;
    Throttler throttler_;
    CancellableDelayer delayer_;
    AuthenticatedState state_ = AuthenticatedState::ok;
    kit::PublishSubject<AuthenticatedState> states_;
    std::shared_ptr<PendingStart> start_;
    SetupState setupState_ = SetupState::notStarted;
    bool syncInProgress_ = false;
    kit::Subscription monitorSubscription_;
    kit::Subscription connectivitySubscription_;
    int connectivityGeneration_ = 0;
};

class IpcAuthenticatedService final : public AuthenticatedService {
public:
    explicit IpcAuthenticatedService(EngineContext& context);
    QCoro::Task<> startConnection() override;
    QCoro::Task<> stopConnection() override;
    QCoro::Task<AuthenticatedState> getState() override;
    kit::Stream<AuthenticatedState> watchState() override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the container's service on "AuthenticatedService": "startConnection",
// "stopConnection", "getState" (the state's position) and the stream "watchState". Another
// method fails with "Cannot handle method call!", another stream with "Cannot register event
// sink handler!".
class IpcAuthenticatedServiceHandler {
public:
    IpcAuthenticatedServiceHandler(EngineContext& context, std::function<std::shared_ptr<AuthenticatedService>()> service);
    IpcAuthenticatedServiceHandler(const IpcAuthenticatedServiceHandler&) = delete;
    IpcAuthenticatedServiceHandler& operator=(const IpcAuthenticatedServiceHandler&) = delete;

private:
    std::shared_ptr<void> channel_;
};

}  // namespace quillane
