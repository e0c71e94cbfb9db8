#pragma once

#include "kit/async/exception.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"

#include <QString>

#include <exception>
#include <optional>
#include <variant>

namespace quillane {

// The ways a user signs in, in this order (positions cross the IPC).
enum class SignInMethodType { apple, google, emailLink };

// "SignInMethodType.<name>".
QString toString(SignInMethodType type);
// "apple.com", "google.com", "password": how a sign-in method is written as text.
QString providerString(SignInMethodType type);

struct SignInMethod {
    SignInMethodType type;
    friend bool operator==(const SignInMethod&, const SignInMethod&) = default;
};

struct Authenticated {
    SignInMethodType signInMethodType;
    friend bool operator==(const Authenticated&, const Authenticated&) = default;
};
struct Unauthenticated {
    friend bool operator==(const Unauthenticated&, const Unauthenticated&) = default;
};
// The sign-in provider could not be reached to tell.
struct AuthenticationStateUnknown {
    friend bool operator==(const AuthenticationStateUnknown&, const AuthenticationStateUnknown&) = default;
};

using AuthenticationState = std::variant<Authenticated, Unauthenticated, AuthenticationStateUnknown>;

// "Authenticated{signInMethodType: SignInMethodType.google}", "Unauthenticated{}",
// "AuthenticationStateUnknown{}".
QString toString(const AuthenticationState& state);
// The provider string, "" or "unknown".
QString serialize(const AuthenticationState& state);
// The reverse of serialize; anything else fails with an unsupported-operation error
// "Unsupported sign in method: <text>".
AuthenticationState deserializeAuthenticationState(const QString& text);

class UnsupportedError : public kit::Exception {
public:
    using kit::Exception::Exception;
    QString typeName() const override { return QStringLiteral("UnsupportedError"); }
};

// The signed-in user as the UI shows it; each text is empty, never absent, when unknown.
struct AuthUser {
    QString email;
    QString displayName;
    QString photoUrl;

    kit::Json toJson() const;
    // All three members must be texts (FormatException otherwise).
    static AuthUser fromJson(const kit::Json& json);
    // "AuthUser(email: <e>, displayName: <d>, photoUrl: <p>)".
    QString toString() const;
    friend bool operator==(const AuthUser&, const AuthUser&) = default;
};

// The authentication failures; each type's name crosses the IPC, where the proxy restores it.
#define QUILLANE_AUTH_EXCEPTION(Name)                                            \
    class Name : public kit::Exception {                                         \
    public:                                                                      \
        Name() : kit::Exception(QStringLiteral(#Name)) {}                        \
        explicit Name(QString message) : kit::Exception(std::move(message)) {}   \
        QString typeName() const override { return QStringLiteral(#Name); }      \
    };

QUILLANE_AUTH_EXCEPTION(GoogleSignInAbortedException)
QUILLANE_AUTH_EXCEPTION(AppleSignInCsrfTokenInvalidException)
QUILLANE_AUTH_EXCEPTION(InvalidEmailException)
QUILLANE_AUTH_EXCEPTION(EmailLinkExpiredException)
QUILLANE_AUTH_EXCEPTION(UserDisabledException)
QUILLANE_AUTH_EXCEPTION(UserNotOnAllowedListException)
QUILLANE_AUTH_EXCEPTION(NoStoredLoginEmailException)
QUILLANE_AUTH_EXCEPTION(NullAuthTokenException)
QUILLANE_AUTH_EXCEPTION(NullTokenExpirationTimeException)
QUILLANE_AUTH_EXCEPTION(PastTokenExpirationTimeException)

#undef QUILLANE_AUTH_EXCEPTION

// A token was asked for while nobody is signed in; request headers go without a bearer then.
class UserUnauthenticatedException : public NotSignedInException {
public:
    UserUnauthenticatedException() : NotSignedInException(QStringLiteral("No user is signed in")) {}
    QString typeName() const override { return QStringLiteral("UserUnauthenticatedException"); }
};

// This platform offers no such sign-in (Google and Apple need their desktop flows).
class SignInUnavailableException : public kit::Exception {
public:
    using kit::Exception::Exception;
    QString typeName() const override { return QStringLiteral("SignInUnavailableException"); }
};

// A failure that carries the error that caused it; its message is "<Name>{cause: <cause>}".
class CausedException : public kit::Exception {
public:
    CausedException(const char* name, std::exception_ptr cause);
    const std::exception_ptr& cause() const { return cause_; }

private:
    std::exception_ptr cause_;
};

class AuthenticationException : public CausedException {
public:
    explicit AuthenticationException(std::exception_ptr cause) : CausedException("AuthenticationException", std::move(cause)) {}
    QString typeName() const override { return QStringLiteral("AuthenticationException"); }
};

class FailedToGetAuthTokenException : public CausedException {
public:
    explicit FailedToGetAuthTokenException(std::exception_ptr cause)
        : CausedException("FailedToGetAuthTokenException", std::move(cause)) {}
    QString typeName() const override { return QStringLiteral("FailedToGetAuthTokenException"); }
};

// The backend refused to send a sign-in e-mail; carries its error body.
class SendEmailLinkFailedException : public kit::Exception {
public:
    explicit SendEmailLinkFailedException(QString error);
    QString typeName() const override { return QStringLiteral("SendEmailLinkFailedException"); }
    const QString& error() const { return error_; }

private:
    QString error_;
};

}  // namespace quillane
