/*
 * Maps block types to what the user sees, and document nodes back to block types. The label and
 * icon lookups are plain switches; blockTypeMenuIconProps starts from the icon lookup and swaps in
 * coloured drawings for two types. The way back, blockTypeFromDocumentNode, goes by node class
 * first, then by the block type attribution, and by text last. No state is kept here between
 * calls.
 */
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_display.h"

#include "kit/editor/model/attribution.h"
#include "kit/editor/model/document_node.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/make/make_prompt.h"

namespace quillane {

QString blockTypeLabel(BlockType type) {
    const auto& l10n = AppLocalizations::current();
    switch (type) {
    case BlockType::task: return l10n.documentBlockTypeTask();
    case BlockType::paragraph: return l10n.documentBlockTypeParagraph();
    case BlockType::talk: return l10n.documentBlockTypeTalk();
    case BlockType::make: return l10n.documentBlockTypeMake();
    case BlockType::heading1: return l10n.documentBlockTypeHeading1();
    case BlockType::heading2: return l10n.documentBlockTypeHeading2();
    case BlockType::heading3: return l10n.documentBlockTypeHeading3();
    case BlockType::attachment: return l10n.documentBlockTypeAttachment();
    case BlockType::image: return l10n.documentBlockTypeImage();
    case BlockType::divider: return l10n.documentBlockTypeDivider();
    case BlockType::orderedListItem: return l10n.documentBlockTypeOrderedListItem();
    case BlockType::unorderedListItem: return l10n.documentBlockTypeUnorderedListItem();
    case BlockType::blockquote: return l10n.documentBlockTypeBlockquote();
    case BlockType::sublist: return l10n.documentBlockTypeSublist();
    }
    // Reached only by a value with no case above. As the switch has no default label, a compiler
    // can warn when a new enumerator is left out.
    return {};
}

const zyn::QuillaneIconData& blockTypeIcon(BlockType type) {
    namespace icons = zyn::QuillaneIcons;
    switch (type) {
    case BlockType::task: return icons::check;
    case BlockType::paragraph: return icons::paragraph;
    case BlockType::talk: return icons::talk;
    case BlockType::make: return icons::make;
    case BlockType::heading1: return icons::h1;
    case BlockType::heading2: return icons::h2;
    case BlockType::heading3: return icons::h3;
    case BlockType::attachment: return icons::attachment;
    case BlockType::image: return icons::image;
    case BlockType::divider: return icons::divider;
    case BlockType::orderedListItem: return icons::numbered;
    case BlockType::unorderedListItem: return icons::bullet;
    case BlockType::blockquote: return icons::quote;
    case BlockType::sublist: return icons::list;
    }
    // A value without a case still needs an icon, because the function returns a reference and so
    // has no empty answer.
    return icons::paragraph;
}

zyn::QuillaneIconProps blockTypeMenuIconProps(BlockType type, bool darkTheme, double size) {
    namespace icons = zyn::QuillaneIcons;
    zyn::QuillaneIconProps props{blockTypeIcon(type), size, std::nullopt};
    if (type == BlockType::talk || type == BlockType::make) {
        // Replaces the icon taken from blockTypeIcon: make in a dark theme ends up with make_dark,
        // while heading1 keeps h1 in either theme.
        if (type == BlockType::talk) props.icon = darkTheme ? icons::talk_dark : icons::talk_light;
        else props.icon = darkTheme ? icons::make_dark : icons::make_light;
        props.keepOriginalColors = true;
    }
    return props;
}

// The first match wins, so the order of the checks is part of the result. Neither talk nor image
// is ever returned; a caller that needs them has to tell them apart itself.
BlockType blockTypeFromDocumentNode(const kit::editor::DocumentNode& node) {
    namespace ids = kit::editor::AttributionIds;
    const auto blockType = node.blockType();
    // A node may have no block type, so the id is read only when there is one; a paragraph without
    // it goes on to the prompt check.
    const QString blockTypeId = blockType ? blockType->id() : QString();
    // Class decides before text: a task item reading "Make: x" stays a task, since only paragraphs
    // get as far as the prompt check.
    if (dynamic_cast<const TaskItemNode*>(&node) || dynamic_cast<const kit::editor::TaskNode*>(&node)) return BlockType::task;
    if (dynamic_cast<const SublistNode*>(&node)) return BlockType::sublist;
    if (dynamic_cast<const AttachmentNode*>(&node)) return BlockType::attachment;
    if (dynamic_cast<const DividerNode*>(&node)) return BlockType::divider;
    if (const auto* item = dynamic_cast<const kit::editor::ListItemNode*>(&node))
        return item->itemType() == kit::editor::ListItemType::ordered ? BlockType::orderedListItem
                                                                       : BlockType::unorderedListItem;
    if (const auto* paragraph = dynamic_cast<const kit::editor::ParagraphNode*>(&node)) {
        // The attribution outranks the text: a header2 paragraph reading "Make: x" is heading2,
        // not make.
        if (blockTypeId == ids::header1) return BlockType::heading1;
        if (blockTypeId == ids::header2) return BlockType::heading2;
        if (blockTypeId == ids::header3) return BlockType::heading3;
        if (blockTypeId == ids::blockquote) return BlockType::blockquote;
        if (MakePrompt::parse(paragraph->text().text())) return BlockType::make;
        return BlockType::paragraph;
    }
    // The editor kit's own ImageNode also ends here and reads as a paragraph, not as an image.
    return BlockType::paragraph;
}

}  // namespace quillane
