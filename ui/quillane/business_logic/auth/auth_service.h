#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/auth/authentication_state.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <set>

namespace quillane {

class AuthProvider;
class ErrorReportingService;

inline const QString kAuthServiceChannel = QStringLiteral("AuthService");

// The application's one door to the identity service.
class AuthService : public AuthTokenSource {
public:
    explicit AuthService(std::set<SignInMethodType> offered) : offered_(std::move(offered)) {}

    bool supportsSignInMethod(SignInMethodType type) const { return offered_.count(type) != 0; }

    virtual QCoro::Task<bool> isAuthenticated() = 0;
    virtual QCoro::Task<AuthenticationState> getAuthenticationState() = 0;
    virtual kit::Stream<AuthenticationState> watchAuthenticationState() = 0;
    virtual kit::Stream<std::optional<QString>> watchAuthenticationUserIdentifier() = 0;
    virtual QCoro::Task<> loginWithGoogle() = 0;
    virtual QCoro::Task<> loginWithApple() = 0;
    virtual QCoro::Task<bool> isSignInWithEmailLink(QString link) = 0;
    virtual QCoro::Task<> loginWithEmailLink(QString email, QString emailLink) = 0;
    virtual QCoro::Task<> loginWithEmailAndPassword(QString email, QString password) = 0;
    virtual QCoro::Task<std::optional<AuthUser>> getCurrentUser() = 0;
    virtual QCoro::Task<> deleteUser() = 0;
    virtual QCoro::Task<> logout() = 0;
    virtual QCoro::Task<QString> getToken(bool forceRefresh) = 0;
    // The request headers' token: a normal read.
    QCoro::Task<QString> getToken() override { return getToken(false); }
    // After the backend refused the current token: a forced refresh.
    QCoro::Task<QString> getFreshToken() override { return getToken(true); }
    // Whether the last sign-in ended because the backend no longer accepted it, its local data
    // and unsent changes kept for the next sign-in. False by default.
    virtual QCoro::Task<bool> hasRefusedSession() { co_return false; }

private:
    std::set<SignInMethodType> offered_;
};

// The server engine's authentication service over the identity service. Google and Apple
// sign-in have no desktop flow here: both fail with SignInUnavailableException underneath.
class FirebaseAuthService final : public AuthService {
public:
    static inline const QString kAppleServiceId = QStringLiteral("com.quillane.applesign");
    using GoogleSignIn = std::function<QCoro::Task<std::optional<QString>>()>;

    FirebaseAuthService(std::set<SignInMethodType> offered, QString webAppUrl, std::shared_ptr<AuthProvider> provider,
                        std::shared_ptr<ErrorReportingService> errorReporting, GoogleSignIn googleSignIn = {});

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
    QCoro::Task<bool> hasRefusedSession() override { co_return refusedUserId().has_value(); }

    // The signed-in user's id, none when nobody is signed in.
    std::optional<QString> currentUserId() const;
    // The user of the sign-in the backend refused, kept until forgetRefusedSession.
    std::optional<QString> refusedUserId() const;
    // Ends the current sign-in as one the backend refused even with a fresh token.
    QCoro::Task<> endRefusedSession();
    QCoro::Task<> forgetRefusedSession();

private:
    QCoro::Task<AuthenticationState> stateOfCurrentUser();

    QString webAppUrl_;
    std::shared_ptr<AuthProvider> provider_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    GoogleSignIn googleSignIn_;
};

}  // namespace quillane
