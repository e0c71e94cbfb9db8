#pragma once

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPair>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace kit {

struct HttpRequest {
    QByteArray method = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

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

// One step of the chain: may change the request, pass it on with next, and look at the response.
class HttpInterceptor {
public:
    using Next = std::function<QCoro::Task<HttpResponse>(HttpRequest)>;
    virtual ~HttpInterceptor() = default;
    virtual QCoro::Task<HttpResponse> intercept(HttpRequest request, Next next) = 0;
};

// QNetworkAccessManager behind an interceptor chain (run in the order given). Redirects are not
// followed: a 3xx is the response.
class HttpClient {
public:
    explicit HttpClient(std::vector<std::shared_ptr<HttpInterceptor>> interceptors = {});
    ~HttpClient();

    QCoro::Task<HttpResponse> send(HttpRequest request);

private:
    QCoro::Task<HttpResponse> transport(HttpRequest request);
    QCoro::Task<HttpResponse> run(std::size_t index, HttpRequest request);

    std::unique_ptr<QNetworkAccessManager> manager_;
    std::vector<std::shared_ptr<HttpInterceptor>> interceptors_;
};

}  // namespace kit
