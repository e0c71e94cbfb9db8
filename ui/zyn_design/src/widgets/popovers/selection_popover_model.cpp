/*
 * Keeps the rows, search text, highlight and hint of a selection list without touching any widget,
 * and reports choices through the callbacks in the config. Search changes, key moves and taps come
 * in as calls; highlight moves and update() may answer with a row to reveal, which revealOffset()
 * turns into a scroll offset using the prefix sums from rowOffsets(). The new-item row is never
 * stored: its index is itemCount(), and it exists while canAddNewItem() holds, so row counts
 * depend on the search text as well as the items.
 */
#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"

#include <algorithm>

namespace zyn {

QString PopoverItemValue::describe() const {
    auto opt = [](const std::optional<QString>& s) { return s ? *s : QStringLiteral("null"); };
    QString shown = opt(trailing);
    if (trailingShortcut) {
        const QString chip = QStringLiteral("KeyboardShortcutChip(%1)").arg(trailingShortcut->key);
        shown = trailing ? *trailing + QLatin1Char(' ') + chip : chip;
    }
    // One arg() call fills all seven places at once, so a title that itself contains "%3" is
    // printed as it is.
    return QStringLiteral("PopoverItemValue(id: %1, title: %2, subtitle: %3, info: %4, trailing: %5, isSelected: %6, enabled: %7)")
        .arg(id, title, opt(subtitle), opt(info), shown, isSelected ? QStringLiteral("true") : QStringLiteral("false"),
             enabled ? QStringLiteral("true") : QStringLiteral("false"));
}

SelectionPopoverModel::SelectionPopoverModel(SelectionPopoverConfig config)
    : config_(std::move(config)), items_(config_.items), highlighted_(config_.highlightedIndex) {
    refresh();
}

// The title comparison is exact and case-sensitive: with an item "red", searching "Red" still
// offers the new-item row, while "red" does not.
bool SelectionPopoverModel::canAddNewItem() const {
    if (searchText_.isEmpty() || !config_.onAddNewItem) return false;
    for (const auto& item : items_)
        if (const auto* value = std::get_if<PopoverItemValue>(&item); value && value->title == searchText_) return false;
    return true;
}

bool SelectionPopoverModel::isSelectedId(const QString& id) const {
    for (const auto& item : items_)
        if (const auto* value = std::get_if<PopoverItemValue>(&item); value && value->isSelected && value->id == id)
            return true;
    return false;
}

bool SelectionPopoverModel::canClearSelection() const {
    if (!config_.canClear) return false;
    return std::any_of(items_.begin(), items_.end(), [](const PopoverItem& item) {
        const auto* value = std::get_if<PopoverItemValue>(&item);
        return value && value->isSelected;
    });
}

// The builder may decline by answering nullopt; the label is then the bare search text.
QString SelectionPopoverModel::newItemLabel() const {
    if (config_.newItemLabelBuilder)
        if (auto label = config_.newItemLabelBuilder(searchText_)) return *label;
    return searchText_;
}

// The hint needs both a search text and an empty list, so it is worked out again whenever either
// may have changed.
void SelectionPopoverModel::refresh() {
    items_ = config_.items;
    hint_.reset();
    if (!searchText_.isEmpty() && items_.empty() && config_.searchResultsHintBuilder)
        hint_ = config_.searchResultsHintBuilder(searchText_);
}

void SelectionPopoverModel::searchChanged(const QString& text) {
    searchText_ = text;
    if (config_.onSearchChanged) config_.onSearchChanged(text);
    // Set after the callback, so a new search starts at row 0 whatever the callback did to the
    // highlight.
    highlighted_ = 0;
    refresh();
}

namespace {
// The new-item row lies past the end of `items`, so the bounds test makes it count as a
// highlightable row.
bool isDivider(const std::vector<PopoverItem>& items, int row) {
    return row < int(items.size()) && std::holds_alternative<PopoverItemDivider>(items[std::size_t(row)]);
}
}  // namespace

// Dividers take no highlight: a move steps over them in its direction, wrapping as a move from
// the last (first) row does. A list of dividers only has nothing to highlight.
std::optional<RevealRequest> SelectionPopoverModel::moveHighlightDown() {
    const int n = rowCount();
    int next = (!highlighted_ || *highlighted_ >= n - 1) ? 0 : *highlighted_ + 1;
    if (next >= n) return std::nullopt;
    bool wrapped = next == 0;
    // With A, divider, B and the highlight on A, next goes from 1 to 2 and B is revealed at the
    // end. The step limit ends the loop when every row is a divider, leaving the highlight as it
    // was.
    for (int steps = 0; isDivider(items_, next); ++steps) {
        if (steps >= n) return std::nullopt;
        next = next + 1 >= n ? 0 : next + 1;
        wrapped = wrapped || next == 0;
    }
    highlighted_ = next;
    return RevealRequest{next, wrapped ? RevealPolicy::keepVisibleAtStart : RevealPolicy::keepVisibleAtEnd};
}

std::optional<RevealRequest> SelectionPopoverModel::moveHighlightUp() {
    const int n = rowCount();
    // A highlight equal to n, as when the new-item row has just vanished, is an ordinary step to n
    // - 1; no highlight, row 0 or anything beyond n wraps to the last row.
    bool wrapping = !(highlighted_ && *highlighted_ != 0 && *highlighted_ <= n);
    int next = wrapping ? n - 1 : *highlighted_ - 1;
    if (next < 0) return std::nullopt;
    for (int steps = 0; isDivider(items_, next); ++steps) {
        if (steps >= n) return std::nullopt;
        if (next == 0) wrapping = true;
        next = next == 0 ? n - 1 : next - 1;
    }
    highlighted_ = next;
    return RevealRequest{next, wrapping ? RevealPolicy::keepVisibleAtEnd : RevealPolicy::keepVisibleAtStart};
}

void SelectionPopoverModel::afterChoice() {
    if (!config_.clearSearchOnSelect || searchText_.trimmed().isEmpty()) return;
    // The view's field reports the cleared text back through searchChanged(); without a view it is
    // called directly, so both paths reset the highlight and hint.
    if (setSearchText)
        setSearchText(QString());
    else
        searchChanged(QString());
    if (focusSearchField) focusSearchField();
}

void SelectionPopoverModel::selectHighlightedItem() {
    // A copy, because the callbacks receive a reference and may change searchText_ while they run.
    const QString search = searchText_;
    if (highlighted_ && *highlighted_ == itemCount()) {
        if (!canAddNewItem()) return;
        config_.onAddNewItem(search);
    } else if (!highlighted_) {
        if (config_.onSubmit) config_.onSubmit(search);
    } else if (*highlighted_ >= 0 && *highlighted_ < itemCount()) {
        const auto* value = std::get_if<PopoverItemValue>(&items_[std::size_t(*highlighted_)]);
        if (!value) return;
        if (config_.onSelect) config_.onSelect(value->id);
    } else {
        return;
    }
    afterChoice();
}

void SelectionPopoverModel::tapRow(int row) {
    if (row == itemCount() && canAddNewItem()) {
        config_.onAddNewItem(searchText_);
        afterChoice();
        return;
    }
    if (row < 0 || row >= itemCount()) return;
    const auto* value = std::get_if<PopoverItemValue>(&items_[std::size_t(row)]);
    if (!value || !value->enabled) return;
    if (config_.onSelect) config_.onSelect(value->id);
    afterChoice();
}

void SelectionPopoverModel::closePopover() {
    if (close) close();
}

std::optional<RevealRequest> SelectionPopoverModel::update(SelectionPopoverConfig config) {
    // Both old values are read before the move replaces config_. Comparing against the previous
    // config, not the live state, lets typed text and key moves survive a rebuild that repeats the
    // same values.
    const std::optional<QString> oldTerm = config_.searchTerm;
    const std::optional<int> oldHighlight = config_.highlightedIndex;
    config_ = std::move(config);
    items_ = config_.items;
    // Done before the highlight is handled, since searchChanged() sets the highlight to 0 and
    // would overwrite a new index from the config.
    if (config_.searchTerm != oldTerm) {
        const QString text = config_.searchTerm.value_or(QString());
        if (setSearchText)
            setSearchText(text);
        else
            searchChanged(text);
    }
    std::optional<RevealRequest> reveal;
    if (!config_.highlightedIndex) {
        highlighted_.reset();
    } else if (config_.highlightedIndex != oldHighlight) {
        // An index going from 1 to 4 is revealed at the end, from 4 to 1 at the start.
        highlighted_ = config_.highlightedIndex;
        // A highlight that appears (a list opened on the current choice) comes into view too.
        reveal = RevealRequest{*highlighted_, !oldHighlight || *highlighted_ > *oldHighlight ? RevealPolicy::keepVisibleAtEnd
                                                                                             : RevealPolicy::keepVisibleAtStart};
    }
    refresh();
    return reveal;
}

double SelectionPopoverModel::rowHeight(int row, const RowMetrics& m) const {
    if (row < itemCount()) {
        const auto& item = items_[std::size_t(row)];
        if (std::holds_alternative<PopoverItemDivider>(item)) return m.divider;
        const auto& value = std::get<PopoverItemValue>(item);
        // With the default metrics a title alone needs 12 + 16 = 28 and is raised to 32; with a
        // subtitle it is 12 + 16 + 2 + 16 = 46.
        const double text = m.textPadding + m.titleLine + (value.subtitle ? m.lineGap + m.subtitleLine : 0);
        return std::max(m.minHeight, text);
    }
    return std::max(m.minHeight, m.textPadding + m.titleLine);
}

// Entry i is the top of row i and entry i + 1 its bottom. Heights 32, 17 and 46 with padding 4
// give 4, 36, 53, 99; the padding below the last row is not included.
std::vector<double> SelectionPopoverModel::rowOffsets(const RowMetrics& metrics) const {
    const int n = rowCount();
    std::vector<double> offsets(std::size_t(n) + 1);
    offsets[0] = metrics.listPadding;
    for (int i = 0; i < n; ++i) offsets[std::size_t(i) + 1] = offsets[std::size_t(i)] + rowHeight(i, metrics);
    return offsets;
}

// Answers a half-open range, by binary search over the ascending offsets. For 4, 36, 53, 99 and
// the span 36 to 60 it is {1, 3}: row 0 merely touches the top edge and is left out.
std::pair<int, int> SelectionPopoverModel::rowsInRange(const std::vector<double>& offsets, double top, double bottom) {
    const int n = int(offsets.size()) - 1;
    if (n <= 0) return {0, 0};
    // First row whose bottom lies below `top`, and the first row whose top is at or past `bottom`.
    const auto first = std::upper_bound(offsets.begin() + 1, offsets.end(), top) - (offsets.begin() + 1);
    const auto last = std::lower_bound(offsets.begin(), offsets.end() - 1, bottom) - offsets.begin();
    return {std::clamp(int(first), 0, n), std::clamp(int(last), int(first), n)};
}

double SelectionPopoverModel::revealOffset(const std::vector<double>& offsets, const RevealRequest& request,
                                           double scroll, double viewHeight) {
    const auto row = std::size_t(request.row);
    // A row past the end, perhaps from a list that has since shrunk, leaves the scroll where it
    // is.
    if (row + 1 >= offsets.size()) return scroll;
    if (request.policy == RevealPolicy::keepVisibleAtStart) return offsets[row] < scroll ? offsets[row] : scroll;
    // A row ending at 99 in a view 50 high at scroll 0 gives 49, which puts its bottom on the
    // view's bottom edge.
    return offsets[row + 1] > scroll + viewHeight ? offsets[row + 1] - viewHeight : scroll;
}

}  // namespace zyn
