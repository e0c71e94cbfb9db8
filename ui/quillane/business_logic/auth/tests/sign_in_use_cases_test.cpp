// The e-mail link's round trip against the stand-in backend: asking for the link, refusals, and
// a sign-in that uses the stored link up.
#include "ui/quillane/business_logic/auth/sign_in_use_cases.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/auth/auth_provider.h"
#include "ui/quillane/business_logic/auth/auth_repository.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_reports.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/di/di_container.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace quillane {
namespace {

using devserver::testing::DevServerProcess;
using kit::testing::awaitNetwork;
using Json = nlohmann::ordered_json;

// Answers as if nobody were signed in. The body has no co_ keyword, so it is a plain function and
// the exception leaves the call itself, not a task. The link requests below go through a backend
// set up with this source.
class NoToken final : public AuthTokenSource {
public:
    QCoro::Task<QString> getToken() override { throw UserUnauthenticatedException(); }
};

class SignInUseCasesTest : public ::testing::Test {
protected:
    // The order matters: the server must run before its address is read, and the token source and
    // the reports are registered before the backend is built from the registry.
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
        registry.registerSingleton<AuthTokenSource>(std::make_shared<NoToken>());
        registry.registerSingleton<ErrorReportingService>(reports);
        backend = createZynBackend(registry, httpClientFactory(), QUrl(server.baseUrl()));
        // The first test finds these two values again in the request body, as continue_url and
        // api_key.
        send = std::make_shared<SendEmailLinkService>(QStringLiteral("http://app.invalid"), QStringLiteral("web-key"), backend);
    }

    // Gives the task's exception, or null when it succeeded, so a test can check both outcomes
    // without a try block of its own.
    std::exception_ptr failureOf(QCoro::Task<> task) {
        try {
            awaitNetwork(std::move(task));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }
    QString lastMailLink() {
        const QDir outbox(QDir(server.dataDir()).filePath(QStringLiteral("outbox")));
        const QStringList mails = outbox.entryList(QDir::Files, QDir::Name);
        if (mails.isEmpty()) return QString();
        QFile mail(outbox.filePath(mails.back()));
        EXPECT_TRUE(mail.open(QIODevice::ReadOnly));
        return QRegularExpression(QStringLiteral("(http\\S+)")).match(QString::fromUtf8(mail.readAll())).captured(1);
    }

    // Declared first and so destroyed last, after the backend and the services that talk to it.
    DevServerProcess server;
    DIContainer registry;
    std::shared_ptr<testing::RecordingReports> reports = std::make_shared<testing::RecordingReports>();
    std::shared_ptr<ZynBackend> backend;
    std::shared_ptr<SendEmailLinkService> send;
    QTemporaryDir dir;
};

TEST_F(SignInUseCasesTest, TheLinkRequestCarriesTheSettingsAndRefusalsKeepTheirKinds) {
    SendSignInLinkToEmailUseCase ask(send);
    awaitNetwork(ask.call(QStringLiteral("new@example.com")));
    const auto requests = server.control(QStringLiteral("requests"), Json{{"clear", true}}).json()["requests"];
    // Exactly one request also shows that building the backend and the use case sends nothing by
    // itself.
    ASSERT_EQ(requests.size(), 1u);
    // Json is the ordered kind, which compares keys in their order too, so these stand in the
    // order in which the EMailSignIn model lists its fields.
    EXPECT_EQ(requests[0]["body"],
              (Json{{"api_key", "web-key"}, {"continue_url", "http://app.invalid"}, {"email", "new@example.com"}, {"environment", "macOS"}}));
    EXPECT_TRUE(lastMailLink().contains(QStringLiteral("new"))) << lastMailLink().toStdString();

    server.control(QStringLiteral("allow-list"), Json{{"emails", Json::array({"new@example.com"})}});
    const auto refused = failureOf(ask.call(QStringLiteral("stranger@example.com")));
    ASSERT_TRUE(refused);
    EXPECT_THROW(std::rethrow_exception(refused), UserNotOnAllowedListException);

    // The address below is on the allow list, so the failure comes from this fault and not from a
    // refusal.
    server.control(QStringLiteral("rest-fault"), Json{{"path", "/send-sign-in-email"}, {"status", 500}, {"message", "mailer down"}});
    const auto failed = failureOf(ask.call(QStringLiteral("new@example.com")));
    ASSERT_TRUE(failed);
    try {
        std::rethrow_exception(failed);
    } catch (const SendEmailLinkFailedException& e) {
        EXPECT_TRUE(e.error().contains(QStringLiteral("mailer down"))) << e.error().toStdString();
    } catch (...) {
        ADD_FAILURE() << kit::describeException(failed).toStdString();
    }
}

TEST_F(SignInUseCasesTest, ALinkSignInRemovesTheStoredLink) {
    // One store serves both the provider and the repository, so the session and the stored link
    // share a file.
    auto secrets = std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("secrets.json")));
    auto provider = std::make_shared<BackendAuthProvider>(QUrl(server.baseUrl()), secrets, QStringLiteral("1.0.0+1"));
    awaitNetwork(provider->initialize());
    auto auth = std::make_shared<FirebaseAuthService>(std::set<SignInMethodType>{SignInMethodType::google, SignInMethodType::emailLink},
                                                      QStringLiteral("http://app.invalid"), provider, reports);
    auto preferences = std::make_shared<StreamingPreferences>(std::make_shared<testing::MemoryPreferencesStore>());
    auto repository = std::make_shared<ZynAuthRepository>([] {}, preferences, secrets);

    awaitNetwork(SendSignInLinkToEmailUseCase(send).call(QStringLiteral("new@example.com")));
    // Read right after the request, since a later mail would take its place as the last one.
    const QString link = lastMailLink();
    awaitNetwork(SetLoginEmailUseCase(repository).call(QStringLiteral("new@example.com")));
    awaitNetwork(SetLoginLinkUseCase(repository).call(link));
    EXPECT_TRUE(awaitNetwork(CheckSignInLinkUseCase(auth).call(link)));
    EXPECT_FALSE(SupportsSignInMethodUseCase(auth).call(SignInMethodType::apple));
    // Nobody is signed in yet. The same question after the sign-in gives the address, so the
    // change is the sign-in's doing.
    EXPECT_EQ(awaitNetwork(GetAccountEmailUseCase(auth).call()), std::nullopt);

    const auto email = awaitNetwork(GetLoginEmailUseCase(repository).call());
    // Stops the test here when no address was stored, because the optional is dereferenced below.
    ASSERT_TRUE(email);
    // The screen that made the use case goes while the sign-in is under way (a known account's
    // sign-in replaces it at once): the call ends as it would have.
    auto withLink = std::make_shared<LoginWithEmailLinkUseCase>(auth, repository);
    auto signingIn = withLink->call(*email, link);
    // This was the test's only reference to the use case. A coroutine that still read the use
    // case's members after a suspension would now touch freed memory.
    withLink.reset();
    awaitNetwork(std::move(signingIn));
    EXPECT_EQ(awaitNetwork(GetLoginLinkUseCase(repository).call()), std::nullopt);
    EXPECT_EQ(awaitNetwork(GetAccountEmailUseCase(auth).call()), QStringLiteral("new@example.com"));
    EXPECT_EQ(awaitNetwork(CheckAuthenticationStateUseCase(auth).call()), AuthenticationState(Authenticated{SignInMethodType::emailLink}));
}

