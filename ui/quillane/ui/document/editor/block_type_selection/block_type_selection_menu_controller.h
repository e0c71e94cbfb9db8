#pragma once

#include "kit/async/subscription.h"
#include "kit/editor/model/listener_list.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_selection_menu_items.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace quillane {

// What the block-type menu shows and for which node: the editor view opens it from a node's
// handle or from Ctrl+/, the menu view follows it. Listeners hear every change.
class BlockTypeSelectionMenuController {
public:
    explicit BlockTypeSelectionMenuController(BlockTypeSelectionMenuItemsBuilder itemsBuilder = {});
    BlockTypeSelectionMenuController(const BlockTypeSelectionMenuController&) = delete;
    BlockTypeSelectionMenuController& operator=(const BlockTypeSelectionMenuController&) = delete;

    const BlockTypeSelectionMenuItemsBuilder& itemsBuilder() const { return itemsBuilder_; }
    std::optional<BlockType> selectedType() const { return selectedType_; }
    bool isVisible() const { return isVisible_; }
    // The control that opened the menu; none while hidden or once that control is gone.
    QWidget* anchorKey() const { return anchorKey_; }
    bool isDisposed() const { return isDisposed_; }

    // The items for the current selected type.
    QList<BlockTypeSelectionMenuItem> items() const { return itemsBuilder_(selectedType_); }

    void showMenu(std::optional<BlockType> selectedType, QWidget* anchorKey);
    // Hides the menu and forgets the anchor; the selected type stays.
    void hideMenu();

    // Nothing is added once disposed; the subscription removes the listener (a no-op after
    // dispose).
    kit::Subscription addListener(std::function<void()> listener);
    void dispose();

private:
    void notify();

    BlockTypeSelectionMenuItemsBuilder itemsBuilder_;
    std::optional<BlockType> selectedType_;
    bool isVisible_ = false;
    QPointer<QWidget> anchorKey_;
    bool isDisposed_ = false;
    kit::editor::ListenerList<> listeners_;
};

}  // namespace quillane
