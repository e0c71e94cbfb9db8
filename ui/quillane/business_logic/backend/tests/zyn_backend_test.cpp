#include "ui/quillane/business_logic/backend/zyn_backend.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/exception.h"
#include "kit/http/testing/await_network.h"
#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_parse.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"
#include "ui/quillane/di/di_container.h"

#include <QUuid>
#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace swagger;
using kit::testing::awaitNetwork;
using Json = nlohmann::ordered_json;

class FixedToken final : public AuthTokenSource {
public:
    std::optional<QString> token;
    QCoro::Task<QString> getToken() override {
        if (!token) throw kit::StateError(QStringLiteral("Nobody is signed in"));
        // A copy: QCoro's return_value moves from any other lvalue it is given.
        QString copy = *token;
        co_return copy;
    }
};

// What one operation answered, in one shape for the table below.
struct Answer {
    int status = 0;
    std::optional<QString> body;  // the decoded body's JSON text
    std::optional<QString> error;
};

template <class T>
Answer answerOf(const RestResponse<T>& response) {
    return {response.statusCode(), restBodyText(response.body), response.error};
}

QString newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

class ZynBackendAgainstDevServer : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new devserver::testing::DevServerProcess();
        ASSERT_TRUE(server_->start()) << server_->errorString().toStdString();
        alice_ = new devserver::testing::DevServerToken(*server_->mintToken(QStringLiteral("alice@example.com")));
    }
    static void TearDownTestSuite() {
        delete alice_;
        delete server_;
    }
    void SetUp() override {
        ASSERT_TRUE(server_->isRunning());
        auth->token = alice_->token;
        // Neither service is given: both come from the registry.
        registry.registerSingleton<AuthTokenSource>(auth);
        registry.registerSingleton<ErrorReportingService>(errors);
        backend = createZynBackend(registry, httpClientFactory(), QUrl(server_->baseUrl()));
        receivedSinceLast();
    }

    // The REST calls the server saw since the last look.
    Json receivedSinceLast() { return server_->control(QStringLiteral("requests"), Json{{"clear", true}}).json()["requests"]; }
    Json lastReceived() {
        auto all = receivedSinceLast();
        EXPECT_EQ(all.size(), 1u) << all.dump();
        return all.empty() ? Json() : all.back();
    }
    static std::string headerOf(const Json& request, const std::string& name) {
        for (const auto& pair : request["headers"]) {
            if (QString::fromStdString(pair[0].get<std::string>()).compare(QString::fromStdString(name), Qt::CaseInsensitive) == 0)
                return pair[1].get<std::string>();
        }
        return {};
    }
    void fault(const char* method, const char* path, int status, std::optional<std::string> body = std::nullopt) {
        Json script{{"method", method}, {"path", path}, {"status", status}};
        if (body) script["body"] = *body;
        ASSERT_EQ(server_->control(QStringLiteral("rest-fault"), script).status, 200);
    }

    static inline devserver::testing::DevServerProcess* server_ = nullptr;
    static inline devserver::testing::DevServerToken* alice_ = nullptr;
    std::shared_ptr<FixedToken> auth = std::make_shared<FixedToken>();
    std::shared_ptr<testing::RecordingErrorReporting> errors = std::make_shared<testing::RecordingErrorReporting>();
    DIContainer registry;
    std::shared_ptr<ZynBackend> backend;
};

