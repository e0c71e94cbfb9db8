#pragma once

// The cover of one owner known by its id (a team, a list): the owner's stored cover, a built-in
// cover chosen for it, and a picked file uploaded as its cover, each through the owner's own use
// cases.

#include "ui/quillane/ui/common/cover_image/cover_image_view_model.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quillane {

class CoverImageByIdDelegate final : public CoverImageDelegate {
public:
    struct Services {
        std::function<kit::Stream<std::optional<CoverImage>>(QString ownerId)> watchCoverImage;
        std::function<void(QString ownerId, QString attachmentId)> changeCoverImage;
        std::function<QCoro::Task<>(QString ownerId, std::shared_ptr<AttachmentSource> source, std::function<void(AttachmentUploadFailure)> onFailed)>
            uploadCoverImage;
    };
    CoverImageByIdDelegate(Services services, QString ownerId) : s_(std::move(services)), ownerId_(std::move(ownerId)) {}

    // An owner without a cover (or one still uploading) gives no value: the cover last shown
    // stays.
    kit::Stream<std::optional<CoverImage>> watchCoverImage() override;
    void setCoverImage(const QString& attachmentId) override;
    QCoro::Task<> setNewCoverImage(std::shared_ptr<AttachmentSource> source, std::function<void(AttachmentUploadFailure)> onFailed) override;
    const QString& ownerId() const { return ownerId_; }

private:
    Services s_;
    QString ownerId_;
};

}  // namespace quillane
