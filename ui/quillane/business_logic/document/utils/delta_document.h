#pragma once

#include "ui/quillane/business_logic/document/utils/delta_document_node.h"

#include "kit/delta/delta.h"

#include <QStringList>

#include <cstddef>
#include <optional>
#include <vector>

namespace quillane {

// A stored body: inserts only, cut into nodes, each closed by an embed or by an insert ending in
// "\n" that carries "node_id"; node ids are unique. contents is always valid.
class DeltaDocument {
public:
    // Validates the delta (InvalidDeltaDocumentError when it is not a body).
    explicit DeltaDocument(kit::Delta contents);

    // Returns when the delta is a valid body, else throws InvalidDeltaDocumentError.
    static void validateDeltaDocument(const kit::Delta& delta);
    // The same for `after`, the valid body `before` with `change` composed onto it: only the
    // lines the change touched are read, and the rest of the body only for a node id those lines
    // did not hold before. Throws what validateDeltaDocument(after) throws.
    static void validateChangedDocument(const kit::Delta& before, const kit::Delta& change, const kit::Delta& after);
    // The same check where the lines [beforeBegin, beforeEnd) of the body before became the
    // operations [afterBegin, afterEnd) of `after`, whole lines, every other line the same in both.
    static void validateChangedLines(const kit::DeltaOperation* beforeBegin, const kit::DeltaOperation* beforeEnd, const kit::Delta& after,
                                     std::size_t afterBegin, std::size_t afterEnd);
    static kit::Json toJson(const kit::Delta& delta) { return delta.toJson(); }
    // Whether the operation closes a node.
    static bool isEmbedOrEndOfANode(const kit::DeltaOperation& op);

    kit::Delta contents() const { return contents_; }

    std::vector<DeltaDocumentNode> asNodes() const;
    int nodeCount() const;
    std::vector<DeltaDocumentNode> tasks() const;
    QStringList taskIds() const;
    QStringList sublistIds() const;
    QStringList attachmentIds() const;
    std::optional<DeltaDocumentNode> getTaskById(const QString& taskId) const;
    std::optional<DeltaDocumentNode> getSublistById(const QString& sublistId) const;
    std::optional<DeltaDocumentNode> getNodeById(const QString& nodeId) const;
    bool containsNodeWithId(const QString& nodeId) const;
    bool containsNode(const DeltaDocumentNode& node) const { return containsNodeWithId(node.id()); }
    bool hasContent() const;

    void insertNodeAtIndex(int index, const DeltaDocumentNode& node);
    void insertNodeAtEnd(const DeltaDocumentNode& node) { insertNodeAtIndex(nodeCount(), node); }
    std::optional<DeltaDocumentNode> deleteNodeById(const QString& nodeId);
    std::optional<DeltaDocumentNode> deleteTaskById(const QString& taskId);
    std::optional<DeltaDocumentNode> deleteSublistById(const QString& sublistId);
    void updateTaskTitle(const QString& newTitle, const QString& taskId);

private:
    // Stores an edit as the diff composed onto the contents, so that they stay canonical; an
    // invalid result throws and leaves the contents as they were.
    void updateContents(const kit::Delta& newDelta);
    template <class Matches>
    std::optional<DeltaDocumentNode> deleteNodesWhere(Matches matches);

    kit::Delta contents_;
};

}  // namespace quillane
