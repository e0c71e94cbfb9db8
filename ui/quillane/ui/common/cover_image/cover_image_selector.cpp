/*
 * Lets the user choose a page cover and opens the settings popover in which such a choice can sit.
 * The selector looks up the cover view model through the widget tree, listens to it and rebuilds
 * its thumbnails on every notification; clicks go back to the model, whose next notification moves
 * the mark. Thumbnails and buttons are laid out by one routine that also computes the height. The
 * popover wrapper hands the same model over to content shown outside the page's own tree.
 */
#include "ui/quillane/ui/common/cover_image/cover_image_selector.h"

#include "kit/async/detached.h"
#include "kit/widgets/scope.h"
#include "ui/quillane/design_system/components/chips/chips.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/image_search/view/image_search_view.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"

#include <QResizeEvent>

#include <algorithm>

namespace quillane {

namespace {

// Two slots are equal when they hold the same model object, as shared pointers compare by address.
struct CoverImageViewModelSlot {
    std::shared_ptr<CoverImageViewModel> model;
    friend bool operator==(const CoverImageViewModelSlot&, const CoverImageViewModelSlot&) = default;
};

}  // namespace

void provideCoverImageViewModel(QWidget* host, std::shared_ptr<CoverImageViewModel> model) {
    // A host that already has a scope gets new data in it, so repeated calls do not stack scopes.
    if (auto* scope = kit::Scope<CoverImageViewModelSlot>::on(host)) {
        scope->setData(CoverImageViewModelSlot{std::move(model)});
        return;
    }
    new kit::Scope<CoverImageViewModelSlot>(host, CoverImageViewModelSlot{std::move(model)});
}

std::shared_ptr<CoverImageViewModel> coverImageViewModelOf(const QWidget* widget) {
    const CoverImageViewModelSlot* slot = kit::Scope<CoverImageViewModelSlot>::maybeOf(widget);
    // Null means either that no scope surrounds the widget or that the scope holds no model.
    return slot ? slot->model : nullptr;
}

CoverImageSelector::CoverImageSelector(std::function<void()> onImageSearch, ImageSearchType imageSearchType, QWidget* parent)
    : QWidget(parent), onImageSearch_(std::move(onImageSearch)), type_(std::move(imageSearchType)) {
    const AppLocalizations& texts = AppLocalizations::current();
    zyn::ZynButton::Props props;
    props.icon = zyn::QuillaneIcons::image;
    props.label = texts.uploadCoverImage();
    props.minSize = QSizeF(40, 40);
    props.borderRadius = 16;
    props.onPressed = [this] { upload(); };
    upload_ = new zyn::ZynButton(std::move(props), this);
    upload_->setObjectName(QStringLiteral("uploadCoverImage"));
    // Without a surrounding model this returns at once and leaves the thumbnails empty;
    // `showEvent` looks again when the selector is in its final place.
    follow();
}

CoverImageSelector::~CoverImageSelector() {
    *alive_ = false;
    // The model is shared and may outlive the selector, so the listener, which holds a bare
    // `this`, has to go first. A `listener_` of 0 stands for none.
    if (model_ && listener_) model_->removeListener(listener_);
}

void CoverImageSelector::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    follow();
}

// The view model of the surroundings, found again once the selector is placed in them.
void CoverImageSelector::follow() {
    std::shared_ptr<CoverImageViewModel> model = coverImageViewModelOf(this);
    if (model == model_) return;
    // Leave the old model before `model_` is overwritten, or its listener could no longer be
    // removed.
    if (model_ && listener_) model_->removeListener(listener_);
    model_ = std::move(model);
    listener_ = 0;
    if (model_) {
        std::weak_ptr<bool> alive = alive_;
        listener_ = model_->addListener([this, alive] {
            if (!alive.expired()) rebuild();
        });
    }
    rebuild();
}

void CoverImageSelector::setOnline(bool online) {
    if (online_ == online) return;
    online_ = online;
    rebuild();
}

// `isHidden` reports the button's own flag, so the answer holds even before the selector itself is
// on screen.
bool CoverImageSelector::offersImageSearch() const { return search_ && !search_->isHidden(); }

QStringList CoverImageSelector::thumbnailUrls() const { return urls_; }

