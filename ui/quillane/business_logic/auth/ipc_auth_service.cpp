/*
 * Carries the authentication service across the IPC: IpcAuthService sends each call by name over
 * the "AuthService" channel, and IpcAuthServiceHandler runs it on a real AuthService and sends the
 * result back. States travel as the text of serialize, users as JSON, and null stands for no user
 * or for a call without a result. Method names and argument keys are plain strings that must be
 * the same on both sides. Failures of logins and token reads are turned back into their typed
 * exceptions on the calling side.
 */
#include "ui/quillane/business_logic/auth/ipc_auth_service.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

// A value of any other kind, null included, is a FormatException that names what was expected, so
// callers that allow null must test for it first.
QString textOf(const IpcValue& value, const char* what) {
    const auto* text = value.as_string();
    if (!text) throw kit::FormatException(QStringLiteral("Expected %1 as text").arg(QLatin1String(what)), QString::fromStdString(value.debug()));
    return QString::fromStdString(*text);
}

bool authFlagOf(const IpcValue& value, const char* what) {
    const auto* flag = value.as_bool();
    if (!flag) throw kit::FormatException(QStringLiteral("Expected %1 as a bool").arg(QLatin1String(what)), QString::fromStdString(value.debug()));
    return *flag;
}

IpcValue text(const QString& value) { return IpcValue(value.toStdString()); }

// Runs a remote sign-in or token call, restoring its typed failures.
template <class T>
QCoro::Task<T> restoring(QCoro::Task<T> call) {
    std::exception_ptr failure;
    try {
        // A successful call returns from here, so the rethrow at the end runs only once failure
        // has been set.
        co_return co_await std::move(call);
    } catch (...) {
        failure = restoreAuthException(std::current_exception());
    }
    std::rethrow_exception(failure);
}

}  // namespace

// Maps the class name carried by a RemoteException back to a local type. AuthenticationException
// and FailedToGetAuthTokenException take the whole remote error as their cause; the others are
// rebuilt with their default message, so the remote text is not kept. The names are compared with
// literals, so renaming an exception class means changing its line here too.
std::exception_ptr restoreAuthException(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const RemoteException& remote) {
        const QString& type = remote.originalExceptionClass();
        if (type == QLatin1String("AuthenticationException")) return std::make_exception_ptr(AuthenticationException(error));
        if (type == QLatin1String("FailedToGetAuthTokenException")) return std::make_exception_ptr(FailedToGetAuthTokenException(error));
        if (type == QLatin1String("GoogleSignInAbortedException")) return std::make_exception_ptr(GoogleSignInAbortedException());
        if (type == QLatin1String("InvalidEmailException")) return std::make_exception_ptr(InvalidEmailException());
        if (type == QLatin1String("EmailLinkExpiredException")) return std::make_exception_ptr(EmailLinkExpiredException());
        if (type == QLatin1String("UserDisabledException")) return std::make_exception_ptr(UserDisabledException());
        if (type == QLatin1String("UserUnauthenticatedException")) return std::make_exception_ptr(UserUnauthenticatedException());
        if (type == QLatin1String("NullAuthTokenException")) return std::make_exception_ptr(NullAuthTokenException());
        if (type == QLatin1String("NullTokenExpirationTimeException")) return std::make_exception_ptr(NullTokenExpirationTimeException());
        if (type == QLatin1String("PastTokenExpirationTimeException")) return std::make_exception_ptr(PastTokenExpirationTimeException());
        // A class name not listed above, such as UnsupportedError, leaves the caller with the
        // RemoteException itself.
        return error;
    } catch (...) {
        // Errors that did not come from the other side, such as a local FormatException, pass
        // through untouched.
        return error;
    }
}

IpcAuthService::IpcAuthService(EngineContext& context, std::set<SignInMethodType> offered)
    : AuthService(std::move(offered)), channel_(std::make_shared<ClientMethodChannel>(context, kAuthServiceChannel)) {}

IpcAuthService::~IpcAuthService() = default;

QCoro::Task<bool> IpcAuthService::isAuthenticated() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("isAuthenticated"));
    co_return authFlagOf(answer, "isAuthenticated");
}

QCoro::Task<AuthenticationState> IpcAuthService::getAuthenticationState() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getAuthenticationState"));
    // An empty text is a valid answer here and means Unauthenticated; an unknown one fails with
    // UnsupportedError.
    co_return deserializeAuthenticationState(textOf(answer, "the authentication state"));
}

