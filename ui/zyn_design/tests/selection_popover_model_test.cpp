/*
 * Runs the model behind a selection popover without any widget. The tests build a config whose
 * callbacks append to a string list, feed the model searches, key moves, taps or new configs, and
 * compare that list and the highlighted row with what is expected. The model reports through the
 * callbacks, and the caller answers with update(), whose config also decides the highlight. Row
 * indexes count dividers, and the new-item row follows the last item.
 */
#include "ui/zyn_design/src/widgets/popovers/selection_popover_model.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace zyn {
namespace {

// The default subtitle is an empty optional, not an empty string, so the text form prints it as
// null.
PopoverItemValue value(QString id, QString title, bool selected = false, std::optional<QString> subtitle = {}) {
    PopoverItemValue v;
    v.id = std::move(id);
    v.title = std::move(title);
    v.subtitle = std::move(subtitle);
    v.isSelected = selected;
    return v;
}

// The callbacks capture this, so a recorder must outlive the models built from its configs and
// stay at its address. One list takes the calls of each kind, which makes their order testable.
struct Recorder {
    QStringList calls;
    SelectionPopoverConfig config(std::vector<PopoverItem> items) {
        SelectionPopoverConfig c;
        c.items = std::move(items);
        c.onSelect = [this](const QString& id) { calls << "select " + id; };
        c.onSubmit = [this](const QString& text) { calls << "submit " + text; };
        c.onAddNewItem = [this](const QString& text) { calls << "add " + text; };
        c.onSearchChanged = [this](const QString& text) { calls << "search " + text; };
        return c;
    }
};

// Keys: d = down, u = up, e = Enter (submit). The highlight after each key, -1 for none.
struct KeyCase {
    const char* name;
    QString search;
    const char* keys;
    // One entry per key, Enter included.
    std::vector<int> highlights;
    QStringList calls;
};

TEST(SelectionPopoverModel, KeySequences) {
    // Row 2 is the divider, which the moves skip: three downs give 0, 1, 3. After four items the
    // new-item row is 4. The title match is case-sensitive: "work" offers that row, "Work" does
    // not.
    const std::vector<PopoverItem> items{value("1", "Work"), value("2", "Home"), PopoverItemDivider{"d"}, value("3", "Gym")};
    const KeyCase cases[] = {
        {"down from nothing highlights row 0, then on", "", "ddd", {0, 1, 3}, {}},
        {"down on the last row wraps to row 0", "", "dddd", {0, 1, 3, 0}, {}},
        {"up on row 0 wraps to the last row", "", "du", {0, 3}, {}},
        {"up steps over the divider", "", "ddduu", {0, 1, 3, 1, 0}, {}},
        {"up wraps to the new-item row", "work", "u", {4}, {}},
        {"Enter on a row selects its id", "", "dde", {0, 1, 1}, {"select 2"}},
        {"Enter on the new-item row adds the search text", "work", "ue", {4, 4}, {"add work"}},
        {"exact title: no new-item row", "Work", "u", {3}, {}},
    };
    for (const auto& c : cases) {
        Recorder recorder;
        SelectionPopoverModel model(recorder.config(items));
        if (!c.search.isEmpty()) model.searchChanged(c.search);
        model.update(recorder.config(items));  // the caller's answer: no highlightedIndex
        // Drops the "search" entry, so only what the keys cause is compared. The update above
        // matters too: searchChanged put the highlight on row 0, and the keys must start from no
        // highlight.
        recorder.calls.clear();
        std::vector<int> seen;
        for (const char* k = c.keys; *k; ++k) {
            if (*k == 'd') model.moveHighlightDown();
            if (*k == 'u') model.moveHighlightUp();
            if (*k == 'e') model.selectHighlightedItem();
            seen.push_back(model.highlighted().value_or(-1));
        }
        EXPECT_EQ(seen, c.highlights) << c.name;
        EXPECT_EQ(recorder.calls, c.calls) << c.name;
    }
}

TEST(SelectionPopoverModel, EveryChangeOfTheFieldReportsAndHighlightsRowZero) {
    Recorder recorder;
    SelectionPopoverModel model(recorder.config({value("1", "Work"), value("2", "Home")}));
    // Two moves reach row 1, so the 0 expected below can only come from searchChanged.
    model.moveHighlightDown();
    model.moveHighlightDown();
    model.searchChanged("wo");
    model.searchChanged("wo");  // the caret moved
    EXPECT_EQ(recorder.calls, (QStringList{"search wo", "search wo"}));
    EXPECT_EQ(model.highlighted(), 0);
    // The caller rebuilds without a highlight: Enter submits the search text.
    model.update(recorder.config({value("1", "Work")}));
    EXPECT_EQ(model.highlighted(), std::nullopt);
    model.selectHighlightedItem();
    EXPECT_EQ(recorder.calls.last(), "submit wo");
}

TEST(SelectionPopoverModel, NewItemRowHintAndClear) {
    Recorder recorder;
    auto config = recorder.config({});
    config.searchResultsHintBuilder = [](const QString& text) { return "none for " + text; };
    config.newItemLabelBuilder = [](const QString& text) -> std::optional<QString> { return "Create \"" + text + "\""; };
    SelectionPopoverModel model(config);
    EXPECT_FALSE(model.canAddNewItem());
    EXPECT_EQ(model.hint(), std::nullopt);
    model.searchChanged("  ");  // a blank search offers a blank new-item row, as written
    EXPECT_TRUE(model.canAddNewItem());
    EXPECT_EQ(model.newItemLabel(), "Create \"  \"");
    EXPECT_EQ(model.hint(), "none for   ");
    // With no items the new-item row is row 0. Both blanks of the search are kept, so "add " plus
    // two makes three spaces.
    model.tapRow(0);
    EXPECT_EQ(recorder.calls.last(), "add   ");

    // Clearing takes both canClear and a selected item: first the flag is missing, then both hold,
    // then the selected item is gone.
    auto clearable = recorder.config({value("1", "A", true), value("2", "B")});
    EXPECT_FALSE(SelectionPopoverModel(clearable).canClearSelection());
    clearable.canClear = true;
    EXPECT_TRUE(SelectionPopoverModel(clearable).canClearSelection());
    clearable.items = {value("2", "B")};
    EXPECT_FALSE(SelectionPopoverModel(clearable).canClearSelection());
}

TEST(SelectionPopoverModel, ClearSearchOnSelectEmptiesTheFieldAndRefocuses) {
    Recorder recorder;
    auto config = recorder.config({value("1", "Work")});
    config.clearSearchOnSelect = true;
    SelectionPopoverModel model(config);
    QStringList view;
    // Acts as the text field: setting its text reports back to the model, which adds the last
    // "search " entry. The select call comes before it.
    model.setSearchText = [&](const QString& text) {
        view << "set '" + text + "'";
        model.searchChanged(text);
    };
    model.focusSearchField = [&] { view << "focus"; };
    model.searchChanged("wor");  // highlights row 0
    model.selectHighlightedItem();
    EXPECT_EQ(recorder.calls, (QStringList{"search wor", "select 1", "search "}));
    EXPECT_EQ(view, (QStringList{"set ''", "focus"}));
    // A blank search is left as it is.
    model.searchChanged(" ");
    model.tapRow(0);
    EXPECT_EQ(view.size(), 2);
}

TEST(SelectionPopoverModel, CallerHighlightRevealsByDirection) {
    Recorder recorder;
    std::vector<PopoverItem> items;
    for (int i = 0; i < 10; ++i) items.push_back(value(QString::number(i), "T" + QString::number(i)));
    auto config = recorder.config(items);
    config.highlightedIndex = 2;
    SelectionPopoverModel model(config);
    EXPECT_EQ(model.highlighted(), 2);
    // From 2 to 5 the highlight goes down and the row is revealed at the end; from 5 to 1 it goes
    // up and is revealed at the start.
    config.highlightedIndex = 5;
    EXPECT_EQ(model.update(config), (RevealRequest{5, RevealPolicy::keepVisibleAtEnd}));
    config.highlightedIndex = 1;
    EXPECT_EQ(model.update(config), (RevealRequest{1, RevealPolicy::keepVisibleAtStart}));
    // A highlight that appears comes into view as well.
    config.highlightedIndex.reset();
    EXPECT_EQ(model.update(config), std::nullopt);
    config.highlightedIndex = 7;
    EXPECT_EQ(model.update(config), (RevealRequest{7, RevealPolicy::keepVisibleAtEnd}));
    config.searchTerm = "T1";
    QStringList set;
    model.setSearchText = [&](const QString& text) { set << text; };
    model.update(config);
    EXPECT_EQ(set, QStringList{"T1"});
}

TEST(SelectionPopoverModel, RowOffsetsAreAPrefixSumOfUnbuiltHeights) {
    Recorder recorder;
    SelectionPopoverModel model(recorder.config(
        {value("1", "A"), value("2", "B", false, QString("sub")), PopoverItemDivider{"d"}, value("3", "C")}));
    RowMetrics metrics;  // min 32, title 16, subtitle 16, padding 12, gap 2, divider 17, list padding 4
    // Padding gives the first 4. A plain row takes max(32, 16 + 12) = 32, the subtitled one 16 + 2
    // + 16 + 12 = 46, the divider 17. The extra last entry, 131, is the bottom of the last row.
    EXPECT_EQ(model.rowOffsets(metrics), (std::vector<double>{4, 36, 82, 99, 131}));
    const auto offsets = model.rowOffsets(metrics);
    EXPECT_EQ(SelectionPopoverModel::rowsInRange(offsets, 0, 40), (std::pair<int, int>{0, 2}));
    // The result is half open, and a row that only touches an edge is left out: row 0 ends at 36
    // and row 3 starts at 99, so rows 1 and 2 remain.
    EXPECT_EQ(SelectionPopoverModel::rowsInRange(offsets, 36, 99), (std::pair<int, int>{1, 3}));
    EXPECT_EQ(SelectionPopoverModel::rowsInRange(offsets, 200, 300), (std::pair<int, int>{4, 4}));
    // Revealing: the end policy aligns bottoms, the start policy tops, only when needed.
    EXPECT_EQ(SelectionPopoverModel::revealOffset(offsets, {3, RevealPolicy::keepVisibleAtEnd}, 0, 100), 31);
    EXPECT_EQ(SelectionPopoverModel::revealOffset(offsets, {1, RevealPolicy::keepVisibleAtEnd}, 0, 100), 0);
    // Row 1 starts at 36, above the current offset of 50, so the view goes back to 36. In the
    // first call row 3 ends at 131, and a view of 100 needs offset 31.
    EXPECT_EQ(SelectionPopoverModel::revealOffset(offsets, {1, RevealPolicy::keepVisibleAtStart}, 50, 100), 36);
}

TEST(SelectionPopoverModel, ItemValueTextForm) {
    EXPECT_EQ(value("7", "Work", true).describe(),
              "PopoverItemValue(id: 7, title: Work, subtitle: null, info: null, trailing: null, isSelected: true, enabled: true)");
}

}  // namespace
}  // namespace zyn
