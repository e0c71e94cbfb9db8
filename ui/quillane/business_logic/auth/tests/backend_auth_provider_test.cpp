// The identity client against the stand-in backend's sign-in endpoints.
#include "ui/quillane/business_logic/auth/auth_provider.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/clock.h"
#include "kit/http/testing/await_network.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillane {
namespace {

using devserver::testing::DevServerProcess;
using kit::testing::awaitNetwork;

// Gives each test a server process and a secret file of its own. Providers made within one test
// share that secret file, so a second provider stands for the application after a restart.
class BackendAuthProviderTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
    // server.
    void SetUp() override { ASSERT_TRUE(server.start()) << server.errorString().toStdString(); }

    // Builds a provider over the shared secrets and finishes initialize before handing it out; a
    // session stored earlier is in place from then on, so tests write theirs before calling this.
    std::shared_ptr<BackendAuthProvider> provider() {
        auto made = std::make_shared<BackendAuthProvider>(QUrl(server.baseUrl()), secrets, QStringLiteral("1.0.0+1"));
        awaitNetwork(made->initialize());
        return made;
    }

    // Asks the server for a sign-in mail and picks the link out of the outbox folder. It takes the
    // last file by name, which relies on the names sorting in the order of sending. The pattern
    // captures from the first http up to the next white space.
    QString requestLink(const QString& email) {
        const auto sent = server.request("POST", QStringLiteral("/send-sign-in-email"), DevServerProcess::clientHeaders(),
                                         QByteArray(R"({"email":")") + email.toUtf8() + "\"}");
        EXPECT_EQ(sent.status, 200);
        const QDir outbox(QDir(server.dataDir()).filePath(QStringLiteral("outbox")));
        const QStringList mails = outbox.entryList(QDir::Files, QDir::Name);
        QFile mail(outbox.filePath(mails.back()));
        EXPECT_TRUE(mail.open(QIODevice::ReadOnly));
        return QRegularExpression(QStringLiteral("(http\\S+)")).match(QString::fromUtf8(mail.readAll())).captured(1);
    }

    // Reduces a failure to the provider's code. An exception of another type gives <other>, which
    // equals no code a test expects. The pointer must not be null, as rethrowing a null one is
    // undefined.
    QString codeOf(const std::exception_ptr& error) {
        try {
            std::rethrow_exception(error);
        } catch (const AuthProviderException& e) {
            return e.code();
        } catch (...) {
            return QStringLiteral("<other>");
        }
    }
    // Runs the call and returns its failure code; an empty text means that it did not fail.
    template <class F>
    QString failureCode(F call) {
        try {
            call();
        } catch (...) {
            return codeOf(std::current_exception());
        }
        return QString();
    }

    DevServerProcess server;
    QTemporaryDir dir;
    // Built from the folder's path, so the folder has to be declared first.
    std::shared_ptr<SecretStore> secrets = std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("secrets.json")));
};

