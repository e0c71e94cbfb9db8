/*
 * Draws and drives an emoji picker made of a search field, a tab bar and a scrolling grid.
 * Construction, typing and a change of tab end in refresh, which chooses the grid's list and then
 * places the parts again, because the grid moves up when the tabs give way to results. The grid
 * finds the pressed cell by arithmetic and hands the picked text to onPicked; the popover then
 * records it, tells the opener and closes, in that order. Whether a search is on is not stored but
 * read from the field's controller. The two functions at the end open the picker, one reporting
 * through the callback, the other through its result.
 */
#include "ui/quillane/ui/popovers/emoji/view/emoji_picker_popover.h"

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_design/src/theme/quillane_theme.h"
#include "ui/zyn_design/src/theme/quillane_theme_data.h"
#include "ui/zyn_design/src/widgets/input_fields/legacy_input_field.h"
#include "ui/zyn_design/src/widgets/popovers/popover.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace quillane {

namespace {

// Shared by layoutParts, tabRect and paintEvent, which must agree on where the tab bar begins.
constexpr int kSearchHeight = 44;
constexpr double kSearchEmojiSize = 20;
// The recent tab may be empty, so it has a fixed icon; the other tabs borrow the first emoji of
// their group.
const QString kRecentIcon = QStringLiteral("\U0001F558");

// QFont takes whole pixel sizes above zero, so the size is rounded and held at 1 or more; a grid
// without width would otherwise ask for 0.
QFont emojiFont(double pixelSize) {
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(std::max(1, int(std::lround(pixelSize))));
    return font;
}

}  // namespace

// ---- Grid

EmojiGrid::EmojiGrid(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("emojiGrid")); }

// A new list starts at the top with no tones open: tonesOf_ is an index into the old list and
// would point at another emoji, or past the end, in the new one.
void EmojiGrid::setEmoji(std::vector<CatalogueEmoji> emoji, double largest) {
    emoji_ = std::move(emoji);
    largest_ = largest;
    scroll_ = 0;
    closeTones();
    update();
}

double EmojiGrid::cellSize() const { return double(width()) / EmojiPickerPopover::kColumns; }

double EmojiGrid::emojiSize() const { return std::min(largest_, cellSize()); }

// In widget coordinates, so the scroll offset is already taken off. At a width of 260 a cell is
// 37.14 wide; index 9 is row 1, column 2, and toAlignedRect widens its fractional square to x 74,
// y 37, 38 by 38. Neighbouring rectangles may therefore overlap by a pixel.
QRect EmojiGrid::cellRect(int index) const {
    const double cell = cellSize();
    const int row = index / EmojiPickerPopover::kColumns, column = index % EmojiPickerPopover::kColumns;
    return QRectF(column * cell, row * cell - scroll_, cell, cell).toAlignedRect();
}

// The strip is centred on its emoji, then pushed inside the grid. It opens above the emoji, or
// below when there is no room. At a width of 260, five tones take 5 * 37 = 185; for the first cell
// the centred left edge would be 18 - 92 = -74, so it becomes 0, and the top would be -41, so the
// strip drops to 37 + 4 = 41.
QRect EmojiGrid::toneRect(int index) const {
    if (tonesOf_ < 0) return {};
    const QRect base = cellRect(tonesOf_);
    const int cell = int(cellSize());
    const int width = cell * int(tones_.size());
    const int left = std::clamp(base.center().x() - width / 2, 0, std::max(0, this->width() - width));
    const int top = base.top() - cell - 4 >= 0 ? base.top() - cell - 4 : base.bottom() + 4;
    return QRect(left + index * cell, top, cell, cell);
}

void EmojiGrid::closeTones() {
    tones_.clear();
    tonesOf_ = -1;
    update();
}

// The reverse of cellRect, so the scroll offset is added back. It answers -1 beside the columns
// and on the blank cells after the last emoji, as well as while the grid has no width to divide
// by.
int EmojiGrid::indexAt(const QPoint& point) const {
    const double cell = cellSize();
    if (cell <= 0) return -1;
    const int column = int(point.x() / cell), row = int((point.y() + scroll_) / cell);
    const int index = row * EmojiPickerPopover::kColumns + column;
    if (column < 0 || column >= EmojiPickerPopover::kColumns || index < 0 || index >= int(emoji_.size())) return -1;
    return index;
}

