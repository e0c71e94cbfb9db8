/*
 * Gives block nodes a shared clipboard rule, under which a block is copied whole or not at all,
 * and a shared way to mix hashes.
 */
#include "ui/quillane/ui/document/editor/block_node_content.h"

#include "kit/async/exception.h"

#include <variant>

namespace quillane {

std::optional<QString> blockNodeClipboardContent(const QString& nodeClass, const kit::editor::NodeSelection& selection,
                                                 const QString& content) {
    const auto* block = std::get_if<kit::editor::UpstreamDownstreamNodeSelection>(&selection);
    if (!block) {
        throw kit::StateError(QStringLiteral("%1 can only copy content from an UpstreamDownstreamNodeSelection.").arg(nodeClass));
    }
    if (block->isCollapsed()) return std::nullopt;
    return content;
}

// The shifts make the order of calls matter, so nodes that compare equal must combine their parts
// in the same order.
void combineHash(std::size_t& seed, std::size_t value) { seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

}  // namespace quillane
