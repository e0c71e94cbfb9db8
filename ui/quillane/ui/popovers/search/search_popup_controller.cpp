#include "ui/quillane/ui/popovers/search/search_popup_controller.h"

namespace quillane {

void SearchPopupController::setItems(std::vector<zyn::PopoverItemValue> items) {
    items_ = std::move(items);
    if (selected_ >= int(items_.size())) selected_ = int(items_.size()) - 1;
    notifyListeners();
}

void SearchPopupController::setSelectedItemIndex(int index) {
    if (index == selected_) return;
    selected_ = index;
    notifyListeners();
}

void SearchPopupController::setSearchTerm(const QString& term) {
    if (term == searchTerm_) return;
    searchTerm_ = term;
    notifyListeners();
}

std::optional<zyn::PopoverItemValue> SearchPopupController::selectedItem() const {
    if (selected_ < 0 || items_.empty() || selected_ >= int(items_.size())) return std::nullopt;
    return items_[selected_];
}

void SearchPopupController::moveSelectionDown() {
    if (items_.empty()) {
        selected_ = -1;
    } else {
        selected_ = selected_ < 0 || selected_ + 1 >= int(items_.size()) ? 0 : selected_ + 1;
        if (!items_[selected_].enabled) findNextEnabledItem(true);
    }
    notifyListeners();
}

void SearchPopupController::moveSelectionUp() {
    if (items_.empty()) {
        selected_ = -1;
    } else {
        selected_ = selected_ <= 0 ? int(items_.size()) - 1 : selected_ - 1;
        if (!items_[selected_].enabled) findNextEnabledItem(false);
    }
    notifyListeners();
}

void SearchPopupController::findNextEnabledItem(bool downwards) {
    const int n = int(items_.size());
    if (n == 0) {
        selected_ = -1;
        return;
    }
    const int start = selected_;
    do {
        selected_ = (selected_ + (downwards ? 1 : -1) + n) % n;
        if (items_[selected_].enabled) return;
    } while (selected_ != start);
    selected_ = -1;
}

}  // namespace quillane
