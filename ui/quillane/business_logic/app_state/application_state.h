#pragma once

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/business_logic/auth/authentication_state.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace quillane {

class AuthenticatedService;
class AuthService;
class ClientMethodChannel;
class EngineContext;
class ErrorReportingService;
class AccountRepository;

inline const QString kAppStateServiceChannel = QStringLiteral("AppStateService");

struct ApplicationInitializing {
    friend bool operator==(const ApplicationInitializing&, const ApplicationInitializing&) = default;
};
struct ApplicationOnboarding {
    SignInMethodType singInMethodType;
    friend bool operator==(const ApplicationOnboarding&, const ApplicationOnboarding&) = default;
};
struct ApplicationUnauthenticated {
    friend bool operator==(const ApplicationUnauthenticated&, const ApplicationUnauthenticated&) = default;
};
struct ApplicationAuthenticated {
    bool performedLogin = false;
    friend bool operator==(const ApplicationAuthenticated&, const ApplicationAuthenticated&) = default;
};

using ApplicationState = std::variant<ApplicationInitializing, ApplicationOnboarding, ApplicationUnauthenticated, ApplicationAuthenticated>;

// "ApplicationInitializing{}", "ApplicationOnboarding{singInMethodType: SignInMethodType.google}",
// "ApplicationUnauthenticated{}", "ApplicationAuthenticated{performedLogin: true}".
QString toString(const ApplicationState& state);
// "initializing", "onboarding:google.com", "unauthenticated", "authenticated:true".
QString serialize(const ApplicationState& state);
// The reverse; fails as the state's readers do ("Invalid performedLogin value: <v>",
// "Inconsistent state: application unauthenticated in onboarding", "Unsupported application
// state: <text>").
ApplicationState deserializeApplicationState(const QString& text);

class AppStateService {
public:
    virtual ~AppStateService() = default;
    virtual QCoro::Task<ApplicationState> getState() = 0;
    virtual kit::Stream<ApplicationState> watchState() = 0;
    virtual QCoro::Task<QString> getUserIdentifier() = 0;
    virtual kit::Stream<QString> watchUserIdentifier() = 0;
};

// The signed-in user's identifier: the stored account's id as soon as there is one, the
// sign-in's user id before that; absent and empty ids dropped, and an id passed on only when it
// differs from the last.
class WatchUserIdentifierUseCase {
public:
    WatchUserIdentifierUseCase(std::shared_ptr<AccountRepository> accounts, std::shared_ptr<AuthService> auth)
        : accounts_(std::move(accounts)), auth_(std::move(auth)) {}
    kit::Stream<QString> call();

private:
    std::shared_ptr<AccountRepository> accounts_;
    std::shared_ptr<AuthService> auth_;
};

// Decides in the server engine which state the application is in, from the sign-in and whether
// an account is stored; starts the connection on the way in and stops it, clearing the
// account, on the way out. Made with std::make_shared.
class ZynAppStateService final : public AppStateService, public std::enable_shared_from_this<ZynAppStateService> {
public:
    struct Collaborators {
        std::shared_ptr<AuthenticatedService> authenticatedService;
        // The sign-in state: its changes, and the current one.
        std::function<kit::Stream<AuthenticationState>()> watchAuthState;
        std::function<QCoro::Task<AuthenticationState>()> checkAuthenticationState;
        std::shared_ptr<AccountRepository> accounts;
        std::shared_ptr<ErrorReportingService> errorReporting;
        // The account id when there is one, else the sign-in's user id; nones dropped.
        std::function<kit::Stream<QString>()> watchUserIdentifier;
        // Deletes the push token and the local data, cancels the notifications, forgets the user.
        std::function<QCoro::Task<>()> clearAccount;
        // The user of the last sign-in that the backend no longer accepted, none when the last
        // sign-out was an ordinary one; the signed-in user's id; forgetting the refused one.
        // A sign-out the backend forced keeps the local data and the unsent changes; the next
        // sign-in keeps them for the same user and clears them for another.
        std::function<std::optional<QString>()> refusedUserId;
        std::function<std::optional<QString>()> signedInUserId;
        std::function<QCoro::Task<>()> forgetRefusedSession;
        // Done once the windows that start beside this engine have had their first answers. The
        // connection of a user found signed in at the start waits for it: its start (the feature
        // flags' refresh, the socket, the monitor) runs on this engine's thread and would hold
        // those answers. None: it starts at once. A sign-in's connection never waits.
        std::function<QCoro::Task<>()> untilWindowsAnswered;
    };

    explicit ZynAppStateService(Collaborators collaborators);

    QCoro::Task<ApplicationState> getState() override { co_return ApplicationState(state_); }
    const ApplicationState& currentState() const { return state_; }
    kit::Stream<ApplicationState> watchState() override;
    QCoro::Task<QString> getUserIdentifier() override;
    kit::Stream<QString> watchUserIdentifier() override { return c_.watchUserIdentifier(); }

    struct Inputs {
        AuthenticationState authenticationState;
        bool currentUserExists = false;
        friend bool operator==(const Inputs&, const Inputs&) = default;
    };

private:
    QCoro::Task<> initialize();
    QCoro::Task<> onUpdatedCombinedExternalEvents(Inputs inputs);
    QCoro::Task<> onUnauthenticated();
    // A sign-in after the backend refused the last one: whether the kept data went (another
    // user signed in).
    QCoro::Task<bool> settleRefusedSession();
    // Awaits the step; its failure is reported and goes no further.
    QCoro::Task<> runReported(QCoro::Task<> step);
    // Starts the connection, once the starting windows were answered when `atStart`.
    void startConnection(bool atStart);
    void setState(ApplicationState state);

    Collaborators c_;
    bool initialized_ = false;
    ApplicationState state_ = ApplicationInitializing{};
    kit::PublishSubject<ApplicationState> states_;
    kit::Subscription inputs_;
    // Counts the connection's starts asked for: a start that waited does not run when another
    // was asked for meanwhile or the user is no longer signed in.
    std::uint64_t connectionStarts_ = 0;
};

class IpcAppStateService final : public AppStateService {
public:
    explicit IpcAppStateService(EngineContext& context);
    QCoro::Task<ApplicationState> getState() override;
    // The server's state first, then each change; ApplicationInitializing while the helper is
    // unreachable, and the server's state again once it is back.
    kit::Stream<ApplicationState> watchState() override;
    QCoro::Task<QString> getUserIdentifier() override;
    kit::Stream<QString> watchUserIdentifier() override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the container's service on "AppStateService"; another method is answered with
// null, another stream is ignored. "watchState" gives the state at the listen first,
// then each change.
class IpcAppStateServiceHandler {
public:
    IpcAppStateServiceHandler(EngineContext& context, std::function<std::shared_ptr<AppStateService>()> service);
    IpcAppStateServiceHandler(const IpcAppStateServiceHandler&) = delete;
    IpcAppStateServiceHandler& operator=(const IpcAppStateServiceHandler&) = delete;

private:
    std::shared_ptr<void> channel_;
};

}  // namespace quillane
