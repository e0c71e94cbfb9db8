#include "devserver/upload_api.h"

#include "devserver/channel_router.h"
#include "devserver/data_dir.h"
#include "devserver/domain.h"
#include "devserver/event_channel.h"
#include "devserver/event_store.h"
#include "devserver/multipart_parser.h"
#include "kit/json/json_parse.h"
#include "ui/zyn_proto/proto/attachments/events.pb.h"
#include "ui/zyn_proto/proto3_json.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>
#include <QUuid>

#include <sys/stat.h>

namespace devserver {
namespace {

using json = nlohmann::ordered_json;

constexpr char kFilesFolder[] = "files";
constexpr char kUploadsFolder[] = "uploads";
constexpr qint64 kReadBufferBytes = 256 * 1024;
constexpr int kSlowReadTickMs = 50;
constexpr int kSlowReadKernelBufferBytes = 256 * 1024;

bool isUlid(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-7][0-9A-HJKMNP-TV-Z]{25}$"));
    return pattern.match(text).hasMatch();
}

QString randomToken() {
    QByteArray bytes(24, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A private file: created exclusively, 0600 from the start.
std::unique_ptr<QFile> createPrivate(const QString& path) {
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw std::runtime_error("cannot create " + path.toStdString());
    return file;
}

// The folder below the data folder, 0700.
QString privateFolder(const DataDir& dir, const char* name) {
    const QString path = dir.file(QString::fromLatin1(name));
    QDir().mkpath(path);
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return path;
}

// {"image": {"width", "height"}} of a PNG's header chunk; nothing for other content.
json imageMetadata(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return json();
    const QByteArray head = file.read(24);
    if (head.size() < 24 || !head.startsWith("\x89PNG\r\n\x1a\n") || head.mid(12, 4) != "IHDR") return json();
    const auto be32 = [&](int at) {
        return (quint32(quint8(head[at])) << 24) | (quint32(quint8(head[at + 1])) << 16) | (quint32(quint8(head[at + 2])) << 8) |
               quint32(quint8(head[at + 3]));
    };
    return json{{"image", json{{"width", be32(16)}, {"height", be32(20)}}}};
}

// The last path segment as a URL-safe file name; never a path of its own.
QString urlFileName(const QString& name) {
    QString safe;
    for (const QChar c : name) safe += (c.isLetterOrNumber() && c.unicode() < 0x80) || c == u'.' || c == u'-' || c == u'_' ? c : u'_';
    while (safe.contains(QStringLiteral(".."))) safe.replace(QStringLiteral(".."), QStringLiteral("."));
    while (safe.startsWith(u'.')) safe.remove(0, 1);
    return safe.isEmpty() ? QStringLiteral("file") : safe.left(100);
}

// Reads one upload's body off its socket as it arrives.
class UploadReceiver : public QObject {
public:
    UploadReceiver(UploadApi& api, QTcpSocket* socket, HttpRequest head, qint64 contentLength, QByteArray boundary,
                   UploadApi::Received received, std::optional<HttpResponse> refusal, std::optional<RestApi::Fault> fault,
                   const QString& uploadsFolder, const QString& filesFolder)
        : QObject(socket),
          api_(api),
          socket_(socket),
          head_(std::move(head)),
          contentLength_(contentLength),
          parser_(boundary, MultipartParser::Limits{8, 8 * 1024, UploadApi::kMaxContentBytes, 1024}),
          received_(std::move(received)),
          refusal_(std::move(refusal)),
          fault_(std::move(fault)) {
        received_.contentLength = contentLength;
        if (!refusal_) {
            const QString token = randomToken();
            raw_ = createPrivate(uploadsFolder + u'/' + token + QStringLiteral(".raw"));
            received_.rawPath = QFile::encodeName(raw_->fileName());
            contentPath_ = filesFolder + u'/' + token;
        }
        parser_.onPart = [this](const MultipartPart& part) { return onPart(part); };
        parser_.onData = [this](const char* data, qsizetype size) { onData(data, size); };
        socket_->setReadBufferSize(kReadBufferBytes);
        connect(socket_, &QTcpSocket::readyRead, this, [this] { readAvailable(); });
        if (fault_ && fault_->action == QLatin1String("slow-read")) {
            // A slow server holds back the client: a fixed kernel buffer, where the loopback's
            // would otherwise grow (up to tcp_rmem's maximum) and take in the whole body at once.
            socket_->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, kSlowReadKernelBufferBytes);
            connect(&tick_, &QTimer::timeout, this, [this] {
                budget_ = std::max<qint64>(1, fault_->bytesPerSecond * kSlowReadTickMs / 1000);
                readAvailable();
            });
            tick_.start(kSlowReadTickMs);
            budget_ = 0;
        }
    }

    void take(const QByteArray& bytes) {
        if (contentLength_ == 0) return finish();
        consume(bytes);
        readAvailable();
    }

private:
    bool stalled() const { return fault_ && fault_->action == QLatin1String("stall"); }

    void readAvailable() {
        if (done_ || stalled()) return;
        while (!done_ && socket_->bytesAvailable() > 0) {
            qint64 want = std::min(socket_->bytesAvailable(), contentLength_ - read_);
            if (budget_ >= 0) want = std::min(want, budget_);
            if (want <= 0) break;
            const QByteArray bytes = socket_->read(want);
            if (budget_ >= 0) budget_ -= bytes.size();
            consume(bytes);
        }
    }

    void consume(QByteArray bytes) {
        if (done_ || bytes.isEmpty()) return;
        if (fault_ && fault_->action == QLatin1String("drop-after") && read_ + bytes.size() >= fault_->bytes) {
            // Close mid-body, as a proxy or a crashed server would.
            done_ = true;
            socket_->abort();
            return;
        }
        if (bytes.size() > contentLength_ - read_) bytes.truncate(contentLength_ - read_);
        read_ += bytes.size();
        if (!refusal_) {
            raw_->write(bytes);
            hash_.addData(bytes);
            if (!parser_.feed(bytes.constData(), bytes.size())) {
                const bool tooLarge = parser_.error() == MultipartParser::Error::tooLarge;
                return answer(tooLarge ? HttpResponse::error(413, QStringLiteral("the upload is larger than 26214400 bytes"))
                                       : HttpResponse::error(400, QStringLiteral("malformed multipart body: %1").arg(parser_.errorText())));
            }
        }
        if (read_ == contentLength_) finish();
    }

    bool onPart(const MultipartPart& part) {
        current_ = part.name;
        currentSize_ = 0;
        if (part.name == QLatin1String("ulid") && !part.fileName && !sawUlid_) {
            sawUlid_ = true;
        } else if (part.name == QLatin1String("upload") && part.fileName && !content_) {
            received_.fileName = *part.fileName;
            received_.mimeType = part.contentType.isEmpty() ? QByteArray("application/octet-stream") : part.contentType;
            content_ = createPrivate(contentPath_);
        } else {
            return false;
        }
        received_.parts.push_back(json{{"name", part.name.toStdString()},
                                       {"filename", part.fileName ? json(part.fileName->toStdString()) : json()},
                                       {"contentType", part.contentType.toStdString()},
                                       {"size", 0}});
        return true;
    }

    void onData(const char* data, qsizetype size) {
        currentSize_ += size;
        received_.parts.back()["size"] = currentSize_;
        if (current_ == QLatin1String("ulid")) {
            if (ulidText_.size() + size > 64) return;  // no ULID; refused at the end
            ulidText_ += QString::fromLatin1(data, size);
        } else {
            content_->write(data, size);
            received_.size += size;
        }
    }

    void finish() {
        if (refusal_) return answer(*refusal_);
        if (!parser_.finish()) return answer(HttpResponse::error(400, QStringLiteral("malformed multipart body: %1").arg(parser_.errorText())));
        if (!content_ || !isUlid(ulidText_)) return answer(HttpResponse::error(400, QStringLiteral("the body needs the parts \"ulid\" and \"upload\"")));
        raw_->close();
        content_->close();
        received_.ulid = ulidText_;
        received_.contentPath = content_->fileName();
        received_.rawLength = read_;
        received_.rawSha256 = hash_.result().toHex();
        answer(api_.complete(std::move(received_)));
    }

    void answer(const HttpResponse& response) {
        done_ = true;
        tick_.stop();
        if (content_ && response.status >= 300) content_->remove();
        socket_->write(response.serialize(false));
        socket_->disconnectFromHost();
    }

    UploadApi& api_;
    QTcpSocket* socket_;
    HttpRequest head_;
    qint64 contentLength_;
    qint64 read_ = 0;
    MultipartParser parser_;
    UploadApi::Received received_;
    std::optional<HttpResponse> refusal_;
    std::optional<RestApi::Fault> fault_;
    std::unique_ptr<QFile> raw_;
    std::unique_ptr<QFile> content_;
    QString contentPath_;
    QCryptographicHash hash_{QCryptographicHash::Sha256};
    QString current_;
    qint64 currentSize_ = 0;
    QString ulidText_;
    bool sawUlid_ = false;
    QTimer tick_;
    qint64 budget_ = -1;  // bytes the slow reader may still take this tick; -1: no limit
    bool done_ = false;
};

}  // namespace

UploadApi::UploadApi(const DataDir& dir, EventStore& events, ChannelRouter& router, RestApi& rest)
    : dir_(dir), events_(events), router_(router), rest_(rest) {}

bool UploadApi::isUploadRoute(const HttpRequest& head) {
    if (head.method != "PUT") return false;
    const QStringList s = head.path.split(u'/', Qt::SkipEmptyParts);
    if (s.size() == 2 && s[0] == QLatin1String("attachments")) return true;
    return s.size() == 3 && s[0] == QLatin1String("teams") && (s[1] == QLatin1String("avatar-image") || s[1] == QLatin1String("cover-image"));
}

void UploadApi::receive(QTcpSocket* socket, HttpRequest head, QByteArray bodyStart) {
    const auto refuseNow = [&](int status, const QString& message) {
        socket->write(HttpResponse::error(status, message).serialize(false));
        socket->disconnectFromHost();
    };
    bool ok = false;
    const qint64 length = head.header("content-length").toLongLong(&ok);
    if (!head.hasHeader("content-length")) return refuseNow(411, QStringLiteral("an upload needs Content-Length"));
    if (!ok || length < 0) return refuseNow(400, QStringLiteral("invalid Content-Length"));
    if (length > kMaxUploadBodyBytes) return refuseNow(413, QStringLiteral("the upload is larger than 26214400 bytes"));

    const QStringList segments = head.path.split(u'/', Qt::SkipEmptyParts);
    Received received;
    received.resource = segments.last();
    received.kind = segments[0] == QLatin1String("attachments")
                        ? (segments[1] == QLatin1String("avatar") ? QStringLiteral("avatar") : QStringLiteral("attachment"))
                        : (segments[1] == QLatin1String("avatar-image") ? QStringLiteral("team-avatar") : QStringLiteral("team-cover"));
    std::optional<HttpResponse> refusal;
    std::optional<RestApi::Fault> fault;
    const auto admitted = rest_.admitUpload(head, fault);
    if (const auto* response = std::get_if<HttpResponse>(&admitted)) refusal = *response;
    else received.userId = std::get<QString>(admitted);
    const auto boundary = MultipartParser::boundaryOf(head.header("content-type"));
    if (!refusal && !boundary) refusal = HttpResponse::error(400, QStringLiteral("the Content-Type must be multipart/form-data with a valid boundary"));
    if (!refusal && received.kind == QLatin1String("attachment")) {
        // Only the user who created the attachment may upload its content.
        const Domain& domain = *domainByKind(QStringLiteral("attachments"));
        const QString key = EventStore::resourceKey(domain, received.userId, received.resource);
        const auto history = events_.eventsAfter(domain, key, std::nullopt);
        bool created = false;
        if (!history.empty()) {
            const json first = kit::parseJson(history.front().payload);
            created = first.contains("created") && first.value("actorUuid", std::string()) == received.userId.toStdString();
        }
        if (!created) refusal = HttpResponse::error(404, QStringLiteral("no attachment %1 created by this user").arg(received.resource));
    }
    if (!refusal && received.kind.startsWith(QLatin1String("team-"))) {
        // A team's pictures are its members' to change. A team nobody has pushed yet has no
        // members to protect (its id is the client's own random UUID), as for the events.
        const Domain& domain = *domainByKind(QStringLiteral("teams"));
        const QString key = EventStore::resourceKey(domain, received.userId, received.resource);
        if (events_.exists(domain, key) && !events_.hasAccess(domain, key, received.userId))
            refusal = HttpResponse::error(403, QStringLiteral("not a member of team %1").arg(received.resource));
    }
    QObject::disconnect(socket, &QTcpSocket::readyRead, nullptr, nullptr);
    auto* receiver = new UploadReceiver(*this, socket, std::move(head), length, boundary.value_or(QByteArray("-")), std::move(received),
                                        std::move(refusal), std::move(fault), privateFolder(dir_, kUploadsFolder),
                                        privateFolder(dir_, kFilesFolder));
    receiver->take(bodyStart);
}

HttpResponse UploadApi::complete(Received received) {
    const QString token = QFileInfo(received.contentPath).fileName();
    files_[token] = {received.contentPath, received.mimeType};
    const QString url = rest_.baseUrl() + QStringLiteral("/files/%1/%2").arg(token, urlFileName(received.fileName));
    quillane::attachments::Event event;
    event.set_uuid((received.kind == QLatin1String("attachment") ? received.resource : QUuid::createUuid().toString(QUuid::WithoutBraces))
                       .toStdString());
    event.set_ulid(received.ulid.toStdString());
    event.set_actor_uuid(received.userId.toStdString());
    auto* succeeded = event.mutable_upload_succeeded();
    succeeded->set_url(url.toStdString());
    succeeded->set_file_name(received.fileName.toStdString());
    succeeded->set_mime_type(received.mimeType.toStdString());
    succeeded->set_size(static_cast<quint32>(received.size));
    if (const json metadata = imageMetadata(received.contentPath); !metadata.is_null()) succeeded->set_metadata(metadata.dump());
    json answer;
    if (received.kind == QLatin1String("attachment")) {
        const Domain& domain = *domainByKind(QStringLiteral("attachments"));
        const QString key = EventStore::resourceKey(domain, received.userId, received.resource);
        const StoreOutcome outcome = events_.store(domain, received.userId, key, event, processingTime());
        if (outcome.kind == StoreOutcome::Kind::conflict || outcome.kind == StoreOutcome::Kind::forbidden)
            return HttpResponse::error(409, QStringLiteral("the ULID belongs to another event"));
        answer = kit::parseJson(outcome.event.payload);
        if (outcome.kind == StoreOutcome::Kind::stored) {
            for (const auto& user : outcome.recipients)
                router_.sendToUser(user, domain.kind + u':' + user, QString::fromStdString(domain.eventName()), answer);
        }
    } else {
        answer = zyn::Proto3Json::write(event);
    }
    last_[received.resource] = std::move(received);
    return HttpResponse::json(201, answer);
}

std::optional<HttpResponse> UploadApi::serveFile(const HttpRequest& request) const {
    const QStringList s = request.path.split(u'/', Qt::SkipEmptyParts);
    if (s.size() != 3 || s[0] != QLatin1String(kFilesFolder)) return std::nullopt;
    if (request.method != "GET") return HttpResponse::error(405, QStringLiteral("method not allowed"));
    const auto found = files_.find(s[1]);
    if (found == files_.end()) return HttpResponse::error(404, QStringLiteral("no such file"));
    QFile file(found->second.first);
    if (!file.open(QIODevice::ReadOnly)) return HttpResponse::error(404, QStringLiteral("no such file"));
    return HttpResponse{200, found->second.second, file.readAll()};
}

std::optional<json> UploadApi::lastUpload(const QString& id) const {
    const auto found = last_.find(id);
    if (found == last_.end()) return std::nullopt;
    const Received& r = found->second;
    return json{{"length", r.rawLength},
                {"sha256", r.rawSha256.toStdString()},
                {"contentLength", r.contentLength},
                {"parts", r.parts},
                {"path", r.rawPath.toStdString()}};
}

}  // namespace devserver