QSize EmojiGrid::sizeHint() const { return QSize(int(EmojiPickerPopover::popoverWidth), heightForWidth(int(EmojiPickerPopover::popoverWidth))); }

// Rows are rounded up so that a part-filled last row counts: 8 emoji give (8 + 6) / 7 = 2 rows, 75
// pixels at a width of 260. wheelEvent takes its scroll limit from this too.
int EmojiGrid::heightForWidth(int width) const {
    const double cell = double(width) / EmojiPickerPopover::kColumns;
    const int rows = (int(emoji_.size()) + EmojiPickerPopover::kColumns - 1) / EmojiPickerPopover::kColumns;
    return int(std::ceil(rows * cell));
}

void EmojiGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(emojiFont(emojiSize()));
    for (int i = 0; i < int(emoji_.size()); ++i) {
        const QRect cell = cellRect(i);
        // Cells scrolled wholly out of view are skipped; the grid itself is only as high as the
        // visible part.
        if (cell.bottom() < 0 || cell.top() > height()) continue;
        painter.drawText(cell, Qt::AlignCenter, emoji_[std::size_t(i)].text);
    }
    // The tones are painted after the cells because their panel lies over them.
    if (tonesOf_ < 0) return;
    const zyn::ColorScheme& colors = zyn::QuillaneTheme::of(this).colorScheme();
    QRect box = toneRect(0).united(toneRect(int(tones_.size()) - 1)).adjusted(-4, -4, 4, 4);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(box), 8, 8);
    painter.fillPath(panel, colors.backgroundSecondary);
    painter.setPen(QPen(colors.fill, 1));
    painter.drawPath(panel);
    for (int i = 0; i < int(tones_.size()); ++i) painter.drawText(toneRect(i), Qt::AlignCenter, tones_[i]);
}

void EmojiGrid::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // While tones are open they take the whole press, so a cell beneath or beside the strip is not
    // picked by the same click.
    if (tonesOf_ >= 0) {
        for (int i = 0; i < int(tones_.size()); ++i) {
            if (toneRect(i).contains(at)) {
                // Copied first, since closeTones empties the list this text comes from.
                const QString toned = tones_[i];
                closeTones();
                if (onPicked) onPicked(toned);
                return;
            }
        }
        // A click elsewhere only closes the tones.
        closeTones();
        return;
    }
    const int index = indexAt(at);
    if (index < 0) return;
    const CatalogueEmoji& emoji = emoji_[std::size_t(index)];
    if (event->button() == Qt::RightButton) {
        if (emoji.tones.isEmpty()) return;
        tones_ = emoji.tones;
        tonesOf_ = index;
        update();
        return;
    }
    if (event->button() != Qt::LeftButton) return;
    // A copy, because the handler may replace the grid's list while the text is still in use.
    const QString text = emoji.text;
    if (onPicked) onPicked(text);
}

void EmojiGrid::wheelEvent(QWheelEvent* event) {
    // The strip is placed from its emoji's cell, so it is closed before the cells move.
    closeTones();
    // The limit stops the last row at the bottom edge and is 0 when the content fits. A wheel
    // delta of 120 moves the grid by 40 pixels; a positive delta goes back towards the top.
    const int most = std::max(0, heightForWidth(width()) - height());
    scroll_ = std::clamp(scroll_ - event->angleDelta().y() / 3, 0, most);
    update();
    event->accept();
}

// ---- Popover

