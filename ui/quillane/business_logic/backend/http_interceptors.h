#pragma once

#include "kit/http/http_client.h"
#include "ui/quillane/business_logic/backend/request_log.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"

#include <QSet>

#include <optional>

namespace quillane {

// The headers of every request to the maker's services, in this order: "accept",
// "X-Custom-Bearer" (only with a token), "X-Custom-Release-Version".
class HttpRequestHeadersGenerator {
public:
    using TokenProvider = std::function<QCoro::Task<std::optional<QString>>()>;
    HttpRequestHeadersGenerator(TokenProvider token, QString versionName, std::shared_ptr<ErrorReportingService> errors)
        : token_(std::move(token)), versionName_(std::move(versionName)), errors_(std::move(errors)) {}

    QCoro::Task<QList<QPair<QByteArray, QByteArray>>> call(bool withBearer = true);

private:
    TokenProvider token_;
    QString versionName_;
    std::shared_ptr<ErrorReportingService> errors_;
};

// Whether the ID token may go to `url`: https to one of the configured backend hosts, or a
// loopback host (the stand-in backend).
bool mayCarryBearer(const QUrl& url, const QSet<QString>& backendHosts);

// Whether a URL named by a server reply (the feedback-board redirect, a short link, an
// integration's action) may be opened: only absolute http and https URLs with a host.
bool isOpenableOutsideUrl(const QUrl& url);

// The root URL of an endpoint from its setting: https, or plain http only to a loopback host
// (the stand-in backend). Anything else fails with kit::ArgumentError, so that no token ever
// travels in clear.
QUrl endpointBaseUrl(const QString& setting);

// Merges the generated headers into every request; the bearer only where mayCarryBearer holds.
class AuthenticationInterceptor final : public kit::HttpInterceptor {
public:
    AuthenticationInterceptor(std::shared_ptr<HttpRequestHeadersGenerator> headers, QSet<QString> backendHosts)
        : headers_(std::move(headers)), hosts_(std::move(backendHosts)) {}
    QCoro::Task<kit::HttpResponse> intercept(kit::HttpRequest request, Next next) override;

private:
    std::shared_ptr<HttpRequestHeadersGenerator> headers_;
    QSet<QString> hosts_;
};

// Passes the request on unchanged and logs the (converted) response with RestRequestLogger.
class LoggingResponseInterceptor final : public kit::HttpInterceptor {
public:
    explicit LoggingResponseInterceptor(std::shared_ptr<ErrorReportingService> errors) : logger_(std::move(errors)) {}
    QCoro::Task<kit::HttpResponse> intercept(kit::HttpRequest request, Next next) override;

private:
    RestRequestLogger logger_;
};

}  // namespace quillane
