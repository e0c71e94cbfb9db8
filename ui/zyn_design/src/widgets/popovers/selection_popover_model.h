#pragma once

#include "ui/zyn_design/src/widgets/button/key_combination.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QColor>
#include <QList>
#include <QString>

class QWidget;

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace zyn {

enum class PopoverSelectionType { none, single, multiple };

// A value row of a selection list. `trailing` is the short text shown at the row's right end;
// `trailingShortcut` a key chip there (after the text, when both are given).
struct PopoverItemValue {
    QString id;
    QString title;
    std::optional<QString> subtitle;
    std::optional<QString> info;
    std::optional<QString> trailing;
    std::optional<KeyCombination> trailingShortcut;
    bool isSelected = false;
    bool enabled = true;
    friend bool operator==(const PopoverItemValue&, const PopoverItemValue&) = default;
    QString describe() const;
};

// A separator between groups of values.
struct PopoverItemDivider {
    QString id;
    friend bool operator==(const PopoverItemDivider&, const PopoverItemDivider&) = default;
};

using PopoverItem = std::variant<PopoverItemValue, PopoverItemDivider>;

// What the caller configures (it rebuilds the popover with a new one).
struct SelectionPopoverConfig {
    std::function<void(const QString& id)> onSelect;
    std::vector<PopoverItem> items;
    std::function<void()> onClear;
    bool canClear = false;
    std::function<void(const QString& searchText)> onAddNewItem;
    std::function<std::optional<QString>(const QString& searchText)> newItemLabelBuilder;
    // The leading icon of each value row, asked with the row's id, and of the new-item row,
    // asked with the search text; none (or no answer): no icon.
    std::function<std::optional<QuillaneIconData>(const QString& idOrSearchText)> iconBuilder;
    // The colour of a value row's icon, asked with the row's id and whether the row carries the
    // keyboard highlight; none (or no answer): the row's own colours.
    std::function<std::optional<QColor>(const QString& id, bool highlighted)> iconColorBuilder;
    // A view in front of a value row instead of an icon (an avatar), built once for each listed
    // id and let go when the id leaves the list; it lets the pointer through to its row.
    std::function<QWidget*(const QString& id, QWidget* parent)> leadingViewBuilder;
    double leadingViewSize = 20;
    std::function<void(const QString& text)> onSearchChanged;
    std::function<void(const QString& searchText)> onSubmit;
    bool showSearchField = true;
    QString searchHint;
    std::optional<QString> searchTerm;
    std::function<QString(const QString& searchText)> searchResultsHintBuilder;
    std::optional<int> highlightedIndex;
    PopoverSelectionType selectionType = PopoverSelectionType::multiple;
    bool useWindowHeight = false;
    bool clearSearchOnSelect = false;
};

// How a row is brought into view: keep-visible-at-start scrolls only when its top lies above
// the view's top (aligning the tops), keep-visible-at-end only when its bottom lies below the
// view's bottom (aligning the bottoms).
enum class RevealPolicy { keepVisibleAtStart, keepVisibleAtEnd };
struct RevealRequest {
    int row = 0;
    RevealPolicy policy = RevealPolicy::keepVisibleAtStart;
    friend bool operator==(const RevealRequest&, const RevealRequest&) = default;
};

// The heights rows take, known without building them: titles never wrap, a subtitle adds a
// line, dividers are fixed.
struct RowMetrics {
    double minHeight = 32;
    double titleLine = 16;
    double subtitleLine = 16;
    double textPadding = 12;  // above and below the text block together
    double lineGap = 2;
    double divider = 17;      // 1 high with 8 above and below
    double listPadding = 4;   // above the first row and below the last
};

// The selection popover without widgets: rows, keyboard highlight with wrap-around, the new-item
// row, the hint and submission. The view calls searchChanged() on every change of its search
// field (text or caret), and installs setSearchText and close.
class SelectionPopoverModel {
public:
    explicit SelectionPopoverModel(SelectionPopoverConfig config);

    // Set by the view: put text into the search field (which reports it back), close the popover.
    std::function<void(const QString&)> setSearchText;
    std::function<void()> close;
    std::function<void()> focusSearchField;

    const SelectionPopoverConfig& config() const { return config_; }
    const QString& searchText() const { return searchText_; }
    std::optional<int> highlighted() const { return highlighted_; }
    const std::optional<QString>& hint() const { return hint_; }

    int itemCount() const { return int(items_.size()); }
    const std::vector<PopoverItem>& items() const { return items_; }
    // Items, then the new-item row when there is one.
    int rowCount() const { return itemCount() + (canAddNewItem() ? 1 : 0); }
    bool canAddNewItem() const;
    bool canClearSelection() const;
    QString newItemLabel() const;
    bool isSelectedId(const QString& id) const;

    void searchChanged(const QString& text);
    // Keyboard intents; a highlight move answers the row to reveal.
    std::optional<RevealRequest> moveHighlightDown();
    std::optional<RevealRequest> moveHighlightUp();
    void selectHighlightedItem();
    void closePopover();
    // A tap on a row (value rows and the new-item row).
    void tapRow(int row);
    // The caller rebuilt the popover.
    std::optional<RevealRequest> update(SelectionPopoverConfig config);

    // Row geometry: heights from the metrics, tops as a prefix sum (the list's top padding
    // first), and the rows whose boxes meet [top, bottom).
    double rowHeight(int row, const RowMetrics& metrics) const;
    std::vector<double> rowOffsets(const RowMetrics& metrics) const;  // rowCount() + 1 entries
    static std::pair<int, int> rowsInRange(const std::vector<double>& offsets, double top, double bottom);
    // The scroll offset that reveals `request` in a view `viewHeight` high now at `scroll`.
    static double revealOffset(const std::vector<double>& offsets, const RevealRequest& request, double scroll,
                               double viewHeight);

private:
    void refresh();
    void afterChoice();

    SelectionPopoverConfig config_;
    std::vector<PopoverItem> items_;
    QString searchText_;
    std::optional<int> highlighted_;
    std::optional<QString> hint_;
};

}  // namespace zyn
