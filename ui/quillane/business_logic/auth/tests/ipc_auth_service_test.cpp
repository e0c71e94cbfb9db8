// The authentication service over the IPC: values cross as text, failures come back typed.
#include "ui/quillane/business_logic/auth/ipc_auth_service.h"

#include "ui/quillane/business_logic/auth/sign_in_use_cases.h"

#include "kit/async/publish_subject.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

namespace quillane {
namespace {

// The service on the server's side of the IPC, with fixed answers. The login methods end in
// different ways on purpose, so that a test can tell which failures keep their type on the way
// back. What the tests need to see afterwards goes into calls as text.
class ServerAuth final : public AuthService {
public:
    ServerAuth() : AuthService({SignInMethodType::emailLink}) {}
    std::vector<QString> calls;
    // Fed by the test itself, which adds states by hand once a client is listening.
    kit::PublishSubject<AuthenticationState> states;

    QCoro::Task<bool> isAuthenticated() override { co_return true; }
    QCoro::Task<AuthenticationState> getAuthenticationState() override { co_return Authenticated{SignInMethodType::emailLink}; }
    kit::Stream<AuthenticationState> watchAuthenticationState() override { return states.stream(); }
    kit::Stream<std::optional<QString>> watchAuthenticationUserIdentifier() override { return kit::Stream<std::optional<QString>>::value(std::nullopt); }
    // The co_return after the throw is never reached, but it makes the function a coroutine. The
    // exception is then kept in the returned task and surfaces when that is awaited; without it
    // the throw would leave the call itself.
    QCoro::Task<> loginWithGoogle() override {
        throw AuthenticationException(std::make_exception_ptr(SignInUnavailableException(QStringLiteral("none"))));
        co_return;
    }
    QCoro::Task<> loginWithApple() override {
        throw AppleSignInCsrfTokenInvalidException();
        co_return;
    }
    QCoro::Task<bool> isSignInWithEmailLink(QString link) override { co_return link.startsWith(QLatin1String("http")); }
    QCoro::Task<> loginWithEmailLink(QString email, QString) override {
        calls.push_back(email);
        throw EmailLinkExpiredException();
        co_return;
    }
    QCoro::Task<> loginWithEmailAndPassword(QString email, QString password) override {
        calls.push_back(email + u'/' + password);
        co_return;
    }
    QCoro::Task<std::optional<AuthUser>> getCurrentUser() override { co_return AuthUser{QStringLiteral("a@example.com"), {}, {}}; }
    QCoro::Task<> deleteUser() override { co_return; }
    QCoro::Task<> logout() override {
        calls.push_back(QStringLiteral("logout"));
        co_return;
    }
    // An override hides the base class's declarations of the same name, so the using line below
    // keeps those of AuthService callable through this type.
    QCoro::Task<QString> getToken(bool) override {
        throw UserUnauthenticatedException();
        co_return QString();
    }
    using AuthService::getToken;
};

class IpcAuthServiceTest : public testing::IpcFixture {
protected:
    // Declared before the handler, whose callable reads it, and so destroyed after it. It is not
    // server_, which comes from the fixture's base and is what the handler is attached to.
    std::shared_ptr<ServerAuth> server = std::make_shared<ServerAuth>();
    IpcAuthServiceHandler handler{*server_, [this] { return server; }};
};

// True when the call throws E or a type derived from it. Another exception is swallowed and gives
// false, as does a call that returns normally, so a failed expectation doesn't tell these two
// apart.
template <class E>
bool throws(const std::function<void()>& call) {
    try {
        call();
    } catch (const E&) {
        return true;
    } catch (...) {
    }
    return false;
}

TEST_F(IpcAuthServiceTest, StatesCrossAsTextAndFailuresComeBackTyped) {
    IpcAuthService client(startClient(), {SignInMethodType::emailLink});
    EXPECT_TRUE(await(client.isAuthenticated()));
    EXPECT_EQ(await(client.getAuthenticationState()), AuthenticationState(Authenticated{SignInMethodType::emailLink}));
    EXPECT_EQ(await(client.getCurrentUser())->email, "a@example.com");
    EXPECT_TRUE(await(client.isSignInWithEmailLink(QStringLiteral("http://x"))));
    await(client.loginWithEmailAndPassword(QStringLiteral("a@example.com"), QStringLiteral("pw")));
    EXPECT_EQ(server->calls.back(), "a@example.com/pw");

    EXPECT_TRUE(throws<EmailLinkExpiredException>([&] { await(client.loginWithEmailLink(QStringLiteral("a@example.com"), QStringLiteral("l"))); }));
    // The server wraps a SignInUnavailableException in this one; the check covers the outer type
    // alone.
    EXPECT_TRUE(throws<AuthenticationException>([&] { await(client.loginWithGoogle()); }));
    EXPECT_TRUE(throws<UserUnauthenticatedException>([&] { await(client.getToken()); }));
    // Not restored: it stays the remote failure.
    EXPECT_TRUE(throws<RemoteException>([&] { await(client.loginWithApple()); }));

    // Declared before the subscription that writes to it, so it is still there when the
    // subscription goes.
    std::vector<AuthenticationState> seen;
    auto watching = client.watchAuthenticationState().listen([&](const AuthenticationState& state) { seen.push_back(state); });
    // The request to listen crosses the IPC as well, so it gets its own pump before the first
    // state is added. The second pump brings the states back.
    pump();
    server->states.add(Unauthenticated{});
    server->states.add(AuthenticationStateUnknown{});
    pump();
    EXPECT_EQ(seen, (std::vector<AuthenticationState>{Unauthenticated{}, AuthenticationStateUnknown{}}));
}

// A window's Google sign-in ("Continue with Google"): the signed-in identity goes first, then
// the service's refusal comes back typed. Each step's answer arrives later, over the IPC (the
// window ended with a segmentation fault as the first answer came in).
TEST_F(IpcAuthServiceTest, AWindowsGoogleSignInLeavesTheOldIdentityAndFailsTyped) {
    auto client = std::make_shared<IpcAuthService>(startClient(), std::set<SignInMethodType>{SignInMethodType::emailLink});
    LoginUseCase login(client);
    for (const SignInMethodType method : {SignInMethodType::google, SignInMethodType::apple}) {
        // Without this the second round would still hold the first one's entry and see two
        // logouts.
        server->calls.clear();
        std::exception_ptr failure;
        try {
            await(login.call(method));
        } catch (...) {
            failure = std::current_exception();
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(errorTypeName(failure), method == SignInMethodType::google ? "AuthenticationException" : "RemoteException");
        // The server's Google and Apple methods record nothing, so the one entry shows that the
        // logout ran although the sign-in then failed.
        EXPECT_EQ(server->calls, std::vector<QString>{"logout"});
    }
}

TEST_F(IpcAuthServiceTest, OtherMethodsAnswerNullAndOtherStreamsFail) {
    EngineContext& window = startClient();
    ClientMethodChannel raw(window, kAuthServiceChannel);
    // An unknown method is not an error for the caller: the answer is null. An unknown stream,
    // below, does report an error.
    EXPECT_TRUE(await(raw.invokeMethod(QStringLiteral("nope"))).is_null());
    std::vector<QString> errors;
    auto watching = raw.receiveBroadcastStream(QStringLiteral("nope")).listen([](const IpcValue&) {},
                                                                            [&](std::exception_ptr error) { errors.push_back(errorMessage(error)); });
    pump();
    // An assertion that stops the test, since errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Cannot handle event sink method!"))) << errors[0].toStdString();
}

}  // namespace
}  // namespace quillane
