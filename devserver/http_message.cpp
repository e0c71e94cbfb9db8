/*
 * Turns raw bytes into one request and a response back into bytes, without touching a socket.
 * parseHttpRequest reads the buffer from its first byte and keeps nothing between calls, so after
 * an incomplete result it has to be given the same bytes again with more behind them. After a
 * complete or streamed result, consumed says how many leading bytes belong to that request. The
 * header lookups lower only the name asked for, because the parser has already stored the names in
 * lower case.
 */
#include "devserver/http_message.h"

namespace devserver {

QByteArray HttpRequest::header(const QByteArray& name) const {
    const QByteArray lower = name.toLower();
    QByteArray value;
    for (const auto& [key, v] : headers)
        if (key == lower) value = v;
    return value;
}

bool HttpRequest::hasHeader(const QByteArray& name) const {
    const QByteArray lower = name.toLower();
    for (const auto& entry : headers)
        if (entry.first == lower) return true;
    return false;
}

bool HttpRequest::isWebSocketUpgrade() const {
    // Connection may be a list such as "keep-alive, Upgrade", hence the search inside it, while
    // Upgrade has to match as a whole.
    return header("upgrade").toLower() == "websocket" && header("connection").toLower().contains("upgrade");
}

// An absent header reads as empty and so keeps the connection open, the default of HTTP/1.1.
bool HttpRequest::keepAlive() const { return header("connection").toLower() != "close"; }

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Payload Too Large";
    case 422: return "Unprocessable Content";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

HttpResponse HttpResponse::json(int status, const nlohmann::ordered_json& body) {
    return HttpResponse{status, "application/json", QByteArray::fromStdString(body.dump())};
}

HttpResponse HttpResponse::error(int status, const QString& message) {
    return json(status, nlohmann::ordered_json{{"error", message.toStdString()}});
}

QByteArray HttpResponse::serialize(bool keepAlive) const {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    // Only an empty 204 goes without a Content-Type; an empty body of another status still names
    // one.
    if (!body.isEmpty() || status != 204) out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    out += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    for (const auto& [name, value] : headers) out += name + ": " + value + "\r\n";
    out += "\r\n";
    return out + body;
}

HttpParse parseHttpRequest(const QByteArray& buffer, const std::function<bool(const HttpRequest&)>& streamed) {
    HttpParse result;
    // Returns a copy of result with consumed still 0, so a rejected request takes no bytes from
    // the buffer.
    const auto reject = [&](int status, const QString& message) {
        result.state = HttpParse::State::invalid;
        result.rejection = HttpResponse::error(status, message);
        return result;
    };
    const auto end = buffer.indexOf("\r\n\r\n");
    if (end < 0) {
        // Without this limit a peer that never sends the blank line would make the buffer grow
        // without end.
        if (buffer.size() > kMaxHeaderBytes) return reject(431, QStringLiteral("request header too large"));
        return result;
    }
    if (end > kMaxHeaderBytes) return reject(431, QStringLiteral("request header too large"));

    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // Splitting at "\n" leaves a "\r" at the end of each line, which trimmed() removes. Two spaces
    // in a row give an empty fourth part, and the line is refused.
    const QList<QByteArray> requestLine = lines.front().trimmed().split(' ');
    if (requestLine.size() != 3 || !requestLine[2].startsWith("HTTP/1."))
        return reject(400, QStringLiteral("malformed request line"));
    HttpRequest& request = result.request;
    request.method = requestLine[0];
    const QUrl url = QUrl::fromEncoded(requestLine[1], QUrl::StrictMode);
    if (!url.isValid() || !requestLine[1].startsWith('/')) return reject(400, QStringLiteral("malformed request target"));
    request.path = url.path(QUrl::FullyDecoded);
    // Splits the still encoded path: "/lists/a%2Fb" gives the segments "lists" and "a/b", while
    // request.path reads "/lists/a/b".
    for (const QString& segment : url.path(QUrl::FullyEncoded).split(u'/', Qt::SkipEmptyParts))
        request.segments.push_back(QUrl::fromPercentEncoding(segment.toUtf8()));
    request.query = QUrlQuery(url);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const auto colon = line.indexOf(':');
        // Refuses a line without a colon (-1) and one with an empty name (0).
        if (colon <= 0) return reject(400, QStringLiteral("malformed header line"));
        request.headers.append({line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed()});
    }
    // Comes before the streamed check, so a handler that reads its own body is not handed a
    // chunked one either.
    if (request.hasHeader("transfer-encoding"))
        return reject(501, QStringLiteral("chunked request bodies are not supported; send Content-Length"));
    // The callback sees the method, path, query and headers but no body. Content-Length is not
    // examined on this path, so its checks are left to the handler.
    if (streamed && streamed(request)) {
        result.state = HttpParse::State::streamed;
        result.consumed = end + 4;
        return result;
    }
    qsizetype length = 0;
    if (request.hasHeader("content-length")) {
        bool ok = false;
        length = request.header("content-length").toLongLong(&ok);
        if (!ok || length < 0) return reject(400, QStringLiteral("invalid Content-Length"));
        if (length > kMaxBodyBytes) return reject(413, QStringLiteral("request body too large"));
    }
    const qsizetype bodyStart = end + 4;
    // Gives back a fresh result rather than the half-filled one. With the blank line at 100 and a
    // length of 20, the body starts at 104 and the buffer must hold 124 bytes; further bytes stay
    // for the next request.
    if (buffer.size() - bodyStart < length) return HttpParse{};
    request.body = buffer.mid(bodyStart, length);
    result.consumed = bodyStart + length;
    result.state = HttpParse::State::complete;
    return result;
}

}  // namespace devserver