TEST_F(BackendAuthProviderTest, ALinkSignsInOnceAndTheSignInSurvivesARestart) {
    const auto identity = provider();
    // Declared before the subscription that writes to it by reference, so it outlives that
    // subscription.
    std::vector<std::optional<ProviderUser>> users;
    auto watching = identity->userChanges().listen([&](const std::optional<ProviderUser>& user) { users.push_back(user); });
    const QString link = requestLink(QStringLiteral("link@example.com"));
    ASSERT_TRUE(identity->isSignInWithEmailLink(link));
    // Having a code parameter is not enough to be taken for a sign-in link.
    EXPECT_FALSE(identity->isSignInWithEmailLink(QStringLiteral("https://example.com/other?code=1")));
    awaitNetwork(identity->signInWithEmailLink(QStringLiteral("link@example.com"), link));
    ASSERT_TRUE(identity->currentUser());
    EXPECT_EQ(identity->currentUser()->email, "link@example.com");
    // One event comes on listening, with nobody signed in yet, and the second is the sign-in
    // itself.
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[1], identity->currentUser());

    // Only the secret store holds the token, privately.
    QFile stored(dir.filePath(QStringLiteral("secrets.json")));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(stored.fileName()).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const auto token = awaitNetwork(identity->getIdTokenResult(false));
    ASSERT_TRUE(token.token);
    EXPECT_EQ(token.signInProvider, QStringLiteral("password"));
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    // The file is read as raw bytes, so this finds the token in the very form it was handed out.
    EXPECT_TRUE(stored.readAll().contains(token.token->toUtf8()));

    // Shares only the secret file with the first provider, so the user it reports was restored
    // from there.
    const auto restarted = provider();
    EXPECT_EQ(restarted->currentUser(), identity->currentUser());
    // A day's token is read as it is: no refresh.
    EXPECT_EQ(awaitNetwork(restarted->getIdTokenResult(false)).token, token.token);

    // The link is used up; the code travels in the failure's text for the sign-in screen.
    EXPECT_EQ(failureCode([&] { awaitNetwork(restarted->signInWithEmailLink(QStringLiteral("link@example.com"), link)); }),
              "invalid-action-code");
    auto reports = std::make_shared<testing::RecordingReports>();
    // Sits on the provider that just refused the link, to follow the same refusal one layer up,
    // where it becomes an AuthenticationException.
    FirebaseAuthService service({SignInMethodType::emailLink}, QString(), restarted, reports);
    try {
        awaitNetwork(service.loginWithEmailLink(QStringLiteral("link@example.com"), link));
        ADD_FAILURE() << "a used link signed in";
    } catch (const AuthenticationException& error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("[auth/invalid-action-code]"))) << error.message().toStdString();
    }

    awaitNetwork(restarted->signOut());
    EXPECT_FALSE(restarted->currentUser());
    // A new provider finds nobody either: signing out removed the stored session and not just the
    // one in memory.
    EXPECT_FALSE(provider()->currentUser());
}

