/*
 * Signs users in and out against an HTTP identity service and keeps one session in memory,
 * mirrored in the secret store. Each sign-in posts its credentials and passes the answer to adopt,
 * which stores the session, replaces the one in memory and tells the listeners; forget undoes
 * this. getIdTokenResult renews the token through the same path, and a renewal refused as expired
 * ends the session but records its user. Since calls suspend while they wait, the session can
 * change in between, so code after an await has to look at it again.
 */
#include "ui/quillane/business_logic/auth/auth_provider.h"

#include "kit/async/clock.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"

#include <QUrlQuery>

namespace quillane {

namespace {

// Covers a failed transport, a provider destroyed during the call, and a service that answers with
// status 0 or 500 and above.
const QString kNetworkRequestFailed = QStringLiteral("network-request-failed");

// Gives none alike for a value that is no object, a missing key and a value that is not text, so
// callers can pass in whatever was parsed.
std::optional<QString> textOf(const kit::Json& object, const char* key) {
    if (!object.is_object()) return std::nullopt;
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return std::nullopt;
    return QString::fromStdString(found->get<std::string>());
}

}  // namespace

// The base class is built before code_, so the text still reads the code before it is moved away.
AuthProviderException::AuthProviderException(QString code, QString message)
    : kit::Exception(QStringLiteral("[auth/%1] %2").arg(code, message)), code_(std::move(code)) {}

BackendAuthProvider::BackendAuthProvider(QUrl backend, std::shared_ptr<SecretStore> secrets, QString releaseVersion)
    : backend_(std::move(backend)),
      secrets_(std::move(secrets)),
      releaseVersion_(std::move(releaseVersion)),
      http_(std::make_unique<kit::HttpClient>()) {
    // Checked once here, because send builds each request, with its token, on this address. A
    // missing scheme is refused too.
    const QString scheme = backend_.scheme().toLower();
    if (!(scheme == QLatin1String("https") || (scheme == QLatin1String("http") && isLoopbackHost(backend_.host())))) {
        throw kit::ArgumentError(backend_.toString(), QStringLiteral("backend"),
                                 QStringLiteral("The identity service must be reached over https (plain http only on loopback)"));
    }
}

// Releasing alive_ is how a send still waiting for its answer learns that the provider is gone.
BackendAuthProvider::~BackendAuthProvider() = default;

// A token is two parts joined by a dot, the first being base64url JSON; only that part is read.
// "exp" counts seconds and the result microseconds, so 1700000000 becomes 1700000000000000. Any
// other shape gives none, which getIdTokenResult takes as a reason to refresh.
std::optional<std::int64_t> BackendAuthProvider::expiryOf(const QString& token) {
    const QStringList parts = token.split(u'.');
    if (parts.size() != 2) return std::nullopt;
    const QByteArray payload =
        QByteArray::fromBase64(parts.front().toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    try {
        const kit::Json claims = kit::parseJson(payload);
        if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number_integer()) return std::nullopt;
        return claims["exp"].get<std::int64_t>() * 1000 * 1000;
    } catch (const kit::FormatException&) {
        return std::nullopt;
    }
}

// The refused user is read before the session is published, so a listener that hears of the
// restored sign-in already finds refusedUserId set. Each read has its own try: failing to read one
// record does not keep the other from being used.
QCoro::Task<> BackendAuthProvider::initialize() {
    std::optional<QString> stored;
    std::optional<QString> refused;
    try {
        refused = co_await secrets_->read(kRefusedKey);
    } catch (const kit::Exception& error) {
        qWarning("Cannot read the refused sign-in: %s", qUtf8Printable(error.message()));
    }
    // A record that does not parse counts as no refused user.
    if (refused) {
        try {
            refusedUserId_ = textOf(kit::parseJson(refused->toUtf8()), "userId");
        } catch (const kit::FormatException&) {
        }
    }
    try {
        stored = co_await secrets_->read(kSessionKey);
    } catch (const kit::Exception& error) {
        // A store that cannot be trusted or read leaves nobody signed in; it is not overwritten
        // until the next sign-in.
        qWarning("Cannot restore the sign-in: %s", qUtf8Printable(error.message()));
    }
    if (!stored) co_return;
    try {
        const kit::Json session = kit::parseJson(stored->toUtf8());
        const auto token = textOf(session, "token");
        const auto userId = textOf(session, "userId");
        // Without both token and user id the record is of no use, and nobody is signed in; a
        // missing e-mail merely becomes an empty text.
        if (!token || !userId) co_return;
        session_ = Session{*token, *userId, textOf(session, "email").value_or(QString())};
        publish(true);
    } catch (const kit::FormatException&) {
    }
}

std::optional<ProviderUser> BackendAuthProvider::currentUser() const {
    if (!session_) return std::nullopt;
    return ProviderUser{session_->userId, session_->email};
}

kit::Stream<std::optional<ProviderUser>> BackendAuthProvider::idTokenChanges() { return idToken_.stream(); }

kit::Stream<std::optional<ProviderUser>> BackendAuthProvider::userChanges() { return user_.stream(); }

// Call it after session_ has changed, as the value sent is taken from there. A renewed token for
// the same user reaches only idToken_; a change of user reaches both, user_ first. Neither stream
// carries the token itself.
void BackendAuthProvider::publish(bool userChanged) {
    const auto user = currentUser();
    if (userChanged) user_.add(user);
    idToken_.add(user);
}

// Judges no status: an answer of any kind goes back to the caller, which maps it to a code.
QCoro::Task<kit::HttpResponse> BackendAuthProvider::send(QByteArray method, QString path, std::optional<kit::Json> body,
                                                         std::optional<QString> bearer) {
    kit::HttpRequest request;
    request.method = std::move(method);
    QUrl url = backend_;
    // The path is appended to the backend's own, so a backend at "/api" is asked for
    // "/api/sign-in/refresh".
    url.setPath(backend_.path() + path);
    request.url = url;
    request.setHeader("accept", "application/json");
    request.setHeader("X-Custom-Release-Version", releaseVersion_.toUtf8());
    if (bearer) request.setHeader("X-Custom-Bearer", "Bearer " + bearer->toUtf8());
    if (body) {
        request.setHeader("content-type", "application/json");
        request.body = QByteArray::fromStdString(kit::dumpJson(*body));
    }
    // Kept in the coroutine's frame, so that it can be asked after the await without touching a
    // member of a provider that may be destroyed by then.
    const auto alive = std::weak_ptr<bool>(alive_);
    std::optional<kit::HttpResponse> response;
    std::optional<QString> transportError;
    try {
        response = co_await http_->send(std::move(request));
    } catch (const std::exception& error) {
        transportError = QString::fromUtf8(error.what());
    }
    if (transportError) throw AuthProviderException(kNetworkRequestFailed, *transportError);
    if (alive.expired()) throw AuthProviderException(kNetworkRequestFailed, QStringLiteral("The identity service was closed"));
    co_return std::move(*response);
}

// The order of the checks decides the code thrown: one named by the service wins over the status,
// so a 403 with {"code": "user-disabled"} throws "user-disabled" even for a link sign-in. A 200
// whose body is no object matches none of the special cases and ends as "internal-error".
QCoro::Task<kit::Json> BackendAuthProvider::post(QString path, kit::Json body, std::optional<QString> bearer, bool linkSignIn) {
    const QByteArray method("POST");
    std::optional<kit::Json> payload = std::move(body);
    std::optional<kit::HttpResponse> response;
    response = co_await send(method, std::move(path), std::move(payload), std::move(bearer));
    kit::Json answer;
    try {
        answer = kit::parseJson(response->body);
    } catch (const kit::FormatException&) {
        // An unreadable body becomes null, in which textOf finds no code, so the status decides.
        answer = kit::Json();
    }
    if (response->status == 200 && answer.is_object()) co_return answer;
    if (const auto code = textOf(answer, "code")) throw AuthProviderException(*code, QStringLiteral("Refused by the identity service"));
    if (linkSignIn && response->status == 403)
        throw AuthProviderException(QStringLiteral("expired-action-code"), QStringLiteral("The sign-in link is invalid, used or expired"));
    // getIdTokenResult ends the session on exactly this code, so it must not be used for passing
    // trouble.
    if (response->status == 401)
        throw AuthProviderException(QStringLiteral("user-token-expired"), QStringLiteral("The sign-in is no longer accepted"));
    if (response->status >= 500 || response->status == 0)
        throw AuthProviderException(kNetworkRequestFailed, QStringLiteral("The identity service answered %1").arg(response->status));
    throw AuthProviderException(QStringLiteral("internal-error"), QStringLiteral("The identity service answered %1").arg(response->status));
}

// Throws on an incomplete answer before anything is changed. The e-mail comes from the caller, as
// the answer's own is not read.
QCoro::Task<> BackendAuthProvider::adopt(kit::Json answer, QString email) {
    const auto token = textOf(answer, "token");
    const auto userId = textOf(answer, "userId");
    if (!token || !userId) throw AuthProviderException(QStringLiteral("internal-error"), QStringLiteral("The identity service sent no token"));
    // Compared before session_ is replaced; a renewal for the same user gives false.
    const bool userChanged = !session_ || session_->userId != *userId;
    Session next{*token, *userId, email};
    const kit::Json stored{{"token", next.token.toStdString()}, {"userId", next.userId.toStdString()}, {"email", next.email.toStdString()}};
    const QString storedText = QString::fromStdString(kit::dumpJson(stored));
    // Stored first: a sign-in that cannot be kept fails rather than vanishing at the next start.
    co_await secrets_->write(kSessionKey, storedText);
    session_ = std::move(next);
    publish(userChanged);
}

// Listeners hear of the sign-out before the store is touched, so an error from the removal arrives
// after it. Without a session nothing is published, but the stored record is still removed.
QCoro::Task<> BackendAuthProvider::forget() {
    const bool hadUser = session_.has_value();
    session_.reset();
    if (hadUser) publish(true);
    co_await secrets_->remove(kSessionKey);
}

QCoro::Task<> BackendAuthProvider::forgetAsRefused() {
    if (!session_) co_return;
    const QString userId = session_->userId;
    const kit::Json stored{{"userId", userId.toStdString()}};
    // Stored before the sign-in goes: whoever hears of the sign-out can tell why.
    const QString storedText = QString::fromStdString(kit::dumpJson(stored));
    co_await secrets_->write(kRefusedKey, storedText);
    refusedUserId_ = userId;
    co_await forget();
}

QCoro::Task<> BackendAuthProvider::endRefusedSession() { co_await forgetAsRefused(); }

// Does nothing when no refused user is known, so repeated calls do not reach the store.
QCoro::Task<> BackendAuthProvider::forgetRefusedSession() {
    if (!refusedUserId_) co_return;
    refusedUserId_.reset();
    co_await secrets_->remove(kRefusedKey);
}

QCoro::Task<IdTokenResult> BackendAuthProvider::getIdTokenResult(bool forceRefresh) {
    if (!session_) co_return IdTokenResult{};
    const auto expiry = expiryOf(session_->token);
    const std::int64_t now = kit::currentClock().nowMicros();
    // Five minutes are 300000000 microseconds: a token with 299 seconds left is renewed, one with
    // exactly 300 is handed out as it is. One already expired gives a negative difference and is
    // renewed, as is one without a readable expiry.
    if (forceRefresh || !expiry || *expiry - now < kRefreshWindowMicros) {
        const QString userId = session_->userId;
        // Kept for later because co_await is not allowed inside a catch block, and ending the
        // session has to be awaited.
        std::exception_ptr failure;
        bool refused = false;
        std::optional<kit::Json> answer;
        try {
            const QString bearer = session_->token;
            answer = co_await post(QStringLiteral("/sign-in/refresh"), kit::Json::object(), bearer);
        } catch (const AuthProviderException& error) {
            failure = std::current_exception();
            refused = error.code() == QLatin1String("user-token-expired");
        }
        // The user may have signed out or changed during the request. The answer then belongs to
        // somebody else and is dropped, and a refusal does not end the newer session.
        const bool sameUser = session_ && session_->userId == userId;
        // A sign-in the service no longer accepts is over; its user is remembered, so that its
        // local data and unsent changes wait for the next sign-in.
        if (refused && sameUser) co_await forgetAsRefused();
        // Any failure reaches the caller, even when the old token has minutes left. Only a refusal
        // has ended the session by now; after a network failure it stays for another try.
        if (failure) std::rethrow_exception(failure);
        if (sameUser) co_await adopt(std::move(*answer), session_->email);
        if (!session_) co_return IdTokenResult{};
    }
    co_return IdTokenResult{session_->token, expiryOf(session_->token), kPasswordProvider};
}

// Both markers are needed, each in either form: "?mode=signIn&oobCode=abc" passes, "?oobCode=abc"
// does not.
bool BackendAuthProvider::isSignInWithEmailLink(const QString& link) const {
    // The markers as the identity service's links carry them, plainly or inside a
    // percent-encoded link; the service checks the code itself.
    const bool mode = link.contains(QLatin1String("mode=signIn")) || link.contains(QLatin1String("mode%3DsignIn"));
    const bool code = link.contains(QLatin1String("oobCode=")) || link.contains(QLatin1String("oobCode%3D"));
    return mode && code;
}

// An empty value counts as missing and lets the next place be tried. For
// "?link=%2F%3FoobCode%3Dabc" the decoded value is "/?oobCode=abc", whose own query yields "abc".
// Only one such level is unwrapped.
std::optional<QString> BackendAuthProvider::codeOfLink(const QString& link) {
    const QUrlQuery query(QUrl(link, QUrl::TolerantMode));
    const QString oobCode = query.queryItemValue(QStringLiteral("oobCode"), QUrl::FullyDecoded);
    if (!oobCode.isEmpty()) return oobCode;
    // A link that carries the service's link percent-encoded in one of its values.
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        Q_UNUSED(name);
        if (!value.contains(QLatin1String("oobCode="))) continue;
        const QString inner = QUrlQuery(QUrl(value, QUrl::TolerantMode)).queryItemValue(QStringLiteral("oobCode"), QUrl::FullyDecoded);
        if (!inner.isEmpty()) return inner;
    }
    const QString code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded);
    if (!code.isEmpty()) return code;
    return std::nullopt;
}

