#include "ui/quillane/business_logic/attachments/services/attachment_download_service.h"

#include "kit/http/http_client.h"

#include <QFile>
#include <QSaveFile>

namespace quillane {

namespace {
constexpr qint64 kMaxDownloadBytes = 512LL * 1024 * 1024;
constexpr std::chrono::seconds kTransferTimeout{60};
}  // namespace

AttachmentDownloadFailedException::AttachmentDownloadFailedException(int status, const QString& url)
    : kit::Exception(QStringLiteral("Downloading %1 failed with status %2").arg(url).arg(status)), status_(status) {}

DesktopAttachmentDownloadService::DesktopAttachmentDownloadService(SaveFileChooser chooser, ClientFactory clients)
    : chooser_(std::move(chooser)), clients_(std::move(clients)) {
    if (!clients_) {
        clients_ = [] {
            kit::HttpClient::Limits limits;
            limits.maxResponseBodyBytes = kMaxDownloadBytes;
            limits.transferTimeout = std::chrono::duration_cast<std::chrono::microseconds>(kTransferTimeout);
            return std::make_unique<kit::HttpClient>(std::vector<std::shared_ptr<kit::HttpInterceptor>>{}, limits);
        };
    }
}

QCoro::Task<> DesktopAttachmentDownloadService::download(QUrl uri, QString suggestedName) {
    QByteArray bytes;
    if (uri.scheme().toLower() == QStringLiteral("file")) {
        QFile file(uri.toLocalFile());
        if (!file.open(QIODevice::ReadOnly)) throw kit::StateError(QStringLiteral("Cannot read %1: %2").arg(file.fileName(), file.errorString()));
        bytes = file.readAll();
    } else {
        const auto scheme = uri.scheme().toLower();
        if (scheme != QStringLiteral("http") && scheme != QStringLiteral("https"))
            throw kit::ArgumentError(uri.scheme(), QStringLiteral("uri"), QStringLiteral("Only file, http and https URLs can be saved"));
        const auto client = clients_();
        kit::HttpRequest request;
        request.url = uri;
        const kit::HttpResponse response = co_await client->send(std::move(request));
        // An error page saved as the attachment would report a failure as success.
        if (response.status < 200 || response.status > 299) throw AttachmentDownloadFailedException(response.status, uri.toString(QUrl::RemoveQuery));
        bytes = response.body;
    }
    const auto path = co_await chooser_(suggestedName);
    if (!path) co_return;
    QSaveFile out(*path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw kit::StateError(QStringLiteral("Cannot write %1: %2").arg(*path, out.errorString()));
}

}  // namespace quillane
