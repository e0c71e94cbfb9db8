#pragma once

#include "kit/json/json.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <utility>

namespace devserver {

struct HttpRequest {
    QByteArray method;
    QString path;  // decoded path, without the query
    // The path split at "/" first, then each segment decoded on its own: an encoded "/" stays
    // inside its segment.
    QStringList segments;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;  // names in lower case, in arrival order
    QByteArray body;

    // The last value of the header (names compare without regard to case), empty when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    bool isWebSocketUpgrade() const;
    bool keepAlive() const;
};

struct HttpResponse {
    int status = 200;
    QByteArray contentType = "application/json";
    QByteArray body;
    // More header lines (a redirect's "Location"), written after the standard ones.
    QList<std::pair<QByteArray, QByteArray>> headers;

    static HttpResponse json(int status, const nlohmann::ordered_json& body);
    // {"error": message}, the form of every error this server answers with.
    static HttpResponse error(int status, const QString& message);
    QByteArray serialize(bool keepAlive) const;
};

// The outcome of reading one request from the front of a buffer.
struct HttpParse {
    // streamed: the head of a request whose body its handler reads itself (consumed = the head).
    enum class State { incomplete, complete, invalid, streamed };
    State state = State::incomplete;
    HttpRequest request;
    qsizetype consumed = 0;       // bytes of the buffer the request took (complete only)
    HttpResponse rejection;       // what to answer before closing (invalid only)
};

inline constexpr qsizetype kMaxHeaderBytes = 64 * 1024;
inline constexpr qsizetype kMaxBodyBytes = 16 * 1024 * 1024;

// `streamed` picks the requests whose bodies are read as they arrive, past kMaxBodyBytes.
HttpParse parseHttpRequest(const QByteArray& buffer, const std::function<bool(const HttpRequest&)>& streamed = {});

QByteArray reasonPhrase(int status);

}  // namespace devserver
