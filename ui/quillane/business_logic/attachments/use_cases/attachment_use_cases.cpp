/*
 * Turns user actions on attachments into calls on the HTTP, download, file dialog, upload queue
 * and sync engine services. Pasted or dropped content is read by one branch for each kind of
 * origin, and each branch ends in the same file value with name, type, size and shared bytes. The
 * type comes from the leading bytes first and then from the file extension, except for data URIs,
 * which state their own. Deleting and undeleting write nothing here: they send an event to the
 * sync engine. Picking a file reports failures through a callback, while a cancelled dialog stays
 * silent.
 */
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"

#include "ui/quillane/business_logic/attachments/services/attachment_upload_queue.h"
#include "ui/quillane/business_logic/backend/image_models.h"
#include "ui/quillane/business_logic/event_sourcing/mime_type_checker.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

namespace quillane {

namespace {

// The type used when neither the leading bytes nor the extension gives one.
const QString kOctetStream = QStringLiteral("application/octet-stream");

// "image/svg+xml" gives "svg+xml". Without a slash lastIndexOf returns -1, so the whole text comes
// back.
QString subtype(const QString& mimeType) { return mimeType.mid(mimeType.lastIndexOf(u'/') + 1); }

// Takes the bytes over without copying them. Callers read the size beforehand, because the
// moved-from array no longer holds it.
std::shared_ptr<const QByteArray> shared(QByteArray bytes) { return std::make_shared<const QByteArray>(std::move(bytes)); }

// The file branch: a local file by its URI.
std::optional<AttachmentFileInfo> localFile(const QUrl& url) {
    const QString path = url.toLocalFile();
    // A directory gives an empty result, while a file that is missing or cannot be opened throws
    // below.
    if (QFileInfo(path).isDir()) return std::nullopt;
    const QString text = url.toString(QUrl::FullyEncoded);
    const QString name = QUrl::fromPercentEncoding(text.mid(text.lastIndexOf(u'/') + 1).toUtf8());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw kit::StateError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    auto type = MimeTypeChecker::byMagicNumbers(bytes.left(MimeTypeChecker::headerLength));
    if (!type) type = MimeTypeChecker::byExtension(path);
    const qint64 size = bytes.size();
    return AttachmentFileInfo{name, type.value_or(kOctetStream), size, shared(std::move(bytes)), std::nullopt, url.toString()};
}

// The data branch: "data:<type>[;base64],<content>".
std::optional<AttachmentFileInfo> dataUri(const QUrl& url) {
    const QString text = url.toString(QUrl::FullyEncoded);
    const qsizetype comma = text.indexOf(u',');
    if (comma < 0 || comma + 1 >= text.size()) return std::nullopt;
    // Skips the five characters of "data:". In "data:image/png;base64,AAAA" the comma is at 21, so
    // the header is the 16 characters "image/png;base64".
    const QString header = text.mid(5, comma - 5);
    const QString mimeType = header.section(u';', 0, 0).isEmpty() ? QStringLiteral("text/plain") : header.section(u';', 0, 0);
    // Only a URI marked ";base64" carries Base64; any other carries its percent-encoded bytes.
    const QStringList parameters = header.split(u';');
    // Only the last parameter counts, and the first part is always the type, so "data:base64,x" is
    // not read as Base64.
    const bool base64 = parameters.size() > 1 && parameters.back().trimmed().compare(u"base64", Qt::CaseInsensitive) == 0;
    // Percent-decoding comes before Base64, since characters such as "+" and "=" may arrive as
    // "%2B" and "%3D", which the strict decoder would reject.
    const QByteArray content = QByteArray::fromPercentEncoding(text.mid(comma + 1).toUtf8());
    QByteArray bytes = content;
    if (base64) {
        const auto decoded = QByteArray::fromBase64Encoding(content, QByteArray::AbortOnBase64DecodingErrors);
        // One bad character rejects the whole content instead of yielding damaged bytes. The error
        // quotes only the first 64 characters of the URI.
        if (!decoded) throw kit::FormatException(QStringLiteral("The data URI's content is not Base64"), text.left(64));
        bytes = *decoded;
    }
    const qint64 size = bytes.size();
    // The name is hashed from the whole URI, content included, so the same data URI gets the same
    // name again.
    return AttachmentFileInfo{DownloadFileUseCase::fileNameFromUri(url.toString(), mimeType), mimeType, size, shared(std::move(bytes)),
                              std::nullopt, std::nullopt};
}

// The bytes branch: the same list handed back, named by the caller or after its type.
AttachmentFileInfo bytesFile(const AttachmentBytes& given) {
    // Shares the caller's buffer instead of copying it. A null pointer is treated as an empty
    // file.
    std::shared_ptr<const QByteArray> bytes = given.bytes;
    if (!bytes) bytes = shared({});
    const QString name = given.fileName.value_or(QString());
    auto type = MimeTypeChecker::byMagicNumbers(bytes->left(MimeTypeChecker::headerLength));
    if (!type) type = MimeTypeChecker::byExtension(name);
    QString fileName = name;
    // Unnamed PNG bytes become "no_name.png". With no known type the name is "no_name.null", while
    // the type falls back to application/octet-stream.
    if (fileName.isEmpty()) fileName = QStringLiteral("no_name.") + (type ? subtype(*type) : QStringLiteral("null"));
    const qint64 size = bytes->size();
    return AttachmentFileInfo{fileName, type.value_or(kOctetStream), size, bytes, std::nullopt, std::nullopt};
}

}  // namespace

QString DownloadFileUseCase::fileNameFromUri(const QString& uriText, const QString& mimeType) {
    const QByteArray digest = QCryptographicHash::hash(uriText.toUtf8(), QCryptographicHash::Sha256);
    // Reading big-endian makes the number the same on every machine: a digest starting 00 00 01 02
    // gives 258, so an image/png is named "258.png".
    const quint32 first = qFromBigEndian<quint32>(digest.constData());
    return QString::number(first) + u'.' + subtype(mimeType);
}

QCoro::Task<std::optional<AttachmentFileInfo>> DownloadFileUseCase::call(AttachmentType attachmentType) {
    if (const auto* given = std::get_if<AttachmentBytes>(&attachmentType)) {
        co_return bytesFile(*given);
    }
    const QUrl url = std::get<AttachmentUri>(attachmentType).url;
    const QString scheme = url.scheme().toLower();
    if (scheme == QStringLiteral("file")) co_return localFile(url);
    if (scheme == QStringLiteral("data")) co_return dataUri(url);
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) co_return std::nullopt;
    const auto file = co_await http_->download(url);
    if (!file) co_return std::nullopt;
    // readAll starts at the current position, so the file is rewound first in case the download
    // left it elsewhere.
    file->seek(0);
    QByteArray bytes = file->readAll();
    auto type = MimeTypeChecker::byMagicNumbers(bytes.left(MimeTypeChecker::headerLength));
    // The fallback looks at the downloaded file's own name, not at the URL.
    if (!type) type = MimeTypeChecker::byExtension(file->fileName());
    const QString mimeType = type.value_or(kOctetStream);
    const qint64 size = bytes.size();
    co_return AttachmentFileInfo{fileNameFromUri(url.toString(), mimeType), mimeType, size, shared(std::move(bytes)), std::nullopt, std::nullopt};
}

