#pragma once

// The cover of one list for the home's cover view model while the list's page shows: the list's
// own cover as the device stores it (a built-in cover or a photo chosen for it, on every device
// the list reaches), a built-in cover chosen for it, and a picked file uploaded as its cover.

#include "ui/quillane/ui/common/cover_image/cover_image_view_model.h"

#include <QString>

#include <functional>
#include <memory>

namespace quillane {

class DIContainer;

class DocumentCoverImageDelegate final : public CoverImageDelegate {
public:
    struct Services {
        std::function<kit::Stream<std::optional<CoverImage>>(QString documentId)> watchCoverImage;
        std::function<void(QString documentId, QString attachmentId)> changeCoverImage;
        std::function<QCoro::Task<>(QString documentId, std::shared_ptr<AttachmentSource> source, std::function<void(AttachmentUploadFailure)> onFailed)>
            uploadCoverImage;
    };
    DocumentCoverImageDelegate(Services services, QString documentId) : s_(std::move(services)), documentId_(std::move(documentId)) {}
    static Services fromContainer(DIContainer& container);

    // A list without a cover (or one still uploading) gives no value: the built-in cover of its
    // page stays.
    kit::Stream<std::optional<CoverImage>> watchCoverImage() override;
    void setCoverImage(const QString& attachmentId) override;
    QCoro::Task<> setNewCoverImage(std::shared_ptr<AttachmentSource> source, std::function<void(AttachmentUploadFailure)> onFailed) override;
    const QString& documentId() const { return documentId_; }

private:
    Services s_;
    QString documentId_;
};

}  // namespace quillane
