/*
 * Runs the sign-in screen's actions as coroutines over a set of injected calls and turns their
 * failures into lines of text and error reports. A sent link leaves its address in email_, which
 * lets an arriving deep link or a resend go ahead; a link found at start uses the stored address
 * instead. Both link paths end in loginWithEmailLink. Coroutines that touch members after a wait
 * take a weak pointer to alive_ first and test it on resuming, because the view model may be
 * destroyed meanwhile. Work that nobody awaits goes through start.
 */
#include "ui/quillane/ui/login/login_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/app_services/app_update_use_cases.h"
#include "ui/quillane/business_logic/auth/sign_in_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/utils/held_call.h"

namespace quillane {

namespace {

const AppLocalizations& texts() { return AppLocalizations::current(); }

// A text logged where the failure is a line of words rather than an exception.
std::exception_ptr textFailure(const QString& text) { return std::make_exception_ptr(kit::Exception(text)); }

}  // namespace

namespace login_messages {

// Matches on the failure's text, not its type, and the first match wins: a text holding both
// "[auth/invalid-action-code]" and "XMLHttpRequest error" gets the action-code line. Any other
// text is passed into the general message.
QString buildErrorMessage(const std::exception_ptr& failure) {
    const QString text = errorMessage(failure);
    if (text.contains(QLatin1String("[auth/invalid-action-code]"))) return texts().loginUnsuccessfulInvalidActionCode();
    if (text.contains(QLatin1String("XMLHttpRequest error"))) return texts().loginUnsuccessfulXmlHttpRequestError();
    return texts().loginUnsuccessfulMessage(text);
}

// Rethrows the failure to choose the line by exception type, and falls back to buildErrorMessage
// for the rest. The pointer must not be null, since std::rethrow_exception needs an exception to
// throw.
QString forLinkFailure(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const InvalidEmailException&) {
        return texts().loginInvalidEmailMessage();
    } catch (const EmailLinkExpiredException&) {
        return texts().loginEmailLinkExpiredMessage();
    } catch (const UserDisabledException&) {
        return texts().loginUserDisabledMessage();
    } catch (...) {
        return buildErrorMessage(failure);
    }
}

}  // namespace login_messages

// Each lambda captures its own copy of what the container returned, so the services do not refer
// back to the container or to the locals here.
LoginServices LoginServices::fromContainer(DIContainer& container) {
    LoginServices services;
    auto login = container.get<LoginUseCase>();
    services.login = [login](SignInMethodType method) { return login->call(method); };
    auto send = container.get<SendSignInLinkToEmailUseCase>();
    services.sendSignInLinkToEmail = [send](QString email) { return send->call(std::move(email)); };
    auto check = container.get<CheckSignInLinkUseCase>();
    services.checkSignInLink = [check](QString link) { return check->call(std::move(link)); };
    auto withLink = container.get<LoginWithEmailLinkUseCase>();
    services.loginWithEmailLink = [withLink](QString email, QString link) { return withLink->call(std::move(email), std::move(link)); };
    auto deepLinks = container.get<WatchDeepLinksUseCase>();
    services.watchDeepLinks = [deepLinks] { return deepLinks->call(); };
    auto getEmail = container.get<GetLoginEmailUseCase>();
    services.getLoginEmail = [getEmail] { return getEmail->call(); };
    auto setEmail = container.get<SetLoginEmailUseCase>();
    services.setLoginEmail = [setEmail](QString email) { return setEmail->call(std::move(email)); };
    auto getLink = container.get<GetLoginLinkUseCase>();
    services.getLoginLink = [getLink] { return getLink->call(); };
    auto supports = container.get<SupportsSignInMethodUseCase>();
    services.supportsSignInMethod = [supports](SignInMethodType method) { return supports->call(method); };
    auto update = container.get<UpdateAppUseCase>();
    services.updateApp = [update] { return update->call(); };
    auto track = container.get<TrackEventUseCase>();
    services.trackEvent = [track](QString name) {
        kit::startDetached(callHeld(track, AnalyticsEvent{std::move(name), std::nullopt}), [](std::exception_ptr) {});
    };
    auto errors = container.get<ErrorReportingService>();
    services.report = [errors](std::exception_ptr error) { errors->report(std::move(error)); };
    return services;
}

LoginViewModel::LoginViewModel(LoginServices services) : services_(std::move(services)) {}

LoginViewModel::~LoginViewModel() { *alive_ = false; }

// For tasks nobody awaits: an exception that escapes one goes to uncaught, not to the snackbar.
// That covers the link and address lookups of checkInitialLink, which have no try block.
void LoginViewModel::start(QCoro::Task<> task) { kit::startDetached(std::move(task), services_.uncaught); }

// A second call throws once a non-empty callback is stored. The callback is stored before
// checkInitialLink starts, because that task may need to show an error and showError drops the
// text while no callback is set.
void LoginViewModel::initialize(ShowError showError) {
    if (showError_) throw kit::StateError(QStringLiteral("LoginViewModel is already initialized"));
    showError_ = std::move(showError);
    start(checkInitialLink());
    deepLinks_.reset();
    const std::weak_ptr<bool> alive = alive_;
    deepLinks_ = services_.watchDeepLinks().listen([this, alive](const QUrl& link) {
        // The weak pointer has to be tested first: isDisposed reads this, which is no longer valid
        // once the view model is destroyed.
        if (alive.expired() || isDisposed()) return;
        start(handleDeeplink(link));
    });
    notifyListeners();
}

void LoginViewModel::showError(const QString& text) {
    if (showError_ && !isDisposed()) showError_(text);
}

