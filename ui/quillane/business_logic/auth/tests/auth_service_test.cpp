// The authentication service's rules over a scripted identity service, on a fake clock.
#include "ui/quillane/business_logic/auth/auth_provider.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"

#include "kit/async/detached.h"
#include "kit/async/fake_clock.h"
#include "kit/async/random.h"

#include <gtest/gtest.h>

#include <deque>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// Answers token reads from a script: each entry a result or a provider code to fail with.
class ScriptedProvider final : public AuthProvider {
public:
    // With a non-empty failure the read throws that code; otherwise the result is dereferenced, so
    // it must be set.
    struct Step {
        std::optional<IdTokenResult> result;
        QString failure;
    };
    // Signed in by default; a test resets it to play a signed-out user. It is separate from the
    // changes stream, so resetting it emits nothing.
    std::optional<ProviderUser> user = ProviderUser{QStringLiteral("u1"), QStringLiteral("a@example.com")};
    // Consumed from the front, one entry per read. Once it is empty, further reads fail as
    // network-request-failed, so an empty script plays an offline device.
    std::deque<Step> tokenReads;
    // The forceRefresh flag of each read in order, failed reads included, so its length is the
    // number of attempts.
    std::vector<bool> forcedReads;
    // One code per call, shared by sign-in, create, delete and sign-out. An empty code lets that
    // call succeed, and so does an empty queue.
    std::deque<QString> signInFailures;
    std::vector<QString> calls;
    kit::BehaviorSubject<std::optional<ProviderUser>> changes{std::nullopt};

    QCoro::Task<> initialize() override { co_return; }
    std::optional<ProviderUser> currentUser() const override { return user; }
    kit::Stream<std::optional<ProviderUser>> idTokenChanges() override { return changes.stream(); }
    kit::Stream<std::optional<ProviderUser>> userChanges() override { return changes.stream(); }
    // The flag is recorded before anything can throw. As this is a coroutine, the exceptions
    // surface where the task is awaited, not where it is created.
    QCoro::Task<IdTokenResult> getIdTokenResult(bool forceRefresh) override {
        forcedReads.push_back(forceRefresh);
        if (tokenReads.empty()) throw AuthProviderException(QStringLiteral("network-request-failed"), QStringLiteral("down"));
        Step step = tokenReads.front();
        tokenReads.pop_front();
        if (!step.failure.isEmpty()) throw AuthProviderException(step.failure, QStringLiteral("scripted"));
        co_return std::move(*step.result);
    }
    bool isSignInWithEmailLink(const QString&) const override { return true; }
    QCoro::Task<> signInWithEmailLink(QString, QString) override { co_await signIn(QStringLiteral("link")); }
    QCoro::Task<> signInWithEmailAndPassword(QString, QString) override { co_await signIn(QStringLiteral("password")); }
    QCoro::Task<> createUserWithEmailAndPassword(QString, QString) override { co_await signIn(QStringLiteral("create")); }
    QCoro::Task<> deleteUser() override { co_await signIn(QStringLiteral("delete")); }
    QCoro::Task<> signOut() override { co_await signIn(QStringLiteral("signOut")); }

private:
    // Common path of the calls that change the user: the name is noted first, so a refused call
    // still shows in calls, then the next scripted code decides the outcome. It leaves user
    // untouched, so a test sets that itself.
    QCoro::Task<> signIn(QString call) {
        calls.push_back(call);
        if (!signInFailures.empty()) {
            const QString code = signInFailures.front();
            signInFailures.pop_front();
            if (!code.isEmpty()) throw AuthProviderException(code, QStringLiteral("scripted"));
        }
        co_return;
    }
};

class AuthServiceTest : public ::testing::Test {
protected:
    // Starts the task and then moves the fake clock in steps of one second, at most 100, until it
    // ends, so waits between retries pass without real time. The outcome comes back as a pair: the
    // value on success, the exception otherwise. The inner lambda captures nothing and takes its
    // state as parameters, because a coroutine's captures would die with the temporary lambda.
    template <class T>
    std::pair<std::optional<T>, std::exception_ptr> run(QCoro::Task<T> task) {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        kit::startDetached([](QCoro::Task<T> inner, std::optional<T>& v, std::exception_ptr& e, bool& d) -> QCoro::Task<> {
            try {
                v = co_await inner;
            } catch (...) {
                e = std::current_exception();
            }
            d = true;
        }(std::move(task), value, error, done));
        for (int i = 0; i < 100 && !done; ++i) clock.elapse(1s);
        EXPECT_TRUE(done);
        return {value, error};
    }
    // An optional of void cannot exist, so the task is wrapped in one that yields true. Only the
    // error is returned, and a null pointer means success.
    std::exception_ptr runVoid(QCoro::Task<> task) {
        return run([](QCoro::Task<> inner) -> QCoro::Task<bool> {
                   co_await std::move(inner);
                   co_return true;
               }(std::move(task)))
            .second;
    }
    // Expiry is counted from the fake clock in microseconds: -1s gives now minus 1,000,000, a
    // token already expired, and 3600s gives one good for an hour.
    IdTokenResult token(const char* text, std::chrono::seconds fromNow) {
        return IdTokenResult{QString::fromLatin1(text), clock.nowMicros() + kit::Micros(fromNow).count(), kPasswordProvider};
    }

