#pragma once

#include "kit/async/exception.h"
#include "kit/delta/delta.h"

#include <QSet>
#include <QString>

#include <vector>

namespace quillane {

// A delta that is not a valid stored body: it holds operations other than inserts, or node ids
// that close more than one line.
class InvalidDeltaDocumentError : public kit::Exception {
public:
    InvalidDeltaDocumentError(kit::Delta delta, std::vector<kit::DeltaOperation> nonInsertOperations, QSet<QString> duplicateNodeIds);
    QString typeName() const override;

    const kit::Delta& delta() const { return delta_; }
    const std::vector<kit::DeltaOperation>& nonInsertOperations() const { return nonInsertOperations_; }
    const QSet<QString>& duplicateNodeIds() const { return duplicateNodeIds_; }

    bool operator==(const InvalidDeltaDocumentError& other) const;

    // "Invalid Delta document.\n\nNon-insert operations: [...]\nDuplicate node IDs: {...}\nFull delta: [...]".
    static QString describe(const kit::Delta& delta, const std::vector<kit::DeltaOperation>& nonInsertOperations,
                            const QSet<QString>& duplicateNodeIds);

private:
    kit::Delta delta_;
    std::vector<kit::DeltaOperation> nonInsertOperations_;
    QSet<QString> duplicateNodeIds_;
};

}  // namespace quillane
