#pragma once

#include "kit/async/subscription.h"
#include "kit/editor/model/document_change.h"
#include "kit/editor/model/document_position.h"

#include <functional>
#include <optional>
#include <vector>

namespace kit::editor {

using DocumentListener = std::function<void(const DocumentChangeLog&)>;

// An ordered list of nodes with unique ids, read-only. Applications may implement it over
// their own storage; MutableDocument is the toolkit's.
class Document {
public:
    virtual ~Document() = default;

    virtual int nodeCount() const = 0;
    virtual NodePtr nodeAt(int index) const = 0;
    virtual NodePtr nodeById(const QString& id) const = 0;
    // -1 when absent.
    virtual int indexOfNode(const QString& id) const = 0;
    // Called after each editor transaction that changed the document, with those changes.
    virtual kit::Subscription addListener(DocumentListener listener) = 0;
    // The nodes in order, where the document keeps them so (MutableDocument does), valid until it
    // next changes; null otherwise. A reader of every node after each key reads them without a
    // call and a copy of each node's pointer.
    virtual const std::vector<NodePtr>* nodesInOrder() const { return nullptr; }

    bool isEmpty() const { return nodeCount() == 0; }
    NodePtr firstNode() const { return isEmpty() ? nullptr : nodeAt(0); }
    NodePtr lastNode() const { return isEmpty() ? nullptr : nodeAt(nodeCount() - 1); }
    NodePtr nodeBefore(const QString& id) const;
    NodePtr nodeAfter(const QString& id) const;
    std::vector<NodePtr> nodes() const;
    // The nodes from the one of `a` to the one of `b`, in document order whichever comes first.
    std::vector<NodePtr> nodesInside(const DocumentPosition& a, const DocumentPosition& b) const;
    // The range with start before end in document order; none when a node is missing.
    std::optional<DocumentRange> normalizedRange(const DocumentPosition& a, const DocumentPosition& b) const;
    // Whether `a` comes before `b` (false when equal or a node is missing).
    bool isBefore(const DocumentPosition& a, const DocumentPosition& b) const;
    // Same nodes (ids and content) in the same order.
    bool hasEquivalentContent(const Document& other) const;
};

}  // namespace kit::editor
