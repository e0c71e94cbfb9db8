#pragma once

#include "ui/quillane/business_logic/document/models/block_type.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QList>
#include <QString>

namespace quillane {

// One entry of the block-type menus ("/" popover, block menu, mobile toolbar).
struct BlockTypeSelectionMenuItem {
    // The icon's drawing for a theme's brightness and a size.
    using IconBuilder = zyn::QuillaneIconProps (*)(BlockType type, bool darkTheme, double size);

    BlockType type = BlockType::paragraph;
    IconBuilder iconBuilder = nullptr;
    QString label;
    bool enabled = true;
    bool dividerBelow = false;

    zyn::QuillaneIconProps icon(bool darkTheme, double size) const { return iconBuilder(type, darkTheme, size); }
    // "BlockTypeSelectionMenuItem{type: BlockType.task, iconBuilder: ..., label: Task, ...}"
    QString toString() const;
    friend bool operator==(const BlockTypeSelectionMenuItem&, const BlockTypeSelectionMenuItem&) = default;
};

// The 14 items in menu order, every one available; built once per catalogue of the process
// (labels in the language of their first use).
const QList<BlockTypeSelectionMenuItem>& blockTypeSelectionMenuCatalogue();

// Marks the catalogue's items that a node may not become. The list editor disables nothing;
// a task's notes disable sublists.
struct BlockTypeSelectionMenuItemsBuilder {
    QList<BlockType> disabledTypes;

    // Every catalogue item in order. One whose type is not `selectedType` is unavailable when
    // its type is disabled, or when a sublist is selected and it is the task item. Nothing is
    // ever left out, and the selected type's own item is always available.
    QList<BlockTypeSelectionMenuItem> operator()(std::optional<BlockType> selectedType) const;

    friend bool operator==(const BlockTypeSelectionMenuItemsBuilder&, const BlockTypeSelectionMenuItemsBuilder&) = default;
};

}  // namespace quillane
