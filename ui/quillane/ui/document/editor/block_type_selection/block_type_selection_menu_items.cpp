/*
 * Builds the shared list of menu entries once, then hands out copies in which some entries are
 * switched off for the selected type.
 */
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_selection_menu_items.h"

#include "ui/quillane/ui/document/editor/block_type_selection/block_type_display.h"

namespace quillane {

QString BlockTypeSelectionMenuItem::toString() const {
    // The multi-argument arg() fills all places in one pass, so a label that itself contains "%1"
    // is left as it is. The icon builder is a bare function pointer with no printable name, hence
    // the fixed text.
    return QStringLiteral("BlockTypeSelectionMenuItem{type: %1, iconBuilder: %2, label: %3, enabled: %4, dividerBelow: %5}")
        .arg(quillane::toString(type),
             iconBuilder ? QStringLiteral("Closure: (BlockType, bool, double) => QuillaneIcon") : QStringLiteral("null"),
             label, enabled ? QStringLiteral("true") : QStringLiteral("false"),
             dividerBelow ? QStringLiteral("true") : QStringLiteral("false"));
}

const QList<BlockTypeSelectionMenuItem>& blockTypeSelectionMenuCatalogue() {
    // Immutable once built; the labels are those of the catalogue's language at first use.
    static const QList<BlockTypeSelectionMenuItem> catalogue = [] {
        // The flag asks for a divider below the entry. The four true values split the 14 entries
        // into groups of 3, 2, 3, 4 and 2.
        const std::pair<BlockType, bool> order[] = {
            {BlockType::task, false},           {BlockType::sublist, false},
            {BlockType::paragraph, true},       {BlockType::talk, false},
            {BlockType::make, true},            {BlockType::heading1, false},
            {BlockType::heading2, false},       {BlockType::heading3, true},
            {BlockType::divider, false},        {BlockType::unorderedListItem, false},
            {BlockType::orderedListItem, false}, {BlockType::blockquote, true},
            {BlockType::image, false},          {BlockType::attachment, false},
        };
        QList<BlockTypeSelectionMenuItem> items;
        for (const auto& [type, dividerBelow] : order)
            items.append({type, &blockTypeMenuIconProps, blockTypeLabel(type), true, dividerBelow});
        return items;
    }();
    return catalogue;
}

QList<BlockTypeSelectionMenuItem> BlockTypeSelectionMenuItemsBuilder::operator()(std::optional<BlockType> selectedType) const {
    // A copy: the loop's non-const access detaches it from the shared catalogue, whose entries
    // stay enabled for the next call.
    QList<BlockTypeSelectionMenuItem> items = blockTypeSelectionMenuCatalogue();
    for (auto& item : items) {
        // An empty selectedType equals no entry, so nothing is skipped then. With sublist both
        // selected and disabled, the sublist entry is skipped here and stays enabled, while the
        // task entry is switched off below.
        if (selectedType == item.type) continue;
        const bool underSublist = selectedType == BlockType::sublist && item.type == BlockType::task;
        if (disabledTypes.contains(item.type) || underSublist) item.enabled = false;
    }
    return items;
}

}  // namespace quillane
