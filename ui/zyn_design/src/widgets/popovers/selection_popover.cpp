/*
 * Shows a searchable list of selectable rows. The popover turns keys, search text and new configs
 * into calls on the model, and the rows view shows the result by binding a pool of tiles and
 * dividers to the rows near the visible part. Changes come together in SelectionPopover::refresh,
 * which has the rows view rebuild its offsets and then lays out search field, hint, list and
 * footer. Scrolling takes the shorter path through scroll_ to place, which reuses the offsets of
 * the last rebuild. The rows view and the popover share one model, owned by the popover.
 */
#include "ui/zyn_design/src/widgets/popovers/selection_popover.h"

#include "kit/widgets/curves.h"
#include "kit/widgets/key_handling.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"
#include "ui/zyn_design/src/widgets/popovers/popover_tile.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSet>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace zyn {

namespace {
// Limits the whole popover, search field and footer included, not just the list.
constexpr double kMaxHeight = 240;
constexpr std::int64_t kRevealMs = 200;
}  // namespace

// The thumb is to the view as the view is to the content: a view 200 high with maxScroll 200 has
// content 400 and a thumb of 100, and at offset 100 the thumb starts 50 down. The floor of 18
// keeps it visible in long lists. When nothing can scroll, nothing is drawn and the division by
// maxScroll is not reached.
void paintQuillaneScrollbar(QPainter& painter, const QRectF& view, double offset, double maxScroll, QColor thumb) {
    if (maxScroll <= 0 || view.height() <= 0) return;
    const double content = view.height() + maxScroll;
    const double length = std::max(18.0, view.height() * view.height() / content);
    const double top = view.top() + (view.height() - length) * std::clamp(offset / maxScroll, 0.0, 1.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(thumb);
    const QRectF bar(view.right() - 6, top, 6, length);
    painter.drawRoundedRect(bar, 3, 3);  // radius 8, limited by the 6-pixel thickness
    painter.restore();
}

// The model is held by reference, so it has to outlive this view. Steps of scroll_ call place,
// which moves the rows.
SelectionRowsView::SelectionRowsView(SelectionPopoverModel& model, QWidget* parent)
    : QWidget(parent), model_(model), scroll_(this, kRevealMs, kit::Curve::cubic(0.4, 0.0, 0.2, 1.0), [this] { place(); }) {
    scroll_.setTarget(0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

// The last offset is the bottom of the last row, so only the lower padding is added; before any
// offsets exist the result is just the two paddings, 4 + 4 = 8.
double SelectionRowsView::contentHeight() const {
    const RowMetrics m = PopoverTile::rowMetrics(QuillaneTheme::of(this));
    return (offsets_.empty() ? m.listPadding : offsets_.back()) + m.listPadding;
}

double SelectionRowsView::maxScroll() const { return std::max(0.0, contentHeight() - height()); }

QSize SelectionRowsView::sizeHint() const { return QSize(320, int(std::ceil(contentHeight()))); }

void SelectionRowsView::rebuild() {
    // Leading views go with their ids.
    QSet<QString> listedIds;
    // The ids are collected only when there are leading views to check against them.
    if (!leadingViews_.empty())
        for (const PopoverItem& item : model_.items())
            if (const auto* value = std::get_if<PopoverItemValue>(&item)) listedIds.insert(value->id);
    for (auto it = leadingViews_.begin(); it != leadingViews_.end();) {
        // An entry whose view has been deleted elsewhere holds null and is dropped too, so that
        // place can build a new one.
        if (listedIds.contains(it->first) && it->second) {
            ++it;
            continue;
        }
        if (it->second) {
            // deleteLater waits for the event loop; hiding takes the view off the screen at once.
            it->second->hide();
            it->second->deleteLater();
        }
        it = leadingViews_.erase(it);
    }
    // Has to come before maxScroll and place, which both work from these offsets.
    offsets_ = model_.rowOffsets(PopoverTile::rowMetrics(QuillaneTheme::of(this)));
    // The same row number may now stand for another item, so the tiles forget their rows and the
    // place below sets their backgrounds without animation.
    tileRows_.assign(tiles_.size(), -1);
    const double clamped = std::clamp(scroll_.value(), 0.0, maxScroll());
    // Jumps only when the list has become too short for the current position, so a reveal that was
    // just started is left to run.
    if (clamped != scroll_.value()) scroll_.jumpTo(clamped);
    place();
    updateGeometry();
}

void SelectionRowsView::jumpTo(double offset) {
    scroll_.jumpTo(std::clamp(offset, 0.0, maxScroll()));
    place();
}

// Unlike jumpTo this glides: it only sets the target, and place follows from the steps of scroll_.
// The clamp keeps rows near the end from scrolling past the content.
void SelectionRowsView::reveal(const RevealRequest& request) {
    const double target = std::clamp(SelectionPopoverModel::revealOffset(offsets_, request, scroll_.value(), height()),
                                     0.0, maxScroll());
    scroll_.setTarget(target);
}

// Null for dividers, for rows too far off to have a tile, and while the popover is not shown,
// since isVisible is then false.
PopoverTile* SelectionRowsView::tileFor(int row) const {
    for (std::size_t i = 0; i < tiles_.size(); ++i)
        if (tileRows_[i] == row && tiles_[i]->isVisible()) return tiles_[i];
    return nullptr;
}

QWidget* SelectionRowsView::leadingViewFor(const QString& id) const {
    const auto it = leadingViews_.find(id);
    return it == leadingViews_.end() ? nullptr : it->second.data();
}

int SelectionRowsView::builtRowCount() const {
    int n = 0;
    for (auto* t : tiles_) n += t->isVisible() ? 1 : 0;
    for (auto* d : dividers_) n += d->isVisible() ? 1 : 0;
    return n;
}

void SelectionRowsView::place() {
    // n rows have n + 1 offsets, so fewer than two means there is no row to show.
    if (offsets_.size() < 2) {
        for (auto* t : tiles_) t->hide();
        for (auto* d : dividers_) d->hide();
        update();
        return;
    }
    const double scroll = scroll_.value();
    // At least 1, so that a view without height still asks for a real range. At scroll 300 and
    // height 240 the range runs from 60 to 780.
    const double h = std::max(1, height());
    // The rows in view and a view either side.
    const auto [first, last] = SelectionPopoverModel::rowsInRange(offsets_, scroll - h, scroll + 2 * h);
    const auto& items = model_.items();
    const int itemCount = model_.itemCount();
    // A copy that can grow with the pool below, while tileRows_ stays as it was until the new
    // assignment is complete.
    std::vector<int> oldRows = tileRows_;
    std::size_t tileIndex = 0;
    std::size_t dividerIndex = 0;
    std::vector<int> newRows;
    std::vector<QWidget*> placedViews;
    const SelectionPopoverConfig& config = model_.config();
    for (int row = first; row < last; ++row) {
        // Offsets are in content coordinates; subtracting the scroll gives view coordinates, so
        // offset 100 at scroll 60 lands at 40.
        const QRect geometry(0, int(std::round(offsets_[std::size_t(row)] - scroll)), width(),
                             int(std::round(offsets_[std::size_t(row) + 1] - offsets_[std::size_t(row)])));
        if (row < itemCount && std::holds_alternative<PopoverItemDivider>(items[std::size_t(row)])) {
            // Margins of 8 make the divider 17 high, the height rowMetrics reserves for it.
            // Dividers have their own pool, so tileIndex falls behind row with each one passed.
            if (dividerIndex == dividers_.size()) dividers_.push_back(new PopoverDivider({12, 12, 8, 8}, this));
            auto* divider = dividers_[dividerIndex++];
            divider->setGeometry(geometry);
            divider->show();
            continue;
        }
        PopoverTile::Props props;
        if (row < itemCount) {
            const auto& value = std::get<PopoverItemValue>(items[std::size_t(row)]);
            props.title = value.title;
            props.info = value.info;
            props.subtitle = value.subtitle;
            props.trailing = value.trailing;
            props.trailingShortcut = value.trailingShortcut;
            props.enabled = value.enabled;
            props.isSelected = props.isActive = model_.isSelectedId(value.id);
            props.showSelectionIndicator = config.selectionType != PopoverSelectionType::none;
            if (config.iconBuilder) props.icon = config.iconBuilder(value.id);
            if (config.iconColorBuilder) props.iconColor = config.iconColorBuilder(value.id, model_.highlighted() == row);
            if (config.leadingViewBuilder) {
                props.leadingSize = config.leadingViewSize;
                // Views are kept by item id, not by tile, so they survive scrolling and rebinding.
                // The builder runs only when the id has no living view; if it answers null it is
                // asked again the next time the row is placed.
                QPointer<QWidget>& view = leadingViews_[value.id];
                if (!view) {
                    view = config.leadingViewBuilder(value.id, this);
                    // Clicks and hover go through the view to the tile beneath it.
                    if (view) view->setAttribute(Qt::WA_TransparentForMouseEvents);
                }
                if (view) {
                    // leadingRect answers in the tile's coordinates, but the view is a child of
                    // this widget, hence the translation.
                    const QRectF at = PopoverTile::leadingRect(geometry.height(), config.leadingViewSize).translated(geometry.topLeft());
                    view->setGeometry(at.toAlignedRect());
                    placedViews.push_back(view);
                }
            }
        } else {
            props.title = model_.newItemLabel();
            // This row has no item id, so the icon builder gets the typed text instead.
            if (config.iconBuilder) props.icon = config.iconBuilder(model_.searchText());
        }
        // The new-item row too shows the keyboard highlight that Enter acts on.
        props.isHighlighted = model_.highlighted() == row;
        // The tap carries the row number, which is valid only for the current list; place
        // therefore sets it anew with each binding.
        props.onTap = [this, row] { model_.tapRow(row); };
        if (tileIndex == tiles_.size()) {
            tiles_.push_back(new PopoverTile({}, this));
            // Keeps oldRows as long as the pool; -1 matches no row, so a fresh tile does not
            // animate.
            oldRows.push_back(-1);
        }
        // Scrolling shifts the pairing: when the first built row goes from 0 to 1, tile 0 changes
        // from row 0 to row 1 and jumps to its new colour.
        auto* tile = tiles_[tileIndex];
        // A row that stays the same item animates its highlight; a rebound one does not.
        tile->setProps(std::move(props), oldRows[tileIndex] == row);
        tile->setGeometry(geometry);
        tile->show();
        newRows.push_back(row);
        ++tileIndex;
    }
    // Surplus tiles are hidden, not deleted, and marked -1, which also keeps newRows the same
    // length as tiles_.
    for (std::size_t i = tileIndex; i < tiles_.size(); ++i) {
        tiles_[i]->hide();
        newRows.push_back(-1);
    }
    for (std::size_t i = dividerIndex; i < dividers_.size(); ++i) dividers_[i]->hide();
    // The views of rows in reach show above their rows; the others wait hidden.
    for (auto& [id, view] : leadingViews_) {
        if (!view) continue;
        const bool placed = std::find(placedViews.begin(), placedViews.end(), view.data()) != placedViews.end();
        view->setVisible(placed);
        if (placed) view->raise();
    }
    tileRows_ = std::move(newRows);
    update();
}

void SelectionRowsView::resizeEvent(QResizeEvent* event) {
    rebuild();
    // The popup takes its height after its rows are set (it grows or shrinks to them): the
    // highlighted row stays in view through it, or the row Enter acts on could sit out of sight.
    if (event->size().height() == event->oldSize().height()) return;
    const std::optional<int> row = model_.highlighted();
    if (!row || height() <= 0) return;
    // The first call brings the row in at the end edge and the second, starting from that result,
    // at the start edge. Working from target() rather than value() judges where a running reveal
    // will stop.
    double target = SelectionPopoverModel::revealOffset(offsets_, {*row, RevealPolicy::keepVisibleAtEnd}, scroll_.target(), height());
    target = SelectionPopoverModel::revealOffset(offsets_, {*row, RevealPolicy::keepVisibleAtStart}, target, height());
    if (target != scroll_.target()) jumpTo(target);
}

void SelectionRowsView::wheelEvent(QWheelEvent* event) {
    // Devices that report pixels are followed exactly; otherwise one wheel notch (120) moves 48
    // pixels, so 240 moves 96.
    const double delta = event->pixelDelta().isNull() ? event->angleDelta().y() / 120.0 * 48 : event->pixelDelta().y();
    jumpTo(scroll_.value() - delta);
    // Accepted even at either end of the list, so the wheel does not go on to the parent widget.
    event->accept();
}

void SelectionRowsView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintQuillaneScrollbar(painter, QRectF(rect()), scroll_.value(), maxScroll(),
                           QuillaneTheme::of(this).colorScheme().fill);
}

SelectionPopover::SelectionPopover(SelectionPopoverConfig config, QWidget* parent) : QWidget(parent) {
    // Read out first, because config is moved into the model below.
    const bool showSearch = config.showSearchField;
    const QString hint = config.searchHint;
    model_ = std::make_unique<SelectionPopoverModel>(std::move(config));
    model_->setSearchText = [this](const QString& text) { searchController_.setText(text); };
    model_->close = [this] { closePopover(this); };
    model_->focusSearchField = [this] {
        // search_ is set only later and stays null without a search field, so it is checked at the
        // time of the call.
        if (search_) search_->field().focusNode().requestFocus();
    };
    if (showSearch) {
        search_ = new SearchInputField({&searchController_, nullptr, hint, false, true}, this);
        search_->field().lineEdit()->installEventFilter(this);
    }
    searchSubscription_ = searchController_.addListener([this] {
        // searchChanged can call out to the owner, who may answer with setConfig. While the flag
        // is set such a config waits in pending_ and is applied once the model has returned;
        // setConfig then does the refresh itself.
        inSearchChange_ = true;
        model_->searchChanged(searchController_.text());
        inSearchChange_ = false;
        if (pending_) {
            auto next = std::move(*pending_);
            pending_.reset();
            setConfig(std::move(next));
            return;
        }
        refresh();
    });
    hint_ = new QLabel(this);
    hint_->setWordWrap(true);
    hint_->setContentsMargins(12, 8, 12, 6);
    rows_ = new SelectionRowsView(*model_, this);
    footerDivider_ = new PopoverDivider({0, 0, 0, 0}, this);
    footer_ = new PopoverFooterButton(QStringLiteral("Clear"),
                                      [this] {
                                          // Looks the callback up at the click, so a config set
                                          // later is respected.
                                          if (model_->config().onClear) model_->config().onClear();
                                      },
                                      false, this);
    auto& keys = kit::KeyHandlers::on(this);
    keys.addHandler([this](QKeyEvent& event) {
        const auto mods = event.modifiers() & ~Qt::KeypadModifier;
        if (mods != Qt::NoModifier) return kit::KeyResult::ignored;
        switch (event.key()) {
            case Qt::Key_Escape: model_->closePopover(); return kit::KeyResult::handled;
            case Qt::Key_Return:
            case Qt::Key_Enter:
            // Tab picks the highlighted item just as Enter does.
            case Qt::Key_Tab: model_->selectHighlightedItem(); refresh(); return kit::KeyResult::handled;
            case Qt::Key_Up:
                if (auto reveal = model_->moveHighlightUp()) rows_->reveal(*reveal);
                refresh();
                return kit::KeyResult::handled;
            case Qt::Key_Down:
                if (auto reveal = model_->moveHighlightDown()) rows_->reveal(*reveal);
                refresh();
                return kit::KeyResult::handled;
            default: return kit::KeyResult::ignored;
        }
    });
    QuillaneTheme::depend(this, [this] { refresh(); });
    refresh();
    if (search_)
        search_->field().focusNode().requestFocus();
    else
        // Without a search field the popover itself takes the keyboard, ahead of its rows, so that
        // the arrows, Enter, Tab and Escape reach the handler above.
        setFocusPolicy(Qt::StrongFocus);
}

// Members such as model_ are destroyed before QWidget deletes its children, hence the explicit
// delete.
SelectionPopover::~SelectionPopover() {
    // The rows view refers to the model; it goes first.
    delete rows_;
}

void SelectionPopover::setConfig(SelectionPopoverConfig config) {
    if (inSearchChange_) {
        // A later config replaces one still waiting, so only the last is applied.
        pending_ = std::move(config);
        return;
    }
    if (auto reveal = model_->update(std::move(config))) rows_->reveal(*reveal);
    refresh();
}

// Installed only on the search field's line edit, so `watched` needs no check. Returning true
// keeps Qt from moving the focus on Tab.
bool SelectionPopover::eventFilter(QObject* watched, QEvent* event) {
    // Tab in the search field submits instead of moving focus.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        model_->selectHighlightedItem();
        refresh();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

double SelectionPopover::maxHeight() const {
    if (model_->config().useWindowHeight && window()) return window()->height();
    return kMaxHeight;
}

void SelectionPopover::refresh() {
    const QuillaneThemeData theme = QuillaneTheme::of(this);
    const auto& hint = model_->hint();
    hint_->setVisible(hint.has_value());
    if (hint) {
        hint_->setText(*hint);
        hint_->setFont(theme.textTheme().controlsMulti.toFont());
        QPalette palette = hint_->palette();
        palette.setColor(QPalette::WindowText, theme.colorScheme().purple);
        hint_->setPalette(palette);
    }
    const bool clear = model_->canClearSelection();
    footerDivider_->setVisible(clear);
    footer_->setVisible(clear);
    // The rows come before layoutParts, which sizes the list from their content height.
    rows_->rebuild();
    layoutParts();
    updateGeometry();
}

QSize SelectionPopover::sizeHint() const { return QSize(320, heightForWidth(320)); }

// The list gets what the fixed parts leave: under a cap of 240, a search field of 40 and a footer
// of 1 + 36 + 16 = 53 leave at most 147. Fixed parts larger than the cap shrink the list to 0 but
// are not cut themselves.
int SelectionPopover::heightForWidth(int width) const {
    double fixed = 0;
    if (search_) fixed += search_->sizeHint().height();
    if (model_->hint()) fixed += hint_->heightForWidth(width);
    // The divider line, the button and 8 above and below it; layoutParts has to reserve the same
    // amount.
    if (model_->canClearSelection()) fixed += 1 + footer_->sizeHint().height() + 16;
    const double list = std::min(rows_->contentHeight(), std::max(0.0, maxHeight() - fixed));
    return int(std::ceil(fixed + list));
}

void SelectionPopover::resizeEvent(QResizeEvent*) { layoutParts(); }

void SelectionPopover::layoutParts() {
    const int w = width();
    int y = 0;
    if (search_) {
        const int h = search_->sizeHint().height();
        search_->setGeometry(0, y, w, h);
        y += h;
    }
    // Asks the model rather than the label, whose isVisible is false until the popover is shown.
    if (model_->hint()) {
        const int h = hint_->heightForWidth(w);
        hint_->setGeometry(0, y, w, h);
        y += h;
    }
    int footer = 0;
    if (model_->canClearSelection()) footer = 1 + footer_->sizeHint().height() + 16;
    // The list takes the height left between the parts above and the footer, so it is the part
    // that shrinks when the popover is given less than its hint.
    const int listHeight = std::max(0, std::min(int(std::ceil(rows_->contentHeight())), height() - y - footer));
    rows_->setGeometry(0, y, w, listHeight);
    y += listHeight;
    if (footer) {
        footerDivider_->setGeometry(0, y, w, 1);
        // 9 is the divider's 1 pixel plus the 8 above the button; the other 8 stay free below.
        footer_->setGeometry(8, y + 9, w - 16, footer_->sizeHint().height());
    }
}

}  // namespace zyn

#include "moc_selection_popover.cpp"
