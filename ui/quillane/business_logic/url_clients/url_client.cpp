/*
 * Sends a request hop by hop and hands back the final 2xx response or throws. request() checks the
 * URL, then loops: sendOnce() does one exchange, and a redirect yields the next URL, method, body
 * and headers. Qt's own redirect handling is turned off, so every target passes through the checks
 * here and the bearer is decided again by headersFor(). sendOnce() also enforces the size limit
 * and turns an exchange without an HTTP status into a transport exception.
 */
#include "ui/quillane/business_logic/url_clients/url_client.h"

#include "kit/http/transfers_in_flight.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"

#include <QNetworkReply>

#include <utility>
#include <qcoro/qcoronetworkreply.h>

namespace quillane {

namespace {

constexpr QByteArrayView kBearerHeader = "X-Custom-Bearer";

// Gives the first match, or an empty value when there is none, so an absent Location and an empty
// one are treated alike.
QByteArray headerValue(const HttpHeaders& headers, QByteArrayView name) {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

// 300 and 304 are left out on purpose of the loop in request(): they go on to its status check and
// end as UrlResponseException.
bool isRedirectStatus(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// Used for exception messages, which may end up in logs, so the URL goes in redacted.
QString describeRequest(const QByteArray& method, const QUrl& url) {
    return QString::fromLatin1(method) + QLatin1Char(' ') + redactedUrl(url);
}

}  // namespace

// The base class is initialised before response_, so the message is read from response before it
// is moved away. A missing status shows as -1, and trimmed() removes the space left by an empty
// reason.
UrlResponseException::UrlResponseException(UrlResponse response)
    : kit::Exception(QStringLiteral("%1 failed with status %2 %3")
                         .arg(describeRequest(response.request.method, response.request.url))
                         .arg(response.status.value_or(-1))
                         .arg(QString::fromUtf8(response.statusMessage))
                         .trimmed()),
      response_(std::move(response)) {}

QString UrlResponseException::typeName() const { return QStringLiteral("UrlResponseException"); }

QString UrlRedirectException::typeName() const { return QStringLiteral("UrlRedirectException"); }

QString UrlResponseTooLargeException::typeName() const { return QStringLiteral("UrlResponseTooLargeException"); }

UrlClient::UrlClient(HttpHeaders defaultHeaders, QSet<QString> bearerHosts, int maxRedirects, BearerRule bearerRule)
    : manager_(std::make_shared<QNetworkAccessManager>()),
      defaultHeaders_(std::move(defaultHeaders)),
      bearerHosts_(std::move(bearerHosts)),
      maxRedirects_(maxRedirects),
      bearerRule_(std::move(bearerRule)) {}

UrlClient::~UrlClient() = default;

HttpHeaders UrlClient::headersFor(const QUrl& url, const HttpHeaders& extra) const {
    kit::HttpRequest request;
    // A given rule replaces mayCarryBearer altogether; bearerHosts_ is then not consulted.
    const bool bearer = bearerRule_ ? bearerRule_(url) : mayCarryBearer(url, bearerHosts_);
    for (const auto& [name, value] : defaultHeaders_) {
        if (bearer || name.compare(kBearerHeader, Qt::CaseInsensitive) != 0) request.setHeader(name, value);
    }
    for (const auto& [name, value] : extra) request.setHeader(name, value);
    return request.headers;
}

QCoro::Task<UrlResponse> UrlClient::request(QByteArray method, QUrl url, std::optional<QByteArray> body, HttpHeaders headers) {
    if (!isOpenableOutsideUrl(url)) {
        throw kit::ArgumentError(redactedUrl(url), QStringLiteral("url"), QStringLiteral("Only absolute http and https URLs can be requested"));
    }
    // Stays as it is while hop changes, because the response must report what the caller asked for
    // and not the last hop.
    const kit::HttpRequest asked{method, url, headersFor(url, headers), body.value_or(QByteArray())};
    kit::HttpRequest hop = asked;
    // Counts the redirects already followed. With a maximum of 5 the loop sends at most six
    // requests; a redirect in the sixth answer throws. It has no end condition, since each pass
    // continues, returns or throws.
    for (int redirects = 0;; ++redirects) {
        auto response = co_await sendOnce(hop);
        const int status = response.status.value_or(0);
        const auto location = headerValue(response.headers, "Location");
        // A redirect status without a Location has nowhere to go, so it falls through to the
        // status check and fails there.
        if (isRedirectStatus(status) && !location.isEmpty()) {
            if (redirects == maxRedirects_) {
                throw UrlRedirectException(QStringLiteral("%1 redirected more than %2 times").arg(describeRequest(method, url)).arg(maxRedirects_));
            }
            // A relative Location counts from the current hop, not from the first URL: "/hop/4"
            // received from a second host stays on that host.
            const QUrl next = hop.url.resolved(QUrl::fromEncoded(location));
            if (!isOpenableOutsideUrl(next)) {
                throw UrlRedirectException(QStringLiteral("%1 was redirected to a %2 URL, which is not followed: only http and https are")
                                               .arg(describeRequest(method, url), next.scheme().isEmpty() ? QStringLiteral("relative") : next.scheme()));
            }
            // As browsers do: 303, and 301/302 after a POST, continue as a GET without a body.
            if (status == 303 || ((status == 301 || status == 302) && hop.method == "POST")) {
                if (hop.method != "HEAD") hop.method = "GET";
                hop.body.clear();
                // Taken out of the caller's headers themselves, so later hops lack it too. The
                // headers in asked were built earlier and keep it.
                headers.removeIf([](const auto& h) { return h.first.compare("Content-Type", Qt::CaseInsensitive) == 0; });
            }
            hop.url = next;
            // Built anew from the defaults rather than copied from the last hop, so the bearer is
            // dropped or added according to the new URL.
            hop.headers = headersFor(next, headers);
            continue;
        }
        // Set before the status check so that the exception carries the request and the final URL
        // as well.
        response.request = asked;
        response.finalUrl = hop.url;
        if (status < 200 || status > 299) throw UrlResponseException(std::move(response));
        co_return response;
    }
}

// Holds request by reference across the await; the caller's hop stays alive because request()
// waits for this task.
QCoro::Task<UrlResponse> UrlClient::sendOnce(const kit::HttpRequest& request) {
    QNetworkRequest networkRequest(request.url);
    // Otherwise Qt could follow a redirect by itself, with the same headers and without the checks
    // in request().
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
    // Declared before the reply, whose handlers use them: they outlive it.
    QByteArray data;
    bool tooLarge = false;
    std::unique_ptr<QNetworkReply> reply(manager_->sendCustomRequest(networkRequest, request.method, request.body));
    kit::trackTransfer(manager_, reply.get());
    if (maxResponseBytes_) {
        // The body is taken as it comes and counted; past the limit the reply is aborted (queued,
        // not from inside its own signal) and nothing more is kept.
        const qint64 limit = *maxResponseBytes_;
        QNetworkReply* raw = reply.get();
        const auto stop = [raw, &data, &tooLarge] {
            // Both signals can call this more than once; the first call alone clears the data and
            // queues the abort.
            if (std::exchange(tooLarge, true)) return;
            data.clear();
            QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
        };
        // A declared length above the limit stops the transfer before the body is collected. An
        // answer without Content-Length is caught by the counting below.
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [raw, limit, stop] {
            const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > limit) stop();
        });
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, limit, stop, &data, &tooLarge] {
            // The abort is queued, so more bytes may come before it runs; they are read and
            // dropped.
            if (tooLarge) {
                raw->readAll();
                return;
            }
            data += raw->readAll();
            if (data.size() > limit) stop();
        });
    }
    co_await qCoro(reply.get()).waitForFinished();
    // Comes before the status check: an aborted reply may already have a status of 200, and with
    // its data cleared it would look like an empty success.
    if (tooLarge) {
        throw UrlResponseTooLargeException(
            QStringLiteral("%1 answered more than %2 bytes").arg(describeRequest(request.method, request.url)).arg(*maxResponseBytes_));
    }
    // Without an HTTP answer the attribute is unset and toInt() gives 0, which marks a transport
    // failure.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status == 0) throw kit::HttpTransportException(redactSecrets(reply->errorString()).toStdString());
    UrlResponse response;
    response.status = status;
    response.statusMessage = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    for (const auto& pair : reply->rawHeaderPairs()) response.headers.append(pair);
    // Adds to what the readyRead handler has taken; without a limit that handler does not exist
    // and the whole body is read here.
    data += reply->readAll();
    // The bytes read just above were not counted by the handler, so the limit is checked once
    // more.
    if (maxResponseBytes_ && data.size() > *maxResponseBytes_) {
        throw UrlResponseTooLargeException(
            QStringLiteral("%1 answered more than %2 bytes").arg(describeRequest(request.method, request.url)).arg(*maxResponseBytes_));
    }
    response.data = std::move(data);
    co_return response;
}

}  // namespace quillane