// Ends quietly when there is no link or the link is not a sign-in link. Only a valid link without
// a stored address is shown and reported as a failure.
QCoro::Task<> LoginViewModel::checkInitialLink() {
    const std::weak_ptr<bool> alive = alive_;
    const std::optional<QString> link = co_await services_.getLoginLink();
    if (alive.expired() || !link) co_return;
    const bool isLink = co_await services_.checkSignInLink(*link);
    if (alive.expired() || !isLink) co_return;
    const std::optional<QString> email = co_await services_.getLoginEmail();
    if (alive.expired()) co_return;
    if (!email) {
        showError(texts().loginUnsuccessfulNoStoredEmail());
        services_.report(std::make_exception_ptr(NoStoredLoginEmailException()));
        co_return;
    }
    start(loginWithEmailLink(*link, *email));
}

QCoro::Task<> LoginViewModel::handleDeeplink(QUrl link) {
    // Only a page that sent a link completes one that arrives; the stored address is not asked.
    if (!email_) co_return;
    const std::weak_ptr<bool> alive = alive_;
    // The encoded form keeps escapes as they came, so a %20 in the link stays %20 and does not
    // become a space. The check and the sign-in get the same string.
    const QString text = link.toString(QUrl::FullyEncoded);
    const bool isLink = co_await services_.checkSignInLink(text);
    // email_ is tested again because useAnotherAccount may have cleared it during the check, and
    // dereferencing it below needs a value.
    if (alive.expired() || !isLink || !email_) co_return;
    co_await loginWithEmailLink(text, *email_);
}

// Catches the sign-in's failure itself, so callers get no exception from it. Success changes
// nothing here.
QCoro::Task<> LoginViewModel::loginWithEmailLink(QString link, QString email) {
    const std::weak_ptr<bool> alive = alive_;
    std::exception_ptr failure;
    try {
        // The service takes the address first and the link second, the reverse of this method's
        // parameters; both are strings, so a swap would still compile.
        co_await services_.loginWithEmailLink(email, link);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || alive.expired()) co_return;
    showError(login_messages::forLinkFailure(failure));
    const QString text = errorMessage(failure);
    try {
        std::rethrow_exception(failure);
    } catch (const InvalidEmailException&) {
        services_.report(textFailure(text + QStringLiteral(": invalid email ") + email));
    } catch (const UserDisabledException&) {
        services_.report(textFailure(text + QStringLiteral(": user disabled ") + email));
    } catch (...) {
        services_.report(failure);
    }
}

QCoro::Task<> LoginViewModel::login(SignInMethodType method) {
    const std::weak_ptr<bool> alive = alive_;
    isLoading_ = true;
    notifyListeners();
    std::exception_ptr failure;
    try {
        co_await services_.login(method);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive.expired()) co_return;
    if (failure) {
        showError(texts().loginUnsuccessfulMessage(errorMessage(failure)));
        services_.report(failure);
    }
    // Reached after success and failure alike, so a failed sign-in does not leave the screen
    // loading.
    isLoading_ = false;
    notifyListeners();
}

// Shows and reports a failure itself, so callers need only the result. It returns true without
// testing alive_, so a caller that touches members afterwards must test it.
QCoro::Task<bool> LoginViewModel::sendLink(QString email) {
    const std::weak_ptr<bool> alive = alive_;
    std::exception_ptr failure;
    bool refusedAddress = false;
    try {
        co_await services_.sendSignInLinkToEmail(email);
    } catch (const UserNotOnAllowedListException&) {
        failure = std::current_exception();
        refusedAddress = true;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return true;
    if (alive.expired()) co_return false;
    showError(refusedAddress ? texts().loginUnsuccessfulEmailUnsupported() : texts().loginUnsuccessfulMessage(errorMessage(failure)));
    services_.report(failure);
    co_return false;
}

QCoro::Task<> LoginViewModel::sendSignInLinkToEmail(QString email, std::function<void()> onFailure, std::function<void()> onSuccess) {
    const std::weak_ptr<bool> alive = alive_;
    const bool sent = co_await sendLink(email);
    if (alive.expired()) co_return;
    if (!sent) {
        if (onFailure) onFailure();
        co_return;
    }
    if (onSuccess) onSuccess();
    // onSuccess may destroy the view model, so the test is repeated before email_ is written.
    // During the callback email_ still holds its earlier value.
    if (alive.expired()) co_return;
    email_ = email;
    start(services_.setLoginEmail(email));
    notifyListeners();
}

// The result is dropped because sendLink has already shown any failure. The address is passed by
// value, so clearing email_ during the wait does not affect the send.
QCoro::Task<> LoginViewModel::resendEmailLink() {
    if (email_ && !email_->isEmpty()) {
        co_await sendLink(*email_);
        co_return;
    }
    showError(texts().loginUnsuccessfulResendMissingEmail());
    services_.report(textFailure(QStringLiteral("Trying to resend the email link, but no email is defined")));
}

// With email_ empty, arriving deep links are ignored and a resend shows the missing-address error.
// The address saved through setLoginEmail is left alone.
void LoginViewModel::useAnotherAccount() {
    email_.reset();
    notifyListeners();
}

QCoro::Task<> LoginViewModel::updateApp() { return services_.updateApp(); }

void LoginViewModel::trackEvent(const QString& name) {
    if (services_.trackEvent) services_.trackEvent(name);
}

// An unset service counts as not supported, as calling an empty std::function would throw.
bool LoginViewModel::signInWithAppleSupported() const {
    return services_.supportsSignInMethod && services_.supportsSignInMethod(SignInMethodType::apple);
}

// Drops the deep-link subscription before the base class is disposed. Coroutines already waiting
// still resume, since alive_ lasts until destruction, but showError then stays silent.
void LoginViewModel::dispose() {
    deepLinks_.reset();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
