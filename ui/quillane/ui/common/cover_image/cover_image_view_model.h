#pragma once

// The cover picture of the page on display: the open list's or team's own cover when a page
// installed a delegate for it, else a built-in cover chosen from the route path (the same path
// and brightness always give the same picture), with the dominant colour of each.

#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/attachments/attachment_source.h"
#include "ui/quillane/business_logic/attachments/attachment_values.h"
#include "ui/quillane/business_logic/document/models/cover_image.h"
#include "ui/quillane/utils/change_notifier.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"

#include <QColor>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

// The link between the view model and one owner (a list, a team, a draft team).
class CoverImageDelegate {
public:
    virtual ~CoverImageDelegate() = default;
    virtual kit::Stream<std::optional<CoverImage>> watchCoverImage() = 0;
    // Makes an existing attachment (a built-in cover) the owner's cover; the new cover comes back
    // through the watch.
    virtual void setCoverImage(const QString& attachmentId) = 0;
    // Uploads a picked file as the owner's new cover, telling `onFailed` why it could not; an
    // owner that takes no uploads (a draft team) does nothing.
    virtual QCoro::Task<> setNewCoverImage(std::shared_ptr<AttachmentSource> source, std::function<void(AttachmentUploadFailure)> onFailed);
};

// The index of a path's built-in cover among `count` candidates: the path's non-empty segments
// (the first 2 under "/settings", else the first 4) folded from 17 with a stable text hash, so
// the choice holds across restarts. `count` must be positive.
int fallbackCoverIndex(const QString& path, int count);

class CoverImageViewModel final : public DisposeAwareChangeNotifier {
public:
    struct Services {
        std::function<kit::Stream<std::vector<PredefinedCoverImage>>()> watchPredefinedCoverImages;
        // Asks for the dominant colour of the picture at a URL; `done` gets it later (none when it
        // cannot be computed).
        std::function<void(const QString& url, std::function<void(std::optional<QColor>)> done)> dominantColor;
        // Lets the user pick an image file (none when cancelled); failures go to `onUploadFailed`.
        std::function<QCoro::Task<std::shared_ptr<AttachmentSource>>(std::function<void(AttachmentUploadFailure)> onUploadFailed)> pickImage;
    };

    explicit CoverImageViewModel(Services services);
    ~CoverImageViewModel() override;

    using ShowSnackbar = std::function<void(const QString& message)>;
    void initialize(zyn::Brightness brightness, const QString& path, ShowSnackbar showSnackbar);
    void updatePredefinedCoverImage(zyn::Brightness brightness, const QString& path);

    void setDelegate(std::shared_ptr<CoverImageDelegate> delegate);
    // Only the installed delegate is removed: a page going away after the next page installed
    // its own leaves that one in place.
    void removeDelegate(const std::shared_ptr<CoverImageDelegate>& delegate);
    const std::shared_ptr<CoverImageDelegate>& delegate() const { return delegate_; }

    // The built-in covers (empty until they arrive), only those of `brightness` when given.
    std::vector<CoverImage> getPredefinedCoverImages(std::optional<zyn::Brightness> brightness = std::nullopt) const;
    void updateCoverImage(const QString& attachmentId);
    // The picked image (none when cancelled or failed: the failure shows as the upload-failure
    // snackbar), and its upload as the installed owner's cover (nothing without a delegate).
    QCoro::Task<std::shared_ptr<AttachmentSource>> pickCoverImage();
    QCoro::Task<> uploadCoverImage(std::shared_ptr<AttachmentSource> source);

    const std::optional<CoverImage>& ownerCoverImage() const { return ownerCoverImage_; }
    const std::optional<CoverImage>& fallbackCoverImage() const { return fallbackCoverImage_; }
    std::optional<CoverImage> displayedCoverImage() const { return ownerCoverImage_ ? ownerCoverImage_ : fallbackCoverImage_; }
    std::optional<QString> displayedUrl() const;
    std::optional<QColor> dominantColor() const { return ownerCoverImage_ ? ownerCoverColor_ : fallbackCoverColor_; }
    const QString& path() const { return path_; }

    void dispose() override;

private:
    void showUploadFailure(AttachmentUploadFailure failure);
    void chooseFallback();
    void ownerCoverChanged(const std::optional<CoverImage>& cover);
    void fetchFallbackColor(const QString& url);
    void fetchOwnerColor(const QString& url);

    Services s_;
    std::shared_ptr<CoverImageDelegate> delegate_;
    kit::Subscription delegateSubscription_, predefinedSubscription_;
    std::optional<std::vector<PredefinedCoverImage>> predefined_;
    std::optional<CoverImage> ownerCoverImage_, fallbackCoverImage_;
    std::optional<QColor> ownerCoverColor_, fallbackCoverColor_;
    QString path_;
    std::optional<zyn::Brightness> brightness_;
    ShowSnackbar showSnackbar_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
