#pragma once

#include "kit/editor/model/attributed_text_editing_controller.h"
#include "kit/editor/model/document_position.h"
#include "kit/editor/model/text_layout.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace kit::editor {

class Document;

// The laid-out form of one node, in its own coordinates (its top left is 0, 0). Moves never go
// past the node's edge: at the edge they answer none and the caller goes on to the neighbour.
class DocumentComponent {
public:
    virtual ~DocumentComponent() = default;

    virtual QSizeF size() const = 0;
    virtual NodePosition beginningPosition() const = 0;
    virtual NodePosition endPosition() const = 0;
    virtual std::optional<NodePosition> movePositionLeft(const NodePosition& position,
                                                         std::optional<MovementModifier> modifier = {}) const = 0;
    virtual std::optional<NodePosition> movePositionRight(const NodePosition& position,
                                                          std::optional<MovementModifier> modifier = {}) const = 0;
    virtual std::optional<NodePosition> movePositionUp(const NodePosition& position) const = 0;
    virtual std::optional<NodePosition> movePositionDown(const NodePosition& position) const = 0;
    // The position nearest to a point (anywhere, also outside the node).
    virtual NodePosition positionNearest(QPointF point) const = 0;
    // The position under a point on the node's content, or none.
    virtual std::optional<NodePosition> positionAt(QPointF point) const = 0;
    virtual QRectF rectForPosition(const NodePosition& position) const = 0;
    // The bounding box of the selection inside the node.
    virtual QRectF rectForSelection(const NodePosition& base, const NodePosition& extent) const = 0;
    // The word (text) or the whole node (a block) around a position.
    virtual NodeSelection wordSelectionAt(const NodePosition& position) const = 0;
    virtual bool isVisualSelectionSupported() const { return true; }
    // The text's layout for text components, else null.
    virtual const TextLayout* textLayout() const { return nullptr; }
};

// A component that only wraps another one (padding, decoration) forwards every query to it,
// shifting points by the child's offset inside the wrapper.
class ProxyDocumentComponent : public virtual DocumentComponent {
public:
    virtual const DocumentComponent& child() const = 0;
    virtual QPointF childOffset() const { return {}; }

    QSizeF size() const override;
    NodePosition beginningPosition() const override { return child().beginningPosition(); }
    NodePosition endPosition() const override { return child().endPosition(); }
    std::optional<NodePosition> movePositionLeft(const NodePosition& p, std::optional<MovementModifier> m) const override {
        return child().movePositionLeft(p, m);
    }
    std::optional<NodePosition> movePositionRight(const NodePosition& p, std::optional<MovementModifier> m) const override {
        return child().movePositionRight(p, m);
    }
    std::optional<NodePosition> movePositionUp(const NodePosition& p) const override { return child().movePositionUp(p); }
    std::optional<NodePosition> movePositionDown(const NodePosition& p) const override { return child().movePositionDown(p); }
    NodePosition positionNearest(QPointF point) const override { return child().positionNearest(point - childOffset()); }
    std::optional<NodePosition> positionAt(QPointF point) const override { return child().positionAt(point - childOffset()); }
    QRectF rectForPosition(const NodePosition& p) const override { return child().rectForPosition(p).translated(childOffset()); }
    QRectF rectForSelection(const NodePosition& b, const NodePosition& e) const override {
        return child().rectForSelection(b, e).translated(childOffset());
    }
    NodeSelection wordSelectionAt(const NodePosition& p) const override { return child().wordSelectionAt(p); }
    bool isVisualSelectionSupported() const override { return child().isVisualSelectionSupported(); }
    const TextLayout* textLayout() const override { return child().textLayout(); }
};

// The queries of a text node over any TextLayout placed at `textOrigin()` inside the component.
// At a soft line break one offset ends one line and starts the next: upstream affinity is the
// end of the upper line, downstream the start of the lower one.
class TextDocumentComponent : public virtual DocumentComponent {
public:
    // The text's length (layouts do not say).
    virtual int textLength() const = 0;
    virtual QPointF textOrigin() const { return {}; }
    // The offset nearest to x on the given line; layouts that hit-test better override it.
    virtual int offsetNearestOnLine(const TextLayoutLine& line, qreal x) const;

