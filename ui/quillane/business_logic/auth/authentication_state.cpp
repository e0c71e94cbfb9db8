/*
 * Turns sign-in methods, authentication states and users into text or JSON and back, and builds
 * the messages of the exceptions that carry a cause or an error. The toString functions give
 * readable text, while serialize and deserializeAuthenticationState form a pair that must stay in
 * step, since states cross the IPC in that form. FirebaseAuthService also feeds the identity
 * service's provider names into the same deserializer.
 */
#include "ui/quillane/business_logic/auth/authentication_state.h"

namespace quillane {

QString toString(SignInMethodType type) {
    switch (type) {
        case SignInMethodType::apple:
            return QStringLiteral("SignInMethodType.apple");
        case SignInMethodType::google:
            return QStringLiteral("SignInMethodType.google");
        case SignInMethodType::emailLink:
            return QStringLiteral("SignInMethodType.emailLink");
    }
    return {};
}

QString providerString(SignInMethodType type) {
    switch (type) {
        case SignInMethodType::apple:
            return QStringLiteral("apple.com");
        case SignInMethodType::google:
            return QStringLiteral("google.com");
        case SignInMethodType::emailLink:
            return QStringLiteral("password");
    }
    // Reached only by a value outside the enum. An empty text will not do here, because serialize
    // would pass it on and it would be read back as Unauthenticated.
    throw UnsupportedError(QStringLiteral("Unsupported sign in method: %1").arg(static_cast<int>(type)));
}

QString toString(const AuthenticationState& state) {
    if (const auto* signedIn = std::get_if<Authenticated>(&state))
        return QStringLiteral("Authenticated{signInMethodType: %1}").arg(toString(signedIn->signInMethodType));
    if (std::holds_alternative<Unauthenticated>(state)) return QStringLiteral("Unauthenticated{}");
    return QStringLiteral("AuthenticationStateUnknown{}");
}

QString serialize(const AuthenticationState& state) {
    if (const auto* signedIn = std::get_if<Authenticated>(&state)) return providerString(signedIn->signInMethodType);
    if (std::holds_alternative<Unauthenticated>(state)) return QString();
    // Whatever is neither of the two above ends here, so a new alternative of the variant needs
    // its own branch.
    return QStringLiteral("unknown");
}

AuthenticationState deserializeAuthenticationState(const QString& text) {
    if (text.isEmpty()) return Unauthenticated{};
    if (text == QLatin1String("unknown")) return AuthenticationStateUnknown{};
    // Comparing with providerString keeps both directions on one table, but a new method must also
    // join this list. "password" fails against "apple.com" and "google.com" and then gives
    // Authenticated{emailLink}.
    for (const auto type : {SignInMethodType::apple, SignInMethodType::google, SignInMethodType::emailLink}) {
        if (text == providerString(type)) return Authenticated{type};
    }
    throw UnsupportedError(QStringLiteral("Unsupported sign in method: %1").arg(text));
}

kit::Json AuthUser::toJson() const {
    return kit::Json{{"email", email.toStdString()}, {"displayName", displayName.toStdString()}, {"photoUrl", photoUrl.toStdString()}};
}

AuthUser AuthUser::fromJson(const kit::Json& json) {
    const auto member = [&](const char* key) {
        // A null or a number fails just like a missing member; an empty text is accepted.
        if (!json.is_object() || !json.contains(key) || !json[key].is_string())
            throw kit::FormatException(QStringLiteral("AuthUser needs the text \"%1\"").arg(QLatin1String(key)));
        return QString::fromStdString(json[key].get<std::string>());
    };
    return AuthUser{member("email"), member("displayName"), member("photoUrl")};
}

QString AuthUser::toString() const {
    // The three-argument arg fills all places in one pass, so a "%2" inside the address is not
    // replaced.
    return QStringLiteral("AuthUser(email: %1, displayName: %2, photoUrl: %3)").arg(email, displayName, photoUrl);
}

// The base is initialised before cause_, so the message is built while cause still holds the
// error; only then is it moved.
CausedException::CausedException(const char* name, std::exception_ptr cause)
    : kit::Exception(QStringLiteral("%1{cause: %2}").arg(QLatin1String(name), kit::describeException(cause))),
      cause_(std::move(cause)) {}

SendEmailLinkFailedException::SendEmailLinkFailedException(QString error)
    : kit::Exception(QStringLiteral("SendEmailLinkFailedException{error: %1}").arg(error)), error_(std::move(error)) {}

}  // namespace quillane
