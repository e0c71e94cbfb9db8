/*
 * Prints the course of a sign-in as lines that a test can wait for. The application state drives
 * it: start() subscribes first and may then begin a login, an onboarding state leads to fetching
 * or creating the account, and an authenticated state leads to following the connection. These
 * steps run as detached coroutines that catch their own exceptions and print them, since no caller
 * awaits the result. The member coroutines and listeners use the probe through its pointer, so it
 * has to stay alive while they run.
 */
#include "ui/quillane/di/run_app/e2e_sign_in_probe.h"

#include "ui/quillane/di/run_app/e2e_probe_commands.h"
#include "kit/async/detached.h"
#include "ui/quillane/business_logic/account/account_http_service.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/app_state/application_state.h"
#include "ui/quillane/business_logic/app_state/authenticated_service.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/backend/request_log.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/ipc_exceptions.h"


namespace quillane {

namespace {

class SignInProbe {
public:
    explicit SignInProbe(EngineContext& context) : container_(DIContainer::of(context)) {}

    // Subscribes before the login starts, so that the state changes the login brings about reach
    // onState().
    void start() {
        states_ = container_.get<AppStateService>()->watchState().listen(
            [this](const ApplicationState& state) { onState(state); },
            [](std::exception_ptr error) { printProbeLine("SIGN-IN ", QStringLiteral("app-state failed %1").arg(errorMessage(error))); });
        const QString email = qEnvironmentVariable("QUILLANE_E2E_SIGN_IN_EMAIL");
        const QString link = qEnvironmentVariable("QUILLANE_E2E_SIGN_IN_LINK");
        // Both values are needed; with either one empty the probe only follows the state.
        if (!email.isEmpty() && !link.isEmpty()) kit::startDetached(login(container_.get<AuthService>(), email, link));
    }

private:
    // Static, with its arguments by value, so the coroutine keeps the service and both texts alive
    // after start() has returned, without relying on the probe.
    static QCoro::Task<> login(std::shared_ptr<AuthService> auth, QString email, QString link) {
        std::exception_ptr failure;
        try {
            co_await auth->loginWithEmailLink(email, link);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            printProbeLine("SIGN-IN ", QStringLiteral("login failed %1").arg(errorTypeName(failure)));
        } else {
            printProbeLine("SIGN-IN ", QStringLiteral("login ok"));
        }
    }

    void onState(const ApplicationState& state) {
        printProbeLine("SIGN-IN ", QStringLiteral("app-state %1").arg(serialize(state)));
        // This goes by the reported state alone, so another onboarding state starts another fetch.
        if (std::holds_alternative<ApplicationOnboarding>(state)) kit::startDetached(fetchOrCreateAccount());
        if (std::holds_alternative<ApplicationAuthenticated>(state)) {
            auto connection = container_.get<AuthenticatedService>();
            // A state read while the first sync still loads is followed by the later ones.
            connectionStates_ = connection->watchState().listen(
                [](AuthenticatedState later) { printProbeLine("SIGN-IN ", QStringLiteral("authenticated-state %1").arg(static_cast<int>(later))); });
            // Moved only here, after the last use of the pointer above; the coroutine then owns
            // the service while it waits.
            kit::startDetached(reportConnection(std::move(connection)));
        }
    }

    // As the application does when onboarding: the account of the signed-in identity is
    // fetched (another device may have made it); only when there is none is one created.
    QCoro::Task<> fetchOrCreateAccount() {
        std::exception_ptr failure;
        std::optional<GetAccountResponse> response;
        try {
            auto errors = container_.get<ErrorReportingService>();
            auto http = std::make_shared<AccountHttpService>(container_.get<ZynBackend>(), std::make_shared<RestRequestLogger>(errors), errors);
            const auto auth = container_.get<AuthService>();
            // The use case receives the logout as a callback, which holds its own share of the
            // auth service. The use case itself lives in this coroutine's frame, and so lasts
            // until the awaited call is done.
            MaybeFetchAccountIdUseCase fetch(http, container_.get<AccountRepository>(), [auth] { return auth->logout(); });
            response = co_await fetch.call();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            printProbeLine("SIGN-IN ", QStringLiteral("account fetch failed %1").arg(errorMessage(failure)));
            co_return;
        }
        // Without a failure the response was assigned, so it can be dereferenced from here on.
        if (std::holds_alternative<GetAccountResponseSuccess>(*response)) {
            printProbeLine("SIGN-IN ", QStringLiteral("account fetched"));
            co_return;
        }
        // An answer other than success or "not found" is printed by its position in the variant:
        // the alternative at index 2 would give "account fetch failed 2".
        if (!std::holds_alternative<GetAccountResponseQuillaneUserNotFound>(*response)) {
            printProbeLine("SIGN-IN ", QStringLiteral("account fetch failed %1").arg(response->index()));
            co_return;
        }
        // Reached only when the backend answered that there is no account. Unless the variable is
        // "1", the probe stops here and prints nothing more about the account.
        if (qEnvironmentVariable("QUILLANE_E2E_SIGN_IN_CREATE_ACCOUNT") == QLatin1String("1")) co_await createAccount();
    }

    QCoro::Task<> createAccount() {
        std::exception_ptr failure;
        std::optional<QString> created;
        try {
            auto errors = container_.get<ErrorReportingService>();
            auto http = std::make_shared<AccountHttpService>(container_.get<ZynBackend>(), std::make_shared<RestRequestLogger>(errors), errors);
            CreateAccountUseCase create(http, container_.get<AccountRepository>());
            const std::optional<QString> firstName = QStringLiteral("E2E");
            // Only the first name carries a value; the other arguments are empty or false.
            created = co_await create.call(std::nullopt, firstName, std::nullopt, {}, false);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            printProbeLine("SIGN-IN ", QStringLiteral("account failed %1").arg(errorMessage(failure)));
        } else {
            printProbeLine("SIGN-IN ", QStringLiteral("account created"));
        }
    }

    // The connection's state, once it has settled (it starts at "ok" and changes as the monitor
    // tells): the first value after a short wait for the start.
    static QCoro::Task<> reportConnection(std::shared_ptr<AuthenticatedService> connection) {
        std::exception_ptr failure;
        // A starting value only: if getState() throws, the coroutine returns before it could be
        // printed.
        AuthenticatedState state = AuthenticatedState::undecided;
        try {
            state = co_await connection->getState();
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            printProbeLine("SIGN-IN ", QStringLiteral("authenticated-state failed %1").arg(errorMessage(failure)));
            co_return;
        }
        // The same form as the listener's line in onState(), so a test can match a first and a
        // later state alike.
        printProbeLine("SIGN-IN ", QStringLiteral("authenticated-state %1").arg(static_cast<int>(state)));
    }

    // Held by reference: the container has to outlive the probe and its coroutines.
    DIContainer& container_;
    kit::Subscription states_;
    kit::Subscription connectionStates_;
};

}  // namespace

// Only the exact text "1" switches the probe on; an unset variable or "true" leaves it off.
bool e2eSignInProbeEnabled() { return qEnvironmentVariable(kE2eSignInProbeVariable) == QLatin1String("1"); }

void startE2eSignInProbe(EngineContext& context) {
    auto probe = std::make_shared<SignInProbe>(context);
    // The factory returns the instance built above instead of making a second one, so the probe
    // the context knows is the one that is started.
    context.object<SignInProbe>([probe] { return probe; });
    probe->start();
}

}  // namespace quillane
