/*
 * Drives UrlClient, made by UrlClientFactory, against loopback servers that answer from a script
 * and record what reached them, then checks UrlRequestLogBuilder and UrlRequestLogger on
 * hand-built responses. The fixture wires a token, a header generator and an error recorder into
 * one factory. Its get() asks that factory for a new client each time, so a change to the token
 * shows in the next request. awaitNetwork turns each coroutine into a plain result or a thrown
 * exception, which lets the tests use EXPECT_THROW.
 */
#include "ui/quillane/business_logic/url_clients/url_client_factory.h"
#include "ui/quillane/business_logic/url_clients/url_request_logger.h"

#include "kit/async/detached.h"
#include "kit/async/event_wait.h"
#include "kit/http/testing/await_network.h"
#include "kit/http/transfers_in_flight.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/url_clients/testing/loopback_http_server.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"

#include <QNetworkInterface>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace quillane {
namespace {

using kit::testing::awaitNetwork;
using testing::LoopbackHttpServer;
using testing::RecordingErrorReporting;
using testing::ScriptedReply;

constexpr auto kAliceIdToken = "id-token-of-alice";

// The order of the members matters: headers takes errors, and factory takes headers, so each must
// be built before the next. The token callback captures this and reads token when it is called,
// not when it is made.
class UrlClientTest : public ::testing::Test {
protected:
    std::shared_ptr<RecordingErrorReporting> errors = std::make_shared<RecordingErrorReporting>();
    std::optional<QString> token = QString::fromLatin1(kAliceIdToken);
    std::shared_ptr<HttpRequestHeadersGenerator> headers = std::make_shared<HttpRequestHeadersGenerator>(
        [this]() -> QCoro::Task<std::optional<QString>> {
            // The generator absorbs this throw: it files a report and leaves the bearer out, and
            // the request still goes, as the end of the first test shows.
            if (!token) throw kit::StateError(QStringLiteral("Nobody is signed in"));
            co_return std::optional<QString>(token);  // a copy: QCoro moves from an lvalue
        }, QStringLiteral("2.4.0+812"), errors);
    // The host set is empty, so the bearer reaches the test servers because they are on loopback.
    UrlClientFactory factory{headers, {}};

    // Keeps the client in a local until the answer is there, since the running request uses the
    // client's members.
    UrlResponse get(const QUrl& url) {
        auto client = awaitNetwork(factory.create());
        return awaitNetwork(client->request("GET", url));
    }
};

// A non-loopback address of this machine, to stand for a host that is not a backend host.
std::optional<QHostAddress> outsideAddress() {
    // Takes the first IPv4 address that is not loopback. A machine with loopback alone gives
    // nullopt, and the test that needs the address is skipped.
    for (const auto& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) return address;
    }
    return std::nullopt;
}

TEST_F(UrlClientTest, SendsTheGeneratedHeadersAndAnswersOnlyTwoHundreds) {
    LoopbackHttpServer server([](const auto& r) {
        if (r.path == QStringLiteral("/missing")) return ScriptedReply{404, R"({"error":"gone"})"};
        if (r.path == QStringLiteral("/not-modified")) return ScriptedReply{304, {}};
        return ScriptedReply{201, R"({"ok":true})", {{"Content-Type", "application/json"}}};
    });
    auto response = get(server.url(QStringLiteral("/details?x=1")));
    EXPECT_EQ(response.status, 201);
    EXPECT_EQ(response.data, QByteArray(R"({"ok":true})"));
    EXPECT_EQ(response.finalUrl, server.url(QStringLiteral("/details?x=1")));
    const auto& sent = server.requests().at(0);
    EXPECT_EQ(sent.query, QStringLiteral("x=1"));
    EXPECT_EQ(sent.header("accept"), QByteArray("application/json"));
    EXPECT_EQ(sent.header("X-Custom-Bearer"), QByteArray("Bearer ") + kAliceIdToken);
    EXPECT_EQ(sent.header("X-Custom-Release-Version"), QByteArray("2.4.0+812"));

    // 304 is in the 3xx range but is not a redirect to follow, so it ends as an exception just
    // like the 404.
    for (const char* path : {"/missing", "/not-modified"}) {
        try {
            get(server.url(QString::fromLatin1(path)));
            ADD_FAILURE() << path << " did not fail";
        } catch (const UrlResponseException& e) {
            EXPECT_EQ(e.response().status, path == std::string_view("/missing") ? 404 : 304);
            EXPECT_EQ(e.response().request.url.path(), QString::fromLatin1(path));
        }
    }
    // The client throws and leaves logging to others: neither failure above left a report or a
    // breadcrumb.
    EXPECT_TRUE(errors->reports.empty());
    EXPECT_TRUE(errors->breadcrumbs.empty());

    // The next get() runs the generator again, which now finds no token.
    token.reset();
    get(server.url(QStringLiteral("/details")));
    EXPECT_FALSE(server.requests().back().hasHeader("X-Custom-Bearer"));
    ASSERT_EQ(errors->reports.size(), 1u);
    EXPECT_EQ(errors->reports[0].fingerprint, (QStringList{"HttpRequestHeadersGenerator", "getToken"}));
}

