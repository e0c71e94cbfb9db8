/*
 * Pins the text, reports and breadcrumbs that the request loggers make from an HTTP response,
 * without any network. Hand-built responses go through both text builders, which must agree, and
 * then through both loggers, which differ in order and in how they show missing values. The
 * recorder keeps one trail of reports and breadcrumbs, which makes the order between the two kinds
 * checkable.
 */
#include "ui/quillane/business_logic/backend/request_log.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

// Builds a response with its request attached, since the log text draws on both. Empty strings for
// method and URL stand for a request that is not known.
kit::HttpResponse response(const char* method, const char* url, int status, QByteArray reason, QByteArray body) {
    kit::HttpResponse r;
    r.status = status;
    r.reason = std::move(reason);
    r.body = std::move(body);
    r.request.method = method;
    r.request.url = QUrl(QString::fromLatin1(url));
    return r;
}

TEST(RequestLogText, OneFormWithPlaceholdersAndRedactions) {
    struct Case {
        kit::HttpResponse response;
        const char* text;
    };
    // The query is replaced as a whole, and a line break in the body becomes a space. Account
    // bodies are hidden entirely, while in other JSON only the e-mail address and the token's
    // value are replaced. The Error line appears for 404 and 500 but not for 304, and an empty
    // reason or body gets a placeholder.
    const Case cases[] = {
        {response("GET", "https://api.example.com/short-link/tasks/x?token=abc", 404, "Not Found", "line one\nline two"),
         "Request: GET https://api.example.com/short-link/tasks/x?<redacted>\nResponse: 404 Not Found\nBody: line one line two\n"
         "Error: line one line two"},
        {response("GET", "https://api.example.com/v1/account", 200, "OK", R"({"email":"alice@example.com"})"),
         "Request: GET https://api.example.com/v1/account\nResponse: 200 OK\nBody: <Redacted Body>"},
        {response("GET", "https://api.example.com/account/hash", 200, "OK", R"({"user_hash":"h"})"),
         "Request: GET https://api.example.com/account/hash\nResponse: 200 OK\nBody: <Redacted Body>"},
        {response("POST", "https://api.example.com/analytics/track", 200, "OK", R"({"note":"mail bob@example.org","token":"t"})"),
         "Request: POST https://api.example.com/analytics/track\nResponse: 200 OK\n"
         R"(Body: {"note":"mail <redacted e-mail>","token":"<redacted>"})"},
        {response("GET", "https://api.example.com/x", 304, {}, {}),
         "Request: GET https://api.example.com/x\nResponse: 304 <Unknown Message>\nBody: <Empty Body>"},
        {response("", "", 500, "Internal Server Error", {}),
         "Request: <Unknown Method> <Unknown URL>\nResponse: 500 Internal Server Error\nBody: <Empty Body>\nError: <Empty Body>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RestRequestLogBuilder().call(c.response), QString::fromUtf8(c.text));
        EXPECT_EQ(HttpRequestLogBuilder().call(c.response), QString::fromUtf8(c.text));
    }
}

TEST(RequestLoggers, RestLeavesTheBreadcrumbFirstAndPlainRequestsLogFirst) {
    auto errors = std::make_shared<testing::RecordingErrorReporting>();
    // A 304 is reported but carries no Error line, so it shows that being reported and being shown
    // as an error are separate decisions.
    const auto notModified = response("GET", "https://api.example.com/predefined-images?x=1", 304, "Not Modified", {});
    RestRequestLogger(errors).call(notModified);
    HttpRequestLogger(errors).call(notModified);
    RestRequestLogger(errors).call(response("GET", "https://api.example.com/frill", 200, "OK", R"({"url":"u"})"));
    // The first call gives breadcrumb then report, the second report then breadcrumb. The third is
    // a 200 and gives a breadcrumb alone.
    EXPECT_EQ(errors->trail, (std::vector<QString>{"breadcrumb rest", "report", "report", "breadcrumb http", "breadcrumb rest"}));
    EXPECT_EQ(errors->reports[0].fingerprint, (QStringList{"http", "/predefined-images", "304"}));
    EXPECT_FALSE(errors->reports[0].text.contains(QStringLiteral("Error:")));
    EXPECT_EQ(*errors->breadcrumbs[0].data, kit::parseJson(std::string_view(
                                     R"({"method":"GET","url":"https://api.example.com/predefined-images?<redacted>","status_code":304,"reason":"Not Modified"})")));

    // Without a request: the REST breadcrumb shows the placeholders, the plain one nulls.
    errors->breadcrumbs.clear();
    kit::HttpResponse bare;
    bare.status = 200;
    // Clears whatever method a default request carries, so that method and URL are both missing.
    bare.request.method.clear();
    RestRequestLogger(errors).call(bare);
    HttpRequestLogger(errors).call(bare);
    EXPECT_EQ(*errors->breadcrumbs[0].data, kit::parseJson(std::string_view(
                                     R"({"method":"<Unknown Method>","url":"<Unknown URL>","status_code":200,"reason":"<Unknown Message>"})")));
    EXPECT_EQ(*errors->breadcrumbs[1].data, kit::parseJson(std::string_view(R"({"method":null,"url":null,"status_code":200,"reason":""})")));
    // Only the breadcrumbs were cleared, so these are still the two 304 reports: neither bare 200
    // added one.
    EXPECT_EQ(errors->reports.size(), 2u);
}

}  // namespace
}  // namespace quillane
