/*
 * Answers sign-in, sign-out, token and user requests by asking an AuthProvider and turning its
 * error codes into the application's own states and exceptions. No session data is kept here:
 * methods that need the user ask the provider for it, and both watch streams are mapped from the
 * provider's streams. Provider codes are matched as text, and codes a method does not single out
 * are wrapped or passed on. Many failures are first caught into an exception_ptr and handled after
 * the catch block, because C++ forbids co_await inside a handler.
 */
#include "ui/quillane/business_logic/auth/auth_service.h"

#include "kit/async/clock.h"
#include "kit/async/random.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/auth/auth_provider.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/utils/retry.h"

#include <QUrl>

namespace quillane {

namespace {

const QString kTokenCategory = QStringLiteral("FirebaseAuthService#getToken");

// The provider's code of a failure, or none when the failure is not the provider's.
std::optional<QString> providerCode(const std::exception_ptr& error) {
    // The type behind an exception_ptr can only be told by throwing it again. The pointer must
    // hold an exception, as rethrowing a null one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const AuthProviderException& providerError) {
        return providerError.code();
    } catch (...) {
        return std::nullopt;
    }
}

// An error that is not the provider's has no code, and an empty optional equals no text, so the
// answer is false. stateOfCurrentUser uses this to answer "unknown", and getToken hands it to
// retry.
bool isNetworkFailure(const std::exception_ptr& error) {
    return providerCode(error) == QStringLiteral("network-request-failed");
}

}  // namespace

// The offered set serves supportsSignInMethod; the login methods do not consult it. webAppUrl is
// parsed only in loginWithApple, and googleSignIn may be empty, which loginWithGoogle checks.
FirebaseAuthService::FirebaseAuthService(std::set<SignInMethodType> offered, QString webAppUrl, std::shared_ptr<AuthProvider> provider,
                                         std::shared_ptr<ErrorReportingService> errorReporting, GoogleSignIn googleSignIn)
    : AuthService(std::move(offered)),
      webAppUrl_(std::move(webAppUrl)),
      provider_(std::move(provider)),
      errorReporting_(std::move(errorReporting)),
      googleSignIn_(std::move(googleSignIn)) {}

// Asks only whether the provider holds a user and reads no token, so it can be true while
// getAuthenticationState answers "unknown".
QCoro::Task<bool> FirebaseAuthService::isAuthenticated() { co_return provider_->currentUser().has_value(); }

std::optional<QString> FirebaseAuthService::currentUserId() const {
    const auto user = provider_->currentUser();
    if (!user) return std::nullopt;
    return user->uid;
}

// Read from the provider at each call; hasRefusedSession is true exactly while this has a value.
std::optional<QString> FirebaseAuthService::refusedUserId() const { return provider_->refusedUserId(); }

QCoro::Task<> FirebaseAuthService::endRefusedSession() { co_await provider_->endRefusedSession(); }

QCoro::Task<> FirebaseAuthService::forgetRefusedSession() { co_await provider_->forgetRefusedSession(); }

// With a user present, the token's sign-in provider decides: "google.com" gives
// Authenticated{google}, and none at all gives Unauthenticated. A name that
// deserializeAuthenticationState does not know ends in its UnsupportedError.
QCoro::Task<AuthenticationState> FirebaseAuthService::stateOfCurrentUser() {
    if (!provider_->currentUser()) co_return Unauthenticated{};
    std::optional<IdTokenResult> result;
    std::exception_ptr failure;
    try {
        result = co_await provider_->getIdTokenResult(false);
    } catch (const AuthProviderException&) {
        failure = std::current_exception();
    }
    if (failure) {
        errorReporting_->leaveBreadcrumb(QStringLiteral("Failed to get ID token result from FirebaseAuth"), QStringLiteral("FirebaseAuthService"),
                                         kit::Json{{"error", kit::describeException(failure).toStdString()}});
        // A lost network says nothing about the session, so it must not look like a sign-out; any
        // other provider code does count as one.
        if (isNetworkFailure(failure)) co_return AuthenticationStateUnknown{};
        co_return Unauthenticated{};
    }
    if (!result->signInProvider) co_return Unauthenticated{};
    co_return deserializeAuthenticationState(*result->signInProvider);
}

