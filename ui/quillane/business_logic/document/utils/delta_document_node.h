#pragma once

#include "kit/delta/delta.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace quillane {

// One node of a body: the operations of one line, up to and including its closing insert.
class DeltaDocumentNode {
public:
    explicit DeltaDocumentNode(kit::Delta delta) : delta_(std::move(delta)) {}

    static DeltaDocumentNode paragraph(const QString& nodeId, const QString& text);
    static DeltaDocumentNode header1(const QString& nodeId, const QString& text);
    static DeltaDocumentNode header2(const QString& nodeId, const QString& text);
    static DeltaDocumentNode header3(const QString& nodeId, const QString& text);
    static DeltaDocumentNode orderedListItem(const QString& nodeId, const QString& text);
    static DeltaDocumentNode unorderedListItem(const QString& nodeId, const QString& text);
    static DeltaDocumentNode task(const QString& nodeId, const QString& taskId, const QString& title);
    static DeltaDocumentNode attachment(const QString& attachmentId, const QString& nodeId);
    static DeltaDocumentNode sublist(const QString& nodeId, const QString& sublistId);
    static DeltaDocumentNode divider(int colorIndex, const QString& nodeId, int variantIndex);

    // A copy of the node's operations.
    kit::Delta delta() const { return delta_; }
    // The first text "node_id" among the inserts; a node without one is a kit::StateError.
    QString id() const;
    // Whether some insert carries a text "task_id".
    bool isTask() const;
    // The texts of the inserts without the final line break.
    QString valueAsString() const;
    // Appends the node's inserts to `delta` (empty texts left out).
    void insertTo(kit::Delta& delta) const;

    // The first non-null text value of the key among the node's inserts.
    std::optional<QString> findTextAttribute(const QString& key) const;

    bool operator==(const DeltaDocumentNode& other) const { return delta_ == other.delta_; }
    std::size_t hash() const { return delta_.hash(); }
    // "DeltaDocumentNode{_delta: <delta>}".
    QString toString() const;

private:
    kit::Delta delta_;
};

}  // namespace quillane
