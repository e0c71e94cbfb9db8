#pragma once

#include "kit/async/exception.h"
#include "kit/http/http_client.h"

#include <QNetworkAccessManager>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One answered request of a UrlClient. `request` is what the caller asked for (method, the
// absolute URL, the headers of the first hop); `finalUrl` is where the answer came from after
// redirects.
struct UrlResponse {
    kit::HttpRequest request;
    std::optional<int> status;
    QByteArray statusMessage;
    HttpHeaders headers;
    QByteArray data;
    QUrl finalUrl;
};

// A status outside 200 to 299: the request failed before the caller saw the response.
class UrlResponseException : public kit::Exception {
public:
    explicit UrlResponseException(UrlResponse response);
    QString typeName() const override;
    const UrlResponse& response() const { return response_; }

private:
    UrlResponse response_;
};

// A redirect that is not followed: to a scheme other than http or https, or one too many.
class UrlRedirectException : public kit::Exception {
public:
    using kit::Exception::Exception;
    QString typeName() const override;
};

// A body longer than the client's limit: the answer was not read further.
class UrlResponseTooLargeException : public kit::Exception {
public:
    using kit::Exception::Exception;
    QString typeName() const override;
};

// The client for absolute URLs (integration details and actions, downloads): default headers
// on every request, redirects followed up to `maxRedirects` times, only http and https URLs
// (the first and every redirect target; others fail with kit::ArgumentError or
// UrlRedirectException), and an exception for every status outside 200 to 299. The header
// "X-Custom-Bearer" goes only to a URL that mayCarryBearer allows for `bearerHosts`, checked
// again at every redirect. Transport failures throw kit::HttpTransportException.
class UrlClient {
public:
    static constexpr int kDefaultMaxRedirects = 5;

    // Decides, at every hop, whether a URL may carry the bearer; empty: mayCarryBearer.
    using BearerRule = std::function<bool(const QUrl&)>;

    UrlClient(HttpHeaders defaultHeaders, QSet<QString> bearerHosts, int maxRedirects = kDefaultMaxRedirects, BearerRule bearerRule = {});
    ~UrlClient();

    const HttpHeaders& defaultHeaders() const { return defaultHeaders_; }

    QCoro::Task<UrlResponse> request(QByteArray method, QUrl url, std::optional<QByteArray> body = {}, HttpHeaders headers = {});

    // With a limit, an answer whose body is (or says it will be) longer fails the request with
    // UrlResponseTooLargeException as soon as that is known; none: no limit.
    void setMaxResponseBytes(std::optional<qint64> limit) { maxResponseBytes_ = limit; }

private:
    QCoro::Task<UrlResponse> sendOnce(const kit::HttpRequest& request);
    HttpHeaders headersFor(const QUrl& url, const HttpHeaders& extra) const;

    // Shared with the tracking of its transfers in flight (kit/http/transfers_in_flight.h).
    std::shared_ptr<QNetworkAccessManager> manager_;
    HttpHeaders defaultHeaders_;
    QSet<QString> bearerHosts_;
    int maxRedirects_;
    BearerRule bearerRule_;
    std::optional<qint64> maxResponseBytes_;
};

}  // namespace quillane
