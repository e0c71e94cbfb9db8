/*
 * Builds, copies, compares and hashes the block node that stands for an attachment, holding the
 * attachment's id and not its content. Construction, copyWithMetadata included, goes through the
 * one constructor, which stamps the block type into the metadata. Equality adds the node id to the
 * content check, and hash mixes the same two ids, so equal nodes hash alike.
 */
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"

#include "ui/quillane/ui/document/editor/block_node_content.h"

#include "kit/editor/model/attribution.h"

#include <typeinfo>

namespace quillane {

namespace {

kit::editor::NodeMetadata attachmentMetadata(kit::editor::NodeMetadata metadata) {
    // Set on top of whatever the caller passed, so a copy given another node's metadata still
    // carries the attachment block type.
    metadata.set(kit::editor::kBlockTypeKey, kit::editor::named(AttachmentNode::kBlockType));
    return metadata;
}

}  // namespace

AttachmentNode::AttachmentNode(QString id, QString attachmentId, kit::editor::NodeMetadata metadata)
    : BlockNode(std::move(id), attachmentMetadata(std::move(metadata))), attachmentId_(std::move(attachmentId)) {}

std::optional<QString> AttachmentNode::copyContent(const kit::editor::NodeSelection& selection) const {
    return blockNodeClipboardContent(typeName(), selection, attachmentId_);
}

bool AttachmentNode::hasEquivalentContent(const kit::editor::DocumentNode& other) const {
    // Compares exact runtime classes, so a subclass does not match a plain AttachmentNode; the
    // static_cast below relies on this check.
    if (typeid(other) != typeid(*this)) return false;
    return static_cast<const AttachmentNode&>(other).attachmentId_ == attachmentId_;
}

kit::editor::NodePtr AttachmentNode::copyWithMetadata(kit::editor::NodeMetadata metadata) const {
    return std::make_shared<AttachmentNode>(id(), attachmentId_, std::move(metadata));
}

QString AttachmentNode::describe() const {
    return QStringLiteral("AttachmentNode{id: %1, attachmentId: %2}").arg(id(), attachmentId_);
}

std::size_t AttachmentNode::hash() const {
    std::size_t seed = qHash(id());
    combineHash(seed, qHash(attachmentId_));
    return seed;
}

bool AttachmentNode::operator==(const AttachmentNode& other) const {
    return other.id() == id() && hasEquivalentContent(other);
}

}  // namespace quillane