QCoro::Task<> DownloadAndSaveAttachmentUseCase::call(ZynAttachment attachment) {
    if (!attachment.url) co_return;
    const QUrl url(*attachment.url);
    co_await downloads_->download(url, attachment.fileName, attachment.size);
}

QCoro::Task<> GetPredefinedImagesUseCase::call() {
    auto images = co_await http_->getPredefinedImages();
    if (images.empty()) co_return;
    co_await attachments_->updatePredefinedImages(std::move(images));
}

QCoro::Task<std::shared_ptr<AttachmentSource>> PickAttachmentUseCase::call(std::function<void(AttachmentUploadFailure)> onUploadFailed,
                                                                           FileType type) {
    std::optional<AttachmentUploadFailure> failure;
    try {
        auto picked = co_await files_->pickSingleFile(type);
        co_return picked;
    } catch (const FilePermissionDeniedException&) {
        failure = AttachmentUploadFailure::permissionDenied;
    } catch (...) {
        failure = AttachmentUploadFailure::failed;
    }
    // Reached only after one of the handlers has set the failure. A cancelled dialog returns from
    // the try block, with no report.
    if (onUploadFailed) onUploadFailed(*failure);
    co_return std::shared_ptr<AttachmentSource>();
}

QCoro::Task<> DeleteAttachmentUseCase::call(QString attachmentId) {
    AttachmentEvent event(AttachmentEvent::Deleted{}, std::move(attachmentId));
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> DeleteAttachmentsUseCase::call(QStringList attachmentIds, std::optional<zyn::UtcDateTime> deletedAt) {
    QSet<QString> seen;
    for (const QString& id : attachmentIds) {
        if (seen.contains(id)) continue;
        seen.insert(id);
        AttachmentEvent event(AttachmentEvent::Deleted{}, id, std::nullopt, deletedAt);
        // Each send is awaited before the next. If one throws, the loop ends there: earlier ids
        // have been sent and later ones have not.
        co_await engine_->sendEvent(std::move(event));
    }
}

QCoro::Task<> UndeleteAttachmentUseCase::call(QString attachmentId) {
    AttachmentEvent event(AttachmentEvent::Undeleted{}, std::move(attachmentId));
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> ChangeAvatarUseCase::call(AvatarUploadDelegate uploadDelegate, std::function<void(AttachmentUploadFailure)> onFailed) {
    std::shared_ptr<AttachmentSource> source;
    std::optional<AttachmentUploadFailure> failure;
    try {
        source = co_await files_->pickSingleFile(FileType::image);
    } catch (const FilePermissionDeniedException&) {
        failure = AttachmentUploadFailure::permissionDenied;
    } catch (...) {
        failure = AttachmentUploadFailure::failed;
    }
    if (failure) {
        // The callback is called without a check for an empty function, so callers must pass a
        // real one.
        onFailed(*failure);
        co_return;
    }
    if (!source) co_return;
    // A file of exactly kMaxUploadBytes is still accepted.
    if (source->size() > kMaxUploadBytes) {
        onFailed(AttachmentUploadFailure::fileTooLarge);
        co_return;
    }
    std::optional<AttachmentUploadResponse> response;
    if (uploadDelegate.teamId) {
        response = co_await queue_->uploadTeamAvatarImage(source, *uploadDelegate.teamId);
    } else {
        response = co_await queue_->uploadAccountAvatarImage(source);
    }
    // Success has no callback: the caller learns of it only by the task ending without a report.
    if (!response || response->statusCode != 201) onFailed(AttachmentUploadFailure::failed);
}

}  // namespace quillane
