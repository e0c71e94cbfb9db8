/*
 * Builds the errors thrown while document nodes are converted to or from a delta. Each constructor
 * writes the complete message for its base class first and then keeps the value that callers may
 * want to inspect. Since the base is initialised before the members, the message can still read an
 * argument that is moved afterwards.
 */
#include "ui/quillane/ui/document/editor/serialization/editor_document_conversion_errors.h"

#include "kit/json/json.h"

#include <QStringList>

namespace quillane {

namespace {

// Gives the operations as a bracketed list in their JSON form, "[]" when there are none.
QString describeOperations(const std::vector<kit::DeltaOperation>& operations) {
    QStringList parts;
    for (const auto& op : operations) parts << kit::dumpJsonText(op.toJson());
    return QStringLiteral("[") + parts.join(QStringLiteral(", ")) + QStringLiteral("]");
}

}  // namespace

UnsupportedDocumentNodeTypeError::UnsupportedDocumentNodeTypeError(kit::editor::NodePtr node)
    : kit::Exception(QStringLiteral("Tried to convert an unsupported node into a delta: ") +
                     (node ? node->describe() : QStringLiteral("null"))),
      node_(std::move(node)) {}

QString UnsupportedDocumentNodeTypeError::typeName() const { return QStringLiteral("UnsupportedDocumentNodeTypeError"); }

bool UnsupportedDocumentNodeTypeError::operator==(const UnsupportedDocumentNodeTypeError& other) const {
    // With a null on either side the pointers are compared, so two errors without a node are equal
    // and nothing is dereferenced.
    if (!node_ || !other.node_) return node_ == other.node_;
    return node_->id() == other.node_->id() && node_->hasEquivalentContent(*other.node_);
}

OrphanedOperationsError::OrphanedOperationsError(std::vector<kit::DeltaOperation> operations)
    : kit::Exception(QStringLiteral("Expected a newline and a node_id attribute, but document ended before a newline and a "
                                    "node_id attribute were found. Orphaned operations: ") +
                     describeOperations(operations)),
      operations_(std::move(operations)) {}

QString OrphanedOperationsError::typeName() const { return QStringLiteral("OrphanedOperationsError"); }

DeltaAttributeTypeError::DeltaAttributeTypeError(QString key, QString expectedType, const kit::Json& value)
    : kit::Exception(QStringLiteral("Expected the attribute \"%1\" to be %2, but it is %3")
                         .arg(key, expectedType, kit::dumpJsonText(value))),
      key_(std::move(key)) {}

QString DeltaAttributeTypeError::typeName() const { return QStringLiteral("DeltaAttributeTypeError"); }

}  // namespace quillane
