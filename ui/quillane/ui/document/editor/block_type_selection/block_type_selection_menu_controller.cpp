/*
 * Keeps the open state of the block-type menu and tells listeners when it changes. showMenu and
 * hideMenu store the new state first and notify last, so a listener that reads the getters sees
 * the finished change. After dispose, both do nothing.
 */
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_selection_menu_controller.h"

namespace quillane {

BlockTypeSelectionMenuController::BlockTypeSelectionMenuController(BlockTypeSelectionMenuItemsBuilder itemsBuilder)
    : itemsBuilder_(std::move(itemsBuilder)) {}

void BlockTypeSelectionMenuController::showMenu(std::optional<BlockType> selectedType, QWidget* anchorKey) {
    if (isDisposed_) return;
    selectedType_ = selectedType;
    anchorKey_ = anchorKey;
    isVisible_ = true;
    notify();
}

void BlockTypeSelectionMenuController::hideMenu() {
    if (isDisposed_) return;
    isVisible_ = false;
    anchorKey_ = nullptr;
    notify();
}

kit::Subscription BlockTypeSelectionMenuController::addListener(std::function<void()> listener) {
    if (isDisposed_) return {};
    return listeners_.add(std::move(listener));
}

void BlockTypeSelectionMenuController::dispose() {
    // Listeners get no last notice and isVisible keeps its value, so call hideMenu first if views
    // must hear the menu close.
    isDisposed_ = true;
    listeners_.clear();
}

void BlockTypeSelectionMenuController::notify() { listeners_.notify(); }

}  // namespace quillane