// Starts from nothing each time, keeping `thumbnails_`, `urls_` and `selected_` in step. The
// upload and search buttons survive.
void CoverImageSelector::rebuild() {
    for (auto& thumbnail : thumbnails_) delete thumbnail.data();
    thumbnails_.clear();
    urls_.clear();
    selected_ = -1;
    if (model_) {
        const std::optional<CoverImage> shown = model_->displayedCoverImage();
        // Light and dark covers alike.
        for (const CoverImage& cover : model_->getPredefinedCoverImages()) {
            const bool selected = shown && shown->attachmentId == cover.attachmentId;
            // The URL is appended further down, so the current size is this cover's index: with
            // two URLs stored, the third cover gets 2. A shown cover that is not among the
            // built-in ones leaves -1.
            if (selected) selected_ = static_cast<int>(urls_.size());
            // Chips hold the model weakly and so do not prolong its life; a click after it is gone
            // does nothing.
            std::weak_ptr<CoverImageViewModel> weak = model_;
            const QString id = cover.attachmentId;
            auto* chip = new ThumbnailChip(cover.url, selected, [weak, id] {
                if (auto model = weak.lock()) model->updateCoverImage(id);
            }, this);
            // Qt leaves a child added to an already visible parent hidden until it is shown
            // explicitly.
            chip->show();
            thumbnails_.emplace_back(chip);
            urls_ << cover.url;
        }
    }
    // Made at the first connection and kept from then on; going offline just hides it and drops it
    // from the layout.
    if (online_ && !search_) {
        search_ = ImageSearchButton::make(onImageSearch_, type_, this);
        search_->setObjectName(QStringLiteral("imageSearchButton"));
    }
    if (search_) search_->setVisible(online_);
    // New content brings no resize event by itself, so the items are placed here, and
    // `updateGeometry` makes a parent layout ask for the size again.
    place(width(), true);
    updateGeometry();
}

void CoverImageSelector::upload() {
    if (!model_) return;
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<CoverImageViewModel> model = model_;
    // The lambda captures nothing because it is a temporary that ends before the coroutine does;
    // the model travels as a parameter, kept in the coroutine's frame. The selector may therefore
    // close while the file picker is open.
    kit::startDetached([](std::shared_ptr<CoverImageViewModel> model) -> QCoro::Task<> {
        auto picking = model->pickCoverImage();
        std::shared_ptr<AttachmentSource> source = co_await std::move(picking);
        if (!source || model->isDisposed()) co_return;
        auto uploading = model->uploadCoverImage(std::move(source));
        co_await std::move(uploading);
    }(std::move(model)));
}

// A wrapping row, 4 between items and between rows; answers the height.
int CoverImageSelector::place(int width, bool apply) const {
    std::vector<QWidget*> items;
    for (const auto& thumbnail : thumbnails_)
        if (thumbnail) items.push_back(thumbnail);
    if (upload_) items.push_back(upload_);
    if (search_ && online_) items.push_back(search_);
    int x = 0, y = 0, rowHeight = 0;
    for (QWidget* item : items) {
        const QSize s = item->sizeHint();
        // In a width of 100, items of 40 by 40 land at x 0 and 44; the third would end at 128 and
        // wraps to y 44, for a height of 84. The `x > 0` test keeps an item wider than the row
        // from wrapping forever onto empty rows.
        if (x > 0 && x + s.width() > width) {
            x = 0;
            y += rowHeight + kSpacing;
            rowHeight = 0;
        }
        if (apply) item->setGeometry(x, y, s.width(), s.height());
        x += s.width() + kSpacing;
        rowHeight = std::max(rowHeight, s.height());
    }
    return y + rowHeight;
}

int CoverImageSelector::heightForWidth(int width) const { return place(width, false); }

QSize CoverImageSelector::sizeHint() const { return {320, heightForWidth(320)}; }

void CoverImageSelector::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(width(), true);
}

PageSettingsPopoverWrapper::PageSettingsPopoverWrapper(QWidget* child, QWidget* parent) : QWidget(parent), child_(child) {
    if (child_) child_->setParent(this);
}

PageSettingsPopoverWrapper* PageSettingsPopoverWrapper::of(const QWidget* widget) {
    // The search begins at `widget` itself, so a wrapper passed in is its own answer.
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* wrapper = dynamic_cast<const PageSettingsPopoverWrapper*>(w)) return const_cast<PageSettingsPopoverWrapper*>(wrapper);
    return nullptr;
}

QCoro::Task<> PageSettingsPopoverWrapper::showPopover(std::function<QWidget*()> content) {
    if (open_ || !content) co_return;
    // Set before the first suspension, so a second call made while the popover is opening already
    // returns early.
    open_ = true;
    QPointer<PageSettingsPopoverWrapper> self(this);
    // The overlay is not below the home content: the cover view model goes with the content.
    std::shared_ptr<CoverImageViewModel> model = coverImageViewModelOf(this);
    zyn::PopoverOptions options;
    options.builder = [content, model] {
        QWidget* shown = content();
        if (shown && model) provideCoverImageViewModel(shown, model);
        return shown;
    };
    auto opening = zyn::openPopoverAny(this, std::move(options));
    co_await std::move(opening);
    // The wrapper may be destroyed while the popover is open, hence the guarded pointer instead of
    // `this`.
    if (self) self->open_ = false;
}

QSize PageSettingsPopoverWrapper::sizeHint() const { return child_ ? child_->sizeHint() : QSize(); }

void PageSettingsPopoverWrapper::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (child_) child_->setGeometry(rect());
}

}  // namespace quillane
