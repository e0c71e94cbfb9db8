#pragma once

// The choice of a page's cover in its settings (`CoverImageSelector`): a thumbnail per built-in
// cover (the shown one marked), "Upload" for an own image and, while connected, "Search
// Unsplash"; and the wrapper through which a page opens its settings popover
// (`PageSettingsPopoverWrapper`), whose content still reaches the home's cover view model from
// the window's overlay.

#include "ui/quillane/ui/common/cover_image/cover_image_view_model.h"
#include "ui/quillane/ui/image_search/image_search_view_model.h"

#include <QPointer>
#include <QWidget>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quillane {

// The home's cover view model for the views below `host` (the home content provides it); none
// outside the home.
void provideCoverImageViewModel(QWidget* host, std::shared_ptr<CoverImageViewModel> model);
std::shared_ptr<CoverImageViewModel> coverImageViewModelOf(const QWidget* widget);

class CoverImageSelector final : public QWidget {
public:
    static constexpr int kSpacing = 4;
    CoverImageSelector(std::function<void()> onImageSearch, ImageSearchType imageSearchType, QWidget* parent = nullptr);
    ~CoverImageSelector() override;

    // While the home reports a connection to the server the image search is offered.
    void setOnline(bool online);
    // The thumbnails' URLs in order and the selected one's index (-1 for none).
    QStringList thumbnailUrls() const;
    int selectedIndex() const { return selected_; }
    bool offersImageSearch() const;
    QWidget* uploadButton() const { return upload_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void follow();
    void rebuild();
    int place(int width, bool apply) const;
    void upload();

    std::function<void()> onImageSearch_;
    ImageSearchType type_;
    std::shared_ptr<CoverImageViewModel> model_;
    std::uint64_t listener_ = 0;
    bool online_ = false;
    int selected_ = -1;
    std::vector<QPointer<QWidget>> thumbnails_;
    QStringList urls_;
    QPointer<QWidget> upload_, search_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// A page's content with the one settings popover it may open, anchored to the wrapper.
class PageSettingsPopoverWrapper final : public QWidget {
public:
    explicit PageSettingsPopoverWrapper(QWidget* child, QWidget* parent = nullptr);
    // The nearest wrapper around `widget`, none outside one.
    static PageSettingsPopoverWrapper* of(const QWidget* widget);
    // Shows `content` in the popover (the home's cover view model offered to it); done once the
    // popover has closed. A second call while one is open does nothing.
    QCoro::Task<> showPopover(std::function<QWidget*()> content);
    bool isOpen() const { return open_; }
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPointer<QWidget> child_;
    bool open_ = false;
};

}  // namespace quillane
