#include "kit/http/http_client.h"

#include <QNetworkReply>
#include <qcoro/qcoronetworkreply.h>

namespace kit {

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    return {};
}

HttpClient::HttpClient(std::vector<std::shared_ptr<HttpInterceptor>> interceptors)
    : manager_(std::make_unique<QNetworkAccessManager>()), interceptors_(std::move(interceptors)) {}

HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) { return run(0, std::move(request)); }

QCoro::Task<HttpResponse> HttpClient::run(std::size_t index, HttpRequest request) {
    if (index == interceptors_.size()) co_return co_await transport(std::move(request));
    auto next = [this, index](HttpRequest r) { return run(index + 1, std::move(r)); };
    co_return co_await interceptors_[index]->intercept(std::move(request), next);
}

QCoro::Task<HttpResponse> HttpClient::transport(HttpRequest request) {
    QNetworkRequest networkRequest(request.url);
    // A redirect is answered, not followed: following it would carry every header of the
    // request, the bearer included, to whatever host the server names.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
    std::unique_ptr<QNetworkReply> reply(manager_->sendCustomRequest(networkRequest, request.method, request.body));
    co_await qCoro(reply.get()).waitForFinished();
    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (response.status == 0) throw HttpTransportException(reply->errorString().toStdString());
    response.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    for (const auto& pair : reply->rawHeaderPairs()) response.headers.append(pair);
    response.body = reply->readAll();
    response.request = std::move(request);
    co_return response;
}

}  // namespace kit