TEST_F(UrlClientTest, RefusesUrlsOtherThanHttpAndHttpsBeforeSending) {
    auto client = awaitNetwork(factory.create());
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "ftp://127.0.0.1/x", "/relative/path", "mailto:a@b.c"}) {
        // The request is a coroutine, so its exception comes out when it is awaited; that is why
        // awaitNetwork stands inside the check.
        EXPECT_THROW(awaitNetwork(client->request("POST", QUrl(QString::fromLatin1(url)))), kit::ArgumentError) << url;
    }
}

TEST_F(UrlClientTest, FollowsRedirectsUpToFiveTimesAndOnlyToHttpOrHttps) {
    LoopbackHttpServer server([](const auto& r) {
        if (r.path.startsWith(QStringLiteral("/hop/"))) {
            // Drops the five characters of "/hop/" and counts down: "/hop/2" redirects to
            // "/hop/1", then "/hop/0", which answers 200.
            const int n = r.path.mid(5).toInt();
            return n == 0 ? ScriptedReply{200, "arrived"} : ScriptedReply{302, {}, {{"Location", "/hop/" + QByteArray::number(n - 1)}}};
        }
        if (r.path == QStringLiteral("/to-file")) return ScriptedReply{301, {}, {{"Location", "file:///etc/passwd"}}};
        if (r.path == QStringLiteral("/see-other")) return ScriptedReply{303, {}, {{"Location", "/hop/0"}}};
        if (r.path == QStringLiteral("/temporary")) return ScriptedReply{307, {}, {{"Location", "/echo"}}};
        // Echoes the method and the body, so a test can tell from the answer what survived a
        // redirect.
        return ScriptedReply{200, r.method + " " + r.body};
    });
    auto five = get(server.url(QStringLiteral("/hop/5")));
    EXPECT_EQ(five.data, QByteArray("arrived"));
    EXPECT_EQ(five.finalUrl.path(), QStringLiteral("/hop/0"));
    EXPECT_EQ(five.request.url.path(), QStringLiteral("/hop/5"));
    // The first request plus five followed redirects.
    EXPECT_EQ(server.requests().size(), 6u);

    server.clear();
    EXPECT_THROW(get(server.url(QStringLiteral("/hop/6"))), UrlRedirectException);
    // "/hop/6" to "/hop/1" are asked; the redirect in the sixth answer is one too many, so
    // "/hop/0" is never requested.
    EXPECT_EQ(server.requests().size(), 6u);

    EXPECT_THROW(get(server.url(QStringLiteral("/to-file"))), UrlRedirectException);

    // A 303 after a POST continues as a GET without the body; a 307 keeps both.
    auto client = awaitNetwork(factory.create());
    // Starts the record afresh so that index 1 below is the request after the redirect.
    server.clear();
    auto seeOther = awaitNetwork(client->request("POST", server.url(QStringLiteral("/see-other")), QByteArray(R"({"key":"a"})"),
                                                 {{"Content-Type", "application/json"}}));
    EXPECT_EQ(seeOther.data, QByteArray("arrived"));
    EXPECT_EQ(server.requests().at(1).method, QByteArray("GET"));
    EXPECT_TRUE(server.requests().at(1).body.isEmpty());
    auto temporary = awaitNetwork(client->request("POST", server.url(QStringLiteral("/temporary")), QByteArray(R"({"key":"b"})")));
    EXPECT_EQ(temporary.data, QByteArray(R"(POST {"key":"b"})"));
}

