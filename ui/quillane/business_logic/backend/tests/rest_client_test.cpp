/*
 * Exercises the REST client from URL building to the log: base URL checks, path and query
 * encoding, request headers, JSON conversion and the handling of error statuses. The conversion
 * and URL tests work on values alone, while the loopback tests run a scripted local server and
 * compare what it received with what the caller and the recorder got. A model can be decoded only
 * when its factory is in the mapping that the converter holds, so several tests turn on who filled
 * that mapping. Reports and breadcrumbs add up within a test, which makes the order of its calls
 * matter.
 */
#include "ui/quillane/business_logic/backend/rest_client.h"

#include "kit/async/exception.h"
#include "kit/http/testing/await_network.h"
#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_fields.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/backend/generated_rest_client.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/url_clients/testing/loopback_http_server.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using testing::LoopbackHttpServer;
using testing::ScriptedReply;

// Smallest model that the converter can handle: it reads and writes JSON and gives the type name
// used in error texts. The defaulted comparison lets tests compare decoded values directly.
struct Leaf {
    std::optional<QString> name;
    // An absent name gives an empty optional, but a name of another JSON type throws, as the test
    // with the number 7 relies on.
    static Leaf fromJson(const kit::Json& json) { return {kit::readOptionalField<QString>(json, "name", "Leaf")}; }
    kit::Json toJson() const { return {{"name", name}}; }
    static QString typeName() { return QStringLiteral("Leaf"); }
    bool operator==(const Leaf&) const = default;
};

// Makes a response with no request, reason or headers, as the conversion tests look only at status
// and body.
kit::HttpResponse answer(int status, QByteArray body) {
    kit::HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

class RestResponseConversion : public ::testing::Test {
protected:
    // Must be declared before the converter, which is initialized from it. Both hold the same
    // mapping, so the factory added in SetUp is visible to the converter.
    std::shared_ptr<GeneratedMapping> mapping = std::make_shared<GeneratedMapping>();
    ModelJsonConverter converter{mapping};
    void SetUp() override { mapping->addIfAbsent<Leaf>(); }
};

TEST_F(RestResponseConversion, ErrorsKeepTheRawTextAndListsDropNulls) {
    // Nulls are dropped from the list instead of failing it: three elements come in and one Leaf
    // comes out.
    auto list = converter.convertResponse<std::vector<Leaf>>(answer(200, R"([null,{"name":"a"},null])"));
    ASSERT_TRUE(list.body);
    EXPECT_EQ(*list.body, std::vector<Leaf>{Leaf{QStringLiteral("a")}});
    EXPECT_FALSE(list.error);

    // The body would decode as a Leaf, but the status decides: a 404 leaves the body empty and
    // hands the text over unparsed as the error.
    auto missing = converter.convertResponse<Leaf>(answer(404, R"({"name":"a"})"));
    EXPECT_FALSE(missing.body);
    EXPECT_EQ(missing.error, QStringLiteral(R"({"name":"a"})"));
    EXPECT_EQ(missing.statusCode(), 404);

    // An empty body on a success status is neither a model nor an error, so both members stay
    // empty.
    const auto empty = converter.convertResponse<Leaf>(answer(204, {}));
    EXPECT_FALSE(empty.body);
    EXPECT_FALSE(empty.error);
    // RestNoBody discards the text even though the server sent some. The QString case below takes
    // the text as it is, without JSON quotes or parsing.
    EXPECT_FALSE(converter.convertResponse<RestNoBody>(answer(200, "ignored")).body);
    EXPECT_EQ(converter.convertResponse<QString>(answer(200, "plain")).body, QStringLiteral("plain"));
    // Valid JSON of the wrong shape and text that is not JSON both give a FormatException. A
    // proper object with a wrongly typed field gets as far as the model's reader and fails there
    // with the more specific exception.
    EXPECT_THROW(converter.convertResponse<Leaf>(answer(200, "[1]")), kit::FormatException);
    EXPECT_THROW(converter.convertResponse<Leaf>(answer(200, R"({"name":7})")), kit::CheckedFromJsonException);
    EXPECT_THROW(converter.convertResponse<Leaf>(answer(200, "not json")), kit::FormatException);
}

TEST_F(RestResponseConversion, AnObjectWithoutAFactoryFailsWithTheDecodersText) {
    // Has its own empty mapping, so the Leaf registered in SetUp does not reach it.
    ModelJsonConverter bare(std::make_shared<GeneratedMapping>());
    try {
        bare.convertResponse<Leaf>(answer(200, R"({"name":"a"})"));
        ADD_FAILURE() << "decoded without a factory";
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Could not find factory for type Leaf. Is 'Leaf: Leaf.fromJsonFactory' included in the "
                                              "CustomJsonDecoder instance creation in bootstrapper?"));
    }
    // Untyped answers need no factory.
    EXPECT_EQ(bare.convertResponse<kit::Json>(answer(200, R"([{"a":1}])")).body, kit::parseJson(std::string_view(R"([{"a":1}])")));
}

