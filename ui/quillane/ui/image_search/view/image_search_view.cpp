/*
 * Shows the search model as a text field above an area whose content follows the model's state:
 * suggestion chips, loading boxes, a photo grid or a message. Input goes one way, from the field,
 * the chips, the tiles and the scroll position into the model; the model's notifications come back
 * through `rebuild`, which replaces the area or just repaints the tiles. The grid's cells are
 * computed for one width, so a resize builds the grid anew. A change to another kind of state
 * fades in, while new photos in the same grid keep the scroll offset.
 */
#include "ui/quillane/ui/image_search/view/image_search_view.h"

#include "kit/async/detached.h"
#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/widgets/scroll_view.h"
#include "kit/widgets/text_style.h"
#include "kit/widgets/transform_effect.h"
#include "kit/widgets/window_context.h"
#include "ui/quillane/design_system/components/images/cached_image.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/common/error_views/error_views.h"
#include "ui/quillane/ui/textfields/simple_form_field.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/button/zyn_button.h"
#include "ui/zyn_design/src/widgets/button/zyn_button_style.h"
#include "ui/zyn_design/src/widgets/loaders/ghost_town.h"
#include "ui/zyn_design/src/widgets/page_card/page_card.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace quillane {
namespace {

constexpr double kSide = 20, kCellPadding = 4, kByline = 22, kFieldSide = 24, kGap = 14;

// The next page's failure shows as the state; the call's own failure ends here.
QCoro::Task<> loadQuietly(QCoro::Task<> loading) {
    // The task is a parameter by value, so it lives in this coroutine's frame until the page has
    // arrived.
    try {
        co_await std::move(loading);
    } catch (...) {
    }
}

// A loading cell: a rounded box of the theme's fill, 4 inside its cell.
class PlaceholderBox final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(zyn::QuillaneTheme::of(this).colorScheme().fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(kCellPadding, kCellPadding, -kCellPadding, -kCellPadding), 8, 8);
    }
};

// Children laid out in rows that wrap, `gap` apart both ways, `side` from the left and right.
class WrapRow final : public QWidget {
public:
    WrapRow(double gap, double side, QWidget* parent = nullptr) : QWidget(parent), gap_(gap), side_(side) {}
    // Children get their place in `resizeEvent`, so they are to be added before the row is given
    // its size.
    void add(QWidget* child) {
        child->setParent(this);
        children_.push_back(child);
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        double x = side_, y = 0, row = 0;
        for (QWidget* child : children_) {
            const QSize hint = child->sizeHint();
            // The first test keeps a child wider than the row from wrapping forever onto empty
            // lines. With side 24, gap 4 and width 531, children of 200 start at 24 and 228; a
            // third would reach 632, past 507, and opens the next line.
            if (x > side_ && x + hint.width() > width() - side_) {
                x = side_;
                y += row + gap_;
                row = 0;
            }
            child->setGeometry(static_cast<int>(x), static_cast<int>(y), hint.width(), hint.height());
            x += hint.width() + gap_;
            // The next line starts below the tallest child of this one, whatever the heights of
            // the others.
            row = std::max(row, static_cast<double>(hint.height()));
        }
    }

private:
    double gap_, side_;
    std::vector<QWidget*> children_;
};

}  // namespace

// Each cell goes into the column that is shortest so far, the leftmost one on a tie. With 3
// columns and heights 100, 200, 400, 300 and 250, the first three start at the top, the fourth
// goes under the first at 100 and the fifth under the second at 200. At least one column is
// needed, since the shortest is read without a check.
std::vector<QRectF> StaggeredGrid::place(double width, int count, const std::function<double(double columnWidth, int index)>& heightFor) {
    const int columns = columnsFor(width);
    // At width 520 and 3 columns this is 480 / 3 = 160. Before the first layout the width can be
    // smaller than the two sides; the lower limit keeps the cells from getting a negative width.
    const double columnWidth = std::max(1.0, (width - 2 * kSide) / columns);
    std::vector<double> bottoms(static_cast<std::size_t>(columns), 0.0);
    std::vector<QRectF> cells;
    cells.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const auto shortest = std::min_element(bottoms.begin(), bottoms.end());
        const auto column = static_cast<int>(shortest - bottoms.begin());
        const double height = heightFor(columnWidth, i);
        cells.emplace_back(kSide + column * columnWidth, *shortest, columnWidth, height);
        *shortest += height;
    }
    return cells;
}

