#pragma once

// Signing in and out as the sign-in screen and the application drive it: the methods offered,
// the e-mail link's round trip (asking the backend to send it, the stored address and link,
// completing the sign-in), the state and the signed-in address.
#include "kit/async/stream.h"
#include "ui/quillane/business_logic/auth/authentication_state.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillane {

class AuthRepository;
class AuthService;
class ZynBackend;

// Asks the backend to e-mail a sign-in link: 200 is done, 403 fails with
// UserNotOnAllowedListException, any other answer with SendEmailLinkFailedException carrying the
// answer's error body.
class SendEmailLinkService {
public:
    SendEmailLinkService(QString continueUrl, QString apiKey, std::shared_ptr<ZynBackend> backend)
        : continueUrl_(std::move(continueUrl)), apiKey_(std::move(apiKey)), backend_(std::move(backend)) {}
    QCoro::Task<> call(QString email);

private:
    QString continueUrl_;
    QString apiKey_;
    std::shared_ptr<ZynBackend> backend_;
};

class SendSignInLinkToEmailUseCase {
public:
    explicit SendSignInLinkToEmailUseCase(std::shared_ptr<SendEmailLinkService> service) : service_(std::move(service)) {}
    QCoro::Task<> call(QString email);

private:
    std::shared_ptr<SendEmailLinkService> service_;
};

// Google or Apple; signs out first when someone is signed in.
class LoginUseCase {
public:
    explicit LoginUseCase(std::shared_ptr<AuthService> auth) : auth_(std::move(auth)) {}
    QCoro::Task<> call(SignInMethodType method);

private:
    std::shared_ptr<AuthService> auth_;
};

// Completes a link sign-in. A link is a one-time credential: once a sign-in used it, or the
// identity service refused it, the stored copy is removed; a failure to reach the service keeps it.
class LoginWithEmailLinkUseCase {
public:
    LoginWithEmailLinkUseCase(std::shared_ptr<AuthService> auth, std::shared_ptr<AuthRepository> repository)
        : auth_(std::move(auth)), repository_(std::move(repository)) {}
    QCoro::Task<> call(QString email, QString emailLink);

private:
    std::shared_ptr<AuthService> auth_;
    std::shared_ptr<AuthRepository> repository_;
};

class CheckSignInLinkUseCase {
public:
    explicit CheckSignInLinkUseCase(std::shared_ptr<AuthService> auth) : auth_(std::move(auth)) {}
    QCoro::Task<bool> call(QString link);

private:
    std::shared_ptr<AuthService> auth_;
};

class SupportsSignInMethodUseCase {
public:
    explicit SupportsSignInMethodUseCase(std::shared_ptr<AuthService> auth) : auth_(std::move(auth)) {}
    bool call(SignInMethodType method) const;

private:
    std::shared_ptr<AuthService> auth_;
};

class CheckAuthenticationStateUseCase {
public:
    explicit CheckAuthenticationStateUseCase(std::shared_ptr<AuthService> auth) : auth_(std::move(auth)) {}
    QCoro::Task<AuthenticationState> call();

private:
    std::shared_ptr<AuthService> auth_;
};

// The sign-in state as it changes, each state passed on only when it differs from the last.
class WatchAuthStateUseCase {
public:
    explicit WatchAuthStateUseCase(std::shared_ptr<AuthService> auth) : auth_(std::move(auth)) {}
    kit::Stream<AuthenticationState> call();

private:
    std::shared_ptr<AuthService> auth_;
};

// The signed-in user's address; nothing when nobody is signed in.
class GetAccountEmailUseCase {
public:
    explicit GetAccountEmailUseCase(std::shared_ptr<AuthService> auth) : auth_(std::move(auth)) {}
    QCoro::Task<std::optional<QString>> call();

private:
    std::shared_ptr<AuthService> auth_;
};

// The address and link of a pending link sign-in.
class GetLoginEmailUseCase {
public:
    explicit GetLoginEmailUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<std::optional<QString>> call();

private:
    std::shared_ptr<AuthRepository> repository_;
};

class SetLoginEmailUseCase {
public:
    explicit SetLoginEmailUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<> call(QString email);

private:
    std::shared_ptr<AuthRepository> repository_;
};

class GetLoginLinkUseCase {
public:
    explicit GetLoginLinkUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<std::optional<QString>> call();

private:
    std::shared_ptr<AuthRepository> repository_;
};

class SetLoginLinkUseCase {
public:
    explicit SetLoginLinkUseCase(std::shared_ptr<AuthRepository> repository) : repository_(std::move(repository)) {}
    QCoro::Task<> call(QString link);

private:
    std::shared_ptr<AuthRepository> repository_;
};

// Removes the signed-in cloud user, then signs out.
class ClearAuthUseCase {
public:
    explicit ClearAuthUseCase(std::shared_ptr<AuthService> auth) : auth_(std::move(auth)) {}
    QCoro::Task<> call();

private:
    std::shared_ptr<AuthService> auth_;
};

}  // namespace quillane
