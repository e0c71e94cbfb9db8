#include "ui/quillane/business_logic/auth/sign_in_use_cases.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/auth/auth_repository.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"

namespace quillane {

QCoro::Task<> SendEmailLinkService::call(QString email) {
    swagger::EMailSignIn body;
    body.apiKey = apiKey_;
    body.continueUrl = continueUrl_;
    body.email = std::move(email);
    body.environment = swagger::EMailSignInEnvironment::macos;
    auto sending = backend_->sendSignInEmailPost(std::move(body));
    const auto response = co_await std::move(sending);
    if (response.statusCode() == 200) co_return;
    if (response.statusCode() == 403) throw UserNotOnAllowedListException();
    throw SendEmailLinkFailedException(response.error.value_or(QString()));
}

QCoro::Task<> SendSignInLinkToEmailUseCase::call(QString email) { co_await service_->call(std::move(email)); }

QCoro::Task<> LoginUseCase::call(SignInMethodType method) {
    auto asking = auth_->isAuthenticated();
    if (co_await std::move(asking)) {
        auto leaving = auth_->logout();
        co_await std::move(leaving);
    }
    auto signingIn = method == SignInMethodType::apple ? auth_->loginWithApple() : auth_->loginWithGoogle();
    co_await std::move(signingIn);
}

namespace {

// Whether the identity service itself turned the link down (used, expired, another address, a
// disabled user, any other code it answered): such a link never works again. A failure on the
// way there (no answer, the helper gone) says nothing about the link.
bool serviceRefusedLink(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const EmailLinkExpiredException&) {
        return true;
    } catch (const InvalidEmailException&) {
        return true;
    } catch (const UserDisabledException&) {
        return true;
    } catch (const AuthenticationException& error) {
        return error.message().contains(QLatin1String("[auth/")) &&
               !error.message().contains(QLatin1String("[auth/network-request-failed]"));
    } catch (...) {
        return false;
    }
}

}  // namespace

QCoro::Task<> LoginWithEmailLinkUseCase::call(QString email, QString emailLink) {
    // The call holds what it needs: the sign-in screen that made this use case may be gone when
    // the sign-in's answer comes (a sign-in of a known account replaces the screen at once).
    const auto auth = auth_;
    const auto repository = repository_;
    std::exception_ptr failure;
    try {
        co_await auth->loginWithEmailLink(std::move(email), std::move(emailLink));
    } catch (...) {
        failure = std::current_exception();
    }
    // A link is single-use: gone after a sign-in, and after the service refused it.
    if (!failure || serviceRefusedLink(failure)) co_await repository->removeLoginLink();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<bool> CheckSignInLinkUseCase::call(QString link) { co_return co_await auth_->isSignInWithEmailLink(std::move(link)); }

bool SupportsSignInMethodUseCase::call(SignInMethodType method) const { return auth_->supportsSignInMethod(method); }

QCoro::Task<AuthenticationState> CheckAuthenticationStateUseCase::call() { co_return co_await auth_->getAuthenticationState(); }

kit::Stream<AuthenticationState> WatchAuthStateUseCase::call() { return kit::distinct(auth_->watchAuthenticationState()); }

QCoro::Task<std::optional<QString>> GetAccountEmailUseCase::call() {
    const auto user = co_await auth_->getCurrentUser();
    if (!user) co_return std::nullopt;
    co_return std::move(user->email);
}

QCoro::Task<std::optional<QString>> GetLoginEmailUseCase::call() { co_return co_await repository_->getLoginEmail(); }
QCoro::Task<> SetLoginEmailUseCase::call(QString email) { co_await repository_->setLoginEmail(std::move(email)); }
QCoro::Task<std::optional<QString>> GetLoginLinkUseCase::call() { co_return co_await repository_->getLoginLink(); }
QCoro::Task<> SetLoginLinkUseCase::call(QString link) { co_await repository_->setLoginLink(std::move(link)); }

QCoro::Task<> ClearAuthUseCase::call() {
    co_await auth_->deleteUser();
    co_await auth_->logout();
}

}  // namespace quillane
