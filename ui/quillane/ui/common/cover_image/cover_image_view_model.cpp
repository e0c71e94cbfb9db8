/*
 * Decides which cover a page shows and in which colour. Two inputs run side by side: the stream of
 * built-in covers, from which the path and brightness pick a fallback, and the installed
 * delegate's stream of the owner's cover, which wins whenever it has a value. Each change notifies
 * the listeners, and colours follow later through callbacks that drop answers for a picture no
 * longer current. `initialize` starts the built-in stream; `dispose` ends both.
 */
#include "ui/quillane/ui/common/cover_image/cover_image_view_model.h"

#include "ui/quillane/design_system/components/avatar/user_initials.h"
#include "ui/quillane/ui/common/error_views/error_views.h"

#include <QStringList>

#include <cstdint>
#include <utility>

namespace quillane {

namespace {

// Folds two 32-bit values into one (the boost-style combination), stable between runs.
std::uint32_t combine(std::uint32_t running, std::uint32_t value) {
    // Unsigned arithmetic wraps, which is well defined, and the running value feeds the shifts, so
    // the order of segments counts. Folding 0 into 17 gives 0x9e377dec.
    return running ^ (value + 0x9e3779b9u + (running << 6) + (running >> 2));
}

// Spreads the bits of the folded value so that nearby paths land on different covers.
std::uint32_t finish(std::uint32_t value) {
    value ^= value >> 16;
    value *= 0x85ebca6bu;
    value ^= value >> 13;
    value *= 0xc2b2ae35u;
    value ^= value >> 16;
    return value;
}

}  // namespace

int fallbackCoverIndex(const QString& path, int count) {
    QStringList segments = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "/team/1/list/2/task/3" is cut to team, 1, list, 2, so all pages below that list share a
    // cover. The path "/" has no segments and the hash stays at its start value of 17. Changing
    // the limits, seed or mixing steps would give existing pages other covers.
    const int keep = path.startsWith(QStringLiteral("/settings")) ? 2 : 4;
    if (segments.size() > keep) segments = segments.mid(0, keep);
    std::uint32_t running = 17;
    for (const QString& segment : segments) running = combine(running, stableStringHash(segment));
    return static_cast<int>(finish(running) % static_cast<std::uint32_t>(count));
}

CoverImageViewModel::CoverImageViewModel(Services services) : s_(std::move(services)) {}

CoverImageViewModel::~CoverImageViewModel() { *alive_ = false; }

void CoverImageViewModel::initialize(zyn::Brightness brightness, const QString& path, ShowSnackbar showSnackbar) {
    brightness_ = brightness;
    path_ = path;
    showSnackbar_ = std::move(showSnackbar);
    // Ends an earlier subscription, so a repeated `initialize` does not listen twice.
    predefinedSubscription_.cancel();
    predefinedSubscription_ = s_.watchPredefinedCoverImages().listen([this](const std::vector<PredefinedCoverImage>& images) {
        predefined_ = images;
        chooseFallback();
        notifyListeners();
    });
}

void CoverImageViewModel::updatePredefinedCoverImage(zyn::Brightness brightness, const QString& path) {
    // An unchanged page returns here without notifying. Before the built-in covers arrive, the new
    // values are merely stored and used once they do.
    if (brightness_ == brightness && path_ == path) return;
    brightness_ = brightness;
    path_ = path;
    chooseFallback();
}

std::vector<CoverImage> CoverImageViewModel::getPredefinedCoverImages(std::optional<zyn::Brightness> brightness) const {
    std::vector<CoverImage> covers;
    if (!predefined_) return covers;
    for (const PredefinedCoverImage& image : *predefined_) {
        // For dark, the right side is false, so an image with `isLightTheme` true is skipped and
        // one with false is kept.
        if (brightness && image.isLightTheme != (*brightness == zyn::Brightness::light)) continue;
        covers.push_back(CoverImage{image.attachmentId, image.url});
    }
    return covers;
}

void CoverImageViewModel::chooseFallback() {
    const std::vector<CoverImage> candidates = getPredefinedCoverImages(brightness_);
    // Covers both a list that has not arrived and one without a cover for this brightness; it also
    // keeps the count passed to `fallbackCoverIndex` positive.
    if (candidates.empty()) {
        fallbackCoverImage_.reset();
        notifyListeners();
        return;
    }
    const CoverImage chosen = candidates[static_cast<std::size_t>(fallbackCoverIndex(path_, static_cast<int>(candidates.size())))];
    // Compared before the assignment. An empty optional differs from any cover, so the first
    // choice counts as a change and asks for its colour.
    const bool changed = fallbackCoverImage_ != chosen;
    fallbackCoverImage_ = chosen;
    notifyListeners();
    // The previous colour stays until the new one arrives. Asked after the listeners have
    // started showing the picture, so the colour is sampled from that decode.
    if (changed && s_.dominantColor) fetchFallbackColor(chosen.url);
}

void CoverImageViewModel::fetchFallbackColor(const QString& url) {
    std::weak_ptr<bool> alive = alive_;
    s_.dominantColor(url, [this, alive, url](std::optional<QColor> color) {
        if (alive.expired() || isDisposed()) return;
        // A colour for a picture no longer shown would tint the page wrongly.
        if (!fallbackCoverImage_ || fallbackCoverImage_->url != url) return;
        fallbackCoverColor_ = color;
        notifyListeners();
    });
}

void CoverImageViewModel::setDelegate(std::shared_ptr<CoverImageDelegate> delegate) {
    delegateSubscription_.cancel();
    delegate_ = std::move(delegate);
    // The former owner's cover must not show for the new one, so the fallback takes over until the
    // new delegate delivers a value.
    ownerCoverImage_.reset();
    notifyListeners();
    if (!delegate_) return;
    delegateSubscription_ = delegate_->watchCoverImage().listen([this](const std::optional<CoverImage>& cover) { ownerCoverChanged(cover); });
}

void CoverImageViewModel::removeDelegate(const std::shared_ptr<CoverImageDelegate>& delegate) {
    if (!delegate || delegate != delegate_) return;
    delegateSubscription_.cancel();
    delegate_.reset();
    ownerCoverImage_.reset();
    notifyListeners();
}

void CoverImageViewModel::ownerCoverChanged(const std::optional<CoverImage>& cover) {
    // Read before the overwrite below. When the same URL comes again, the known colour is kept and
    // not requested anew; another URL clears it first, so the old tint never goes with the new
    // picture.
    const std::optional<QString> previous = ownerCoverImage_ ? std::optional<QString>(ownerCoverImage_->url) : std::nullopt;
    ownerCoverImage_ = cover;
    if (cover && (!previous || *previous != cover->url)) {
        ownerCoverColor_.reset();
        notifyListeners();
        if (s_.dominantColor) fetchOwnerColor(cover->url);
    }
    notifyListeners();
}

void CoverImageViewModel::fetchOwnerColor(const QString& url) {
    std::weak_ptr<bool> alive = alive_;
    s_.dominantColor(url, [this, alive, url](std::optional<QColor> color) {
        // A missing colour can be ignored here because `ownerCoverChanged` has already cleared the
        // old one.
        if (alive.expired() || isDisposed() || !color) return;
        if (!ownerCoverImage_ || ownerCoverImage_->url != url) return;
        ownerCoverColor_ = color;
        notifyListeners();
    });
}

void CoverImageViewModel::updateCoverImage(const QString& attachmentId) {
    if (delegate_) delegate_->setCoverImage(attachmentId);
}

QCoro::Task<> CoverImageDelegate::setNewCoverImage(std::shared_ptr<AttachmentSource>, std::function<void(AttachmentUploadFailure)>) { co_return; }

void CoverImageViewModel::showUploadFailure(AttachmentUploadFailure failure) {
    // Before `initialize` has supplied the function, a failure passes silently.
    if (isDisposed() || !showSnackbar_) return;
    showSnackbar_(ShowAttachmentUploadFailedSnackbar::messageFor(failure));
}

QCoro::Task<std::shared_ptr<AttachmentSource>> CoverImageViewModel::pickCoverImage() {
    if (!s_.pickImage) co_return std::shared_ptr<AttachmentSource>();
    std::weak_ptr<bool> alive = alive_;
    // The picker may report a failure after the view model is gone, so the callback checks the
    // weak flag before it touches `this`.
    auto failed = [this, alive](AttachmentUploadFailure failure) {
        if (!alive.expired()) showUploadFailure(failure);
    };
    auto picking = s_.pickImage(failed);
    co_return co_await std::move(picking);
}

QCoro::Task<> CoverImageViewModel::uploadCoverImage(std::shared_ptr<AttachmentSource> source) {
    // The delegate of the moment: one installed while this upload runs gets nothing of it.
    std::shared_ptr<CoverImageDelegate> delegate = delegate_;
    // A cancelled pick arrives as a null source and ends here. The local shared pointer keeps the
    // delegate alive until the upload is done, even if it is removed meanwhile.
    if (!delegate || !source) co_return;
    std::weak_ptr<bool> alive = alive_;
    auto failed = [this, alive](AttachmentUploadFailure failure) {
        if (!alive.expired()) showUploadFailure(failure);
    };
    auto uploading = delegate->setNewCoverImage(std::move(source), failed);
    co_await std::move(uploading);
}

std::optional<QString> CoverImageViewModel::displayedUrl() const {
    const std::optional<CoverImage> cover = displayedCoverImage();
    if (!cover) return std::nullopt;
    return cover->url;
}

void CoverImageViewModel::dispose() {
    // Both stream callbacks hold a bare `this`, so they are cancelled before the base class is
    // disposed. Colour requests cannot be cancelled and check `isDisposed` instead.
    delegateSubscription_.cancel();
    predefinedSubscription_.cancel();
    DisposeAwareChangeNotifier::dispose();
}

}  // namespace quillane
