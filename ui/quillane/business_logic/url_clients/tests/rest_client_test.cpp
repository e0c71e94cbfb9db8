/*
 * Checks RestClient at three depths: turning a finished kit::HttpResponse into a typed answer,
 * resolving a path below the base URL, and whole exchanges with a loopback server. The first two
 * work on plain values and send nothing. The last runs requests through the header generator and
 * the client's logging, then compares what the server recorded with what the shared error recorder
 * holds.
 */
#include "ui/quillane/business_logic/url_clients/rest_client.h"

#include "kit/http/testing/await_network.h"
#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_fields.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/url_clients/testing/loopback_http_server.h"
#include "ui/quillane/business_logic/url_clients/testing/recording_error_reporting.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using testing::LoopbackHttpServer;
using testing::ScriptedReply;

// Small body type with the JSON functions the conversion needs. Its name may be absent, but a name
// of the wrong type is still an error, as {"name":7} shows below.
struct Leaf {
    std::optional<QString> name;
    static Leaf fromJson(const kit::Json& json) { return {kit::readOptionalField<QString>(json, "name", "Leaf")}; }
    kit::Json toJson() const { return {{"name", name}}; }
    static QString typeName() { return QStringLiteral("Leaf"); }
    bool operator==(const Leaf&) const = default;
};

kit::HttpResponse answer(int status, QByteArray body) {
    kit::HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

TEST(RestResponseConversion, ErrorsKeepTheRawTextAndListsDropNulls) {
    auto list = toRestResponse<std::vector<Leaf>>(answer(200, R"([null,{"name":"a"},null])"));
    ASSERT_TRUE(list.body);
    EXPECT_EQ(*list.body, std::vector<Leaf>{Leaf{QStringLiteral("a")}});
    EXPECT_FALSE(list.error);

    auto missing = toRestResponse<Leaf>(answer(404, R"({"name":"a"})"));
    EXPECT_FALSE(missing.body);
    // This body would parse as a Leaf, yet at 404 it stays text in error and body stays empty.
    EXPECT_EQ(missing.error, QStringLiteral(R"({"name":"a"})"));
    EXPECT_EQ(missing.status(), 404);

    EXPECT_FALSE(toRestResponse<Leaf>(answer(204, {})).body);
    EXPECT_FALSE(toRestResponse<RestNoBody>(answer(200, "ignored")).body);
    // A QString body takes the text as it is; parsing "plain" as JSON would throw.
    EXPECT_EQ(toRestResponse<QString>(answer(200, "plain")).body, QStringLiteral("plain"));
    // JSON of the wrong shape and text that is no JSON at all fail with different exceptions.
    EXPECT_THROW(toRestResponse<Leaf>(answer(200, "[1]")), kit::CheckedFromJsonException);
    EXPECT_THROW(toRestResponse<Leaf>(answer(200, R"({"name":7})")), kit::CheckedFromJsonException);
    EXPECT_THROW(toRestResponse<Leaf>(answer(200, "not json")), kit::FormatException);
}

TEST(RestClientPaths, ResolveBelowTheBasePathAndLeaveOutNullParameters) {
    RestClient client(QUrl(QStringLiteral("https://api.example.com/v2/")), nullptr);
    // The leading slash does not drop "/v2" from the base. A comma stays literal, while "&"
    // becomes %26 so that it cannot start a new parameter.
    EXPECT_EQ(client.resolve(QStringLiteral("/internal/integrations"),
                             {{QStringLiteral("active_flags"), QStringLiteral("a,b c&d")}, {QStringLiteral("none"), std::nullopt}})
                  .toString(QUrl::FullyEncoded),
              QStringLiteral("https://api.example.com/v2/internal/integrations?active_flags=a,b%20c%26d"));
}

TEST(RestClientAgainstLoopback, SendsJsonBodiesWithTheGeneratedHeadersAndLogsEveryResponse) {
    // The match is on the end of the path because the server sees the base path too: "/fail"
    // arrives as "/api/fail".
    LoopbackHttpServer server([](const auto& r) { return ScriptedReply{r.path.endsWith(QStringLiteral("/fail")) ? 500 : 201, "{}"}; });
    auto errors = std::make_shared<testing::RecordingErrorReporting>();
    auto headers = std::make_shared<HttpRequestHeadersGenerator>(
        []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok"); }, QStringLiteral("1.0.0+1"), errors);
    auto client = RestClient::create(server.url(QStringLiteral("/api")), headers, {}, errors);

    auto created = kit::testing::awaitNetwork(client.send("POST", QStringLiteral("/things"), {}, kit::Json{{"b", 1}, {"a", nullptr}}));
    EXPECT_EQ(created.status, 201);
    const auto& sent = server.requests().at(0);
    EXPECT_EQ(sent.path, QStringLiteral("/api/things"));
    // The null member is sent, not dropped, and the members keep the order they were written in.
    EXPECT_EQ(sent.body, QByteArray(R"({"b":1,"a":null})"));
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(sent.header("X-Custom-Bearer"), QByteArray("Bearer tok"));
    EXPECT_EQ(sent.header("X-Custom-Release-Version"), QByteArray("1.0.0+1"));

    auto failed = kit::testing::awaitNetwork(client.send("GET", QStringLiteral("/fail")));
    EXPECT_EQ(failed.status, 500);
    // Two requests leave two breadcrumbs but a single report: the 201 is logged without being
    // reported.
    ASSERT_EQ(errors->reports.size(), 1u);
    EXPECT_EQ(errors->reports[0].fingerprint, (QStringList{"http", "/api/fail", "500"}));
    EXPECT_EQ(errors->breadcrumbs.size(), 2u);
}

}  // namespace
}  // namespace quillane