// Text that is no sign-in link fails before any request is made. The service gets the e-mail as
// typed, while the session keeps it trimmed and in lower case.
QCoro::Task<> BackendAuthProvider::signInWithEmailLink(QString email, QString link) {
    const auto code = isSignInWithEmailLink(link) ? codeOfLink(link) : std::nullopt;
    if (!code) throw AuthProviderException(QStringLiteral("argument-error"), QStringLiteral("Not a sign-in link"));
    // Only the link's code is sent, and only to the configured service, wherever the link points.
    kit::Json body{{"email", email.toStdString()}, {"code", code->toStdString()}};
    kit::Json answer = co_await post(QStringLiteral("/sign-in/email-link"), std::move(body), std::nullopt, true);
    co_await adopt(std::move(answer), email.trimmed().toLower());
}

// A refused password throws out of post, so adopt is not reached and an existing session stays as
// it was.
QCoro::Task<> BackendAuthProvider::signInWithEmailAndPassword(QString email, QString password) {
    kit::Json body{{"email", email.toStdString()}, {"password", password.toStdString()}};
    kit::Json answer = co_await post(QStringLiteral("/sign-in/password"), std::move(body), std::nullopt);
    co_await adopt(std::move(answer), email.trimmed().toLower());
}

// The answer must carry a token and user id like that of a sign-in, since the new user is signed
// in at once.
QCoro::Task<> BackendAuthProvider::createUserWithEmailAndPassword(QString email, QString password) {
    kit::Json body{{"email", email.toStdString()}, {"password", password.toStdString()}};
    kit::Json answer = co_await post(QStringLiteral("/sign-in/users"), std::move(body), std::nullopt);
    co_await adopt(std::move(answer), email.trimmed().toLower());
}

// Uses send rather than post because a 401 means something else here: the user has to sign in
// again, and the session is kept. Only a 200 signs out.
QCoro::Task<> BackendAuthProvider::deleteUser() {
    if (!session_) co_return;
    const std::optional<QString> bearer = session_->token;
    const QByteArray method("DELETE");
    const QString path = QStringLiteral("/sign-in/users");
    const std::optional<kit::Json> noBody;
    std::optional<kit::HttpResponse> response;
    response = co_await send(method, path, noBody, bearer);
    if (response->status == 401)
        throw AuthProviderException(QStringLiteral("requires-recent-login"), QStringLiteral("The sign-in is too old to delete the user"));
    if (response->status != 200)
        throw AuthProviderException(QStringLiteral("internal-error"), QStringLiteral("The identity service answered %1").arg(response->status));
    co_await forget();
}

// Purely local: the service is not told, and a remembered refused user stays.
QCoro::Task<> BackendAuthProvider::signOut() { co_await forget(); }

}  // namespace quillane