// One photo: its thumbnail rounded by 8 at the photo's proportions inside a frame of 4, rounded
// by 12, bordered by 2 in the high-contrast colour while chosen or hovered; below, "by" and the
// photographer's name, underlined, which opens the profile.
class ImageSearchView::Tile final : public QWidget {
public:
    Tile(ImageSearchView& view, ImageSearchResultPhoto photo, QWidget* thumbnail, QWidget* parent)
        : QWidget(parent), view_(view), photo_(std::move(photo)), thumbnail_(thumbnail) {
        // The tile owns the thumbnail from here on, and the next line lets clicks on the picture
        // reach the tile.
        thumbnail_->setParent(this);
        thumbnail_->setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::PointingHandCursor);
        setObjectName(QStringLiteral("photo-") + photo_.id);
    }
    // Must agree with `imageRect` and `bylineRect`, which divide up the height given here. A 400
    // by 300 photo in a column of 160 gets 8 + 152 * 0.75 + 22 = 144; its picture ends at 118 and
    // its byline runs from 122 to 144.
    static double heightFor(const ImageSearchResultPhoto& photo, double width) {
        // A photo without a width is treated as square, which also avoids a division by zero.
        const double ratio = photo.width > 0 ? static_cast<double>(photo.height) / photo.width : 1.0;
        return 2 * kCellPadding + (width - 2 * kCellPadding) * ratio + kByline;
    }
    QRectF imageRect() const {
        const double w = width() - 2 * kCellPadding;
        const double ratio = photo_.width > 0 ? static_cast<double>(photo_.height) / photo_.width : 1.0;
        return {kCellPadding, kCellPadding, w, w * ratio};
    }
    QRectF bylineRect() const { return {kCellPadding, imageRect().bottom() + kCellPadding, width() - 2 * kCellPadding, kByline}; }
    // Asked of the model each time instead of being kept here, so a tile needs nothing but a
    // repaint when the choice changes.
    bool chosen() const { return view_.props_.model->photoId() == photo_.id; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        thumbnail_->setGeometry(imageRect().adjusted(2, 2, -2, -2).toRect());
        // The thumbnail sits 2 inside the picture's rectangle, so a corner of 6 runs parallel to
        // one of 8 around it.
        zyn::clipToRoundedRect(thumbnail_, 6);
    }
    void enterEvent(QEnterEvent*) override {
        hovered_ = true;
        update();
    }
    void leaveEvent(QEvent*) override {
        hovered_ = false;
        update();
    }
    // Accepting the press makes this tile the receiver of the matching release; a plain widget
    // would pass the press on to its parent.
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton) return;
        const QPointF at = event->position();
        ImageSearchView& view = view_;
        // Tested first, because the byline lies inside the tile too and a click on it must not
        // choose the photo.
        if (bylineRect().contains(at)) {
            if (view.props_.openUrl) view.props_.openUrl(photo_.user.links.html);
            return;
        }
        if (!rect().contains(at.toPoint()) || chosen()) return;
        const std::weak_ptr<bool> alive = view.alive_;
        auto showError = view.props_.showError;
        // The answer may come after a rebuild has deleted this tile or after the view has closed,
        // so the callback holds copies and a weak pointer, and neither the tile nor the view.
        view.props_.model->selectImage(photo_.id, [alive, showError] {
            if (!alive.expired() && showError) showError(AppLocalizations::current().unsplashErrorSelectingImage());
        });
    }
    void paintEvent(QPaintEvent*) override {
        const auto theme = zyn::QuillaneTheme::of(this);
        const auto& c = theme.colorScheme();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (chosen() || hovered_) {
            p.setPen(QPen(c.textPrimary, 2));
            p.setBrush(Qt::NoBrush);
            // The line's centre runs 3 outside the picture, so with a width of 2 it covers the
            // space from 2 to 4 and ends exactly at the cell's edge.
            p.drawRoundedRect(imageRect().adjusted(-kCellPadding + 1, -kCellPadding + 1, kCellPadding - 1, kCellPadding - 1), 12, 12);
        }
        const kit::TextStyle style = theme.textTheme().controlsSingle.withColor(c.textSecondary);
        QFont font = style.toFont();
        const QRectF line = bylineRect();
        const QString by = AppLocalizations::current().unsplashByLine();
        const double byWidth = QFontMetricsF(font).horizontalAdvance(by);
        p.setFont(font);
        p.setPen(c.textSecondary);
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, by);
        // Set after "by" has been drawn, so that only the name is underlined.
        font.setUnderline(true);
        p.setFont(font);
        // The name gets what "by" leaves of the line and is cut with an ellipsis; in a very narrow
        // tile that rest is held at 0.
        const QString name = QFontMetricsF(font).elidedText(photo_.user.username, Qt::ElideRight, std::max(0.0, line.width() - byWidth));
        p.drawText(line.adjusted(byWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, name);
    }

