#pragma once

// The cover-photo search as the page settings show it: the search field, then a 286-high area
// that follows the view model: suggestion chips without a term, a grid of placeholders while the
// first page loads, the photos in a staggered grid that asks for the next page near its end,
// "No results found", or the error indicator.

#include "ui/quillane/ui/image_search/image_search_view_model.h"

#include "kit/async/subscription.h"
#include "kit/widgets/animated_value.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace kit {
class BoxScrollView;
}
namespace kit::editor {
class AttributedTextEditingController;
}

namespace zyn {
class ZynButton;
}

namespace quillane {

class SimpleFormField;

// The staggered grid's placement: 3 columns when the width exceeds 530, else 2, 20 points of
// padding left and right; each cell (its content's height for the column width, from
// `heightFor`) goes into the column that is shortest so far (the leftmost on a tie).
struct StaggeredGrid {
    static int columnsFor(double width) { return width > 530 ? 3 : 2; }
    static std::vector<QRectF> place(double width, int count, const std::function<double(double columnWidth, int index)>& heightFor);
};

class ImageSearchView final : public QWidget {
public:
    static constexpr int kAreaHeight = 286;
    struct Props {
        ImageSearchViewModel* model = nullptr;  // required; outlives the view
        // The picture of a photo's thumbnail (none: the cached image of its `thumb` address).
        std::function<QWidget*(const ImageSearchResultPhoto&)> thumbnail;
        std::function<void(const QString& url)> openUrl;  // the photographer's profile
        std::function<void(const QString& message)> showError;  // the red snackbar
    };
    explicit ImageSearchView(Props props, QWidget* parent = nullptr);
    ~ImageSearchView() override;

    kit::editor::AttributedTextEditingController& searchText() const { return *text_; }
    // The view of the current state, and the grid's scroll view while photos show.
    QWidget* stateView() const;
    kit::BoxScrollView* grid() const;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Tile;
    void rebuild();
    QWidget* chips();
    QWidget* loading();
    QWidget* photos(const SearchPopulated& populated);
    QWidget* centred(QWidget* content);
    void nearEnd();
    void place();

    Props props_;
    std::unique_ptr<kit::editor::AttributedTextEditingController> text_;
    SimpleFormField* field_ = nullptr;
    QPointer<QWidget> state_;
    QPointer<kit::BoxScrollView> grid_;
    std::size_t stateIndex_ = static_cast<std::size_t>(-1);
    std::size_t shownPhotos_ = 0;
    int shownWidth_ = -1;
    kit::Subscription listening_;
    kit::AnimatedValue<double> fade_;
    std::uint64_t listener_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// "Search Unsplash" with the photo service's mark: at least 40 by 40, corners of 16, 4 of
// padding; a press calls `onPressed` (the settings open the search for `type`).
struct ImageSearchButton {
    static zyn::ZynButton* make(std::function<void()> onPressed, const ImageSearchType& type, QWidget* parent = nullptr);
};

}  // namespace quillane
