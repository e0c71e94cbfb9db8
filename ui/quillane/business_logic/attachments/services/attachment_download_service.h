#pragma once

#include "kit/async/exception.h"

#include <QString>
#include <QUrl>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace kit {
class HttpClient;
}

namespace quillane {

// Fetches an attachment and lets the user keep it.
class AttachmentDownloadService {
public:
    virtual ~AttachmentDownloadService() = default;
    virtual QCoro::Task<> download(QUrl uri, QString suggestedName) = 0;
};

// The system's save dialog as a chooser: the path picked for the suggested name, or none.
using SaveFileChooser = std::function<QCoro::Task<std::optional<QString>>(QString suggestedName)>;

// A fetch that did not answer 2xx: nothing is saved.
class AttachmentDownloadFailedException : public kit::Exception {
public:
    AttachmentDownloadFailedException(int status, const QString& url);
    QString typeName() const override { return QStringLiteral("AttachmentDownloadFailedException"); }
    int status() const { return status_; }

private:
    int status_;
};

// The desktop's download: a local file is read, any other URL fetched with a plain GET (no
// bearer: the content is served at its own URL); the bytes are written where the user chooses,
// atomically, and only for a 2xx answer. A cancelled dialog is no error.
class DesktopAttachmentDownloadService final : public AttachmentDownloadService {
public:
    using ClientFactory = std::function<std::unique_ptr<kit::HttpClient>()>;
    explicit DesktopAttachmentDownloadService(SaveFileChooser chooser, ClientFactory clients = {});
    QCoro::Task<> download(QUrl uri, QString suggestedName) override;

private:
    SaveFileChooser chooser_;
    ClientFactory clients_;
};

}  // namespace quillane
