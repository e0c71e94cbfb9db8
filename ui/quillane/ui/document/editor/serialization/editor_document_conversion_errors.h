#pragma once

#include "kit/async/exception.h"
#include "kit/delta/delta.h"
#include "kit/editor/model/document_node.h"

#include <QString>

#include <vector>

namespace quillane {

// A node of a kind the stored body cannot hold was to be encoded.
class UnsupportedDocumentNodeTypeError : public kit::Exception {
public:
    explicit UnsupportedDocumentNodeTypeError(kit::editor::NodePtr node);
    QString typeName() const override;
    const kit::editor::NodePtr& node() const { return node_; }
    bool operator==(const UnsupportedDocumentNodeTypeError& other) const;

private:
    kit::editor::NodePtr node_;
};

// A body ended inside a line: operations after the last line end that no newline with a node id
// closes.
class OrphanedOperationsError : public kit::Exception {
public:
    explicit OrphanedOperationsError(std::vector<kit::DeltaOperation> operations);
    QString typeName() const override;
    const std::vector<kit::DeltaOperation>& operations() const { return operations_; }
    bool operator==(const OrphanedOperationsError& other) const { return operations_ == other.operations_; }

private:
    std::vector<kit::DeltaOperation> operations_;
};

// An attribute of a body line holds a value of the wrong type ("indent": "x", a number for a
// task id). Null counts as a value here, not as absence.
class DeltaAttributeTypeError : public kit::Exception {
public:
    DeltaAttributeTypeError(QString key, QString expectedType, const kit::Json& value);
    QString typeName() const override;
    const QString& key() const { return key_; }

private:
    QString key_;
};

}  // namespace quillane