TEST_F(UrlClientTest, TheBearerGoesNeitherToAnOutsideHostNorAlongARedirectToOne) {
    const auto address = outsideAddress();
    if (!address) GTEST_SKIP() << "this machine has no non-loopback IPv4 address";
    LoopbackHttpServer outside([](const auto&) { return ScriptedReply{200, "outside"}; }, *address);
    ASSERT_NE(outside.port(), 0);
    // The handler refers to outside when it answers, so outside is declared first and outlives
    // this server.
    LoopbackHttpServer backend([&](const auto&) {
        return ScriptedReply{302, {}, {{"Location", outside.url(QStringLiteral("/collect")).toEncoded()}}};
    });

    // Plain http to a host outside loopback never carries it, even when the host is listed.
    UrlClientFactory listed(headers, {address->toString()});
    // Both factories must behave alike: one lists no host, the other lists the outside address,
    // which plain http still rules out.
    for (auto* f : {&factory, &listed}) {
        auto client = awaitNetwork(f->create());
        EXPECT_EQ(awaitNetwork(client->request("GET", outside.url(QStringLiteral("/direct")))).data, QByteArray("outside"));
        auto redirected = awaitNetwork(client->request("GET", backend.url(QStringLiteral("/integration"))));
        EXPECT_EQ(redirected.finalUrl.host(), address->toString());
    }
    // Two factories, each with one direct and one redirected request, make four here and two at
    // the backend.
    ASSERT_EQ(outside.requests().size(), 4u);
    for (const auto& r : outside.requests()) {
        EXPECT_FALSE(r.hasHeader("X-Custom-Bearer")) << r.path.toStdString();
        // Only the bearer is withheld; the other generated headers still go to an outside host.
        EXPECT_EQ(r.header("X-Custom-Release-Version"), QByteArray("2.4.0+812"));
    }
    ASSERT_EQ(backend.requests().size(), 2u);
    // The backend did get the bearer, so its absence outside comes from the new decision at the
    // redirect and not from a missing token.
    for (const auto& r : backend.requests()) EXPECT_EQ(r.header("X-Custom-Bearer"), QByteArray("Bearer ") + kAliceIdToken);
}

TEST_F(UrlClientTest, TransportFailuresReachTheCaller) {
    quint16 closedPort = 0;
    {
        // The server lives just long enough to learn a port that was free; after the block nothing
        // listens there and the connection fails.
        LoopbackHttpServer gone;
        closedPort = gone.port();
    }
    EXPECT_THROW(get(QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort))), kit::HttpTransportException);
}

// The caller's frame holds the client, as a call held by its frame does.
QCoro::Task<> requestHeld(std::unique_ptr<UrlClient> client, QUrl url, std::optional<std::string>& failure) {
    try {
        auto requesting = client->request("POST", url, QByteArray("{}"));
        co_await std::move(requesting);
        failure = "answered";
    } catch (const kit::HttpTransportException& error) {
        failure = error.what();
    }
}

// A request that a server takes and never answers, still on its way as the program ends: the
// abort reaches the caller as a transport failure, and the caller's frame ends with its client.
TEST_F(UrlClientTest, ARequestStillOnItsWayAsTheProgramEndsIsAborted) {
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    std::optional<std::string> failure;
    kit::startDetached(requestHeld(awaitNetwork(factory.create()), QUrl(QStringLiteral("http://127.0.0.1:%1/track").arg(silent.serverPort())), failure));
    QTcpSocket* peer = nullptr;
    QByteArray received;
    // Runs events until the blank line that ends the request headers has arrived, so the abort
    // below hits a request the server has really received. nextPendingConnection() gives null
    // until the client connects, hence the check before reading.
    ASSERT_TRUE(kit::runEventsUntil(
        [&] {
            if (!peer) peer = silent.nextPendingConnection();
            if (peer) received += peer->readAll();
            return received.contains("\r\n\r\n");
        },
        std::chrono::seconds(15)))
        << received.toStdString();
    EXPECT_FALSE(failure.has_value());

    // Counts the one tracked transfer; the second call further down finds none left.
    EXPECT_EQ(kit::abortTransfersInFlight(), 1);
    // No events are run by the test since the abort, so the waiting coroutine must have been
    // resumed within that call.
    ASSERT_TRUE(failure.has_value()) << "the caller still waits for its answer";
    // Tells the abort apart from another transport error, and from "answered".
    EXPECT_NE(failure->find("cancel"), std::string::npos) << *failure;
    EXPECT_EQ(kit::abortTransfersInFlight(), 0);
}

