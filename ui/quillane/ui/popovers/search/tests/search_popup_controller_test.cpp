/*
 * Checks how a search popup's selection follows its items: it is pulled back when the list
 * shrinks, moves wrap past disabled rows, and setting an equal value stays silent. Items go in
 * before an index is set, since an index has meaning only against the current list.
 */
#include "ui/quillane/ui/popovers/search/search_popup_controller.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

zyn::PopoverItemValue item(const char* id, bool enabled = true) {
    zyn::PopoverItemValue value;
    value.id = QString::fromLatin1(id);
    value.title = value.id;
    value.enabled = enabled;
    return value;
}

// The listener holds `this`, so an instance must stay at the address it was built at.
struct Counted {
    SearchPopupController controller;
    int notifications = 0;
    Counted() { controller.addListener([this] { ++notifications; }); }
};

TEST(SearchPopupControllerTest, ShorterItemsMoveTheSelectionToTheNewEnd) {
    Counted c;
    c.controller.setItems({item("a"), item("b"), item("c")});
    c.controller.setSelectedItemIndex(2);
    c.controller.setItems({item("a"), item("b")});
    EXPECT_EQ(c.controller.selectedItemIndex(), 1);
    c.controller.setItems({});
    EXPECT_EQ(c.controller.selectedItemIndex(), -1);
    EXPECT_EQ(c.controller.selectedItem(), std::nullopt);
}

// Down from 0 in {true, false, true} passes the disabled 1 and lands on 2; down from 2 wraps to 0.
// From -1, down takes the first item and up the last. With nothing enabled the result is -1, even
// from a valid index.
TEST(SearchPopupControllerTest, MovesWrapAndSkipDisabledItems) {
    struct Case {
        std::vector<bool> enabled;
        int from;
        bool down;
        int to;
    };
    const std::vector<Case> cases = {
        {{true, false, true}, 0, true, 2},  {{true, false, true}, 2, true, 0}, {{true, false, true}, 0, false, 2},
        {{true, true}, -1, true, 0},        {{true, true}, -1, false, 1},      {{false, false}, 0, true, -1},
        {{false, false}, 1, false, -1},     {{}, -1, true, -1},
    };
    for (const Case& c : cases) {
        SearchPopupController controller;
        std::vector<zyn::PopoverItemValue> items;
        for (std::size_t i = 0; i < c.enabled.size(); ++i) items.push_back(item(std::to_string(i).c_str(), c.enabled[i]));
        controller.setItems(items);
        controller.setSelectedItemIndex(c.from);
        c.down ? controller.moveSelectionDown() : controller.moveSelectionUp();
        EXPECT_EQ(controller.selectedItemIndex(), c.to) << c.from << (c.down ? " down" : " up");
    }
}

// Three changes, three notifications: the items, the term, index 1. The second call of each pair
// adds none.
TEST(SearchPopupControllerTest, EqualTermsAndIndexesNotifyOnce) {
    Counted c;
    c.controller.setItems({item("a"), item("b")});
    c.controller.setSearchTerm("x");
    c.controller.setSearchTerm("x");
    c.controller.setSelectedItemIndex(1);
    c.controller.setSelectedItemIndex(1);
    EXPECT_EQ(c.notifications, 3);
    EXPECT_EQ(c.controller.selectedItem()->id, QStringLiteral("b"));
}

}  // namespace
}  // namespace quillane
