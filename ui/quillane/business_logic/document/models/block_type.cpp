/*
 * Maps block types to their names and back through one table indexed by the enum's numeric value,
 * so both directions agree by construction.
 */
#include "ui/quillane/business_logic/document/models/block_type.h"

#include <array>

namespace quillane {

namespace {

// Entry i names the enum value i: heading1 is value 4 and entry 4. Adding or moving a block type
// means changing the same place here.
const std::array<QString, 14> kBlockTypeNames{
    QStringLiteral("task"),     QStringLiteral("paragraph"),       QStringLiteral("talk"),
    QStringLiteral("make"),     QStringLiteral("heading1"),        QStringLiteral("heading2"),
    QStringLiteral("heading3"), QStringLiteral("attachment"),      QStringLiteral("image"),
    QStringLiteral("divider"),  QStringLiteral("orderedListItem"), QStringLiteral("unorderedListItem"),
    QStringLiteral("blockquote"), QStringLiteral("sublist")};

}  // namespace

QString blockTypeName(BlockType type) { return kBlockTypeNames[std::size_t(type)]; }

std::optional<BlockType> blockTypeFromName(const QString& name) {
    // Matches are exact and case-sensitive, so "Task" finds nothing.
    for (std::size_t i = 0; i < kBlockTypeNames.size(); ++i) {
        if (kBlockTypeNames[i] == name) return BlockType(i);
    }
    return std::nullopt;
}

QString toString(BlockType type) { return QStringLiteral("BlockType.") + blockTypeName(type); }

}  // namespace quillane
