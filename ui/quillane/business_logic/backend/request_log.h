#pragma once

#include "kit/http/http_client.h"
#include "kit/json/json.h"

#include <QString>
#include <QUrl>

#include <memory>

namespace quillane {

class ErrorReportingService;

// The placeholders of a missing part of the request-log text.
inline constexpr char kUnknownMethod[] = "<Unknown Method>";
inline constexpr char kUnknownUrl[] = "<Unknown URL>";
inline constexpr char kUnknownMessage[] = "<Unknown Message>";
inline constexpr char kEmptyBody[] = "<Empty Body>";
// What stands for the body of an answer that carries who the user is.
inline constexpr char kRedactedBody[] = "<Redacted Body>";

// The request-log text every response logger writes:
// "Request: <method> <url>\nResponse: <status> <reason>\nBody: <body>", with "\nError: <body>"
// added for statuses 400 to 599. Line breaks of the body become blanks; tokens, bearer
// credentials and e-mail addresses in it are redacted. `url` is given redacted already.
QString requestLogText(const QString& method, const QString& url, int status, const QString& reason, const QString& body);

// Whether the bodies of a URL's requests and answers tell who the user is (e-mail addresses,
// names, identity hashes, sign-in tokens): the account, invitation and sign-in endpoints.
bool carriesIdentity(const QUrl& url);

// The URL as logs show it: the query redacted, `missing` for an empty URL.
QString loggedUrl(const QUrl& url, const QString& missing);

// One response's log line: for a failed one a report with the fingerprint
// ["http", <path or "unknown">, <status>], else an info line on "quillane.http".
void logResponseText(ErrorReportingService& errors, const QString& text, bool failed, const QString& path, const QString& status);

// One response's breadcrumb: type "http", the category of the client kind, and the data
// {"method", "url", "status_code", "reason"}. Started without waiting.
void leaveResponseBreadcrumb(ErrorReportingService& errors, const char* category, kit::Json method, kit::Json url,
                             kit::Json statusCode, kit::Json reason);

// The log text of a generated REST client's response. Its body is the converted body's text
// form (none for an error status); a response without a request shows the placeholders.
class RestRequestLogBuilder {
public:
    QString call(const kit::HttpResponse& response) const;
};

// The log text of a plain HTTP request's response, its body as received.
class HttpRequestLogBuilder {
public:
    QString call(const kit::HttpResponse& response) const;
};

// Logs a generated REST client's response: the breadcrumb first (category "rest", placeholders
// for a missing method, URL or reason), then the log line; 300 and above count as failed.
class RestRequestLogger {
public:
    static constexpr const char* kBreadcrumbCategory = "rest";

    explicit RestRequestLogger(std::shared_ptr<ErrorReportingService> errors, RestRequestLogBuilder builder = {})
        : builder_(builder), errors_(std::move(errors)) {}

    void call(const kit::HttpResponse& response) const;

private:
    RestRequestLogBuilder builder_;
    std::shared_ptr<ErrorReportingService> errors_;
};

// Logs a plain HTTP request's response: the log line first, then the breadcrumb (category
// "http"; null method and URL without a request, the reason as received); 300 and above count
// as failed.
class HttpRequestLogger {
public:
    static constexpr const char* kBreadcrumbCategory = "http";

    explicit HttpRequestLogger(std::shared_ptr<ErrorReportingService> errors, HttpRequestLogBuilder builder = {})
        : builder_(builder), errors_(std::move(errors)) {}

    void call(const kit::HttpResponse& response) const;

private:
    HttpRequestLogBuilder builder_;
    std::shared_ptr<ErrorReportingService> errors_;
};

}  // namespace quillane
