/*
 * Turns an operation's method, path, query and optional JSON body into one HTTP request and hands
 * back the response as it came. send() gets the address from resolve(), which starts from a copy
 * of the base URL, and passes the request to the shared HTTP client. The status isn't looked at
 * here: toRestResponse() does that with the rest_detail helpers, after the response has arrived.
 */
#include "ui/quillane/business_logic/url_clients/rest_client.h"

#include "kit/json/checked_from_json_exception.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"

#include "ui/quillane/business_logic/url_clients/url_query.h"

namespace quillane {

RestClient RestClient::create(QUrl baseUrl, std::shared_ptr<HttpRequestHeadersGenerator> headers, QSet<QString> backendHosts,
                              std::shared_ptr<ErrorReportingService> errors) {
    // Must come before the set is moved into the interceptor below, or the base URL's own host
    // would be missing from it.
    backendHosts.insert(baseUrl.host().toLower());
    auto http = std::make_shared<kit::HttpClient>(std::vector<std::shared_ptr<kit::HttpInterceptor>>{
        std::make_shared<AuthenticationInterceptor>(std::move(headers), std::move(backendHosts)),
        std::make_shared<LoggingResponseInterceptor>(std::move(errors))});
    return RestClient(std::move(baseUrl), std::move(http));
}

QUrl RestClient::resolve(const QString& path, const QList<RestQueryParameter>& query) const {
    QUrl url = baseUrl_;
    // Trailing slashes go so that the join has exactly one: base path "/api/" with "users/1" or
    // "/users/1" gives "/api/users/1", and an empty base path gives "/users/1".
    QString basePath = url.path(QUrl::FullyEncoded);
    while (basePath.endsWith(QLatin1Char('/'))) basePath.chop(1);
    // Tolerant: the generated operations percent-encode the values they put into a path.
    url.setPath(basePath + (path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path), QUrl::TolerantMode);
    for (const auto& [name, value] : query) {
        if (value) url = withQueryParameter(std::move(url), name, value);
    }
    return url;
}

QCoro::Task<kit::HttpResponse> RestClient::send(QByteArray method, QString path, QList<RestQueryParameter> query,
                                                std::optional<kit::Json> body, QList<QPair<QByteArray, QByteArray>> headers) const {
    kit::HttpRequest request;
    request.method = std::move(method);
    request.url = resolve(path, query);
    request.headers = std::move(headers);
    if (body) {
        request.body = QByteArray::fromStdString(kit::dumpJson(*body));
        // Reached only with a body, so a request without one gets no content type from here.
        if (request.header("Content-Type").isEmpty()) request.setHeader("Content-Type", "application/json");
    }
    co_return co_await http_->send(std::move(request));
}

namespace rest_detail {

bool isSuccess(int status) { return status >= 200 && status <= 299; }

kit::Json parseBody(const kit::HttpResponse& response) { return kit::parseJson(response.body); }

// The second argument stays empty because the mismatch concerns a whole JSON value, not one of its
// fields.
void throwUnexpectedShape(const QString& typeName, const char* expected) {
    throw kit::CheckedFromJsonException(typeName, QString(), QStringLiteral("Expected %1").arg(QString::fromLatin1(expected)));
}

}  // namespace rest_detail

}  // namespace quillane
