#pragma once

#include "ui/quillane/business_logic/attachments/attachment_source.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event_mapper.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace kit {
class HttpClient;
}

namespace quillane {

class ErrorReportingService;
class HttpRequestHeadersGenerator;

// The status and UTF-8 body of an upload's answer.
struct AttachmentUploadResponse {
    int statusCode = 0;
    QString body;
    friend bool operator==(const AttachmentUploadResponse&, const AttachmentUploadResponse&) = default;
};

// Puts files on the backend as one streamed multipart PUT each: the content goes from the
// source through the request in pieces of at most 64 KiB, progress is reported (debounced) as
// upload events, and the answer becomes the attachment's uploadSucceeded or uploadFailed. Keeps
// no state between uploads; each closes its source when it ends.
class AttachmentUploadQueue {
public:
    static constexpr qsizetype kPieceBytes = 65'536;
    static constexpr std::chrono::milliseconds kProgressDebounce{100};
    // A transfer with no bytes moving for this long fails (a stalled upload would otherwise stay
    // "uploading" for ever).
    static constexpr std::chrono::seconds kTransferTimeout{60};
    inline static const QByteArray kBoundary = "~~boundary~~";

    using ClientFactory = std::function<std::unique_ptr<kit::HttpClient>()>;

    AttachmentUploadQueue(std::shared_ptr<HttpRequestHeadersGenerator> headers, QUrl backendBaseUrl,
                          std::shared_ptr<SyncEngine<AttachmentEvent>> syncEngine, std::shared_ptr<ErrorReportingService> errors,
                          AttachmentEventMapper mapper = {}, ClientFactory clients = {});

    QCoro::Task<std::optional<AttachmentUploadResponse>> uploadAttachment(std::shared_ptr<AttachmentSource> source, QString attachmentId);
    QCoro::Task<std::optional<AttachmentUploadResponse>> uploadAccountAvatarImage(std::shared_ptr<AttachmentSource> source);
    QCoro::Task<std::optional<AttachmentUploadResponse>> uploadTeamAvatarImage(std::shared_ptr<AttachmentSource> source, QString teamId);
    QCoro::Task<std::optional<AttachmentUploadResponse>> uploadTeamCoverImage(std::shared_ptr<AttachmentSource> source, QString teamId);

    // The file name as it goes between the quotes of the part header: line breaks as
    // "%0D%0A", double quotes as "%22".
    static QString encodeFileName(const QString& name);
    // The body up to the content: the "ulid" part and the "upload" part's header.
    static QByteArray bodyPrefix(const QString& ulid, const QString& fileName, const QString& mimeType);
    static QByteArray bodySuffix();

private:
    QCoro::Task<std::optional<AttachmentUploadResponse>> upload(std::shared_ptr<AttachmentSource> source, std::optional<QString> attachmentId,
                                                                QString path);
    QCoro::Task<AttachmentUploadResponse> send(std::shared_ptr<AttachmentSource> source, QUrl url, QList<QPair<QByteArray, QByteArray>> headers,
                                               std::function<void(double)> progress);
    void sendWithoutWaiting(AttachmentEvent event);

    std::shared_ptr<HttpRequestHeadersGenerator> headers_;
    QUrl baseUrl_;
    std::shared_ptr<SyncEngine<AttachmentEvent>> syncEngine_;
    std::shared_ptr<ErrorReportingService> errors_;
    AttachmentEventMapper mapper_;
    ClientFactory clients_;
};

}  // namespace quillane