kit::Stream<AuthenticationState> IpcAuthService::watchAuthenticationState() {
    // Events are only decoded here. With FirebaseAuthService at the other end, repeats have
    // already been filtered there.
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchAuthenticationState")),
                    [](const IpcValue& value) { return deserializeAuthenticationState(textOf(value, "the authentication state")); });
}

kit::Stream<std::optional<QString>> IpcAuthService::watchAuthenticationUserIdentifier() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchAuthenticationUserIdentifier")),
                    [](const IpcValue& value) -> std::optional<QString> {
                        // Nobody signed in arrives as null, which must be tested first because
                        // textOf would reject it.
                        if (value.is_null()) return std::nullopt;
                        return textOf(value, "the user identifier");
                    });
}

QCoro::Task<> IpcAuthService::loginWithGoogle() {
    co_await restoring(channel_->invokeMethod(QStringLiteral("loginWithGoogle")));
}

QCoro::Task<> IpcAuthService::loginWithApple() {
    co_await restoring(channel_->invokeMethod(QStringLiteral("loginWithApple")));
}

QCoro::Task<bool> IpcAuthService::isSignInWithEmailLink(QString link) {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("isSignInWithEmailLink"), text(link));
    co_return authFlagOf(answer, "isSignInWithEmailLink");
}

QCoro::Task<> IpcAuthService::loginWithEmailLink(QString email, QString emailLink) {
    // The handler looks these two keys up by the same names; changing one side alone breaks the
    // sign-in.
    IpcValue arguments = jsonToIpcValue(kit::Json{{"email", email.toStdString()}, {"emailLink", emailLink.toStdString()}});
    co_await restoring(channel_->invokeMethod(QStringLiteral("loginWithEmailLink"), std::move(arguments)));
}

QCoro::Task<> IpcAuthService::loginWithEmailAndPassword(QString email, QString password) {
    IpcValue arguments = jsonToIpcValue(kit::Json{{"email", email.toStdString()}, {"password", password.toStdString()}});
    co_await restoring(channel_->invokeMethod(QStringLiteral("loginWithEmailAndPassword"), std::move(arguments)));
}

QCoro::Task<std::optional<AuthUser>> IpcAuthService::getCurrentUser() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("getCurrentUser"));
    if (answer.is_null()) co_return std::nullopt;
    // The user must arrive with all three texts, empty ones included, or fromJson throws.
    co_return AuthUser::fromJson(ipcValueToJson(answer));
}

// Neither this nor logout goes through restoring, so a remote failure reaches the caller as it
// arrived and not as a typed authentication exception.
QCoro::Task<> IpcAuthService::deleteUser() { co_await channel_->invokeMethod(QStringLiteral("deleteUser")); }

QCoro::Task<> IpcAuthService::logout() { co_await channel_->invokeMethod(QStringLiteral("logout")); }

QCoro::Task<QString> IpcAuthService::getToken(bool) {
    // Restoring gives callers a real UserUnauthenticatedException again, so code that catches
    // NotSignedInException recognises a missing sign-in.
    const IpcValue answer = co_await restoring(channel_->invokeMethod(QStringLiteral("getToken")));
    co_return textOf(answer, "the token");
}

QCoro::Task<bool> IpcAuthService::hasRefusedSession() {
    const IpcValue answer = co_await channel_->invokeMethod(QStringLiteral("hasRefusedSession"));
    const bool* refused = answer.as_bool();
    // More lenient than authFlagOf: an answer that is null or not a bool counts as false and does
    // not throw.
    co_return refused != nullptr && *refused;
}

