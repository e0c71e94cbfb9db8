/*
 * Binds a cover delegate's callbacks to three use cases taken from the container once, when the
 * struct is built. Each closure captures the use cases it needs, so later calls don't go back to
 * the container. Choosing a cover and uploading one end in the same change call, which is started
 * detached; an upload reaches it through the id of the attachment it created.
 */
#include "ui/quillane/ui/document/page/view/document_cover_image_services.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/attachments/use_cases/upload_attachment_use_case.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_sharing_use_cases.h"
#include "ui/quillane/di/di_container.h"

#include <utility>

namespace quillane {

CoverImageByIdDelegate::Services documentCoverImageServices(DIContainer& container) {
    CoverImageByIdDelegate::Services s;
    auto watch = container.get<WatchCoverImageByDocumentIdUseCase>();
    auto change = container.get<UpdateDocumentCoverImageUseCase>();
    auto upload = container.get<UploadAttachmentUseCase>();
    s.watchCoverImage = [watch](QString documentId) { return watch->call(std::move(documentId)); };
    s.changeCoverImage = [change](QString documentId, QString attachmentId) {
        kit::startDetached(change->call(std::move(documentId), std::move(attachmentId)));
    };
    // The file becomes an attachment first; once it exists it is the list's cover.
    s.uploadCoverImage = [upload, change](QString documentId, std::shared_ptr<AttachmentSource> source,
                                          std::function<void(AttachmentUploadFailure)> onFailed) -> QCoro::Task<> {
        UploadAttachmentUseCase::Arguments arguments;
        arguments.attachment = std::move(source);
        // Keeps its own copy of the document id for when the attachment exists. The change is not
        // awaited here, and onFailed is handed to the upload alone.
        arguments.onCreated = [change, documentId](QString attachmentId) { kit::startDetached(change->call(documentId, std::move(attachmentId))); };
        arguments.onFailed = std::move(onFailed);
        co_await upload->call(std::move(arguments));
    };
    return s;
}

}  // namespace quillane
