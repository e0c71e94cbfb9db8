/*
 * Binds one owner id to three optional service functions, so that the view model can watch, choose
 * and upload a cover without knowing the owner's kind; a missing function turns its operation into
 * a no-op.
 */
#include "ui/quillane/ui/common/cover_image/cover_image_by_id_delegate.h"

#include "kit/async/stream_operators.h"

#include <utility>

namespace quillane {

kit::Stream<std::optional<CoverImage>> CoverImageByIdDelegate::watchCoverImage() {
    // Without the service the stream stays silent, and the view model goes on showing its built-in
    // cover.
    if (!s_.watchCoverImage) return kit::Stream<std::optional<CoverImage>>::never();
    return kit::where(s_.watchCoverImage(ownerId_), [](const std::optional<CoverImage>& cover) { return cover.has_value(); });
}

void CoverImageByIdDelegate::setCoverImage(const QString& attachmentId) {
    if (s_.changeCoverImage) s_.changeCoverImage(ownerId_, attachmentId);
}

QCoro::Task<> CoverImageByIdDelegate::setNewCoverImage(std::shared_ptr<AttachmentSource> source, std::function<void(AttachmentUploadFailure)> onFailed) {
    if (!s_.uploadCoverImage) co_return;
    auto uploading = s_.uploadCoverImage(ownerId_, std::move(source), std::move(onFailed));
    co_await std::move(uploading);
}

}  // namespace quillane
