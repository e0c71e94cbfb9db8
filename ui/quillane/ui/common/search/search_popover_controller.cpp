/*
 * Holds a shared, immutable result list and a selected index, and notifies listeners separately
 * for each. Changes go through two private setters that skip equal values and store the new one
 * before notifying, so a listener reads the current state.
 */
#include "ui/quillane/ui/common/search/search_popover_controller.h"

namespace quillane {

// Starts with an empty list rather than null; items_ is dereferenced without a check everywhere.
SearchPopoverController::SearchPopoverController()
    : items_(std::make_shared<const std::vector<std::shared_ptr<const SearchItem>>>()) {}

void SearchPopoverController::moveSelectionUp() {
    if (selectedIndex_ > 0) setSelectedIndex(selectedIndex_ - 1);
}

void SearchPopoverController::moveSelectionDown() {
    // The cast matters for an empty list: 0 - 1 must be -1, where the unsigned size would wrap
    // round.
    if (selectedIndex_ < static_cast<int>(items_->size()) - 1) setSelectedIndex(selectedIndex_ + 1);
}

void SearchPopoverController::cancel() {
    setItems(std::make_shared<const std::vector<std::shared_ptr<const SearchItem>>>());
    setSelectedIndex(-1);
}

std::shared_ptr<const SearchItem> SearchPopoverController::selectedItem() const {
    // cancel() swaps in the empty list before it resets the index, so a listener can get here with
    // an old index and no items.
    if (selectedIndex_ < 0 || items_->empty()) return nullptr;
    return (*items_)[static_cast<std::size_t>(selectedIndex_)];
}

void SearchPopoverController::updateItems(Items items) {
    if (!items) items = std::make_shared<const std::vector<std::shared_ptr<const SearchItem>>>();
    int index = 0;
    if (const auto selected = selectedItem()) {
        for (std::size_t i = 0; i < items_->size(); ++i) {
            if (*(*items_)[i] == *selected) {
                index = static_cast<int>(i);
                break;
            }
        }
    }
    // The position is kept as a number, so a shorter list must not leave it past its end.
    index = std::min(index, static_cast<int>(items->size()) - 1);
    setItems(std::move(items));
    setSelectedIndex(index);
}

void SearchPopoverController::updateItems(std::vector<std::shared_ptr<const SearchItem>> items) {
    updateItems(std::make_shared<const std::vector<std::shared_ptr<const SearchItem>>>(std::move(items)));
}

void SearchPopoverController::dispose() {
    selectedIndexChanged_.dispose();
    itemsChanged_.dispose();
}

void SearchPopoverController::setSelectedIndex(int index) {
    if (index == selectedIndex_) return;
    selectedIndex_ = index;
    selectedIndexChanged_.notify();
}

void SearchPopoverController::setItems(Items items) {
    if (items == items_) return;
    items_ = std::move(items);
    itemsChanged_.notify();
}

}  // namespace quillane