TEST(RestClientPaths, ResolveBelowTheBasePathAndLeaveOutNullParameters) {
    // No converter or HTTP client is given, because urlOf builds the address without sending
    // anything.
    RestClient client(QUrl(QStringLiteral("https://api.example.com/v2/")), {}, nullptr, nullptr);
    // The comma stays as it is, the space becomes %20 and the ampersand %26, so the value cannot
    // split into two parameters. The parameter without a value is left out entirely, name
    // included.
    RestRequest request{.path = QStringLiteral("/internal/integrations"),
                        .query = {{QStringLiteral("active_flags"), QStringLiteral("a,b c&d")}, {QStringLiteral("none"), std::nullopt}}};
    EXPECT_EQ(client.urlOf(request).toString(QUrl::FullyEncoded),
              QStringLiteral("https://api.example.com/v2/internal/integrations?active_flags=a,b%20c%26d"));
    // A path parameter stays one literal segment, whatever it holds.
    const std::pair<const char*, const char*> segments[] = {
        {"example.com", "/v2/fav-icon/example.com"}, {"../account", "/v2/fav-icon/..%2Faccount"},
        {"%2e%2e", "/v2/fav-icon/%252e%252e"},        {"a?b#c", "/v2/fav-icon/a%3Fb%23c"}};
    // Slash, question mark and hash are escaped, so they cannot start a new segment, a query or a
    // fragment. A percent sign is escaped too: the text %2e%2e becomes %252e%252e and is not taken
    // for an already encoded pair of dots.
    for (const auto& [parameter, path] : segments) {
        RestRequest r{.path = QStringLiteral("/fav-icon/"), .pathParameter = QString::fromLatin1(parameter)};
        EXPECT_EQ(client.urlOf(r).path(QUrl::FullyEncoded), QString::fromLatin1(path)) << parameter;
        EXPECT_FALSE(client.urlOf(r).hasQuery()) << parameter;
    }
    // Escaping cannot help here: dots have no escaped form that differs in meaning, and an empty
    // segment would name the parent path. These values are refused before a URL exists.
    for (const char* bad : {"", ".", ".."}) {
        EXPECT_THROW(client.urlOf(RestRequest{.path = QStringLiteral("/x/"), .pathParameter = QString::fromLatin1(bad)}), kit::ArgumentError)
            << bad;
    }
}

TEST(EndpointSettings, HttpsEverywhereAndPlainHttpOnlyOnLoopback) {
    // Plain http passes for both loopback addresses and for the name localhost, with or without a
    // port path.
    for (const char* ok : {"https://api.example.com", "https://api.example.com/v1/", "http://127.0.0.1:4000", "http://[::1]:4000/x",
                           "http://localhost:4000"}) {
        EXPECT_NO_THROW(endpointBaseUrl(QString::fromLatin1(ok))) << ok;
    }
    // Loopback does not excuse another scheme, and a host name without a scheme is not completed
    // to https. A scheme without a host and an empty setting throw as well.
    for (const char* bad : {"http://api.example.com", "ftp://127.0.0.1", "api.example.com", "https://", "file:///tmp/x", ""}) {
        EXPECT_THROW(endpointBaseUrl(QString::fromLatin1(bad)), kit::ArgumentError) << bad;
    }
}