private:
    ImageSearchView& view_;
    ImageSearchResultPhoto photo_;
    QWidget* thumbnail_;
    bool hovered_ = false;
};

ImageSearchView::ImageSearchView(Props props, QWidget* parent)
    : QWidget(parent),
      props_(std::move(props)),
      text_(std::make_unique<kit::editor::AttributedTextEditingController>()),
      fade_(this, 180, {}, [this] {
          // The fade exists before the first state widget does, hence the check.
          if (state_) kit::setFadeOpacity(state_, fade_.value());
      }) {
    SimpleFormField::Props field;
    field.controller = text_.get();
    field.hint = AppLocalizations::current().unsplashTitle();
    field.autofocus = true;
    field.onClear = [] {};
    field_ = new SimpleFormField(std::move(field), this);
    field_->setObjectName(QStringLiteral("imageSearchField"));
    // Every change of the field goes to the search: text, caret and selection alike.
    listening_ = text_->addListener([this] { props_.model->search(text_->text().text()); });
    listener_ = props_.model->addListener([this] { rebuild(); });
    fade_.setTarget(1.0);
    // The listener hears of changes only, so the model's present state has to be built once by
    // hand.
    rebuild();
}

ImageSearchView::~ImageSearchView() {
    *alive_ = false;
    props_.model->removeListener(listener_);
    // The field uses the controller in `text_` through a plain pointer. Left to the widget's own
    // clean-up, it would be deleted after the members and outlive its controller.
    delete field_;
}

QWidget* ImageSearchView::stateView() const { return state_; }

kit::BoxScrollView* ImageSearchView::grid() const { return grid_; }

QSize ImageSearchView::sizeHint() const { return {531, static_cast<int>(SimpleFormField::kHeight + kGap + kAreaHeight)}; }

void ImageSearchView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void ImageSearchView::place() {
    field_->setGeometry(static_cast<int>(kFieldSide), 0, std::max(0, width() - static_cast<int>(2 * kFieldSide)), SimpleFormField::kHeight);
    if (state_) state_->setGeometry(0, static_cast<int>(SimpleFormField::kHeight + kGap), width(), kAreaHeight);
    // The cells depend on the width.
    if (grid_ && state_ == grid_ && shownWidth_ != width()) rebuild();
}

