/*
 * Answers HTTP requests on a local port with scripted replies and keeps a record of what came in.
 * The constructor starts listening and stores the port, from which url() builds addresses for the
 * client under test. Each request is then recorded, shown to the handler and answered within
 * handleRequest().
 */
#include "ui/quillane/business_logic/url_clients/testing/loopback_http_server.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>

namespace quillane::testing {

namespace {

QByteArray methodName(QHttpServerRequest::Method method) {
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    default: return "OTHER";
    }
}

}  // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    }
    // An absent header reads the same as one sent with an empty value; hasHeader() tells them
    // apart.
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    return std::any_of(headers.begin(), headers.end(), [&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, const QHostAddress& address) : handler_(std::move(handler)), address_(address) {
    // Port 0 lets the system choose a free port, and listen() returns the chosen number.
    port_ = listen(address_, 0);
}

QUrl LoopbackHttpServer::url(const QString& path) const {
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(address_.toString());
    url.setPort(port_);
    url.setPath(path.section(QLatin1Char('?'), 0, 0));
    // Split at the first '?' only: "/a?b=c?d" gives the path "/a" and the query "b=c?d". Left in
    // the path, the '?' would be percent-encoded.
    if (path.contains(QLatin1Char('?'))) url.setQuery(path.section(QLatin1Char('?'), 1), QUrl::StrictMode);
    return url;
}

bool LoopbackHttpServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    RecordedRequest recorded{methodName(request.method()), request.url().path(QUrl::FullyEncoded), request.url().query(QUrl::FullyEncoded),
                             request.headers(), request.body()};
    // Stored before the handler runs, so requests() already includes the current one there. The
    // handler gets the local copy, which stays valid even if it calls clear().
    requests_.push_back(recorded);
    const ScriptedReply reply = handler_ ? handler_(recorded) : ScriptedReply{404, "no handler"};
    auto responder = makeResponder(request, socket);
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    for (const auto& [name, value] : reply.headers) responder.writeHeader(name, value);
    // Taken from the body's size, so a scripted reply need not state its length.
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
    return true;
}

// Nothing to do: handleRequest() returns true for every request, with a 404 when no handler is
// set.
void LoopbackHttpServer::missingHandler(const QHttpServerRequest&, QTcpSocket*) {}

}  // namespace quillane::testing
