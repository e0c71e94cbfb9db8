#pragma once

// The results of an open search popover and the row the keyboard has selected. The field's
// arrows move the selection, Enter acts on `selectedItem()`, new results keep the selected
// position.

#include "ui/quillane/ui/common/search/search_items.h"
#include "ui/quillane/utils/change_notifier.h"

#include <memory>
#include <vector>

namespace quillane {

class SearchPopoverController {
public:
    using Items = std::shared_ptr<const std::vector<std::shared_ptr<const SearchItem>>>;

    SearchPopoverController();

    // -1 while nothing is selected. Never past the last item.
    int selectedIndex() const { return selectedIndex_; }
    const Items& items() const { return items_; }
    // Each notifies when its value changes (the items by identity of the list).
    ChangeNotifier& selectedIndexChanged() { return selectedIndexChanged_; }
    ChangeNotifier& itemsChanged() { return itemsChanged_; }

    void moveSelectionUp();
    // From -1 with at least one item it selects the first.
    void moveSelectionDown();
    // No items, nothing selected.
    void cancel();
    std::shared_ptr<const SearchItem> selectedItem() const;
    // Settles the selection against the items held so far (nothing selected: the first; else the
    // first item equal to the selected one, so the position stays), then takes the new list. A
    // list shorter than the selected position brings the selection back to its last item (-1 when
    // it is empty), so Enter never acts on a row that is gone.
    void updateItems(Items items);
    void updateItems(std::vector<std::shared_ptr<const SearchItem>> items);

    // Releases both notifiers' listeners (the owning popover goes).
    void dispose();

private:
    void setSelectedIndex(int index);
    void setItems(Items items);

    int selectedIndex_ = -1;
    Items items_;
    SimpleNotifier selectedIndexChanged_, itemsChanged_;
};

}  // namespace quillane
