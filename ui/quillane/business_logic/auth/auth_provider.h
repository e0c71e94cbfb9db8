#pragma once

#include "kit/async/behavior_subject.h"
#include "kit/async/exception.h"
#include "kit/async/stream.h"
#include "kit/http/http_client.h"
#include "kit/json/json.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <cstdint>
#include <memory>
#include <optional>

namespace quillane {

class SecretStore;

// A refusal of the identity service, by its code: "network-request-failed" (no answer),
// "invalid-action-code" (a used or unknown sign-in link), "expired-action-code" (an expired one),
// "invalid-email" (a link made for another address), "user-disabled", "user-not-found", "wrong-password",
// "user-token-expired" (the stored sign-in is no longer accepted), or the code the service sent.
// Its text is "[auth/<code>] <message>": the marker by which the sign-in screen tells the code
// from a failure's text, also after the failure crossed the IPC.
class AuthProviderException : public kit::Exception {
public:
    AuthProviderException(QString code, QString message);
    QString typeName() const override { return QStringLiteral("AuthProviderException"); }
    const QString& code() const { return code_; }

private:
    QString code_;
};

// The provider string the identity service reports for every sign-in it issues here (e-mail
// link and password both).
inline const QString kPasswordProvider = QStringLiteral("password");

// The signed-in identity.
struct ProviderUser {
    QString uid;
    QString email;
    friend bool operator==(const ProviderUser&, const ProviderUser&) = default;
};

struct IdTokenResult {
    std::optional<QString> token;
    // Microseconds since the epoch.
    std::optional<std::int64_t> expirationTime;
    std::optional<QString> signInProvider;
};

// The identity service: signs users in and out, keeps the signed-in identity and hands out its
// ID token.
class AuthProvider {
public:
    virtual ~AuthProvider() = default;
    // Restores the stored sign-in; call once before the rest.
    virtual QCoro::Task<> initialize() = 0;
    virtual std::optional<ProviderUser> currentUser() const = 0;
    // The current identity first, then again whenever the ID token or the identity changes.
    virtual kit::Stream<std::optional<ProviderUser>> idTokenChanges() = 0;
    // The current identity first, then each change of it.
    virtual kit::Stream<std::optional<ProviderUser>> userChanges() = 0;
    // The current user's token; a forced read, or one with under five minutes left, asks the
    // service for a fresh one first. Fails with AuthProviderException.
    virtual QCoro::Task<IdTokenResult> getIdTokenResult(bool forceRefresh) = 0;
    virtual bool isSignInWithEmailLink(const QString& link) const = 0;
    virtual QCoro::Task<> signInWithEmailLink(QString email, QString link) = 0;
    virtual QCoro::Task<> signInWithEmailAndPassword(QString email, QString password) = 0;
    virtual QCoro::Task<> createUserWithEmailAndPassword(QString email, QString password) = 0;
    // Deletes the current identity at the service and signs out; nothing without one.
    virtual QCoro::Task<> deleteUser() = 0;
    virtual QCoro::Task<> signOut() = 0;

    // The user of the last sign-in that the backend no longer accepted (a refresh of its token
    // was refused, or the backend refused the refreshed token too), kept across restarts until
    // forgetRefusedSession: the local data of that user stays until a sign-in decides its fate.
    // None by default.
    virtual std::optional<QString> refusedUserId() const { return std::nullopt; }
    // Ends the current sign-in as one the backend refused: remembers its user, then signs out.
    virtual QCoro::Task<> endRefusedSession() { co_await signOut(); }
    virtual QCoro::Task<> forgetRefusedSession() { co_return; }
};

// The identity service of the configured backend ("/sign-in/..."): the ID token and the user's
// id and address live in the secret store, never in a log or the preferences. Tokens travel
// only over https, or plain http to a loopback host.
class BackendAuthProvider final : public AuthProvider {
public:
    static constexpr std::int64_t kRefreshWindowMicros = 5LL * 60 * 1000 * 1000;
    static inline const QString kSessionKey = QStringLiteral("identity.session");
    // The refused sign-in's user: {"userId"}.
    static inline const QString kRefusedKey = QStringLiteral("identity.refused");

    // Fails with ArgumentError for a backend the token may not travel to.
    BackendAuthProvider(QUrl backend, std::shared_ptr<SecretStore> secrets, QString releaseVersion);
    ~BackendAuthProvider() override;

    QCoro::Task<> initialize() override;
    std::optional<ProviderUser> currentUser() const override;
    kit::Stream<std::optional<ProviderUser>> idTokenChanges() override;
    kit::Stream<std::optional<ProviderUser>> userChanges() override;
    QCoro::Task<IdTokenResult> getIdTokenResult(bool forceRefresh) override;
    bool isSignInWithEmailLink(const QString& link) const override;
    QCoro::Task<> signInWithEmailLink(QString email, QString link) override;
    QCoro::Task<> signInWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<> createUserWithEmailAndPassword(QString email, QString password) override;
    QCoro::Task<> deleteUser() override;
    QCoro::Task<> signOut() override;
    std::optional<QString> refusedUserId() const override { return refusedUserId_; }
    QCoro::Task<> endRefusedSession() override;
    QCoro::Task<> forgetRefusedSession() override;

    // The one-time code of a sign-in link: its "oobCode", else the "oobCode" of a link carried
    // percent-encoded in one of its values, else its "code"; none without one.
    static std::optional<QString> codeOfLink(const QString& link);
    // The expiry of a token, read from its own claims; none when it has none.
    static std::optional<std::int64_t> expiryOf(const QString& token);

private:
    struct Session {
        QString token;
        QString userId;
        QString email;
    };
    // One call of the service; a transport failure is AuthProviderException
    // "network-request-failed".
    QCoro::Task<kit::HttpResponse> send(QByteArray method, QString path, std::optional<kit::Json> body, std::optional<QString> bearer);
    // POST to the service; the body's JSON object on 200, else AuthProviderException.
    QCoro::Task<kit::Json> post(QString path, kit::Json body, std::optional<QString> bearer, bool linkSignIn = false);
    QCoro::Task<> adopt(kit::Json answer, QString email);
    QCoro::Task<> forget();
    // Remembers the current sign-in's user as refused (stored first), then forgets the sign-in.
    QCoro::Task<> forgetAsRefused();
    void publish(bool userChanged);

    QUrl backend_;
    std::shared_ptr<SecretStore> secrets_;
    QString releaseVersion_;
    std::unique_ptr<kit::HttpClient> http_;
    std::optional<Session> session_;
    std::optional<QString> refusedUserId_;
    kit::BehaviorSubject<std::optional<ProviderUser>> user_{std::nullopt};
    kit::BehaviorSubject<std::optional<ProviderUser>> idToken_{std::nullopt};
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
