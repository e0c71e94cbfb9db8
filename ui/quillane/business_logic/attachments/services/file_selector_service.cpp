/*
 * Asks the injected chooser for a path and wraps the picked file as an upload source; also lists
 * the image filter's extensions.
 */
#include "ui/quillane/business_logic/attachments/services/file_selector_service.h"

namespace quillane {

QStringList imageFileExtensions() {
    return {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("webp"),
            QStringLiteral("tif"), QStringLiteral("tiff"), QStringLiteral("bmp"), QStringLiteral("ico"), QStringLiteral("avif")};
}

QCoro::Task<std::shared_ptr<AttachmentSource>> FileSelectorService::pickSingleFile(FileType type) {
    const auto path = co_await chooser_(type);
    // A cancelled dialog ends as a null source, so callers must check the pointer.
    if (!path) co_return std::shared_ptr<AttachmentSource>();
    co_return AttachmentSource::fromFile(*path);
}

}  // namespace quillane
