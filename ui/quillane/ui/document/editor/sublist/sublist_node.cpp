/*
 * Implements the block node that stands for an embedded list and holds little more than that
 * list's id. Every construction, copies included, passes through the same metadata step, so the
 * block type and the non-deletable mark can't be lost along the way.
 */
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"

#include "ui/quillane/ui/document/editor/block_node_content.h"

#include "kit/editor/model/attribution.h"

#include <typeinfo>

namespace quillane {

namespace {

// Both keys are set after the caller's metadata is taken over, so they win over whatever it held
// for them.
kit::editor::NodeMetadata sublistMetadata(kit::editor::NodeMetadata metadata) {
    metadata.set(kit::editor::kBlockTypeKey, kit::editor::named(SublistNode::kBlockType));
    metadata.set(kit::editor::kIsDeletableKey, false);
    return metadata;
}

}  // namespace

SublistNode::SublistNode(QString id, QString sublistId, kit::editor::NodeMetadata metadata)
    : BlockNode(std::move(id), sublistMetadata(std::move(metadata))), sublistId_(std::move(sublistId)) {}

std::optional<QString> SublistNode::copyContent(const kit::editor::NodeSelection& selection) const {
    return blockNodeClipboardContent(typeName(), selection, sublistId_);
}

bool SublistNode::hasEquivalentContent(const kit::editor::DocumentNode& other) const {
    // Exact type comparison, which also makes the cast below valid. The node id is left out on
    // purpose of this check: two lines with different ids but the same list and metadata count as
    // equivalent.
    if (typeid(other) != typeid(*this)) return false;
    const auto& o = static_cast<const SublistNode&>(other);
    return o.sublistId_ == sublistId_ && o.metadata() == metadata();
}

kit::editor::NodePtr SublistNode::copyWithMetadata(kit::editor::NodeMetadata metadata) const {
    return std::make_shared<SublistNode>(id(), sublistId_, std::move(metadata));
}

QString SublistNode::describe() const {
    return QStringLiteral("SublistNode{id: %1, sublistId: %2}").arg(id(), sublistId_);
}

// Metadata is not hashed. Equal nodes still get equal hashes, and nodes that differ only in
// metadata merely collide.
std::size_t SublistNode::hash() const {
    std::size_t seed = qHash(id());
    combineHash(seed, qHash(sublistId_));
    return seed;
}

bool SublistNode::operator==(const SublistNode& other) const { return other.id() == id() && hasEquivalentContent(other); }

}  // namespace quillane
