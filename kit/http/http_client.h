#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPair>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit {

class TimerFactory;

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // A streamed body in place of `body`: a sequential device that yields exactly bodyLength
    // bytes, sent with that Content-Length as the device produces them and never buffered whole.
    std::shared_ptr<QIODevice> bodyDevice;
    qint64 bodyLength = 0;

    // Sets a header, replacing one of the same name in any case.
    void setHeader(const QByteArray& name, const QByteArray& value);
    QByteArray header(const QByteArray& name) const;
};

// A response of any status; only a transport failure (no answer at all) is an exception.
struct HttpResponse {
    int status = 0;
    QByteArray reason;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    HttpRequest request;
};

class HttpTransportException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The response body passed the client's limit (by its Content-Length or by the bytes read);
// the transfer was aborted.
class HttpBodyTooLargeException : public HttpTransportException {
public:
    using HttpTransportException::HttpTransportException;
};

// No bytes moved for the client's transfer timeout; the transfer was aborted.
class HttpTimeoutException : public HttpTransportException {
public:
    using HttpTransportException::HttpTransportException;
};

// One step of the chain: may change the request, pass it on with next, and look at the response.
class HttpInterceptor {
public:
    using Next = std::function<QCoro::Task<HttpResponse>(HttpRequest)>;
    virtual ~HttpInterceptor() = default;
    virtual QCoro::Task<HttpResponse> intercept(HttpRequest request, Next next) = 0;
};

// QNetworkAccessManager behind an interceptor chain (run in the order given). Redirects are not
// followed: a 3xx is the response. Its transfers are tracked (transfers_in_flight.h), so that a
// program that ends can abort those still on their way.
class HttpClient {
public:
    struct Limits {
        // A response body longer than this aborts the transfer (HttpBodyTooLargeException).
        std::optional<qint64> maxResponseBodyBytes;
        // A transfer during which no bytes move for this long is aborted (HttpTimeoutException).
        std::optional<std::chrono::microseconds> transferTimeout;
        // The timers that measure it; none: those of the context current when send() is called.
        TimerFactory* timers = nullptr;
    };

    explicit HttpClient(std::vector<std::shared_ptr<HttpInterceptor>> interceptors = {});
    HttpClient(std::vector<std::shared_ptr<HttpInterceptor>> interceptors, Limits limits);
    ~HttpClient();

    QCoro::Task<HttpResponse> send(HttpRequest request);

private:
    QCoro::Task<HttpResponse> transport(HttpRequest request);
    QCoro::Task<HttpResponse> run(std::size_t index, HttpRequest request);

    // Shared with the tracking of its transfers in flight, which holds it during their abort.
    std::shared_ptr<QNetworkAccessManager> manager_;
    std::vector<std::shared_ptr<HttpInterceptor>> interceptors_;
    Limits limits_;
};

}  // namespace kit