TEST(RestClientAgainstLoopback, SendsJsonBodiesWithTheGeneratedHeadersAndLogsEveryResponse) {
    // Paths ending in /fail get a 500 and others a 201, so one server serves both halves of the
    // test.
    LoopbackHttpServer server([](const auto& r) { return ScriptedReply{r.path.endsWith(QStringLiteral("/fail")) ? 500 : 201, "{}"}; });
    auto errors = std::make_shared<testing::RecordingErrorReporting>();
    auto headers = std::make_shared<HttpRequestHeadersGenerator>(
        []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok"); }, QStringLiteral("1.0.0+1"), errors);
    auto client = createGeneratedRestClient(server.url(QStringLiteral("/api")), headers, errors, std::make_shared<GeneratedMapping>());

    // The request's path is appended to the base path /api. The body keeps its keys in insertion
    // order, b before a, and the null member is written out, unlike a null query parameter, which
    // is dropped.
    auto created = kit::testing::awaitNetwork(
        client->send(RestRequest{.method = "POST", .path = QStringLiteral("/things"), .body = kit::Json{{"b", 1}, {"a", nullptr}}}));
    EXPECT_EQ(created.status, 201);
    const auto& sent = server.requests().at(0);
    EXPECT_EQ(sent.path, QStringLiteral("/api/things"));
    EXPECT_EQ(sent.body, QByteArray(R"({"b":1,"a":null})"));
    EXPECT_EQ(sent.header("Content-Type"), QByteArray("application/json"));
    EXPECT_EQ(sent.header("X-Custom-Bearer"), QByteArray("Bearer tok"));
    EXPECT_EQ(sent.header("X-Custom-Release-Version"), QByteArray("1.0.0+1"));

    auto failed = kit::testing::awaitNetwork(client->send(RestRequest{.path = QStringLiteral("/fail")}));
    EXPECT_EQ(failed.status, 500);
    // The 201 left only a breadcrumb, the 500 both a breadcrumb and a report. The fingerprint uses
    // the full path, including the base path.
    ASSERT_EQ(errors->reports.size(), 1u);
    EXPECT_EQ(errors->reports[0].fingerprint, (QStringList{"http", "/api/fail", "500"}));
    EXPECT_EQ(errors->breadcrumbs.size(), 2u);
}

// A redirect is the answer: neither the request nor its bearer goes where the server points.
TEST(RestClientAgainstLoopback, ARedirectIsAnsweredNotFollowed) {
    // Exists to record whether anything arrives. It is declared first because the next server's
    // reply lambda refers to it, and locals are destroyed in reverse order.
    LoopbackHttpServer elsewhere([](const auto&) { return ScriptedReply{200, "{}"}; });
    LoopbackHttpServer server([&](const auto&) { return ScriptedReply{302, {}, {{"Location", elsewhere.url(QStringLiteral("/collect")).toEncoded()}}}; });
    auto errors = std::make_shared<testing::RecordingErrorReporting>();
    auto headers = std::make_shared<HttpRequestHeadersGenerator>(
        []() -> QCoro::Task<std::optional<QString>> { co_return QStringLiteral("tok"); }, QStringLiteral("1.0.0+1"), errors);
    auto client = createGeneratedRestClient(server.url(), headers, errors, std::make_shared<GeneratedMapping>());
    const auto answer = kit::testing::awaitNetwork(client->call<kit::Json>(RestRequest{.path = QStringLiteral("/frill")}));
    // A 302 is not a success for the converter, so no body is decoded. It is still reported under
    // its own status.
    EXPECT_EQ(answer.statusCode(), 302);
    EXPECT_FALSE(answer.body);
    EXPECT_TRUE(elsewhere.requests().empty());
    ASSERT_EQ(errors->reports.size(), 1u);
    EXPECT_EQ(errors->reports[0].fingerprint, (QStringList{"http", "/frill", "302"}));
}

TEST(RequestHeaders, TheThreeHeadersInOrderAndNoBearerWithoutAToken) {
    auto errors = std::make_shared<testing::RecordingErrorReporting>();
    std::optional<QString> token = QStringLiteral("t1");
    HttpRequestHeadersGenerator generator(
        [&]() -> QCoro::Task<std::optional<QString>> {
            // Stands for a token source that fails for an unexpected reason. The generator must go
            // on without the bearer and report the failure.
            if (!token) throw kit::StateError(QStringLiteral("Nobody is signed in"));
            co_return std::optional<QString>(token);
        },
        QStringLiteral("2.0.0+9"), errors);
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    EXPECT_EQ(kit::testing::awaitNetwork(generator.call()),
              (Headers{{"accept", "application/json"}, {"X-Custom-Bearer", "Bearer t1"}, {"X-Custom-Release-Version", "2.0.0+9"}}));
    token.reset();
    // Run twice to show that each failure is reported, not just the first, and that one failure
    // does not disturb the next call.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(kit::testing::awaitNetwork(generator.call()), (Headers{{"accept", "application/json"}, {"X-Custom-Release-Version", "2.0.0+9"}}));
    }
    ASSERT_EQ(errors->reports.size(), 2u);
    EXPECT_EQ(errors->reports[1].fingerprint, (QStringList{"HttpRequestHeadersGenerator", "getToken"}));
}

TEST(RequestHeaders, BeingSignedOutLeavesTheBearerOutWithoutAReport) {
    auto errors = std::make_shared<testing::RecordingErrorReporting>();
    HttpRequestHeadersGenerator generator(
        []() -> QCoro::Task<std::optional<QString>> {
            // This exception type marks an expected state, so unlike the StateError in the test
            // above it leaves no report.
            throw NotSignedInException(QStringLiteral("No user is signed in"));
            // Not reached, but it makes the lambda a coroutine: the exception is kept in the task
            // and raised where the task is awaited, not from the call itself.
            co_return std::nullopt;
        },
        QStringLiteral("2.0.0+9"), errors);
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    EXPECT_EQ(kit::testing::awaitNetwork(generator.call()), (Headers{{"accept", "application/json"}, {"X-Custom-Release-Version", "2.0.0+9"}}));
    EXPECT_TRUE(errors->reports.empty());
}

