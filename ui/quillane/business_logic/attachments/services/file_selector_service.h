#pragma once

#include "ui/quillane/business_logic/attachments/attachment_source.h"

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace quillane {

// What the open dialog offers: any file, or images only.
enum class FileType { any, image };

// The extensions the image filter offers, and its label.
QStringList imageFileExtensions();
inline const QString kImagesFilterLabel = QStringLiteral("images");

// Raised by a picker whose platform refused access to the file system.
class FilePermissionDeniedException : public kit::Exception {
public:
    using kit::Exception::Exception;
    QString typeName() const override { return QStringLiteral("FilePermissionDeniedException"); }
};

// Lets the user pick one file to upload; none when they cancel.
class FileDialogInteractionService {
public:
    virtual ~FileDialogInteractionService() = default;
    virtual QCoro::Task<std::shared_ptr<AttachmentSource>> pickSingleFile(FileType type) = 0;
};

// The system's open dialog as a chooser: the path picked, or none.
using OpenFileChooser = std::function<QCoro::Task<std::optional<QString>>(FileType)>;

// Picks through the chooser and reads the picked file as a pulled source (its own name, its
// length, a stream of its content in 64 KiB chunks).
class FileSelectorService final : public FileDialogInteractionService {
public:
    explicit FileSelectorService(OpenFileChooser chooser) : chooser_(std::move(chooser)) {}
    QCoro::Task<std::shared_ptr<AttachmentSource>> pickSingleFile(FileType type) override;

private:
    OpenFileChooser chooser_;
};

}  // namespace quillane
