/*
 * Sends requests through a chain of interceptors and then over a QNetworkAccessManager. send()
 * enters run() at index 0, each step hands its interceptor a function that continues at the next
 * index, and past the last one transport() does the network work. There a TransferGuard may abort
 * the reply for size or idleness, leaving a flag that transport() turns into an exception once the
 * wait ends. HTTP error codes such as 404 come back as ordinary responses.
 */
#include "kit/http/http_client.h"

#include <QNetworkReply>
#include <qcoro/qcoronetworkreply.h>

#include "kit/async/clock.h"
#include "kit/async/timer_slot.h"
#include "kit/http/transfers_in_flight.h"

namespace kit {

namespace {

struct ReplyDeleter {
    void operator()(QNetworkReply* reply) const { reply->deleteLater(); }
};

// Watches one transfer: aborts it when the body passes the limit (announced or read) or when no
// bytes move for the timeout. The idle timer restarts whenever bytes move either way.
class TransferGuard {
public:
    TransferGuard(QNetworkReply* reply, const HttpClient::Limits& limits)
        : reply_(reply), limits_(limits), timer_(limits.timers ? limits.timers : &currentTimers()) {
        if (limits_.maxResponseBodyBytes) {
            // Checking the announced length can stop a transfer before its body is read; the
            // running count below covers a missing or understated length. Both compare with >, so
            // a limit of 100 still admits exactly 100 bytes.
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] {
                bool ok = false;
                const qint64 announced = reply_->header(QNetworkRequest::ContentLengthHeader).toLongLong(&ok);
                if (ok && announced > *limits_.maxResponseBodyBytes) abortFor(tooLarge);
            });
            QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [this](qint64 received, qint64) {
                if (received > *limits_.maxResponseBodyBytes) abortFor(tooLarge);
            });
        }
        if (limits_.transferTimeout) {
            // Started at once, so a server that never answers also runs into the timeout.
            restartTimer();
            QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [this] { restartTimer(); });
            QObject::connect(reply, &QNetworkReply::uploadProgress, reply, [this] { restartTimer(); });
            QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this] { restartTimer(); });
        }
    }
    ~TransferGuard() { finish(); }

    // Runs both after the wait and from the destructor, so it must bear repetition. It needs a
    // live reply, which is why transport() declares the guard after the reply: locals are
    // destroyed in reverse order.
    void finish() {
        finished_ = true;
        timer_.cancel();
        QObject::disconnect(reply_, nullptr, reply_, nullptr);
    }

    bool tooLarge = false;
    bool timedOut = false;

private:
    void restartTimer() {
        if (finished_) return;
        timer_.start(*limits_.transferTimeout, [this] { abortFor(timedOut); });
    }
    // The first reason wins. It is set before abort() because aborting emits signals on this same
    // stack, and the waiting coroutine may resume there and look at the flags. For the same reason
    // nothing touches the guard after the abort.
    void abortFor(bool& reason) {
        if (finished_ || tooLarge || timedOut) return;
        reason = true;
        reply_->abort();
    }

    QNetworkReply* reply_;
    HttpClient::Limits limits_;
    TimerSlot timer_;
    bool finished_ = false;
};

}  // namespace

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value) {
    // Removes every spelling of the name before appending, so setting "Content-Type" replaces an
    // earlier "content-type" and moves it to the end of the list.
    headers.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

QByteArray HttpRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    // A missing header and one with an empty value look the same to the caller.
    return {};
}

HttpClient::HttpClient(std::vector<std::shared_ptr<HttpInterceptor>> interceptors)
    : manager_(std::make_shared<QNetworkAccessManager>()), interceptors_(std::move(interceptors)) {}

HttpClient::HttpClient(std::vector<std::shared_ptr<HttpInterceptor>> interceptors, Limits limits)
    : HttpClient(std::move(interceptors)) {
    limits_ = limits;
}

HttpClient::~HttpClient() = default;

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) { return run(0, std::move(request)); }

QCoro::Task<HttpResponse> HttpClient::run(std::size_t index, HttpRequest request) {
    if (index == interceptors_.size()) co_return co_await transport(std::move(request));
    // With two interceptors the path is run(0), run(1), then run(2), which equals the size and
    // goes to transport(). An interceptor that never calls next answers the request itself. The
    // function captures this, so the client must outlive the call.
    auto next = [this, index](HttpRequest r) { return run(index + 1, std::move(r)); };
    co_return co_await interceptors_[index]->intercept(std::move(request), next);
}

QCoro::Task<HttpResponse> HttpClient::transport(HttpRequest request) {
    QNetworkRequest networkRequest(request.url);
    // A redirect is answered, not followed: following it would carry every header of the
    // request, the bearer included, to whatever host the server names.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
    // Deleted later: an abort from a signal or a timer finishes the reply on that caller's stack.
    if (request.bodyDevice) {
        networkRequest.setHeader(QNetworkRequest::ContentLengthHeader, request.bodyLength);
        // A sequential device has no size Qt could ask for, so without the length and this
        // attribute the whole upload would be buffered first.
        networkRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    }
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(request.bodyDevice
                                                           ? manager_->sendCustomRequest(networkRequest, request.method, request.bodyDevice.get())
                                                           : manager_->sendCustomRequest(networkRequest, request.method, request.body));
    trackTransfer(manager_, reply.get());
    if (request.bodyDevice) {
        // The producer closes its body to give up: the transfer ends as failed, never with a
        // body shorter than the Content-Length it announced.
        QObject::connect(request.bodyDevice.get(), &QIODevice::aboutToClose, reply.get(), [r = reply.get()] { r->abort(); });
    }
    TransferGuard guard(reply.get(), limits_);
    co_await qCoro(reply.get()).waitForFinished();
    guard.finish();
    // The flags come before the status check because an abort can follow the headers, when a valid
    // status is already there.
    if (guard.tooLarge) throw HttpBodyTooLargeException("The response body is larger than the limit");
    if (guard.timedOut) throw HttpTimeoutException("No bytes moved within the transfer timeout");
    HttpResponse response;
    response.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // No status attribute converts to 0, meaning that no HTTP answer arrived at all.
    if (response.status == 0) throw HttpTransportException(reply->errorString().toStdString());
    response.reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    for (const auto& pair : reply->rawHeaderPairs()) response.headers.append(pair);
    response.body = reply->readAll();
    response.request = std::move(request);
    co_return response;
}

}  // namespace kit