// Keeps what the interceptors are handed back.
struct SeenResponses final : kit::HttpInterceptor {
    std::vector<QByteArray> bodies;
    std::vector<kit::HttpResponse> responses;
    QCoro::Task<kit::HttpResponse> intercept(kit::HttpRequest request, Next next) override {
        // Waits for the rest of the chain first, so what is stored below is the response on its
        // way back to the caller.
        auto response = co_await next(std::move(request));
        bodies.push_back(response.body);
        // Stores a copy, since the response itself still has to be returned.
        responses.push_back(response);
        co_return response;
    }
};

// The logger sees the converted response: a decoded model's JSON text for a success, no body
// for an error status; the breadcrumb comes before the report.
TEST(RestClientAgainstLoopback, TheLogShowsTheConvertedBody) {
    LoopbackHttpServer server([](const auto& r) {
        if (r.path.endsWith(QStringLiteral("/gone"))) return ScriptedReply{404, R"({"name":"secret detail"})"};
        // The extra key and the line break are there to make the raw text differ from the model's
        // own JSON, so the checks can tell which of the two was seen.
        return ScriptedReply{200, "{\"extra\":1,\n\"name\":\"a\"}"};
    });
    auto errors = std::make_shared<testing::RecordingErrorReporting>();
    auto headers = std::make_shared<HttpRequestHeadersGenerator>(
        []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; }, QStringLiteral("1.0.0+1"), errors);
    // Starts empty on purpose: the call for a Leaf has to register the factory itself, which the
    // contains check confirms.
    auto mapping = std::make_shared<GeneratedMapping>();
    auto seen = std::make_shared<SeenResponses>();
    auto client = std::make_shared<RestClient>(
        server.url(), std::vector<std::shared_ptr<kit::HttpInterceptor>>{seen, std::make_shared<LoggingResponseInterceptor>(errors)},
        std::make_shared<ModelJsonConverter>(mapping), httpClientFactory());

    const auto ok = kit::testing::awaitNetwork(client->call<Leaf>(RestRequest{.path = QStringLiteral("/leaf")}));
    EXPECT_TRUE(mapping->contains<Leaf>());
    EXPECT_EQ(ok.body, Leaf{QStringLiteral("a")});
    // The caller's base response keeps the server's bytes, while the interceptors saw the model
    // written back, without the extra key.
    EXPECT_EQ(ok.base.body, QByteArray("{\"extra\":1,\n\"name\":\"a\"}"));
    EXPECT_EQ(seen->bodies.at(0), QByteArray(R"({"name":"a"})"));
    // The log text is built from the response the interceptor saw, so it too shows the converted
    // JSON.
    EXPECT_EQ(RestRequestLogBuilder().call(seen->responses.at(0)),
              QStringLiteral("Request: GET %1/leaf\nResponse: 200 OK\nBody: {\"name\":\"a\"}").arg(server.url().toString()));
    EXPECT_TRUE(errors->reports.empty());

    // The error text reaches the caller through the error member, while the interceptors get an
    // empty body. That keeps the server's detail out of the report, whose text ends in two
    // empty-body placeholders.
    const auto gone = kit::testing::awaitNetwork(client->call<Leaf>(RestRequest{.path = QStringLiteral("/gone")}));
    EXPECT_FALSE(gone.body);
    EXPECT_TRUE(seen->bodies.at(1).isEmpty());
    EXPECT_EQ(gone.error, QStringLiteral(R"({"name":"secret detail"})"));
    ASSERT_EQ(errors->reports.size(), 1u);
    EXPECT_EQ(errors->reports[0].fingerprint, (QStringList{"http", "/gone", "404"}));
    EXPECT_TRUE(errors->reports[0].text.endsWith(QStringLiteral("/gone\nResponse: 404 Not Found\nBody: <Empty Body>\nError: <Empty Body>")))
        << errors->reports[0].text.toStdString();
    // One breadcrumb per call. The second belongs to the 404, as the 200 came first.
    ASSERT_EQ(errors->breadcrumbs.size(), 2u);
    EXPECT_EQ(errors->breadcrumbs[1].category, QStringLiteral("rest"));
    EXPECT_EQ((*errors->breadcrumbs[1].data)["status_code"], 404);
}

}  // namespace
}  // namespace quillane
