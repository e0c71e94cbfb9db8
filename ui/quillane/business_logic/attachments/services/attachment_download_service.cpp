/*
 * Fetches an attachment from the backend into memory and writes it to a path the user picks. The
 * address is checked before a client exists, the status is checked before the dialog opens, and
 * the file is touched last, so a refusal or failed fetch leaves nothing on disk. Refusals, bad
 * statuses and write errors leave as exceptions, while a dismissed dialog ends normally.
 */
#include "ui/quillane/business_logic/attachments/services/attachment_download_service.h"

#include "kit/http/http_client.h"
#include "ui/quillane/business_logic/error_reporting/secret_redaction.h"
#include "ui/quillane/utils/outside_text.h"

#include <QSaveFile>

#include <algorithm>

namespace quillane {

namespace {
// Upper bound of 536,870,912 bytes, whatever size the caller states; the whole body is held in
// memory before it is written.
constexpr qint64 kMaxDownloadBytes = 512LL * 1024 * 1024;
constexpr std::chrono::seconds kTransferTimeout{60};
}  // namespace

bool isBackendAttachmentAddress(const QUrl& address, const QUrl& backend) {
    // Without the host test, an address with no host would equal a backend with an empty one.
    if (!address.isValid() || !backend.isValid() || address.host().isEmpty()) return false;
    const QString scheme = address.scheme().toLower();
    if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) return false;
    if (scheme != backend.scheme().toLower()) return false;
    if (!address.userInfo().isEmpty()) return false;
    // The default port is filled in on both sides, so https with no port equals https with :443.
    // One default serves both because the schemes are already known to match.
    const int defaultPort = scheme == QStringLiteral("https") ? 443 : 80;
    return address.host().compare(backend.host(), Qt::CaseInsensitive) == 0 && address.port(defaultPort) == backend.port(defaultPort);
}

QString safeSaveFileName(const QString& fileName) {
    constexpr int kMaxNameBytes = 255;
    QString name = fileName;
    // A missing separator gives -1, so the larger index is the last separator of either kind:
    // "a/b\c.txt" cuts at 3 and leaves "c.txt".
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0) name = name.mid(cut + 1);
    QString clean;
    clean.reserve(name.size());
    // Walks whole code points, so a character stored as a surrogate pair is judged once and not as
    // two halves.
    for (const char32_t c : name.toUcs4()) {
        if (isHiddenOrTurningCharacter(c)) clean += QLatin1Char('_');
        else clean += QString::fromUcs4(&c, 1);
    }
    qsizetype start = 0;
    while (start < clean.size() && (clean[start] == QLatin1Char('.') || clean[start].isSpace())) ++start;
    qsizetype end = clean.size();
    while (end > start && (clean[end - 1] == QLatin1Char('.') || clean[end - 1].isSpace())) --end;
    clean = clean.mid(start, end - start);
    if (clean.toUtf8().size() > kMaxNameBytes) {
        const qsizetype dot = clean.lastIndexOf(QLatin1Char('.'));
        // The extension counts only if something precedes the dot and it has at most 16 UTF-16
        // units, dot included. 300 letters "a" plus ".pdf" end as 251 letters plus ".pdf", which
        // is 255 bytes.
        const QString extension = dot > 0 && clean.size() - dot <= 16 ? clean.mid(dot) : QString();
        QString stem = clean.left(clean.size() - extension.size());
        while (!stem.isEmpty() && (stem + extension).toUtf8().size() > kMaxNameBytes) {
            stem.chop(1);
            // Chopping one unit can leave the first half of a surrogate pair, which is no valid
            // character alone.
            if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
        }
        clean = stem + extension;
    }
    return clean.isEmpty() ? QStringLiteral("attachment") : clean;
}

AttachmentAddressRefusedException::AttachmentAddressRefusedException(const QUrl& address)
    : kit::Exception(QStringLiteral("Attachments are downloaded only from the backend, not from %1").arg(redactedUrl(address))) {}

// The url enters the message as given, so the caller redacts it first, as download does.
AttachmentDownloadFailedException::AttachmentDownloadFailedException(int status, const QString& url)
    : kit::Exception(QStringLiteral("Downloading %1 failed with status %2").arg(url).arg(status)), status_(status) {}

DesktopAttachmentDownloadService::DesktopAttachmentDownloadService(SaveFileChooser chooser, QUrl backend, ClientFactory clients)
    : chooser_(std::move(chooser)), backend_(std::move(backend)), clients_(std::move(clients)) {
    if (!clients_) {
        clients_ = [](qint64 maxBodyBytes) {
            kit::HttpClient::Limits limits;
            limits.maxResponseBodyBytes = maxBodyBytes;
            limits.transferTimeout = std::chrono::duration_cast<std::chrono::microseconds>(kTransferTimeout);
            return std::make_unique<kit::HttpClient>(std::vector<std::shared_ptr<kit::HttpInterceptor>>{}, limits);
        };
    }
}

QCoro::Task<> DesktopAttachmentDownloadService::download(QUrl uri, QString suggestedName, std::int64_t size) {
    // Another user wrote the address: a file: one would copy this user's own files, another host
    // would learn when she downloads and have her machine call into her network.
    if (!isBackendAttachmentAddress(uri, backend_)) throw AttachmentAddressRefusedException(uri);
    // A negative size becomes 0, and one above the cap becomes the cap.
    const auto client = clients_(std::clamp<qint64>(size, 0, kMaxDownloadBytes));
    kit::HttpRequest request;
    request.url = uri;
    const kit::HttpResponse response = co_await client->send(std::move(request));
    // An error page saved as the attachment would report a failure as success.
    if (response.status < 200 || response.status > 299) throw AttachmentDownloadFailedException(response.status, redactedUrl(uri));
    const QByteArray bytes = response.body;
    const auto path = co_await chooser_(safeSaveFileName(suggestedName));
    if (!path) co_return;
    // QSaveFile writes to a temporary file and replaces the target at commit, so a failed open or
    // write leaves an existing file as it was.
    QSaveFile out(*path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw kit::StateError(QStringLiteral("Cannot write %1: %2").arg(*path, out.errorString()));
}

}  // namespace quillane