TEST_F(BackendAuthProviderTest, LinksAreKnownByTheirMarkersAndOnlyTheirCodeIsSent) {
    const auto identity = provider();
    const QString link = requestLink(QStringLiteral("forms@example.com"));
    const QString code = QUrlQuery(QUrl(link)).queryItemValue(QStringLiteral("oobCode"));
    const QString appLink = QStringLiteral("quillane://sign-in?mode=signIn&oobCode=") + code;
    // The inner address is percent-encoded whole, so its & becomes %26 and does not split the
    // outer query. The code is thus reachable only by decoding the link parameter and parsing the
    // address inside it.
    const QString wrapped = QStringLiteral("https://app.invalid/open?link=") + QString::fromLatin1(QUrl::toPercentEncoding(
                                                                                 QStringLiteral("https://id.invalid/x?mode=signIn&oobCode=") + code));
    // The two answers are independent: the last case yields the code 1 although it is no sign-in
    // link, and the fourth has a good code but a marker in the wrong case.
    struct Case {
        QString link;
        bool isLink;
        std::optional<QString> code;
    };
    const Case cases[] = {
        {link, true, code},
        {appLink, true, code},
        {wrapped, true, code},
        {QStringLiteral("quillane://sign-in?mode=signin&oobCode=") + code, false, code},  // the marker is case-sensitive
        {QStringLiteral("quillane://sign-in?mode=signIn"), false, std::nullopt},
        {QStringLiteral("https://example.com/other?code=1"), false, QStringLiteral("1")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(identity->isSignInWithEmailLink(c.link), c.isLink) << c.link.toStdString();
        EXPECT_EQ(BackendAuthProvider::codeOfLink(c.link), c.code) << c.link.toStdString();
    }
    // The code in this link is still good; the marker alone makes the provider refuse it, with
    // argument-error.
    EXPECT_EQ(failureCode([&] { awaitNetwork(identity->signInWithEmailLink(QStringLiteral("forms@example.com"), cases[3].link)); }),
              "argument-error");

    // The other refusals keep their codes and their failure kinds.
    server.control(QStringLiteral("requests"), {{"clear", true}});
    auto reports = std::make_shared<testing::RecordingReports>();
    FirebaseAuthService service({SignInMethodType::emailLink}, QString(), identity, reports);
    // The code is good but was sent to another address. This refusal does not use it up, so the
    // next attempt gets as far as the disabled user.
    EXPECT_THROW(awaitNetwork(service.loginWithEmailLink(QStringLiteral("other@example.com"), wrapped)), InvalidEmailException);
    server.control(QStringLiteral("disable-user"), {{"email", "forms@example.com"}});
    EXPECT_THROW(awaitNetwork(service.loginWithEmailLink(QStringLiteral("forms@example.com"), appLink)), UserDisabledException);
    // Returns the requests logged since the clearing above, which is why exactly the two sign-in
    // attempts are expected.
    const auto sent = server.control(QStringLiteral("requests"), {{"clear", true}}).json()["requests"];
    ASSERT_EQ(sent.size(), 2u);
    // The wrapped link went in, yet the body holds only the address and the bare code.
    EXPECT_EQ(sent[0]["body"], (kit::Json{{"email", "other@example.com"}, {"code", code.toStdString()}}));
    EXPECT_FALSE(identity->currentUser());
}

TEST_F(BackendAuthProviderTest, ATokenNearItsEndIsRefreshedAndAnUnreachableServiceSaysSo) {
    // Two minutes of life put the token inside the refresh window, so a read that does not force
    // anything has to renew it.
    const auto minted = server.mintToken(QStringLiteral("soon@example.com"), std::chrono::seconds(120));
    ASSERT_TRUE(minted);
    // Plays a session left by an earlier run. It must be stored before the provider is made, as
    // that is when it is read.
    awaitNetwork(secrets->write(BackendAuthProvider::kSessionKey,
                                QString::fromStdString(kit::dumpJson(kit::Json{{"token", minted->token.toStdString()},
                                                                               {"userId", minted->userId.toStdString()},
                                                                               {"email", "soon@example.com"}}))));
    const auto identity = provider();
    int tokenChanges = 0;
    auto watching = identity->idTokenChanges().listen([&](const std::optional<ProviderUser>&) { ++tokenChanges; });
    const auto refreshed = awaitNetwork(identity->getIdTokenResult(false));
    ASSERT_TRUE(refreshed.token);
    EXPECT_NE(*refreshed.token, minted->token);
    // The new token ends beyond the window; were it inside, each following read would refresh
    // again.
    EXPECT_GT(*refreshed.expirationTime - kit::currentClock().nowMicros(), BackendAuthProvider::kRefreshWindowMicros);
    // One event on listening and one for the refreshed token.
    EXPECT_EQ(tokenChanges, 2);

    server.stop();
    // Forced, because the token just fetched is far from its end and a plain read would return it
    // without asking the service.
    EXPECT_EQ(failureCode([&] { awaitNetwork(identity->getIdTokenResult(true)); }), "network-request-failed");
    // Failing to reach the service says nothing about the sign-in, so the user stays; compare the
    // refused refresh in the next test, which ends it.
    EXPECT_TRUE(identity->currentUser());
}

// A backend that no longer knows the sign-in (the stand-in on an empty data folder) refuses the
// refresh of its token: the sign-in is over, and its user is remembered as refused, also by the
// next start, until forgotten. Ending a sign-in as refused by hand does the same.
TEST_F(BackendAuthProviderTest, ARefusedRefreshEndsTheSignInAndItsUserIsRememberedUntilForgotten) {
    const auto minted = server.mintToken(QStringLiteral("gone@example.com"));
    ASSERT_TRUE(minted);
    // Writes a session as an earlier run would have left it; used twice, each time before a new
    // provider is made.
    const auto storeSession = [&](const devserver::testing::DevServerToken& token) {
        awaitNetwork(secrets->write(BackendAuthProvider::kSessionKey,
                                    QString::fromStdString(kit::dumpJson(kit::Json{{"token", token.token.toStdString()},
                                                                                   {"userId", token.userId.toStdString()},
                                                                                   {"email", "gone@example.com"}}))));
    };
    storeSession(*minted);
    const auto identity = provider();
    EXPECT_FALSE(identity->refusedUserId());
    std::vector<std::optional<ProviderUser>> users;
    auto watching = identity->userChanges().listen([&](const std::optional<ProviderUser>& user) { users.push_back(user); });
    // The server comes back without its data, so it no longer knows the user behind the token that
    // the provider still holds.
    ASSERT_TRUE(server.restartOnEmptyFolder()) << server.errorString().toStdString();
    // The forced read makes the provider go to the server; an answer that refuses the token ends
    // the session, unlike no answer at all.
    EXPECT_EQ(failureCode([&] { awaitNetwork(identity->getIdTokenResult(true)); }), "user-token-expired");
    EXPECT_FALSE(identity->currentUser());
    ASSERT_FALSE(users.empty());
    EXPECT_FALSE(users.back()) << "signed out";
    EXPECT_EQ(identity->refusedUserId(), minted->userId);
    // The session's own entry is gone, so the next start cannot restore it; the refused user is
    // remembered apart from it.
    EXPECT_FALSE(awaitNetwork(secrets->read(BackendAuthProvider::kSessionKey)));

    // The next start knows it, until it is forgotten.
    EXPECT_EQ(provider()->refusedUserId(), minted->userId);
    awaitNetwork(identity->forgetRefusedSession());
    EXPECT_FALSE(identity->refusedUserId());
    // Checked on a new provider as well, since forgetting has to reach the stored copy and not
    // only this object.
    EXPECT_FALSE(provider()->refusedUserId());

    // Ended by hand (the socket refused a fresh token): the same.
    const auto again = server.mintToken(QStringLiteral("gone@example.com"));
    ASSERT_TRUE(again);
    storeSession(*again);
    const auto signedIn = provider();
    ASSERT_TRUE(signedIn->currentUser());
    // No server answer is involved in this ending: the token is freshly minted and the caller
    // declares it refused. The results match those of a refused refresh, in this provider and in
    // the next one.
    awaitNetwork(signedIn->endRefusedSession());
    EXPECT_FALSE(signedIn->currentUser());
    EXPECT_EQ(signedIn->refusedUserId(), again->userId);
    EXPECT_EQ(provider()->refusedUserId(), again->userId);
}

TEST_F(BackendAuthProviderTest, PasswordsSignInAfterTheUserIsCreated) {
    const auto identity = provider();
    // The provider reports a missing account and leaves it at that. Creating one is the service's
    // part, and the same address and password succeed through it below.
    EXPECT_EQ(failureCode([&] {
                  awaitNetwork(identity->signInWithEmailAndPassword(QStringLiteral("pw@example.com"), QStringLiteral("secret-1")));
              }),
              "user-not-found");
    auto reports = std::make_shared<testing::RecordingReports>();
    FirebaseAuthService service({SignInMethodType::emailLink}, QString(), identity, reports);
    awaitNetwork(service.loginWithEmailAndPassword(QStringLiteral("pw@example.com"), QStringLiteral("secret-1")));
    EXPECT_TRUE(awaitNetwork(service.isAuthenticated()));
    // Password and link sign-ins both carry the provider name password, so a password sign-in
    // shows as the e-mail link method.
    EXPECT_EQ(awaitNetwork(service.getAuthenticationState()), AuthenticationState(Authenticated{SignInMethodType::emailLink}));
    // Signed out first, so that the last check tells what the wrong password did and is not
    // answered by the earlier sign-in.
    awaitNetwork(service.logout());
    EXPECT_THROW(awaitNetwork(service.loginWithEmailAndPassword(QStringLiteral("pw@example.com"), QStringLiteral("wrong"))),
                 AuthenticationException);
    EXPECT_FALSE(awaitNetwork(service.isAuthenticated()));
}

TEST(BackendAuthProviderRulesTest, TokensTravelOnlyOverTlsOrToLoopback) {
    // The path need not exist, as building a provider does not fail on it; only the address
    // decides here. No server is needed either, hence a plain TEST.
    auto secrets = std::make_shared<FileSecretStore>(QStringLiteral("/nonexistent/secrets.json"));
    EXPECT_THROW(BackendAuthProvider(QUrl(QStringLiteral("http://example.com")), secrets, QString()), kit::ArgumentError);
    EXPECT_NO_THROW(BackendAuthProvider(QUrl(QStringLiteral("https://example.com")), secrets, QString()));
    EXPECT_NO_THROW(BackendAuthProvider(QUrl(QStringLiteral("http://127.0.0.1:4000")), secrets, QString()));
}

}  // namespace
}  // namespace quillane
