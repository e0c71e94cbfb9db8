#pragma once

#include "ui/quillane/business_logic/auth/auth_service.h"

#include <functional>
#include <memory>

namespace quillane {

class ClientMethodChannel;
class EngineContext;

// A client engine's authentication service: every call goes to the server engine on
// "AuthService". The sign-in and token calls turn the server's failures back into the typed
// exceptions by their type names; every other failure arrives as it came.
class IpcAuthService final : public AuthService {
public:
    IpcAuthService(EngineContext& context, std::set<SignInMethodType> offered);
    ~IpcAuthService() override;

    QCoro::Task<bool> isAuthenticated() override;
    QCoro::Task<AuthenticationState> getAuthenticationState() override;
    kit::Stream<AuthenticationState> watchAuthenticationState() override;
    kit::Stream<std::optional<QString>> watchAuthenticationUserIdentifier() override;
    QCoro::Task<> loginWithGoogle() override;
    QCoro::Task<> loginWithApple() override;
    QCoro::Task<bool> isSignInWithEmailLink(QString link) override;
    QCoro::Task<> loginWithEmailLink(QString email, QString emailLink) override;
    QCoro::Task<> loginWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<std::optional<AuthUser>> getCurrentUser() override;
    QCoro::Task<> deleteUser() override;
    QCoro::Task<> logout() override;
    QCoro::Task<QString> getToken(bool forceRefresh) override;
    using AuthService::getToken;
    // "hasRefusedSession"; false from a helper that does not serve it.
    QCoro::Task<bool> hasRefusedSession() override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// The typed exception a remote failure of a sign-in or token call stands for; the failure
// itself when it names no such type.
std::exception_ptr restoreAuthException(std::exception_ptr error);

// Serves the container's authentication service on "AuthService". Its arguments (addresses,
// links, passwords) are never logged. Another method is answered with null; another stream
// fails with "Cannot handle event sink method!".
class IpcAuthServiceHandler {
public:
    IpcAuthServiceHandler(EngineContext& context, std::function<std::shared_ptr<AuthService>()> service);
    IpcAuthServiceHandler(const IpcAuthServiceHandler&) = delete;
    IpcAuthServiceHandler& operator=(const IpcAuthServiceHandler&) = delete;

private:
    std::shared_ptr<void> channel_;
};

}  // namespace quillane