QCoro::Task<AuthenticationState> FirebaseAuthService::getAuthenticationState() { return stateOfCurrentUser(); }

kit::Stream<AuthenticationState> FirebaseAuthService::watchAuthenticationState() {
    auto* self = this;
    // The event's user is ignored and the state read anew. Several token events can lead to an
    // equal state, and distinct filters those repeats. The mapping holds a plain pointer, so the
    // service must outlive the stream.
    return kit::distinct(kit::asyncMap(provider_->idTokenChanges(),
                                       [self](const std::optional<ProviderUser>&) { return self->stateOfCurrentUser(); }));
}

kit::Stream<std::optional<QString>> FirebaseAuthService::watchAuthenticationUserIdentifier() {
    return kit::distinct(kit::map(provider_->userChanges(), [](const std::optional<ProviderUser>& user) -> std::optional<QString> {
        if (!user) return std::nullopt;
        return user->uid;
    }));
}

QCoro::Task<> FirebaseAuthService::loginWithGoogle() {
    std::exception_ptr failure;
    std::optional<QString> account;
    try {
        // Thrown inside the try, so a missing flow reaches the caller as the cause of an
        // AuthenticationException, just like a failure of the flow itself.
        if (!googleSignIn_) throw SignInUnavailableException(QStringLiteral("Google sign-in is not available on this platform"));
        account = co_await googleSignIn_();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) throw AuthenticationException(failure);
    if (!account) throw GoogleSignInAbortedException();
    // No desktop flow turns a Google account into a credential of the identity service.
    throw AuthenticationException(
        std::make_exception_ptr(SignInUnavailableException(QStringLiteral("Google sign-in is not available on this platform"))));
}

QCoro::Task<> FirebaseAuthService::loginWithApple() {
    // The state value is drawn as the flow asks, and the address parsed, before the platform's
    // Apple sign-in is asked; here there is none, and its failure is passed on unchanged.
    const QByteArray state =
        kit::currentRandom().bytes(32).toBase64(QByteArray::Base64UrlEncoding);
    const QUrl address(webAppUrl_, QUrl::StrictMode);
    if (!address.isValid()) throw kit::FormatException(QStringLiteral("Invalid web application address"), webAppUrl_);
    Q_UNUSED(state);
    throw SignInUnavailableException(QStringLiteral("Sign in with Apple is not available on this platform"));
    // Never reached, but it makes the function a coroutine: the exceptions above then arrive
    // through the awaited task and not straight at the call.
    co_return;
}

QCoro::Task<bool> FirebaseAuthService::isSignInWithEmailLink(QString link) { co_return provider_->isSignInWithEmailLink(link); }