// With a limit, a body up to it comes whole and a longer one fails the request; without one,
// any length comes.
TEST_F(UrlClientTest, ABodyPastTheClientsLimitFailsTheRequest) {
    // The path gives the length of the body: "/1001" answers with 1001 bytes.
    LoopbackHttpServer server([](const testing::RecordedRequest& request) { return ScriptedReply{200, QByteArray(request.path.mid(1).toInt(), 'x'), {}}; });
    struct Case {
        std::optional<qint64> limit;
        int length;
        bool fails;
    };
    // The limit itself still passes (1000 of 1000) and one byte more fails. A limit of 0 is a real
    // limit that a single byte exceeds, unlike nullopt, which sets none.
    for (const Case& c : {Case{1000, 1000, false}, Case{1000, 1001, true}, Case{1000, 300'000, true}, Case{0, 1, true},
                          Case{std::nullopt, 300'000, false}}) {
        auto client = awaitNetwork(factory.create());
        client->setMaxResponseBytes(c.limit);
        const QUrl url = server.url(QStringLiteral("/%1").arg(c.length));
        if (c.fails) {
            EXPECT_THROW(awaitNetwork(client->request("GET", url)), UrlResponseTooLargeException) << c.length;
        } else {
            EXPECT_EQ(awaitNetwork(client->request("GET", url)).data.size(), c.length);
        }
    }
}

// Builds a response whose asked URL and final URL have different paths, so the tests can tell
// which one a log entry uses. Both queries carry a token that must not appear in the logs.
UrlResponse answered(std::optional<int> status, QByteArray message, QByteArray data) {
    UrlResponse r;
    r.request.method = "POST";
    r.request.url = QUrl(QStringLiteral("https://integrations.example.com/v1/settings?token=secret&user=alice"));
    r.finalUrl = QUrl(QStringLiteral("https://integrations.example.com/v1/settings/final?token=secret"));
    r.status = status;
    r.statusMessage = std::move(message);
    r.data = std::move(data);
    return r;
}

TEST(UrlRequestLogBuilder, FormsTheLogTextWithPlaceholdersAndRedactions) {
    // The whole query is replaced, harmless parameters such as user included.
    const QString request = QStringLiteral("Request: POST https://integrations.example.com/v1/settings?<redacted>\n");
    struct Case {
        UrlResponse response;
        QString text;
    };
    // The cases cover line breaks in a body turned into spaces, the extra Error part of the 404,
    // the placeholders for a missing status, reason and body, and secret JSON fields replaced
    // while name stays readable.
    const Case cases[] = {
        {answered(200, "OK", "{\"a\":1,\n\"b\":2}"), request + "Response: 200 OK\nBody: {\"a\":1, \"b\":2}"},
        {answered(404, "Not Found", "gone\nfor good"), request + "Response: 404 Not Found\nBody: gone for good\nError: gone for good"},
        {answered(std::nullopt, {}, {}), request + "Response: -1 <Unknown Message>\nBody: null"},
        {answered(302, "Found", {}), request + "Response: 302 Found\nBody: null"},
        {answered(200, "OK", R"({"api_key":"sk-123","name":"Alice","token":"t0k"})"),
         request + R"(Response: 200 OK
Body: {"api_key":"<redacted>","name":"Alice","token":"<redacted>"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlRequestLogBuilder().call(c.response), c.text);
}

TEST(UrlRequestLogger, ReportsMissingOrNonSuccessStatusesAndAlwaysLeavesABreadcrumb) {
    auto errors = std::make_shared<RecordingErrorReporting>();
    UrlRequestLogger logger(errors);
    logger.call(answered(200, "OK", "{}"));
    logger.call(answered(304, "Not Modified", {}));
    logger.call(answered(std::nullopt, {}, {}));
    // Lets events posted by the calls above run before the recorded lists are read.
    QCoreApplication::processEvents();

    // Three calls give two reports: the 200 leaves just its breadcrumb, while the 304 and the
    // missing status are reported as well.
    ASSERT_EQ(errors->reports.size(), 2u);
    // The fingerprint uses the path of the final URL, whereas the breadcrumb below shows the URL
    // that was asked for.
    EXPECT_EQ(errors->reports[0].fingerprint, (QStringList{"http", "/v1/settings/final", "304"}));
    EXPECT_EQ(errors->reports[1].fingerprint, (QStringList{"http", "/v1/settings/final", "null"}));
    EXPECT_TRUE(errors->reports[0].text.contains(QStringLiteral("Response: 304 Not Modified")));
    EXPECT_FALSE(errors->reports[0].text.contains(QStringLiteral("secret")));

    ASSERT_EQ(errors->breadcrumbs.size(), 3u);
    const auto& first = errors->breadcrumbs[0];
    EXPECT_EQ(first.type, QStringLiteral("http"));
    EXPECT_EQ(first.category, QStringLiteral("url"));
    EXPECT_EQ(*first.data, kit::parseJson(std::string_view(
                               R"({"method":"POST","url":"https://integrations.example.com/v1/settings?<redacted>","status_code":200,"reason":"OK"})")));
    // A missing status reads as JSON null here, as "null" in the fingerprint and as -1 in the log
    // text.
    EXPECT_TRUE((*errors->breadcrumbs[2].data)["status_code"].is_null());
}

}  // namespace
}  // namespace quillane
