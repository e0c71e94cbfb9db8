#pragma once

#include "kit/async/exception.h"

#include <QString>
#include <QUrl>
#include <qglobal.h>
#include <qcoro/qcorotask.h>

#include <cstdint>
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
    // `size`: the attachment's size in bytes; a body longer than that is not taken.
    virtual QCoro::Task<> download(QUrl uri, QString suggestedName, std::int64_t size) = 0;
};

// Whether `address` is one of the backend's own: http or https with the scheme, host and port of
// `backend`, and no user info. Another user's attachment may name any address; only these are
// fetched, so nothing they write makes this machine read a local file or reach another host.
bool isBackendAttachmentAddress(const QUrl& address, const QUrl& backend);

// The name the save dialog proposes for an attachment's file name: its last "/" or "\\"-separated
// segment, control characters, NUL and direction marks and overrides replaced by "_", without
// leading dots or blanks and trailing dots or blanks, at most 255 UTF-8 bytes (the extension
// kept); "attachment" when nothing is left.
QString safeSaveFileName(const QString& fileName);

// An attachment whose address is not the backend's: nothing is fetched.
class AttachmentAddressRefusedException : public kit::Exception {
public:
    explicit AttachmentAddressRefusedException(const QUrl& address);
    QString typeName() const override { return QStringLiteral("AttachmentAddressRefusedException"); }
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

// The desktop's download: only an address of the backend (isBackendAttachmentAddress) is fetched,
// with a plain GET (no bearer: the content is served at its own URL) that takes at most the
// attachment's size; a local file or another host is refused before anything is read. The bytes
// are written where the user chooses, atomically, and only for a 2xx answer; the dialog proposes
// safeSaveFileName of the suggested name. A cancelled dialog is no error.
class DesktopAttachmentDownloadService final : public AttachmentDownloadService {
public:
    // A client whose responses may carry at most `maxBodyBytes`.
    using ClientFactory = std::function<std::unique_ptr<kit::HttpClient>(qint64 maxBodyBytes)>;
    DesktopAttachmentDownloadService(SaveFileChooser chooser, QUrl backend, ClientFactory clients = {});
    QCoro::Task<> download(QUrl uri, QString suggestedName, std::int64_t size) override;

private:
    SaveFileChooser chooser_;
    QUrl backend_;
    ClientFactory clients_;
};

}  // namespace quillane
