/*
 * Turns the stored application state into the state the app shows, looking up the account before a
 * signed-in or onboarding state is accepted. initialize() must run first, as it sets the callback
 * that onState() uses for messages; it then feeds onState() the current state and later every
 * state from the watch stream. onState() runs detached, so several calls can overlap: generation_
 * lets the newest win, and alive_ tells a resumed coroutine whether the object still exists.
 * Accepted states go through show(), which notifies listeners, while exceptions go to report().
 */
#include "ui/quillane/ui/app/quillane_app_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/app_state/application_state.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/auth/sign_in_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/l10n/app_localizations.h"

namespace quillane {

namespace {

// Takes the pointer by value so the repository outlives the suspension. With no id stored yet, it
// waits for the first value of the watch stream; a missing or empty id then counts as user not
// found.
QCoro::Task<GetAccountResponse> accountFromStore(std::shared_ptr<AccountRepository> accounts) {
    std::optional<QString> id = accounts->accountIdOrNull();
    if (!id) id = co_await kit::first(accounts->watchAccountId());
    if (id && !id->isEmpty()) co_return GetAccountResponseSuccess{*id};
    co_return GetAccountResponseQuillaneUserNotFound{};
}

}  // namespace

// The lambdas capture shared pointers, not the container, so the services live as long as the
// collaborators do.
QuillaneAppViewModel::Collaborators QuillaneAppViewModel::fromContainer(DIContainer& container) {
    auto service = container.get<AppStateService>();
    auto fetch = container.maybeGet<MaybeFetchAccountIdUseCase>();
    auto accounts = container.get<AccountRepository>();
    auto initialUri = container.get<GetInitialUriUseCase>();
    auto loginLink = container.get<SetLoginLinkUseCase>();
    auto errors = container.get<ErrorReportingService>();
    Collaborators c;
    c.getState = [service] { return service->getState(); };
    c.watchState = [service] { return service->watchState(); };
    if (fetch) {
        c.maybeFetchAccountId = [fetch] { return fetch->call(); };
    } else {
        // A container without the account's REST rows (a window's: the backend is the helper's)
        // answers from the stored account: its id, else no account yet.
        c.maybeFetchAccountId = [accounts] { return accountFromStore(accounts); };
    }
    c.getInitialUri = [initialUri] { return initialUri->call(); };
    c.setLoginLink = [loginLink](QString link) { return loginLink->call(std::move(link)); };
    c.reportError = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
    // Stays empty when there is no AuthService; onState() tests for that before calling it.
    if (auto auth = container.maybeGet<AuthService>()) c.sessionRefused = [auth] { return auth->hasRefusedSession(); };
    return c;
}

QuillaneAppViewModel::QuillaneAppViewModel(Collaborators collaborators) : c_(std::move(collaborators)) {}

QuillaneAppViewModel::~QuillaneAppViewModel() { *alive_ = false; }

// Without a reportError collaborator the error is dropped silently.
void QuillaneAppViewModel::report(std::exception_ptr error) const {
    if (c_.reportError) c_.reportError(std::move(error));
}

QCoro::Task<> QuillaneAppViewModel::initialize(std::function<void(const QString&)> showError) {
    if (showError_) throw kit::StateError(QStringLiteral("showError is already set"));
    showError_ = std::move(showError);
    std::weak_ptr<bool> alive = alive_;
    // Detached, so a slow or failing login link does not hold up the first state. The handler
    // checks alive before it touches this.
    kit::startDetached(setUpLoginLink(), [this, alive](std::exception_ptr error) {
        if (!alive.expired()) report(std::move(error));
    });

    std::optional<ApplicationState> current;
    std::exception_ptr failure;
    try {
        auto asked = c_.getState();
        current = co_await std::move(asked);
    } catch (...) {
        // Only kept here: report() uses members, so it has to wait for the check that the object
        // outlived the await.
        failure = std::current_exception();
    }
    if (alive.expired() || isDisposed()) co_return;
    if (failure) report(failure);
    if (current) kit::startDetached(onState(*current), [this, alive](std::exception_ptr error) {
        if (!alive.expired()) report(std::move(error));
    });

    states_.cancel();
    states_ = c_.watchState().listen(
        [this, alive](const ApplicationState& state) {
            if (alive.expired()) return;
            // onState() takes its own copy, because the stream's reference need not last until the
            // coroutine resumes.
            kit::startDetached(onState(state), [this, alive](std::exception_ptr error) {
                if (!alive.expired()) report(std::move(error));
            });
        },
        [this, alive](std::exception_ptr error) {
            if (!alive.expired()) report(std::move(error));
        });
}

QCoro::Task<> QuillaneAppViewModel::setUpLoginLink() {
    std::weak_ptr<bool> alive = alive_;
    auto asked = c_.getInitialUri();
    const std::optional<QUrl> uri = co_await std::move(asked);
    if (alive.expired() || !uri) co_return;
    auto stored = c_.setLoginLink(uri->toString());
    co_await std::move(stored);
}

void QuillaneAppViewModel::show(ApplicationState state) {
    applicationState_ = std::move(state);
    notifyListeners();
}

QCoro::Task<> QuillaneAppViewModel::onState(ApplicationState state) {
    const bool showingAuthenticated = std::holds_alternative<ApplicationAuthenticated>(applicationState_);
    // Returns before generation_ changes, so a repeated authenticated state neither notifies again
    // nor cancels a lookup in progress.
    if (showingAuthenticated && std::holds_alternative<ApplicationAuthenticated>(state)) co_return;
    // Marks this call as the newest. If the first state starts a lookup as 1 and the stream
    // delivers another as 2, the first resumes, sees 1 != 2 and leaves the result to the second.
    const std::uint64_t generation = ++generation_;
    if (!std::holds_alternative<ApplicationOnboarding>(state) && !std::holds_alternative<ApplicationAuthenticated>(state)) {
        // Read before the move below empties state.
        const bool signedOut = std::holds_alternative<ApplicationUnauthenticated>(state);
        show(std::move(state));
        // A sign-out the backend forced says why, and what became of the unsent changes.
        if (signedOut && c_.sessionRefused) {
            std::weak_ptr<bool> alive = alive_;
            auto asking = c_.sessionRefused();
            const bool refused = co_await std::move(asking);
            if (alive.expired() || isDisposed() || generation != generation_) co_return;
            if (refused) showError_(AppLocalizations::current().sessionRefusedMessage());
        }
        co_return;
    }

    std::weak_ptr<bool> alive = alive_;
    auto fetching = c_.maybeFetchAccountId();
    const GetAccountResponse response = co_await std::move(fetching);
    // A newer state may have arrived during the lookup, for example a sign-out; this answer must
    // not overwrite it.
    if (alive.expired() || isDisposed() || generation != generation_) co_return;

    const AppLocalizations& texts = AppLocalizations::current();
    if (std::holds_alternative<GetAccountResponseSuccess>(response)) {
        // Judged from the state still on show, so it must be computed before show() replaces it.
        // Coming from unauthenticated or onboarding gives true, from anything else false.
        const bool performedLogin = std::holds_alternative<ApplicationUnauthenticated>(applicationState_) ||
                                    std::holds_alternative<ApplicationOnboarding>(applicationState_);
        show(ApplicationAuthenticated{performedLogin});
    } else if (std::holds_alternative<GetAccountResponseQuillaneUserNotFound>(response)) {
        // An onboarding state keeps its own sign-in method; an authenticated one without an
        // account falls back to onboarding by email link.
        if (std::holds_alternative<ApplicationOnboarding>(state)) show(std::move(state));
        else show(ApplicationOnboarding{SignInMethodType::emailLink});
    } else if (const auto* error = std::get_if<GetAccountResponseError>(&response)) {
        // This and the failures below only show a message: applicationState_ stays as it was and
        // listeners are not notified.
        showError_(texts.loginUnsuccessfulMessage(QStringLiteral("GetAccountResponseError{error: %1}").arg(error->errorBody.value_or(QStringLiteral("null")))));
    } else if (std::holds_alternative<GetAccountResponseCannotReachServer>(response)) {
        showError_(texts.loginUnsuccessfulCannotReachServer());
    } else if (std::holds_alternative<GetAccountResponseInvalidToken>(response)) {
        showError_(texts.loginUnsuccessfulInvalidToken());
    } else if (std::holds_alternative<GetAccountResponseEmailIsNotPartOfAllowedList>(response)) {
        showError_(texts.loginUnsuccessfulEmailUnsupported());
    }
}

void QuillaneAppViewModel::dispose() {
    // Stops new states before the base class is disposed; calls to onState() already waiting end
    // at their isDisposed() check.
    states_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
