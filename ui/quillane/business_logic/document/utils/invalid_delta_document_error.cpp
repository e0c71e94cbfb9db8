/*
 * Builds the error for a delta that cannot be a stored body, from the offending operations and
 * node ids that its caller has already gathered. The message is composed once at construction,
 * while the same findings stay readable as fields, so a handler can inspect them without parsing
 * text.
 */
#include "ui/quillane/business_logic/document/utils/invalid_delta_document_error.h"

#include <QStringList>

#include <algorithm>

namespace quillane {

// The base class is initialised before the members, so describe() reads the parameters before they
// are moved from.
InvalidDeltaDocumentError::InvalidDeltaDocumentError(kit::Delta delta, std::vector<kit::DeltaOperation> nonInsertOperations,
                                                     QSet<QString> duplicateNodeIds)
    : kit::Exception(describe(delta, nonInsertOperations, duplicateNodeIds)),
      delta_(std::move(delta)),
      nonInsertOperations_(std::move(nonInsertOperations)),
      duplicateNodeIds_(std::move(duplicateNodeIds)) {}

QString InvalidDeltaDocumentError::typeName() const { return QStringLiteral("InvalidDeltaDocumentError"); }

bool InvalidDeltaDocumentError::operator==(const InvalidDeltaDocumentError& other) const {
    return delta_ == other.delta_ && nonInsertOperations_ == other.nonInsertOperations_ && duplicateNodeIds_ == other.duplicateNodeIds_;
}

QString InvalidDeltaDocumentError::describe(const kit::Delta& delta, const std::vector<kit::DeltaOperation>& nonInsertOperations,
                                            const QSet<QString>& duplicateNodeIds) {
    QStringList ops;
    for (const auto& op : nonInsertOperations) ops << QString::fromStdString(kit::dumpJson(op.toJson()));
    QStringList ids(duplicateNodeIds.begin(), duplicateNodeIds.end());
    // A QSet has no fixed iteration order. Sorting gives equal sets the same text, so b and a read
    // as {a, b} in each message.
    std::sort(ids.begin(), ids.end());
    return QStringLiteral("Invalid Delta document.\n\nNon-insert operations: [") + ops.join(QStringLiteral(", ")) +
           QStringLiteral("]\nDuplicate node IDs: {") + ids.join(QStringLiteral(", ")) + QStringLiteral("}\nFull delta: ") +
           delta.toString();
}

}  // namespace quillane
