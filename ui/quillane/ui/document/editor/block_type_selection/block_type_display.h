#pragma once

#include "ui/quillane/business_logic/document/models/block_type.h"
#include "ui/zyn_design/src/widgets/icon/quillane_icon.h"

#include <QString>

namespace kit::editor {
class DocumentNode;
}

namespace quillane {

// The label of a block type, read from the message catalogue at each call.
QString blockTypeLabel(BlockType type);

// The icon that shows a block type wherever one is drawn (handles, action bars, tiles).
const zyn::QuillaneIconData& blockTypeIcon(BlockType type);

// The icon of a block type in the block-type menus: talk and make in their own colours, drawn
// from the light or the dark set by the theme's brightness; every other type as blockTypeIcon,
// in the defaults' colour.
zyn::QuillaneIconProps blockTypeMenuIconProps(BlockType type, bool darkTheme, double size);

// The block type a node shows: task lines, sublists, attachments (the view refines image files
// to `image`) and dividers by their class; list items by their list type; paragraphs by their
// "blockType" attribution, else a "Make:" prompt reads as `make`; any other node as `paragraph`.
BlockType blockTypeFromDocumentNode(const kit::editor::DocumentNode& node);

}  // namespace quillane