// Takes a function that supplies the service, not the service itself. It is called anew for each
// method call and each stream start, and not during construction, so the service need not exist
// yet when the handler is built.
IpcAuthServiceHandler::IpcAuthServiceHandler(EngineContext& context, std::function<std::shared_ptr<AuthService>()> service) {
    using Answer = IpcStreamChannelHandler::MethodAnswer;
    using Starter = IpcStreamChannelHandler::StreamStarter;
    // Wraps a body so that it receives the service as a parameter. The bodies are coroutines
    // without captures: the shared_ptr lives in the coroutine's own frame and keeps the service
    // alive until the call is done, even across suspensions. A body that captured something would
    // instead depend on the lambda object outliving the call.
    const auto answer = [service](auto body) -> Answer {
        return [service, body](IpcValue arguments) -> QCoro::Task<IpcValue> { return body(service(), std::move(arguments)); };
    };
    std::map<QString, Answer> answers{
        {QStringLiteral("isAuthenticated"), answer([](std::shared_ptr<AuthService> s, IpcValue) -> QCoro::Task<IpcValue> {
             co_return IpcValue(co_await s->isAuthenticated());
         })},
        {QStringLiteral("getToken"), answer([](std::shared_ptr<AuthService> s, IpcValue) -> QCoro::Task<IpcValue> {
             co_return text(co_await s->getToken(false));
         })},
        {QStringLiteral("hasRefusedSession"), answer([](std::shared_ptr<AuthService> s, IpcValue) -> QCoro::Task<IpcValue> {
             co_return IpcValue(co_await s->hasRefusedSession());
         })},
        {QStringLiteral("getAuthenticationState"), answer([](std::shared_ptr<AuthService> s, IpcValue) -> QCoro::Task<IpcValue> {
             // Always a text, also when nobody is signed in: Unauthenticated goes out as an empty
             // text, not as null.
             co_return text(serialize(co_await s->getAuthenticationState()));
         })},
        {QStringLiteral("loginWithGoogle"), answer([](std::shared_ptr<AuthService> s, IpcValue) -> QCoro::Task<IpcValue> {
             co_await s->loginWithGoogle();
             // An empty IpcValue is the reply of a call without a result; the proxy waits for it
             // but does not read it.
             co_return IpcValue();
         })},
        {QStringLiteral("loginWithApple"), answer([](std::shared_ptr<AuthService> s, IpcValue) -> QCoro::Task<IpcValue> {
             co_await s->loginWithApple();
             co_return IpcValue();
         })},
        {QStringLiteral("isSignInWithEmailLink"), answer([](std::shared_ptr<AuthService> s, IpcValue link) -> QCoro::Task<IpcValue> {
             // A link that is not text fails here, before the service is asked.
             const QString given = textOf(link, "the link");
             co_return IpcValue(co_await s->isSignInWithEmailLink(given));
         })},
        {QStringLiteral("loginWithEmailLink"), answer([](std::shared_ptr<AuthService> s, IpcValue arguments) -> QCoro::Task<IpcValue> {
             const QString email = ipcTextArgument(arguments, "email");
             const QString link = ipcTextArgument(arguments, "emailLink");
             co_await s->loginWithEmailLink(email, link);
             co_return IpcValue();
         })},
        {QStringLiteral("loginWithEmailAndPassword"), answer([](std::shared_ptr<AuthService> s, IpcValue arguments) -> QCoro::Task<IpcValue> {
             const QString email = ipcTextArgument(arguments, "email");
             const QString password = ipcTextArgument(arguments, "password");
             co_await s->loginWithEmailAndPassword(email, password);
             co_return IpcValue();
         })},
        {QStringLiteral("logout"), answer([](std::shared_ptr<AuthService> s, IpcValue) -> QCoro::Task<IpcValue> {
             co_await s->logout();
             co_return IpcValue();
         })},
        {QStringLiteral("getCurrentUser"), answer([](std::shared_ptr<AuthService> s, IpcValue) -> QCoro::Task<IpcValue> {
             const auto user = co_await s->getCurrentUser();
             // The proxy's getCurrentUser reads this null as no user.
             if (!user) co_return IpcValue();
             co_return jsonToIpcValue(user->toJson());
         })},
        {QStringLiteral("deleteUser"), answer([](std::shared_ptr<AuthService> s, IpcValue) -> QCoro::Task<IpcValue> {
             co_await s->deleteUser();
             co_return IpcValue();
         })},
    };
    std::map<QString, Starter> streams{
        {QStringLiteral("watchAuthenticationState"),
         [service](const IpcValue&) {
             // The pointer from service() is released once the stream has been built, so the
             // service needs another owner for as long as the stream is in use.
             return kit::map(service()->watchAuthenticationState(), [](const AuthenticationState& state) { return text(serialize(state)); });
         }},
        {QStringLiteral("watchAuthenticationUserIdentifier"),
         [service](const IpcValue&) {
             // A missing id is sent as null and an id as text, matching the test in the proxy's
             // watchAuthenticationUserIdentifier.
             return kit::map(service()->watchAuthenticationUserIdentifier(),
                             [](const std::optional<QString>& id) { return id ? text(*id) : IpcValue(); });
         }},
    };
    // Comes last because both finished maps are moved into the channel handler and must not be
    // used afterwards.
    channel_ = std::make_shared<IpcStreamChannelHandler>(context, kAuthServiceChannel, std::move(streams),
                                                         IpcStreamChannelHandler::MethodCalls::answerNull, std::move(answers),
                                                         IpcStreamChannelHandler::OtherStreams::cannotHandle);
}

}  // namespace quillane
