/*
 * Adds the app's headers to outgoing requests, logs the answers and decides by URL where the ID
 * token may travel. For each request the authentication step first asks mayCarryBearer, and the
 * token is fetched only on a yes. The two other URL checks cover configured endpoints and links to
 * be opened outside the app.
 */
#include "ui/quillane/business_logic/backend/http_interceptors.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"

namespace quillane {

QCoro::Task<QList<QPair<QByteArray, QByteArray>>> HttpRequestHeadersGenerator::call(bool withBearer) {
    std::optional<QString> token;
    if (withBearer) {
        try {
            token = co_await token_();
        } catch (const NotSignedInException&) {
            // Signed out, the request goes without a bearer, as the headers' rules allow.
        } catch (...) {
            // Any other failure is reported but not passed on: token stays empty and the request
            // still goes out, without a bearer.
            errors_->report(std::current_exception(), {QStringLiteral("HttpRequestHeadersGenerator"), QStringLiteral("getToken")});
        }
    }
    QList<QPair<QByteArray, QByteArray>> headers{{"accept", "application/json"}};
    if (token) headers.append({"X-Custom-Bearer", "Bearer " + token->toUtf8()});
    headers.append({"X-Custom-Release-Version", versionName_.toUtf8()});
    co_return headers;
}

// Loopback passes with any scheme and without being listed; other hosts need both https and an
// entry in the set, whose names must be in lower case.
bool mayCarryBearer(const QUrl& url, const QSet<QString>& backendHosts) {
    const auto host = url.host().toLower();
    if (isLoopbackHost(host)) return true;
    return url.scheme() == QStringLiteral("https") && backendHosts.contains(host);
}

QUrl endpointBaseUrl(const QString& setting) {
    const QUrl url(setting, QUrl::StrictMode);
    const auto scheme = url.scheme().toLower();
    const bool secure = scheme == QStringLiteral("https") || (scheme == QStringLiteral("http") && isLoopbackHost(url.host()));
    // A setting such as "example.com" parses as a bare path, with no scheme or host, and is
    // refused like plain http to a remote host.
    if (!url.isValid() || url.host().isEmpty() || !secure) {
        // The error carries the redacted form of the URL, as its text may end up in a log.
        throw kit::ArgumentError(redactedUrl(url), QStringLiteral("setting"),
                                 QStringLiteral("An endpoint must be an https URL (plain http only on loopback)"));
    }
    return url;
}

bool isOpenableOutsideUrl(const QUrl& url) {
    const auto scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty();
}

QCoro::Task<kit::HttpResponse> AuthenticationInterceptor::intercept(kit::HttpRequest request, Next next) {
    // The URL is judged before the request is moved into next, and the headers must be set by then
    // too.
    auto headers = co_await headers_->call(mayCarryBearer(request.url, hosts_));
    for (const auto& [name, value] : headers) request.setHeader(name, value);
    auto sending = next(std::move(request));
    co_return co_await std::move(sending);
}

QCoro::Task<kit::HttpResponse> LoggingResponseInterceptor::intercept(kit::HttpRequest request, Next next) {
    auto sending = next(std::move(request));
    auto response = co_await std::move(sending);
    // Reached only when next delivers a response; an exception from it passes straight through and
    // logs nothing here.
    logger_.call(response);
    co_return response;
}

}  // namespace quillane