    kit::FakeClock clock;
    // Declared ahead of the service, so it is in place when the service is built and is taken down
    // after the service is gone.
    kit::ClockScope scope{clock, clock};
    // A fixed seed makes random draws repeat from run to run.
    kit::SeededRandom seeded{3};
    kit::RandomScope randomScope{seeded};
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    std::shared_ptr<testing::RecordingReports> reports = std::make_shared<testing::RecordingReports>();
    // Google and e-mail link are listed as supported and Apple is not; the test of the two
    // providers without a flow relies on that difference.
    FirebaseAuthService service{{SignInMethodType::google, SignInMethodType::emailLink}, QStringLiteral("http://127.0.0.1:9/app"), provider, reports};
};

// Tells whether the error is an E or derives from it. A null pointer, meaning success, gives
// false, as does an exception of another type.
template <class E>
bool failedWith(const std::exception_ptr& error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const E&) {
        return true;
    } catch (...) {
    }
    return false;
}

TEST_F(AuthServiceTest, AnExpiredTokenIsRefreshedOnceAndStillExpiredFails) {
    // The first read returns an expired token, which makes the service read once more with a
    // forced refresh; the second token is good for an hour and is the one handed out.
    provider->tokenReads = {{token("old", -1s), {}}, {token("fresh", 3600s), {}}};
    EXPECT_EQ(run(service.getToken()).first, QStringLiteral("fresh"));
    EXPECT_EQ(provider->forcedReads, (std::vector<bool>{false, true}));
    EXPECT_EQ(reports->breadcrumbs, std::vector<QString>{QStringLiteral("FirebaseAuthService#getToken: Token is expired. Force refresh.")});

    // When the forced read also returns an expired token the service gives up with its own
    // exception instead of asking a third time.
    provider->tokenReads = {{token("old", -1s), {}}, {token("older", -1s), {}}};
    EXPECT_TRUE(failedWith<PastTokenExpirationTimeException>(run(service.getToken()).second));
}

TEST_F(AuthServiceTest, OfflineReadsTryThreeTimesTwiceThenFail) {
    // No script means every read fails as unreachable. The flags then show two rounds of three
    // attempts, plain reads first and forced ones after, six in all.
    provider->tokenReads.clear();
    const auto [token, error] = run(service.getToken());
    EXPECT_TRUE(failedWith<FailedToGetAuthTokenException>(error));
    EXPECT_EQ(provider->forcedReads, (std::vector<bool>{false, false, false, true, true, true}));
    // A signed-out user has no token at all.
    provider->user.reset();
    // Fails as unauthenticated, not as a failed read, so callers can tell a signed-out user from a
    // broken connection.
    EXPECT_TRUE(failedWith<UserUnauthenticatedException>(run(service.getToken()).second));
}

TEST_F(AuthServiceTest, TheStateIsUnknownOnlyWhenTheServiceCannotBeReached) {
    // One entry per call below. The state read does not retry as getToken does: a second attempt
    // in the first call would have eaten the entry meant for the second.
    provider->tokenReads = {{std::nullopt, QStringLiteral("network-request-failed")},
                            {std::nullopt, QStringLiteral("user-token-expired")},
                            {token("t", 600s), {}}};
    EXPECT_EQ(run(service.getAuthenticationState()).first, AuthenticationState(AuthenticationStateUnknown{}));
    EXPECT_EQ(run(service.getAuthenticationState()).first, AuthenticationState(Unauthenticated{}));
    // The token helper stamps the password provider on its tokens, and that provider maps to the
    // e-mail link method.
    EXPECT_EQ(run(service.getAuthenticationState()).first, AuthenticationState(Authenticated{SignInMethodType::emailLink}));
    // Three calls, two of them over failed reads, leave two breadcrumbs.
    EXPECT_EQ(reports->breadcrumbs.size(), 2u);
    provider->user.reset();
    // The script is used up, so a token read here would fail as unreachable and give the unknown
    // state. Getting Unauthenticated shows that a missing user is settled before any read.
    EXPECT_EQ(run(service.getAuthenticationState()).first, AuthenticationState(Unauthenticated{}));
}