EmojiPickerPopover::EmojiPickerPopover(Props props, QWidget* parent)
    : QWidget(parent), props_(std::move(props)), text_(std::make_unique<zyn::PlainTextEditingController>()) {
    setObjectName(QStringLiteral("emojiPickerPopover"));
    // Without a catalogue or a recent list, empty ones stand in, so the other methods use both
    // pointers unchecked.
    if (!props_.catalogue) props_.catalogue = std::make_shared<EmojiCatalogue>();
    if (!props_.recent) props_.recent = std::make_shared<RecentEmoji>(QStringList(), nullptr);
    zyn::SearchInputField::Props searchProps;
    searchProps.controller = text_.get();
    searchProps.hintText = AppLocalizations::current().popoverEmojiSearchHint();
    searchProps.onChanged = [this](const QString& text) {
        // Every change searches at once; the answer replaces the results.
        results_ = props_.catalogue->search(text);
        refresh();
    };
    search_ = new zyn::SearchInputField(std::move(searchProps), this);
    grid_ = new EmojiGrid(this);
    // isSearching is asked at the moment of the pick, so the same handler serves tabs and results.
    grid_->onPicked = [this](const QString& emoji) { choose(emoji, isSearching()); };
    // The smileys come first, else the first group.
    const QStringList tabs = tabNames();
    // Tab 0 is the recent one and group n is tab n + 1. With no groups at all the recent tab is
    // the only one left to show.
    tab_ = tabs.size() > 1 ? 1 : 0;
    for (int i = 1; i < tabs.size(); ++i)
        if (tabs[i].startsWith(QLatin1String("Smileys"))) tab_ = i;
    refresh();
}

// Members are destroyed before the QWidget base deletes its children, so without this delete the
// field would outlive text_, which it points to.
EmojiPickerPopover::~EmojiPickerPopover() {
    // The field follows the controller: it goes first.
    delete search_;
}

QStringList EmojiPickerPopover::tabNames() const {
    QStringList names{QStringLiteral("Recent")};
    for (const EmojiGroup& group : props_.catalogue->groups()) names << group.name;
    return names;
}

bool EmojiPickerPopover::isSearching() const { return !text_->text().isEmpty(); }

// An index outside the tabs is ignored, which keeps tab_ valid for the group lookup in refresh.
// During a search the new tab is only noted; it shows once the field is empty.
void EmojiPickerPopover::showTab(int tab) {
    if (tab < 0 || tab >= tabNames().size()) return;
    tab_ = tab;
    refresh();
}

QStringList EmojiPickerPopover::shownEmoji() const {
    QStringList out;
    for (const CatalogueEmoji& e : grid_->emoji()) out << e.text;
    return out;
}

bool EmojiPickerPopover::showsNoRecents() const { return !isSearching() && tab_ == 0 && props_.recent->emoji().isEmpty(); }

// A search wins over the tab but leaves tab_ alone, so clearing the field brings back the tab that
// was open.
void EmojiPickerPopover::refresh() {
    if (isSearching()) {
        grid_->setEmoji(results_, kSearchEmojiSize);
    } else if (tab_ == 0) {
        std::vector<CatalogueEmoji> recent;
        for (const QString& text : props_.recent->emoji()) {
            // The entry found may carry another text than the one looked up. Tones are offered
            // only when the two are equal, so a recent emoji that is itself a variant gets the
            // entry's name but no tones.
            const CatalogueEmoji* known = props_.catalogue->find(text);
            recent.push_back({text, known ? known->name : QString(), known && known->text == text ? known->tones : QStringList()});
        }
        grid_->setEmoji(std::move(recent), 22);
    } else {
        grid_->setEmoji(props_.catalogue->groups()[std::size_t(tab_ - 1)].emoji, 22);
    }
    layoutParts();
    update();
}

// Closing comes last: the recent list and the opener have the emoji before the popover ends with
// it as its result.
void EmojiPickerPopover::choose(const QString& emoji, bool fromSearch) {
    // Search results are not remembered among the recent emoji.
    if (!fromSearch) props_.recent->add(emoji);
    if (props_.onEmojiChosen) props_.onEmojiChosen(emoji);
    zyn::closePopover(this, emoji);
}

// Tabs share the width equally: four tabs in 260 pixels are 65 wide each, so tab 2 starts at 130.
QRect EmojiPickerPopover::tabRect(int tab) const {
    const int count = int(tabNames().size());
    const double w = double(width()) / std::max(1, count);
    return QRectF(tab * w, kSearchHeight, w, kTabBarHeight).toAlignedRect();
}

void EmojiPickerPopover::resizeEvent(QResizeEvent*) { layoutParts(); }

