/*
 * Drives the integrations service over real HTTP, first against a loopback server with scripted
 * replies and then against a running dev server. The list goes through the generated client below
 * an API root, while details and actions go to full URLs through the action client; both send the
 * same generated headers. A failed list call ends as an empty list, but a failed details or action
 * call throws. The scripted tests set the reply first, await a service call, and then inspect its
 * result, the recorded request and the breadcrumbs.
 */
#include "ui/quillane/business_logic/integrations/integrations_http_service.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/url_clients/testing/loopback_http_server.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"
#include "ui/quillane/business_logic/url_clients/url_client_factory.h"
#include "ui/quillane/business_logic/url_clients/url_request_logger.h"

#include <gtest/gtest.h>

namespace quillane::integrations {
namespace {

using kit::testing::awaitNetwork;
using quillane::testing::LoopbackHttpServer;
using quillane::testing::RecordedRequest;
using quillane::testing::ScriptedReply;

// Holds the server and one service wired to it. Members are initialised in the order they are
// declared, and the later ones use the earlier: the server calls the reply, the headers take the
// error recorder, and the service needs them all. Moving one up past something it uses would read
// an object that does not exist yet.
class IntegrationsHttpServiceTest : public ::testing::Test {
protected:
    std::function<ScriptedReply(const RecordedRequest&)> reply = [](const RecordedRequest&) { return ScriptedReply{200, "{}"}; };
    // Looks up the reply member at each request instead of copying it, so a test can assign a new
    // one after the server has been built.
    LoopbackHttpServer server{[this](const RecordedRequest& r) { return reply(r); }};
    std::shared_ptr<quillane::testing::RecordingErrorReporting> errors = std::make_shared<quillane::testing::RecordingErrorReporting>();
    // The token comes from a coroutine, as it would from a real sign-in. The tests find it in the
    // request as "Bearer tok" and find the version string in the release header.
    std::shared_ptr<HttpRequestHeadersGenerator> headers = std::make_shared<HttpRequestHeadersGenerator>(
        []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok"); }, QStringLiteral("3.1.0+77"), errors);
    // Kept as a member because the list test looks into it after the client has used it.
    std::shared_ptr<GeneratedMapping> mapping = std::make_shared<GeneratedMapping>();
    // The list client gets the "/api" root and appends its own path. The action client gets no
    // root, since its calls are given complete URLs.
    IntegrationsHttpService service{
        IntegrationsApi::create(createGeneratedRestClient(server.url(QStringLiteral("/api")), headers, errors, mapping)),
        std::make_shared<IntegrationActionApiClient>(std::make_shared<UrlClientFactory>(headers, QSet<QString>{}),
                                                     std::make_shared<UrlRequestLogger>(errors))};

    QString url(const char* path) const { return server.url(QString::fromLatin1(path)).toString(); }
    // Needs at least one recorded request, because back() on an empty list is undefined.
    const RecordedRequest& last() const { return server.requests().back(); }
};

TEST_F(IntegrationsHttpServiceTest, TheListComesOnlyFromATwoHundredWithABody) {
    // The list's path is fixed, so the flags in the query choose which answer comes back.
    reply = [](const RecordedRequest& r) {
        if (r.query == QStringLiteral("active_flags=fail")) return ScriptedReply{500, R"({"error":"down"})"};
        if (r.query == QStringLiteral("active_flags=empty")) return ScriptedReply{200, {}};
        if (r.query == QStringLiteral("active_flags=created")) return ScriptedReply{201, R"([{"id":"x"}])"};
        return ScriptedReply{200, R"([{"id":"linear","connected_accounts":1.0,"integration_url":"https://i.example.com/linear"},null,{"id":"github"}])"};
    };
    const auto list = awaitNetwork(service.getIntegrations(joinActiveFlagKeys({QStringLiteral("talk"), QStringLiteral("meetings")})));
    EXPECT_EQ(last().path, QStringLiteral("/api/internal/integrations"));
    // The keys are joined with a comma, and the comma goes out as it is, not percent-encoded.
    EXPECT_EQ(last().query, QStringLiteral("active_flags=talk,meetings"));
    EXPECT_EQ(last().header("X-Custom-Bearer"), QByteArray("Bearer tok"));
    // The body has three entries, one of them null. The null is left out, so the second item here
    // is the third in the body.
    ASSERT_EQ(list.size(), 2u);
    EXPECT_TRUE(mapping->contains<Integration>());
    EXPECT_EQ(list[0].connectedAccounts, 1);
    EXPECT_EQ(list[1].id, QStringLiteral("github"));

    // A 500, a 200 without a body and a 201 with a perfectly readable list all give an empty list
    // and no exception. A caller therefore cannot tell a failure from a user who has no
    // integrations.
    for (const char* flags : {"fail", "empty", "created"}) {
        EXPECT_TRUE(awaitNetwork(service.getIntegrations(QString::fromLatin1(flags))).empty()) << flags;
    }
    // The generated operation leaves the parameter out when it has no value.
    awaitNetwork(IntegrationsApi(createGeneratedRestClient(server.url(), headers, errors, mapping)).internalIntegrationsGet());
    EXPECT_EQ(last().query, QString());
}

TEST_F(IntegrationsHttpServiceTest, DetailsComeFromTheIntegrationUrlWithTheActiveFlags) {
    // The service is handed the URL for details, so here the path chooses the answer.
    reply = [](const RecordedRequest& r) {
        if (r.path == QStringLiteral("/gone")) return ScriptedReply{404, R"({"error":"no such integration"})"};
        if (r.path == QStringLiteral("/no-content")) return ScriptedReply{204, {}};
        // The body is a JSON string whose content is itself JSON. The service has to decode it
        // twice to reach the id "text".
        if (r.path == QStringLiteral("/as-text")) return ScriptedReply{200, R"("{\"id\":\"text\"}")"};
        return ScriptedReply{200, R"({"id":"linear","settings_url":"https://i.example.com/linear/settings"})",
                             {{"Content-Type", "application/json"}}};
    };
    const auto details = awaitNetwork(service.getIntegration(QStringLiteral("a,b"), url("/details/linear?lang=en&active_flags=old")));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->id, QStringLiteral("linear"));
    EXPECT_EQ(details->settingsUrl, QStringLiteral("https://i.example.com/linear/settings"));
    // The URL already carried active_flags=old. That value is replaced by a,b instead of being
    // sent twice, and the unrelated lang parameter stays.
    EXPECT_EQ(last().query, QStringLiteral("lang=en&active_flags=a,b"));
    EXPECT_EQ(last().header("X-Custom-Release-Version"), QByteArray("3.1.0+77"));
    // One request at a URL leaves one breadcrumb, which carries the status code.
    ASSERT_EQ(errors->breadcrumbs.size(), 1u);
    EXPECT_EQ(errors->breadcrumbs[0].category, QStringLiteral("url"));
    EXPECT_EQ((*errors->breadcrumbs[0].data)["status_code"], 200);

    EXPECT_EQ(awaitNetwork(service.getIntegration(QStringLiteral(""), url("/as-text")))->id, QStringLiteral("text"));
    // A 204 is a success without details, so the result is empty and nothing is thrown.
    EXPECT_FALSE(awaitNetwork(service.getIntegration(QStringLiteral("a"), url("/no-content"))));
    // An action opened without flags still names the parameter, bare.
    awaitNetwork(service.getAction(url("/action")));
    EXPECT_EQ(last().query, QStringLiteral("active_flags"));

    // Cleared so that the checks below see only what the failing call adds. The 404 reaches the
    // caller as an exception and leaves neither a breadcrumb nor a report.
    errors->breadcrumbs.clear();
    EXPECT_THROW(awaitNetwork(service.getIntegration(QStringLiteral("a"), url("/gone"))), UrlResponseException);
    EXPECT_TRUE(errors->breadcrumbs.empty());
    EXPECT_TRUE(errors->reports.empty());
}

TEST_F(IntegrationsHttpServiceTest, ActionsAndSettingChangesSendTheirMethodAndBody) {
    reply = [](const RecordedRequest& r) {
        // Comes before the path checks, so a DELETE gets 204 whatever its path is.
        if (r.method == "DELETE") return ScriptedReply{204, {}};
        if (r.path == QStringLiteral("/accepted")) return ScriptedReply{202, R"({"ignored":true})"};
        if (r.path == QStringLiteral("/list")) return ScriptedReply{200, "[1,2]"};
        if (r.path == QStringLiteral("/html")) return ScriptedReply{201, "<html>ok</html>"};
        return ScriptedReply{201, R"({"saved":true})"};
    };
    const auto saved = awaitNetwork(service.postAction(url("/settings"), settingChangeBody(QStringLiteral("s1"), QStringLiteral("on"))));
    // A JSON object in a 201 answer is handed back to the caller.
    EXPECT_EQ(saved, kit::Json({{"saved", true}}));
    EXPECT_EQ(last().method, QByteArray("POST"));
    EXPECT_EQ(last().body, QByteArray(R"({"key":"s1","value":"on"})"));
    EXPECT_EQ(last().header("Content-Type"), QByteArray("application/json"));

    awaitNetwork(service.postAction(url("/connect")));
    // Without a body argument the POST is sent empty, not with an empty object.
    EXPECT_TRUE(last().body.isEmpty());
    // Three answers that succeed but give no result: a 202 even though it carries an object, a
    // list where an object is wanted, and text that is not JSON.
    for (const char* path : {"/accepted", "/list", "/html"}) EXPECT_FALSE(awaitNetwork(service.postAction(url(path)))) << path;

    awaitNetwork(service.deleteAction(url("/accounts/a1")));
    EXPECT_EQ(last().method, QByteArray("DELETE"));
    EXPECT_EQ(last().path, QStringLiteral("/accounts/a1"));
    // One breadcrumb for each request so far: the setting change, the connect, the three paths in
    // the loop and the delete.
    EXPECT_EQ(errors->breadcrumbs.size(), 6u);
}

TEST_F(IntegrationsHttpServiceTest, ActionUrlsOtherThanHttpAndHttpsAreRefused) {
    // Used only by the last call, which starts at an http address and is then sent on to another
    // scheme.
    reply = [](const RecordedRequest&) { return ScriptedReply{302, {}, {{"Location", "smb://fileserver/share"}}}; };
    for (const char* bad : {"file:///home/alice/.ssh/id_rsa", "javascript:alert(1)", "quillane://open", "not a url at all"}) {
        EXPECT_THROW(awaitNetwork(service.postAction(QString::fromLatin1(bad))), kit::ArgumentError) << bad;
        EXPECT_THROW(awaitNetwork(service.deleteAction(QString::fromLatin1(bad))), kit::ArgumentError) << bad;
    }
    // The refusals came before anything was sent. The bad addresses do not point at this server,
    // but the count also gives the redirect check below a clean start from zero.
    EXPECT_TRUE(server.requests().empty());
    // The first address is acceptable, so the request does go out; it is the target of the
    // redirect that is refused, with an exception of its own type.
    EXPECT_THROW(awaitNetwork(service.postAction(url("/redirects-away"))), UrlRedirectException);
    EXPECT_EQ(server.requests().size(), 1u);
}

// The whole flow against the stand-in backend: the list below the API's root, the details at
// the integration's URL, a setting change at the details' "settings_url" and the disconnect
// action of the connected account.
TEST(IntegrationsAgainstDevServer, ListsReadsChangesAndDisconnects) {
    devserver::testing::DevServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    const auto alice = server.mintToken(QStringLiteral("alice@example.com"));
    ASSERT_TRUE(alice);
    const QString token = alice->token;
    auto errors = std::make_shared<quillane::testing::RecordingErrorReporting>();
    auto headers = std::make_shared<HttpRequestHeadersGenerator>(
        [token]() -> QCoro::Task<std::optional<QString>> { co_return std::optional(token); }, QStringLiteral("3.1.0+77"), errors);
    // The root ends in "/integrations" and the client adds "/internal/integrations", which gives
    // the doubled path checked at the end.
    IntegrationsHttpService service{
        IntegrationsApi::create(createGeneratedRestClient(QUrl(server.baseUrl() + QStringLiteral("/integrations")), headers, errors,
                                                          std::make_shared<GeneratedMapping>())),
        std::make_shared<IntegrationActionApiClient>(std::make_shared<UrlClientFactory>(headers, QSet<QString>{}),
                                                     std::make_shared<UrlRequestLogger>(errors))};
    const QString flags = joinActiveFlagKeys({QStringLiteral("talk"), QStringLiteral("meetings")});

    const auto list = awaitNetwork(service.getIntegrations(flags));
    ASSERT_EQ(list.size(), 1u);
    ASSERT_TRUE(list[0].integrationUrl);
    // The details address is taken from the list entry and not put together here, just as the
    // later calls use addresses found in the details.
    const auto details = awaitNetwork(service.getIntegration(flags, *list[0].integrationUrl));
    // The lines below dereference these optionals, so the test has to stop here if one is absent.
    ASSERT_TRUE(details && details->settingsUrl && details->connected);
    const auto setting = details->settingsGroups.at(0).settings.at(0);
    EXPECT_EQ(setting.control->value, QStringLiteral("off"));

    const auto saved = awaitNetwork(service.postAction(*details->settingsUrl, settingChangeBody(*setting.id, QStringLiteral("on"))));
    // The server answers with the change it stored. The id read from the details was therefore
    // "two_way".
    EXPECT_EQ(saved, kit::parseJson(std::string_view(R"({"key":"two_way","value":"on"})")));
    // A value the server does not accept comes back as an exception. The details read at the end
    // still show "on", so the refused change left the stored value alone.
    EXPECT_THROW(awaitNetwork(service.postAction(*details->settingsUrl, settingChangeBody(*setting.id, QStringLiteral("maybe")))),
                 UrlResponseException);

    const auto action = details->connected->accounts.at(0).action;
    ASSERT_TRUE(action && action->url);
    EXPECT_EQ(action->method, QStringLiteral("DELETE"));
    awaitNetwork(service.deleteAction(*action->url));
    const auto after = awaitNetwork(service.getIntegration(flags, *list[0].integrationUrl));
    // Disconnecting removes the account but not the integration: its details can still be read,
    // the setting keeps its value, and the list still has the entry with a count of 0.
    EXPECT_TRUE(after->connected->accounts.empty());
    EXPECT_EQ(after->settingsGroups.at(0).settings.at(0).control->value, QStringLiteral("on"));
    EXPECT_EQ(awaitNetwork(service.getIntegrations(flags)).at(0).connectedAccounts, 0);

    // The server's own record of what it received, in order of arrival: the list comes first and
    // the details second, both with the same flags.
    const auto received = server.control(QStringLiteral("requests")).json()["requests"];
    EXPECT_EQ(received[0]["path"], "/integrations/internal/integrations");
    EXPECT_EQ(received[0]["query"], kit::parseJson(std::string_view(R"([["active_flags","talk,meetings"]])")));
    EXPECT_EQ(received[1]["query"], kit::parseJson(std::string_view(R"([["active_flags","talk,meetings"]])")));
    for (const auto& call : received) EXPECT_EQ(call["bearer_user"], alice->userId.toStdString());
    // Only the refused setting change was a failure: thrown, not logged.
    EXPECT_TRUE(errors->reports.empty());
}

}  // namespace
}  // namespace quillane::integrations