    NodePosition beginningPosition() const override { return TextNodePosition{0}; }
    NodePosition endPosition() const override { return TextNodePosition{textLength()}; }
    std::optional<NodePosition> movePositionLeft(const NodePosition& position,
                                                 std::optional<MovementModifier> modifier = {}) const override;
    std::optional<NodePosition> movePositionRight(const NodePosition& position,
                                                  std::optional<MovementModifier> modifier = {}) const override;
    std::optional<NodePosition> movePositionUp(const NodePosition& position) const override;
    std::optional<NodePosition> movePositionDown(const NodePosition& position) const override;
    NodePosition positionNearest(QPointF point) const override;
    std::optional<NodePosition> positionAt(QPointF point) const override;
    QRectF rectForPosition(const NodePosition& position) const override;
    QRectF rectForSelection(const NodePosition& base, const NodePosition& extent) const override;
    NodeSelection wordSelectionAt(const NodePosition& position) const override;
    const TextLayout* textLayout() const override = 0;

    // The caret's box for an offset and affinity in the text layout's coordinates.
    QRectF caretRect(int offset, TextAffinity affinity) const;

protected:
    // The text, for word and character boundaries.
    virtual QString plainText() const = 0;

private:
    int clamp(int offset) const;
    // The start or end of the laid-out line that shows `offset` at the position's affinity.
    int lineEdge(const NodePosition& position, int offset, bool start) const;
};

// A node without text (an image, a divider): the caret sits before (upstream) or after it.
class BlockDocumentComponent : public virtual DocumentComponent {
public:
    explicit BlockDocumentComponent(QSizeF size = {}) : size_(size) {}
    void setSize(QSizeF size) { size_ = size; }

    QSizeF size() const override { return size_; }
    NodePosition beginningPosition() const override { return UpstreamDownstreamNodePosition::upstream(); }
    NodePosition endPosition() const override { return UpstreamDownstreamNodePosition::downstream(); }
    std::optional<NodePosition> movePositionLeft(const NodePosition& position, std::optional<MovementModifier>) const override;
    std::optional<NodePosition> movePositionRight(const NodePosition& position, std::optional<MovementModifier>) const override;
    std::optional<NodePosition> movePositionUp(const NodePosition&) const override { return std::nullopt; }
    std::optional<NodePosition> movePositionDown(const NodePosition&) const override { return std::nullopt; }
    NodePosition positionNearest(QPointF point) const override;
    std::optional<NodePosition> positionAt(QPointF point) const override;
    QRectF rectForPosition(const NodePosition& position) const override;
    QRectF rectForSelection(const NodePosition& base, const NodePosition& extent) const override;
    NodeSelection wordSelectionAt(const NodePosition&) const override;

private:
    QSizeF size_;
};

// The document as laid out in one column, in the layout's coordinates (y grows down the
// document). `componentByNodeId` answers for every node of the document: where no component
// is built a layout gives a stand-in laid out on demand.
class DocumentLayout {
public:
    virtual ~DocumentLayout() = default;

    virtual const Document& document() const = 0;
    virtual const DocumentComponent* componentByNodeId(const QString& nodeId) const = 0;
    // Where the node's component stands; none for a node not in the document.
    virtual std::optional<QRectF> componentRect(const QString& nodeId) const = 0;
    // The node whose band holds y (above the first: the first; below the last: the last).
    virtual QString nodeIdAtY(qreal y) const = 0;

    std::optional<DocumentPosition> positionNearest(QPointF point) const;
    // The position under a point on a component's content, or none.
    std::optional<DocumentPosition> positionAt(QPointF point) const;
    std::optional<QRectF> rectForPosition(const DocumentPosition& position) const;
    // The bounding box of a selection over the nodes it covers.
    std::optional<QRectF> rectForSelection(const DocumentPosition& base, const DocumentPosition& extent) const;
    // One line up or down, into the neighbouring selectable node at the caret's x; none at the
    // first or last line of the document.
    std::optional<DocumentPosition> positionAbove(const DocumentPosition& position) const;
    std::optional<DocumentPosition> positionBelow(const DocumentPosition& position) const;
    // One step left or right, into the neighbouring selectable node; none at the ends.
    std::optional<DocumentPosition> positionLeft(const DocumentPosition& position,
                                                 std::optional<MovementModifier> modifier = {}) const;
    std::optional<DocumentPosition> positionRight(const DocumentPosition& position,
                                                  std::optional<MovementModifier> modifier = {}) const;
    std::optional<DocumentPosition> firstSelectablePosition() const;
    std::optional<DocumentPosition> lastSelectablePosition() const;
    bool isSelectable(const QString& nodeId) const;

private:
    std::optional<QString> selectableNeighbour(const QString& nodeId, int step) const;
};

}  // namespace kit::editor
