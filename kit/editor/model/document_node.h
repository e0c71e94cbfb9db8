#pragma once

#include "kit/editor/model/document_position.h"
#include "kit/editor/model/node_metadata.h"

#include <QString>

#include <memory>
#include <optional>

namespace kit::editor {

class DocumentNode;
using NodePtr = std::shared_ptr<const DocumentNode>;

// One node of a document. Nodes are immutable and shared between the document, change logs and
// views: an edit replaces a node by a changed copy with the same id. Exact classes are told
// apart by typeid (an application's subclass is not its base's kind for equality).
class DocumentNode {
public:
    DocumentNode(QString id, NodeMetadata metadata) : id_(std::move(id)), metadata_(std::move(metadata)) {}
    virtual ~DocumentNode() = default;

    const QString& id() const { return id_; }
    const NodeMetadata& metadata() const { return metadata_; }
    // The "blockType" attribution, or null.
    AttributionPtr blockType() const { return metadata_.attribution(kBlockTypeKey); }
    // Whether the user may delete the node ("isDeletable" metadata, true when absent).
    bool isDeletable() const;

    virtual NodePosition beginningPosition() const = 0;
    virtual NodePosition endPosition() const = 0;
    virtual bool containsPosition(const NodePosition& position) const = 0;
    // The selection from `base` to `extent` inside this node; both must be positions of its kind
    // (else ArgumentError).
    virtual NodeSelection computeSelection(const NodePosition& base, const NodePosition& extent) const = 0;
    // The plain text a copy of `selection` puts on the clipboard, or none.
    virtual std::optional<QString> copyContent(const NodeSelection& selection) const = 0;
    // Same class and same content; the id is not compared.
    virtual bool hasEquivalentContent(const DocumentNode& other) const = 0;
    // A copy of the same class and content with `metadata` in place of the node's own.
    virtual NodePtr copyWithMetadata(NodeMetadata metadata) const = 0;
    virtual QString typeName() const = 0;
    // The printed form: class, id and shape, never the text.
    virtual QString describe() const;

    NodePtr copyAndReplaceMetadata(NodeMetadata metadata) const { return copyWithMetadata(std::move(metadata)); }
    NodePtr copyWithAddedMetadata(const NodeMetadata& additions) const { return copyWithMetadata(metadata_.mergedWith(additions)); }

private:
    QString id_;
    NodeMetadata metadata_;
};

// A node without text: the caret sits on its upstream or downstream edge.
class BlockNode : public DocumentNode {
public:
    using DocumentNode::DocumentNode;

    NodePosition beginningPosition() const override { return UpstreamDownstreamNodePosition::upstream(); }
    NodePosition endPosition() const override { return UpstreamDownstreamNodePosition::downstream(); }
    bool containsPosition(const NodePosition& position) const override;
    NodeSelection computeSelection(const NodePosition& base, const NodePosition& extent) const override;
    // None by default: a block has no plain text of its own.
    std::optional<QString> copyContent(const NodeSelection& selection) const override;
};

// An image shown as a block.
class ImageNode : public BlockNode {
public:
    ImageNode(QString id, QString imageUrl, QString altText = {}, NodeMetadata metadata = {});

    const QString& imageUrl() const { return imageUrl_; }
    const QString& altText() const { return altText_; }
    std::optional<QString> copyContent(const NodeSelection& selection) const override;
    bool hasEquivalentContent(const DocumentNode& other) const override;
    NodePtr copyWithMetadata(NodeMetadata metadata) const override;
    QString typeName() const override { return QStringLiteral("ImageNode"); }

private:
    QString imageUrl_;
    QString altText_;
};

}  // namespace kit::editor
