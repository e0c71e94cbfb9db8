#pragma once

#include <QString>

#include <optional>

namespace quillane {

// The editor's block kinds, in this order; their JSON names are the value names.
enum class BlockType {
    task,
    paragraph,
    talk,
    make,
    heading1,
    heading2,
    heading3,
    attachment,
    image,
    divider,
    orderedListItem,
    unorderedListItem,
    blockquote,
    sublist
};

QString blockTypeName(BlockType type);
// None for a name that is no block type.
std::optional<BlockType> blockTypeFromName(const QString& name);
// "BlockType.heading1"
QString toString(BlockType type);

}  // namespace quillane
