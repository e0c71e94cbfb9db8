#pragma once

#include "devserver/http_message.h"
#include "devserver/rest_api.h"
#include "kit/json/json.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <map>

class QTcpSocket;

namespace devserver {

class ChannelRouter;
class DataDir;
class EventStore;

// The streamed multipart uploads: PUT "/attachments/<id>", "/attachments/avatar",
// "/teams/avatar-image/<id>" and "/teams/cover-image/<id>". Their bodies are read as they arrive
// (never held whole) through the multipart reader: the raw body into a 0600 file kept for tests,
// the "upload" part's content into a 0600 file under DIR/files, served at an unguessable URL.
class UploadApi {
public:
    // The content limit of the "upload" part, and the Content-Length accepted around it.
    static constexpr qint64 kMaxContentBytes = 26'214'400;
    static constexpr qint64 kMaxUploadBodyBytes = kMaxContentBytes + 64 * 1024;

    UploadApi(const DataDir& dir, EventStore& events, ChannelRouter& router, RestApi& rest);

    // Whether a request head is one of the upload routes (its body is then this API's to read).
    static bool isUploadRoute(const HttpRequest& head);
    // Takes over the socket for one upload whose head was read off it; `bodyStart` holds the
    // body bytes that came with the head. The socket is closed after the answer.
    void receive(QTcpSocket* socket, HttpRequest head, QByteArray bodyStart);

    // GET "/files/<token>/<name>": a stored upload's content (no bearer; the token is the key).
    std::optional<HttpResponse> serveFile(const HttpRequest& request) const;

    // The last upload to the resource named `id` (an attachment or team id, or "avatar"):
    // {length, sha256, contentLength, parts: [{name, filename, contentType, size}]}.
    std::optional<nlohmann::ordered_json> lastUpload(const QString& id) const;

    struct Received {
        QString resource;  // the id of the path's last segment
        QString kind;      // "attachment", "avatar", "team-avatar", "team-cover"
        QString userId;
        QString ulid;
        QString fileName;
        QByteArray mimeType;
        QString contentPath;
        qint64 size = 0;
        QByteArray rawPath;
        qint64 rawLength = 0;
        QByteArray rawSha256;
        qint64 contentLength = 0;
        nlohmann::ordered_json parts = nlohmann::ordered_json::array();
    };
    // Builds the answer of a fully read upload.
    HttpResponse complete(Received received);

private:
    const DataDir& dir_;
    EventStore& events_;
    ChannelRouter& router_;
    RestApi& rest_;
    std::map<QString, Received> last_;
    std::map<QString, std::pair<QString, QByteArray>> files_;  // token -> (path, MIME type)
};

}  // namespace devserver