QWidget* ImageSearchView::centred(QWidget* content) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->addStretch(1);
    column->addWidget(content, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

QWidget* ImageSearchView::chips() {
    const AppLocalizations& texts = AppLocalizations::current();
    auto* row = new WrapRow(4, kFieldSide);
    for (const QString& suggestion : {texts.unsplashSuggestion1(), texts.unsplashSuggestion2(), texts.unsplashSuggestion3(),
                                      texts.unsplashSuggestion4(), texts.unsplashSuggestion5()}) {
        zyn::ZynButton::Props chip;
        chip.label = suggestion;
        chip.borderRadius = 999;
        chip.style = zyn::PlainZynButtonStyle::make(zyn::ZynButtonVariant::contained);
        // The chip writes into the field as a user would, with the caret at the end, and the
        // field's listener starts the search. The model waits out its quiet period first, so this
        // chip is not deleted in the middle of its own click.
        chip.onPressed = [this, suggestion] {
            text_->setText(kit::editor::AttributedText(suggestion));
            text_->setSelection(kit::editor::TextSelection::collapsed(static_cast<int>(suggestion.size())));
        };
        row->add(new zyn::ZynButton(std::move(chip)));
    }
    return row;
}

QWidget* ImageSearchView::loading() {
    auto* boxes = new QWidget;
    static const double heights[] = {100, 200, 400, 300, 250};
    // As many boxes as a page has photos, with five heights taken in turn: box 5 is 100 high
    // again, like box 0.
    const auto cells = StaggeredGrid::place(width(), 30, [](double, int i) { return heights[i % 5]; });
    for (const QRectF& cell : cells) (new PlaceholderBox(boxes))->setGeometry(cell.toRect());
    return new zyn::GhostTown(boxes, 500);
}

QWidget* ImageSearchView::photos(const SearchPopulated& populated) {
    auto* scroll = new kit::BoxScrollView(kit::ScrollAxis::vertical);
    auto* content = new QWidget;
    const auto& images = populated.result.images;
    const auto cells = StaggeredGrid::place(width(), static_cast<int>(images.size()),
                                            [&](double w, int i) { return Tile::heightFor(images[static_cast<std::size_t>(i)], w); });
    double bottom = 0;
    for (std::size_t i = 0; i < images.size(); ++i) {
        const auto& photo = images[i];
        // The caller can supply the thumbnails itself; without that, they are loaded from the
        // photo's thumb address.
        QWidget* thumbnail = props_.thumbnail ? props_.thumbnail(photo) : new CachedImage({photo.uris.thumb, {}, {}, ImageFit::cover});
        auto* tile = new Tile(*this, photo, thumbnail, content);
        tile->setGeometry(cells[i].toRect());
        // The last photo need not be the lowest one, as it went into the shortest column, so the
        // greatest bottom of all cells sets the content's height.
        bottom = std::max(bottom, cells[i].bottom());
    }
    content->setMinimumSize(width(), static_cast<int>(std::ceil(bottom)));
    content->resize(width(), static_cast<int>(std::ceil(bottom)));
    scroll->setContent(content);
    // `scroll` is the context of both connections, so they end when a rebuild deletes it.
    QObject::connect(&scroll->position(), &kit::ScrollPosition::changed, scroll, [this] { nearEnd(); });
    QObject::connect(&scroll->position(), &kit::ScrollPosition::metricsChanged, scroll, [this] { nearEnd(); });
    return scroll;
}

// Within 250 of the end the grid asks for the next page, unless one is loading.
void ImageSearchView::nearEnd() {
    // Null while `photos` is still filling a new grid, so signals sent during its construction ask
    // for nothing.
    if (!grid_) return;
    const auto& position = grid_->position();
    // With an extent of 2000, an offset of 1750 asks for the next page and 1749 does not. A grid
    // too short to scroll has extent 0 and asks as soon as a signal comes.
    if (position.maxExtent() - position.pixels() > 250) return;
    const auto* populated = std::get_if<SearchPopulated>(&props_.model->state());
    if (!populated || populated->loadingNextPage) return;
    // The model itself declines on the last page or after a failed one, so scrolling near the end
    // may call this again and again.
    kit::WindowContext::of(this).startDetached(loadQuietly(props_.model->loadNextPage()));
}

// Decides how much of a notification needs new widgets. Another kind of state replaces the area;
// the same populated state with another photo count or width builds the grid anew; with both
// unchanged, the tiles are repainted. The count is enough to notice a new page, because a new term
// passes through the loading state first.
void ImageSearchView::rebuild() {
    const ImageSearchState& state = props_.model->state();
    const std::size_t index = state.index();
    const auto* populated = std::get_if<SearchPopulated>(&state);
    const std::size_t photos = populated ? populated->result.images.size() : 0;
    if (index == stateIndex_ && state_) {
        // The remaining states show nothing that depends on a selection, so their widgets stay.
        if (!populated) return;
        if (photos == shownPhotos_ && shownWidth_ == width()) {
            // The chosen photo or the selection changed: the tiles draw it.
            for (auto* tile : grid_->findChildren<Tile*>()) tile->update();
            return;
        }
    }
    // Read before the old grid is deleted. It is kept when a page was added or the width changed;
    // the photos of a new search start at the top.
    const double keptOffset = grid_ && populated && index == stateIndex_ ? grid_->position().pixels() : 0;
    const bool animate = index != stateIndex_;
    stateIndex_ = index;
    shownPhotos_ = photos;
    shownWidth_ = width();
    delete state_;
    // `grid_` and `state_` are the same widget while photos are shown, so the pointer would dangle
    // after the deletion above.
    grid_ = nullptr;
    const AppLocalizations& texts = AppLocalizations::current();
    QWidget* view = nullptr;
    if (std::holds_alternative<SearchNoTerm>(state)) {
        view = chips();
    } else if (std::holds_alternative<SearchLoading>(state)) {
        view = loading();
    } else if (populated) {
        grid_ = static_cast<kit::BoxScrollView*>(this->photos(*populated));
        view = grid_;
    } else if (std::holds_alternative<SearchEmpty>(state)) {
        view = centred(new ErrorIndicator(texts.unsplashSearchEmptyTitle(), texts.unsplashSearchEmptyDescription(), zyn::QuillaneIcons::info,
                                          std::nullopt));
    } else {
        view = centred(new ErrorIndicator(texts.unsplashSearchErrorTitle(), texts.unsplashSearchErrorDescription()));
    }
    view->setParent(this);
    state_ = view;
    state_->setGeometry(0, static_cast<int>(SimpleFormField::kHeight + kGap), width(), kAreaHeight);
    // A child added to a parent that is already visible stays hidden until it is shown.
    state_->show();
    // Done once the new grid has its content and its size, because the offset refers to both.
    if (grid_ && keptOffset > 0) grid_->position().jumpTo(keptOffset);
    // A page added to the grid skips this, so the photos already on screen do not blink.
    if (animate) {
        fade_.jumpTo(0.0);
        fade_.setTarget(1.0);
    }
    // The new widget takes over the fade's present value, which may be partway if the grid was
    // rebuilt during a fade.
    kit::setFadeOpacity(state_, fade_.value());
}

// The button just runs the given `onPressed`; what opens is up to the caller. It belongs to
// `parent` if there is one, otherwise to the caller.
zyn::ZynButton* ImageSearchButton::make(std::function<void()> onPressed, const ImageSearchType&, QWidget* parent) {
    zyn::ZynButton::Props props;
    props.icon = zyn::QuillaneIcons::unsplash;
    props.label = AppLocalizations::current().unsplashTitle();
    props.minSize = QSizeF(40, 40);
    props.borderRadius = 16;
    props.padding = QMarginsF(4, 4, 4, 4);
    props.onPressed = std::move(onPressed);
    return new zyn::ZynButton(std::move(props), parent);
}

}  // namespace quillane
