#pragma once

#include "kit/editor/model/attributed_text.h"
#include "kit/editor/model/document_node.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace kit::editor {

// One change a command made to one node of the document. Readers tell the kinds apart with
// dynamic casts; a special kind (an application's removal event) is also its base kind, so
// readers that treat it differently test for it first.
class DocumentChange {
public:
    explicit DocumentChange(QString nodeId) : nodeId_(std::move(nodeId)) {}
    virtual ~DocumentChange() = default;

    const QString& nodeId() const { return nodeId_; }
    virtual QString describe() const = 0;

    // Who made the change (a command's name), none until set; the last set wins. The slot is
    // mutable so that a logged, shared change can be tagged.
    const std::optional<QString>& origin() const { return origin_; }
    void setOrigin(QString origin) const { origin_ = std::move(origin); }

private:
    QString nodeId_;
    mutable std::optional<QString> origin_;
};

using DocumentChangePtr = std::shared_ptr<const DocumentChange>;
using DocumentChangeLog = std::vector<DocumentChangePtr>;

class NodeInsertedEvent : public DocumentChange {
public:
    NodeInsertedEvent(QString nodeId, int insertionIndex) : DocumentChange(std::move(nodeId)), insertionIndex_(insertionIndex) {}
    int insertionIndex() const { return insertionIndex_; }
    QString describe() const override;

private:
    int insertionIndex_;
};

class NodeRemovedEvent : public DocumentChange {
public:
    NodeRemovedEvent(QString nodeId, NodePtr removedNode) : DocumentChange(std::move(nodeId)), removedNode_(std::move(removedNode)) {}
    const NodePtr& removedNode() const { return removedNode_; }
    QString describe() const override;

private:
    NodePtr removedNode_;
};

class NodeMovedEvent : public DocumentChange {
public:
    NodeMovedEvent(QString nodeId, int from, int to) : DocumentChange(std::move(nodeId)), from_(from), to_(to) {}
    int from() const { return from_; }
    int to() const { return to_; }
    QString describe() const override;

private:
    int from_;
    int to_;
};

// The node was replaced by a changed copy. Text changes come as the kinds below.
class NodeChangeEvent : public DocumentChange {
public:
    using DocumentChange::DocumentChange;
    QString describe() const override;
};

class TextInsertionEvent : public NodeChangeEvent {
public:
    TextInsertionEvent(QString nodeId, int offset, AttributedText text)
        : NodeChangeEvent(std::move(nodeId)), offset_(offset), text_(std::move(text)) {}
    int offset() const { return offset_; }
    const AttributedText& text() const { return text_; }
    QString describe() const override;

private:
    int offset_;
    AttributedText text_;
};

class TextDeletedEvent : public NodeChangeEvent {
public:
    TextDeletedEvent(QString nodeId, int offset, AttributedText deletedText)
        : NodeChangeEvent(std::move(nodeId)), offset_(offset), deletedText_(std::move(deletedText)) {}
    int offset() const { return offset_; }
    const AttributedText& deletedText() const { return deletedText_; }
    QString describe() const override;

private:
    int offset_;
    AttributedText deletedText_;
};

enum class AttributionChange { added, removed };

class AttributionChangeEvent : public NodeChangeEvent {
public:
    AttributionChangeEvent(QString nodeId, AttributionChange change, SpanRange range, AttributionSet attributions)
        : NodeChangeEvent(std::move(nodeId)), change_(change), range_(range), attributions_(std::move(attributions)) {}
    AttributionChange change() const { return change_; }
    // Inclusive at both ends.
    SpanRange range() const { return range_; }
    const AttributionSet& attributions() const { return attributions_; }
    QString describe() const override;

private:
    AttributionChange change_;
    SpanRange range_;
    AttributionSet attributions_;
};

}  // namespace kit::editor