// In a popover 320 high the grid gets 320 - 90 = 230 pixels below the tabs, or 276 while
// searching. The height stops at 0 for a popover lower than its own header.
void EmojiPickerPopover::layoutParts() {
    // The grid sits under the tabs, or right under the field while searching.
    search_->setGeometry(0, 0, width(), kSearchHeight);
    const int gridTop = kSearchHeight + (isSearching() ? 0 : kTabBarHeight);
    grid_->setGeometry(0, gridTop, width(), std::max(0, height() - gridTop));
}

void EmojiPickerPopover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const zyn::QuillaneThemeData theme = zyn::QuillaneTheme::of(this);
    const zyn::ColorScheme& colors = theme.colorScheme();
    if (isSearching()) return;
    const int gridTop = grid_->y();
    const QStringList tabs = tabNames();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < tabs.size(); ++i) {
        const QRect r = tabRect(i);
        if (i == tab_) {
            painter.fillRect(QRect(r.left() + 4, r.bottom() - 1, r.width() - 8, 2), zyn::accentRed());
        }
        painter.setOpacity(i == tab_ ? 1.0 : 0.55);
        // The icon takes 60% of the tab's width but at most 18 pixels: ten tabs in 260 pixels
        // leave 26 each, so 15.6, rounded to 16.
        painter.setFont(emojiFont(std::min(18.0, r.width() * 0.6)));
        const QString icon = i == 0 ? kRecentIcon : props_.catalogue->groups()[std::size_t(i - 1)].emoji.front().text;
        painter.drawText(r, Qt::AlignCenter, icon);
        painter.setOpacity(1);
    }
    painter.fillRect(QRect(0, kSearchHeight + kTabBarHeight - 1, width(), 1), colors.fill);
    // Painted by the popover in the grid's area: an empty grid draws nothing, so the text shows
    // through it.
    if (showsNoRecents()) {
        painter.setPen(colors.textSecondary);
        painter.setFont(theme.textTheme().controlsSingle.toFont());
        painter.drawText(QRect(0, gridTop, width(), height() - gridTop), Qt::AlignCenter,
                         AppLocalizations::current().popoverEmojiEmptyPlaceholder());
    }
}

// Tab rectangles count only while the bar is visible; during a search the grid occupies that area.
// Where two rectangles share a pixel, the left tab gets the press.
void EmojiPickerPopover::mousePressEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    for (int i = 0; i < tabNames().size(); ++i) {
        if (!isSearching() && tabRect(i).contains(at)) {
            grid_->closeTones();
            showTab(i);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

QCoro::Task<> openEmojiPickerPopover(QWidget* opener, EmojiPickerPopover::Props props, std::optional<QRectF> anchor) {
    zyn::PopoverOptions options;
    options.width = EmojiPickerPopover::popoverWidth;
    options.maxHeight = EmojiPickerPopover::popoverHeight;
    options.anchorRect = anchor;
    // The builder copies the props for each picker it makes and so leaves its own set intact.
    auto shared = std::make_shared<EmojiPickerPopover::Props>(std::move(props));
    options.builder = [shared]() -> QWidget* { return new EmojiPickerPopover(*shared); };
    co_await zyn::openPopoverAny(opener, std::move(options));
}

QCoro::Task<std::optional<QString>> pickEmoji(QWidget* opener, std::shared_ptr<const EmojiCatalogue> catalogue, std::shared_ptr<RecentEmoji> recent) {
    zyn::PopoverOptions options;
    options.width = EmojiPickerPopover::popoverWidth;
    options.maxHeight = EmojiPickerPopover::popoverHeight;
    options.builder = [catalogue, recent]() -> QWidget* {
        // The callback must exist before the picker it closes, so it reaches the picker through a
        // holder filled in just afterwards. The QPointer turns null when the picker is destroyed,
        // which makes a late call do nothing.
        auto holder = std::make_shared<QPointer<QWidget>>();
        auto* picker = new EmojiPickerPopover({catalogue, recent, [holder](const QString& emoji) {
                                                   if (*holder) zyn::closePopover(*holder, emoji);
                                               }});
        *holder = picker;
        return picker;
    };
    co_return co_await zyn::openPopover<QString>(opener, std::move(options));
}

}  // namespace quillane

#include "moc_emoji_picker_popover.cpp"