// Runs four sign-ins with one link against one server. A refusal removes the stored link, as
// trying it again cannot help; a 503 says nothing about the link, so it stays for another attempt.
TEST_F(SignInUseCasesTest, TheStoredLinkGoesOnceTheServiceRefusedItAndStaysWhileTheServiceCannotBeReached) {
    auto secrets = std::make_shared<FileSecretStore>(dir.filePath(QStringLiteral("secrets.json")));
    auto provider = std::make_shared<BackendAuthProvider>(QUrl(server.baseUrl()), secrets, QStringLiteral("1.0.0+1"));
    awaitNetwork(provider->initialize());
    auto auth = std::make_shared<FirebaseAuthService>(std::set<SignInMethodType>{SignInMethodType::emailLink},
                                                      QStringLiteral("http://app.invalid"), provider, reports);
    auto preferences = std::make_shared<StreamingPreferences>(std::make_shared<testing::MemoryPreferencesStore>());
    auto repository = std::make_shared<ZynAuthRepository>([] {}, preferences, secrets);
    awaitNetwork(SendSignInLinkToEmailUseCase(send).call(QStringLiteral("kept@example.com")));
    const QString link = lastMailLink();
    LoginWithEmailLinkUseCase login(auth, repository);

    // One attempt: before prepares the server, fails and linkKept are the expected outcome, and
    // what names the case in a failure message.
    struct Case {
        const char* what;
        std::function<void()> before;
        const char* email;
        bool fails;
        bool linkKept;
    };
    // The order is part of the test. The 503 has to be spent by the first attempt, since the third
    // succeeds without lifting it. The wrong address costs the stored copy but not the link
    // itself, which the third case still signs in with. That uses it up, so the fourth fails with
    // the same address.
    const Case cases[] = {
        {"no answer", [&] { server.control(QStringLiteral("rest-fault"), Json{{"path", "/sign-in/email-link"}, {"status", 503}}); },
         "kept@example.com", true, true},
        {"another address", [] {}, "other@example.com", true, false},
        {"signed in", [] {}, "kept@example.com", false, false},
        {"used", [] {}, "kept@example.com", true, false},
    };
    for (const auto& c : cases) {
        // Stored anew each round, because the case before may have removed it. The attempt itself
        // gets the link as an argument.
        awaitNetwork(SetLoginLinkUseCase(repository).call(link));
        c.before();
        EXPECT_EQ(failureOf(login.call(QString::fromLatin1(c.email), link)) != nullptr, c.fails) << c.what;
        // Asks the repository and not the use case, so it sees what a later start would find
        // stored.
        EXPECT_EQ(awaitNetwork(GetLoginLinkUseCase(repository).call()).has_value(), c.linkKept) << c.what;
    }
}

}  // namespace
}  // namespace quillane