// Every endpoint: its method, path, query in order and body as the server received them, with
// the three headers, and the status and model it answered with.
TEST_F(ZynBackendAgainstDevServer, EveryOperationSendsItsRequestAndDecodesItsAnswer) {
    const auto absentTeam = newUuid();
    struct Case {
        const char* what;
        std::function<QCoro::Task<Answer>()> call;
        const char* method;
        std::string path;
        Json query;
        Json body;
        int status;
        std::function<void(const Answer&)> check = [](const Answer&) {};
    };
    const auto run = [](auto task) -> std::function<QCoro::Task<Answer>()> {
        return [task]() -> QCoro::Task<Answer> { co_return answerOf(co_await task()); };
    };
    const auto has = [](const char* text) {
        return [text](const Answer& a) {
            ASSERT_TRUE(a.body);
            EXPECT_TRUE(a.body->contains(QString::fromUtf8(text))) << a.body->toStdString();
        };
    };
    using Ctx = AnalyticsTrackRequest::Context;
    const std::vector<Case> cases = {
        {"analytics", run([&] { return backend->analyticsTrackPost({.anonymousId = "anon", .context = Ctx{.os = Ctx::Os{.name = "macOS"}}, .event = "App Opened"}); }),
         "POST", "/analytics/track", Json::array(),
         kit::parseJson(R"({"anonymous_id":"anon","context":{"app":null,"device":null,"os":{"name":"macOS","version":null},)"
                     R"("user_agent":null,"user_agent_data":null},"event":"App Opened","properties":null})"),
         200, [](const Answer& a) { EXPECT_EQ(a.body, QStringLiteral(R"({"event":"App Opened"})")); }},
        {"sign-in e-mail", run([&] { return backend->sendSignInEmailPost({.apiKey = "k", .continueUrl = "https://app.example.com", .email = "carol@example.com"}); }),
         "POST", "/send-sign-in-email", Json::array(),
         kit::parseJson(R"({"api_key":"k","continue_url":"https://app.example.com","email":"carol@example.com","environment":"macOS"})"), 200,
         has(R"("email":"carol@example.com")")},
        {"account id", run([&] { return backend->accountGet(); }), "GET", "/account", Json::array(), nullptr, 200,
         [&](const Answer& a) { EXPECT_EQ(a.body, QStringLiteral(R"({"uuid":"%1"})").arg(alice_->userId)); }},
        {"create an account that exists", run([&] { return backend->accountPost({.firstName = "Alice", .receiveMarketingEmails = false}); }),
         "POST", "/account", Json::array(),
         kit::parseJson(R"({"devices":[],"first_name":"Alice","last_name":null,"marketing_use_cases":[],"platform":"macOS","receive_marketing_emails":false})"),
         409, [](const Answer& a) { EXPECT_EQ(a.error, QStringLiteral(R"({"error":"the account exists already"})")); }},
        {"account by id", run([&] { return backend->accountsAccountUuidGet(alice_->userId); }), "GET",
         "/accounts/" + alice_->userId.toStdString(), Json::array(), nullptr, 200, has(R"("email":"alice@example.com")")},
        {"invite", run([&] { return backend->accountsInvitePost({.email = "bob@example.com", .scope = "list"}); }), "POST", "/accounts/invite",
         Json::array(), kit::parseJson(R"({"email":"bob@example.com","scope":"list","send_email":false})"), 201, has(R"("uuid":)")},
        {"invite check", run([&] { return backend->accountsInviteGet(QStringLiteral("bob@example.com")); }), "GET", "/accounts/invite",
         kit::parseJson(R"([["email","bob@example.com"]])"), nullptr, 200, has(R"("result_code":"already_invited")")},
        {"search", run([&] { return backend->accountsSearchGet(QStringLiteral("alice@example.com")); }), "GET", "/accounts/search",
         kit::parseJson(R"([["email","alice@example.com"]])"), nullptr, 200, has(R"("email":"alice@example.com")")},
        {"user hash", run([&] { return backend->accountHashGet(QStringLiteral("web")); }), "GET", "/account/hash",
         kit::parseJson(R"([["platform","web"]])"), nullptr, 200, has(R"("platform":"web","user_hash":)")},
        {"favicon unknown", run([&] { return backend->favIconDomainGet(QStringLiteral("example.com")); }), "GET", "/fav-icon/example.com",
         Json::array(), nullptr, 404,
         [](const Answer& a) {
             EXPECT_FALSE(a.body);
             ASSERT_TRUE(a.error);
             EXPECT_TRUE(a.error->contains(QStringLiteral("no favicon known for example.com"))) << a.error->toStdString();
         }},
        {"source app", run([&] { return backend->sourceAppsIdentifierGet(QStringLiteral("com.apple.mail")); }), "GET",
         "/source_apps/com.apple.mail", Json::array(), nullptr, 200, has(R"("platforms":[{"ids":["com.apple.mail"],"platform":"macos"}])")},
        {"all source apps, untyped", run([&] { return backend->sourceAppsGet(); }), "GET", "/source_apps", kit::parseJson(R"([["expand","true"]])"),
         nullptr, 200, has(R"([{"app_icons":)")},
        {"predefined images", run([&] { return backend->predefinedImagesGet(); }), "GET", "/predefined-images", Json::array(), nullptr, 200,
         has(R"("mime_type":"image/svg+xml")")},
        {"task short link", run([&] { return backend->shortLinkTasksTaskUuidGet(QStringLiteral("t-1")); }), "GET", "/short-link/tasks/t-1",
         Json::array(), nullptr, 404},
        {"list short link", run([&] { return backend->shortLinkListListUuidGet(QStringLiteral("l-1")); }), "GET", "/short-link/list/l-1",
         Json::array(), nullptr, 404},
        {"team cover", run([&] { return backend->teamsUnsplashCoverImageTeamUuidPut({.photoId = "abc"}, absentTeam); }), "PUT",
         "/teams/unsplash-cover-image/" + absentTeam.toStdString(), Json::array(), kit::parseJson(R"({"photo_id":"abc"})"), 404},
        {"list cover", run([&] { return backend->listsUnsplashCoverImageListUuidPut({.photoId = "abc"}, absentTeam); }), "PUT",
         "/lists/unsplash-cover-image/" + absentTeam.toStdString(), Json::array(), kit::parseJson(R"({"photo_id":"abc"})"), 404},
        {"photo search page 3", run([&] { return backend->unsplashSearchGet(QStringLiteral("red fox"), 3); }), "GET", "/unsplash/search",
         kit::parseJson(R"([["term","red fox"],["page","3"],["per_page","30"]])"), nullptr, 200,
         [](const Answer& a) { EXPECT_EQ(a.body, QStringLiteral(R"({"page":3,"totalPages":0,"unsplashPhotosList":[]})")); }},
        {"feedback board", run([&] { return backend->frillGet(QStringLiteral("https://board.example.com/roadmap")); }), "GET", "/frill",
         kit::parseJson(R"([["redirect","https://board.example.com/roadmap"]])"), nullptr, 200, has(R"({"url":"http://127.0.0.1:)")},
        {"rejected change", run([&] { return backend->deltaDocumentsErrorPatch({.clientState = Json{{"version", 3}}, .errorId = "e1"}); }), "PATCH",
         "/delta-documents/error", Json::array(), kit::parseJson(R"({"client_attempted_update":null,"client_state":{"version":3},"error_id":"e1"})"),
         200, [](const Answer& a) { EXPECT_EQ(a.body, QStringLiteral("{}")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Answer answer = awaitNetwork(c.call());
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.error.has_value(), c.status >= 300);
        c.check(answer);
        const Json sent = lastReceived();
        EXPECT_EQ(sent["method"], c.method);
        EXPECT_EQ(sent["path"], c.path);
        EXPECT_EQ(sent["query"], c.query);
        EXPECT_EQ(sent["body"], c.body);
        EXPECT_EQ(headerOf(sent, "accept"), "application/json");
        EXPECT_EQ(headerOf(sent, "x-custom-bearer"), "Bearer <redacted>");
        EXPECT_EQ(sent["bearer_user"], alice_->userId.toStdString());
        EXPECT_FALSE(headerOf(sent, "x-custom-release-version").empty());
        if (!c.body.is_null()) {
            EXPECT_EQ(headerOf(sent, "content-type"), "application/json");
        }
    }
    // Every typed operation registered its response model's factory in the engine's mapping.
    const auto mapping = engineGeneratedMapping(registry);
    EXPECT_TRUE(mapping->contains<AccountCreated>());
    EXPECT_TRUE(mapping->contains<PredefinedImage>());
    EXPECT_TRUE(mapping->contains<ListCoverImageChangedEvent>());
    EXPECT_EQ(mapping->size(), 16u);
    // Each error status was logged as a failed response with its path and status.
    std::vector<QStringList> failed;
    for (const auto& report : errors->reports) failed.push_back(report.fingerprint);
    EXPECT_EQ(failed.front(), (QStringList{"http", "/account", "409"}));
    EXPECT_EQ(failed.size(), 6u);
    for (const auto& report : errors->reports) {
        EXPECT_FALSE(report.text.contains(QStringLiteral("alice@example.com"))) << report.text.toStdString();
    }
}

// Statuses the server is scripted to give: an error keeps its text, a 2xx without a body has
// neither body nor error, an unreadable 2xx body fails the operation.
TEST_F(ZynBackendAgainstDevServer, ScriptedStatusesAreAnswersAndOnlyUnreadableBodiesFail) {
    fault("GET", "/account", 200, "");
    const auto empty = awaitNetwork(backend->accountGet());
    EXPECT_EQ(empty.statusCode(), 200);
    EXPECT_FALSE(empty.body);
    EXPECT_FALSE(empty.error);

    fault("POST", "/account", 201, R"({"redirect_user_to":"/welcome","uuid":"u9"})");
    const auto created = awaitNetwork(backend->accountPost({}));
    EXPECT_EQ(created.statusCode(), 201);
    EXPECT_EQ(created.body, (AccountCreated{.redirectUserTo = "/welcome", .uuid = "u9"}));

    fault("POST", "/account", 500, R"({"error":"down"})");
    const auto down = awaitNetwork(backend->accountPost({}));
    EXPECT_EQ(down.statusCode(), 500);
    EXPECT_FALSE(down.body);
    EXPECT_EQ(down.error, QStringLiteral(R"({"error":"down"})"));

    fault("GET", "/predefined-images", 200, R"([null,{"uuid":"i1","size":10.0},null])");
    const auto images = awaitNetwork(backend->predefinedImagesGet());
    ASSERT_TRUE(images.body);
    ASSERT_EQ(images.body->size(), 1u);
    EXPECT_EQ(images.body->at(0).size, 10);

    fault("GET", "/source_apps/x", 200, "not json");
    EXPECT_THROW(awaitNetwork(backend->sourceAppsIdentifierGet(QStringLiteral("x"))), kit::FormatException);
    fault("GET", "/fav-icon/example.com", 200, R"({"url":5})");
    EXPECT_THROW(awaitNetwork(backend->favIconDomainGet(QStringLiteral("example.com"))), kit::CheckedFromJsonException);
    receivedSinceLast();
}

// Nobody signed in: the request goes without a bearer, and the failure to get a token is
// reported once per request.
TEST_F(ZynBackendAgainstDevServer, WithoutATokenTheBearerIsLeftOutAndTheFailureReported) {
    auth->token.reset();
    const auto answer = awaitNetwork(backend->accountHashGet(QStringLiteral("web")));
    EXPECT_EQ(answer.statusCode(), 401);
    const Json sent = lastReceived();
    EXPECT_EQ(headerOf(sent, "x-custom-bearer"), "");
    EXPECT_EQ(headerOf(sent, "accept"), "application/json");
    ASSERT_EQ(errors->reports.size(), 2u);
    EXPECT_EQ(errors->reports[0].fingerprint, (QStringList{"HttpRequestHeadersGenerator", "getToken"}));
    EXPECT_EQ(errors->reports[1].fingerprint, (QStringList{"http", "/account/hash", "401"}));
}

// The backend's base URL is a setting: https, or http only on loopback.
TEST(ZynBackendSetUp, APlainHttpBackendOffLoopbackIsRefused) {
    DIContainer registry;
    registry.registerSingleton<AuthTokenSource>(std::make_shared<FixedToken>());
    registry.registerSingleton<ErrorReportingService>(std::make_shared<testing::RecordingErrorReporting>());
    EXPECT_THROW(createZynBackend(registry, httpClientFactory(), QUrl(QStringLiteral("http://api.example.com"))), kit::ArgumentError);
    EXPECT_NO_THROW(createZynBackend(registry, httpClientFactory(), QUrl(QStringLiteral("https://api.example.com"))));
    // The other generated clients take the same defaults from the registry and share its mapping.
    const auto powers = createGeneratedRestClient(registry, QUrl(QStringLiteral("https://powers.example.com/v1")));
    EXPECT_EQ(&powers->converter().mapping(), engineGeneratedMapping(registry).get());
    EXPECT_THROW(createGeneratedRestClient(registry, QUrl(QStringLiteral("http://powers.example.com"))), kit::ArgumentError);
}

}  // namespace
}  // namespace quillane