QCoro::Task<> FirebaseAuthService::loginWithEmailLink(QString email, QString emailLink) {
    std::exception_ptr failure;
    try {
        co_await provider_->signInWithEmailLink(std::move(email), std::move(emailLink));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // Three codes have an exception type of their own. Every other error, also one that is not the
    // provider's, becomes the cause of an AuthenticationException.
    const auto code = providerCode(failure);
    if (code == QStringLiteral("expired-action-code")) throw EmailLinkExpiredException();
    if (code == QStringLiteral("invalid-email")) throw InvalidEmailException();
    if (code == QStringLiteral("user-disabled")) throw UserDisabledException();
    throw AuthenticationException(failure);
}

QCoro::Task<> FirebaseAuthService::loginWithEmailAndPassword(QString email, QString password) {
    std::exception_ptr failure;
    try {
        // Both texts are copied, not moved, because the "user-not-found" path needs them twice
        // more.
        co_await provider_->signInWithEmailAndPassword(email, password);
    } catch (const AuthProviderException&) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    if (providerCode(failure) == QStringLiteral("user-not-found")) {
        // An unknown address is registered and then signed in. An error from either of these two
        // calls reaches the caller without the AuthenticationException wrapper.
        co_await provider_->createUserWithEmailAndPassword(email, password);
        co_await provider_->signInWithEmailAndPassword(email, password);
        co_return;
    }
    // Any other refusal (a wrong password, say) is a failed sign-in, not a quiet success.
    throw AuthenticationException(failure);
}

QCoro::Task<std::optional<AuthUser>> FirebaseAuthService::getCurrentUser() {
    const auto user = provider_->currentUser();
    if (!user) co_return std::nullopt;
    co_return AuthUser{user->email, QString(), QString()};
}

QCoro::Task<> FirebaseAuthService::deleteUser() {
    if (!provider_->currentUser()) co_return;
    std::exception_ptr failure;
    try {
        co_await provider_->deleteUser();
    } catch (const AuthProviderException&) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // Only "requires-recent-login" is turned into a logged warning, after which the call ends
    // normally; other provider errors go to the caller unchanged.
    if (providerCode(failure) != QStringLiteral("requires-recent-login")) std::rethrow_exception(failure);
    // The address stays out of the report.
    const QString warning = QStringLiteral("Failed to delete user <redacted>: %1").arg(kit::describeException(failure));
    const QStringList fingerprint{QStringLiteral("firebase"), QStringLiteral("delete user"), QStringLiteral("requires recent login")};
    co_await errorReporting_->logWarning(warning, fingerprint);
}

QCoro::Task<> FirebaseAuthService::logout() {
    std::exception_ptr failure;
    try {
        co_await provider_->signOut();
    } catch (const AuthProviderException&) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // As in deleteUser, a single code is logged and let pass, here "keychain-error".
    if (providerCode(failure) != QStringLiteral("keychain-error")) std::rethrow_exception(failure);
    const QString warning = QStringLiteral("Failed to delete keychain entry: %1").arg(kit::describeException(failure));
    const QStringList fingerprint{QStringLiteral("firebase"), QStringLiteral("logout"), QStringLiteral("keychain error")};
    co_await errorReporting_->logWarning(warning, fingerprint);
}

// Reads a token and checks it in turn for failure, absence, a missing expiry and a past expiry.
// With forceRefresh false, the first check that fails leaves a breadcrumb and calls
// getToken(true); with true, it throws the exception for that case. The recursion is therefore at
// most one level deep. The repeated call also checks the user again, so a sign-out in between ends
// in UserUnauthenticatedException.
QCoro::Task<QString> FirebaseAuthService::getToken(bool forceRefresh) {
    if (!provider_->currentUser()) throw UserUnauthenticatedException();
    RetryOptions options;
    options.maxAttempts = 3;
    const std::shared_ptr<AuthProvider> provider = provider_;
    std::optional<IdTokenResult> result;
    std::exception_ptr failure;
    try {
        // The closure owns a reference to the provider and a copy of the flag, so it can be called
        // again for each attempt.
        std::function<QCoro::Task<IdTokenResult>()> read = [provider, forceRefresh] { return provider->getIdTokenResult(forceRefresh); };
        result = co_await retry<IdTokenResult>(std::move(read), options, isNetworkFailure);
    } catch (...) {
        failure = std::current_exception();
    }
    const auto refreshAfter = [&](const char* message) {
        errorReporting_->leaveBreadcrumb(QString::fromLatin1(message), kTokenCategory);
    };
    if (failure) {
        if (forceRefresh) throw FailedToGetAuthTokenException(failure);
        refreshAfter("Failed to get auth token. Force refresh.");
        co_return co_await getToken(true);
    }
    if (!result->token) {
        if (forceRefresh) throw NullAuthTokenException();
        refreshAfter("id token is null. Force refresh.");
        co_return co_await getToken(true);
    }
    if (!result->expirationTime) {
        if (forceRefresh) throw NullTokenExpirationTimeException();
        refreshAfter("No token expiration time. Force refresh.");
        co_return co_await getToken(true);
    }
    // The expiry must lie strictly in the future: with the clock at 1000000, an expiry of 1000001
    // returns the token, while 1000000 already counts as expired.
    if (*result->expirationTime > kit::currentClock().nowMicros()) co_return std::move(*result->token);
    if (forceRefresh) throw PastTokenExpirationTimeException();
    refreshAfter("Token is expired. Force refresh.");
    co_return co_await getToken(true);
}

}  // namespace quillane