TEST_F(AuthServiceTest, LinkFailuresMapByCode) {
    // Three codes have an exception type of their own, while an unreachable service is reported
    // through the general AuthenticationException.
    const std::vector<std::pair<QString, std::function<bool(const std::exception_ptr&)>>> table{
        {QStringLiteral("expired-action-code"), failedWith<EmailLinkExpiredException>},
        {QStringLiteral("invalid-email"), failedWith<InvalidEmailException>},
        {QStringLiteral("user-disabled"), failedWith<UserDisabledException>},
        {QStringLiteral("network-request-failed"), failedWith<AuthenticationException>},
    };
    for (const auto& [code, check] : table) {
        // Assigning replaces the whole queue, so each row starts with exactly its own code.
        provider->signInFailures = {code};
        EXPECT_TRUE(check(runVoid(service.loginWithEmailLink(QStringLiteral("a@example.com"), QStringLiteral("l"))))) << code.toStdString();
    }
}

TEST_F(AuthServiceTest, PasswordSignInCreatesAMissingUserAndFailsOnOtherRefusals) {
    // Only the first call is refused. The service then creates the user and signs in again, which
    // gives the sequence password, create, password.
    provider->signInFailures = {QStringLiteral("user-not-found")};
    EXPECT_FALSE(runVoid(service.loginWithEmailAndPassword(QStringLiteral("a@example.com"), QStringLiteral("pw"))));
    EXPECT_EQ(provider->calls, (std::vector<QString>{QStringLiteral("password"), QStringLiteral("create"), QStringLiteral("password")}));
    // A wrong password is a failed sign-in, never a quiet success.
    provider->signInFailures = {QStringLiteral("wrong-password")};
    const auto error = runVoid(service.loginWithEmailAndPassword(QStringLiteral("a@example.com"), QStringLiteral("bad")));
    ASSERT_TRUE(failedWith<AuthenticationException>(error));
    try {
        std::rethrow_exception(error);
    } catch (const AuthenticationException& e) {
        // The provider's code has to survive the wrapping, as the text is where a reader of the
        // failure finds it.
        EXPECT_TRUE(e.message().contains(QStringLiteral("wrong-password"))) << e.message().toStdString();
    }
}

TEST_F(AuthServiceTest, GoogleAndAppleHaveNoFlowHere) {
    // Being listed as supported does not give the service a flow: Google is in the list and the
    // login still fails. Its SignInUnavailableException arrives as the cause of an
    // AuthenticationException, whereas Apple's below arrives unwrapped.
    const auto google = runVoid(service.loginWithGoogle());
    ASSERT_TRUE(failedWith<AuthenticationException>(google));
    try {
        std::rethrow_exception(google);
    } catch (const AuthenticationException& e) {
        EXPECT_TRUE(failedWith<SignInUnavailableException>(e.cause()));
    }
    EXPECT_TRUE(failedWith<SignInUnavailableException>(runVoid(service.loginWithApple())));
    EXPECT_TRUE(service.supportsSignInMethod(SignInMethodType::google));
    EXPECT_FALSE(service.supportsSignInMethod(SignInMethodType::apple));
}

TEST_F(AuthServiceTest, ARefusedDeleteIsAWarningWithoutTheAddress) {
    provider->signInFailures = {QStringLiteral("requires-recent-login")};
    // The identity service wants a recent sign-in before it deletes; that refusal is swallowed and
    // only reported.
    EXPECT_FALSE(runVoid(service.deleteUser()));
    ASSERT_EQ(reports->warnings.size(), 1u);
    EXPECT_TRUE(reports->warnings[0].startsWith(QStringLiteral("Failed to delete user <redacted>: ")));
    EXPECT_FALSE(reports->warnings[0].contains(QStringLiteral("a@example.com")));
    // The warning ends in a fixed form with the code's hyphens written as spaces.
    EXPECT_TRUE(reports->warnings[0].endsWith(QStringLiteral("firebase|delete user|requires recent login")));
    // A code other than the recent-login one is not swallowed: it reaches the caller as the
    // provider threw it.
    provider->signInFailures = {QStringLiteral("internal-error")};
    EXPECT_TRUE(failedWith<AuthProviderException>(runVoid(service.deleteUser())));
}

}  // namespace
}  // namespace quillane
