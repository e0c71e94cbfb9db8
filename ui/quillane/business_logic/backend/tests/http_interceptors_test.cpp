/*
 * Checks which URLs may carry the bearer, which outside URLs may be opened, and what a client
 * built from two interceptors sends and records against a development server. The first two tests
 * are plain tables over QUrl values. The last one sends the same request three times, with a
 * token, without one and with the server stopped. The recorder is shared by these sends and not
 * cleared, so the expected counts depend on their order.
 */
#include "ui/quillane/business_logic/backend/http_interceptors.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/detached.h"
#include "kit/http/testing/await_network.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

using kit::testing::awaitNetwork;

TEST(BearerDestination, OnlyHttpsToTheBackendHostsOrLoopback) {
    const QSet<QString> hosts = {QStringLiteral("api.example.com")};
    struct Case {
        const char* url;
        bool allowed;
    };
    // The host must match as a whole: a longer name that merely begins with the listed host is
    // refused. Loopback addresses pass over plain http without being in the set, while the listed
    // host needs https.
    for (const auto& c : std::vector<Case>{{"https://api.example.com/v1", true},
                                           {"http://api.example.com/v1", false},
                                           {"https://evil.example.net/collect", false},
                                           {"https://api.example.com.evil.net/", false},
                                           {"http://127.0.0.1:4000/account", true},
                                           {"http://[::1]:4000/account", true}}) {
        EXPECT_EQ(mayCarryBearer(QUrl(QString::fromLatin1(c.url)), hosts), c.allowed) << c.url;
    }
}

TEST(OutsideUrls, OnlyHttpAndHttpsOpen) {
    for (const char* ok : {"https://board.example.com/sso?x=1", "http://example.com/"}) {
        EXPECT_TRUE(isOpenableOutsideUrl(QUrl(QString::fromLatin1(ok)))) << ok;
    }
    // Besides the foreign schemes, a relative path fails for having no scheme, and the last entry
    // fails although its scheme is https, because it names no host.
    for (const char* bad : {"file:///etc/passwd", "javascript:alert(1)", "smb://host/share", "/relative", "https://"}) {
        EXPECT_FALSE(isOpenableOutsideUrl(QUrl(QString::fromLatin1(bad)))) << bad;
    }
}

TEST(RestClientAgainstDevServer, SendsTheHeadersAndReturnsEveryStatus) {
    devserver::testing::DevServerProcess server;
    ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    auto alice = server.mintToken(QStringLiteral("alice@example.com"));
    ASSERT_TRUE(alice);
    auto errors = std::make_shared<testing::RecordingErrorReporting>();
    // The token lambda captures this variable by reference, so changing it later changes what the
    // same client sends.
    std::optional<QString> token = alice->token;
    auto headers = std::make_shared<HttpRequestHeadersGenerator>(
        // A copy: QCoro moves from an lvalue handed to co_return.
        [&]() -> QCoro::Task<std::optional<QString>> { co_return std::optional<QString>(token); }, QStringLiteral("1.2.3+45"), errors);
    kit::HttpClient client({std::make_shared<AuthenticationInterceptor>(headers, QSet<QString>{}),
                            std::make_shared<LoggingResponseInterceptor>(errors)});

    kit::HttpRequest request;
    request.url = QUrl(server.baseUrl() + QStringLiteral("/account"));
    // The generated header must replace this value, not stand beside it, although the two names
    // differ in case.
    request.setHeader("Accept", "text/html");
    auto ok = awaitNetwork(client.send(request));
    EXPECT_EQ(ok.status, 200) << ok.body.toStdString();
    EXPECT_EQ(ok.request.header("accept"), QByteArray("application/json"));
    EXPECT_EQ(ok.request.header("X-Custom-Bearer"), "Bearer " + alice->token.toUtf8());
    EXPECT_EQ(ok.request.header("X-Custom-Release-Version"), QByteArray("1.2.3+45"));
    EXPECT_TRUE(errors->reports.empty());

    // From here the lambda yields no token. The request object is sent again unchanged, so a
    // bearer left over from the first send would show up in the check below.
    token.reset();
    auto unauthorized = awaitNetwork(client.send(request));
    EXPECT_EQ(unauthorized.status, 401);
    EXPECT_TRUE(unauthorized.request.header("X-Custom-Bearer").isEmpty());
    // The 200 left only a breadcrumb and the 401 left a breadcrumb and a report, hence one report
    // but two breadcrumbs. The fingerprint holds path and status, without the host.
    ASSERT_EQ(errors->reports.size(), 1u);
    EXPECT_EQ(errors->reports[0].fingerprint, (QStringList{"http", "/account", "401"}));
    EXPECT_FALSE(errors->reports[0].text.contains(QStringLiteral("alice@example.com")));
    ASSERT_EQ(errors->breadcrumbs.size(), 2u);
    EXPECT_EQ((*errors->breadcrumbs[1].data)["status_code"], 401);

    // Without a server there is no status to return, so the failure arrives as an exception.
    server.stop();
    EXPECT_THROW(awaitNetwork(client.send(request)), kit::HttpTransportException);
}

}  // namespace
}  // namespace quillane
