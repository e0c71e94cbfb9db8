#pragma once

#include "kit/delta/delta.h"

#include <google/protobuf/repeated_ptr_field.h>

#include <vector>

namespace quillane::delta_documents {
class Operation;
class InsertOp;
}  // namespace quillane::delta_documents

namespace quillane {

// Deltas to and from the wire's operation lists. An attribute set to null (its removal in a
// change) travels as the key's null flag; keys the wire does not know are dropped.
class DeltaProtoMapper {
public:
    // One operation per delta operation; an embed insert cannot go out (kit::ArgumentError).
    static std::vector<delta_documents::Operation> deltaToProto(const kit::Delta& delta);
    // A change; an operation with none of its cases set is a kit::StateError "Unknown operation: ".
    static kit::Delta protoToDelta(const google::protobuf::RepeatedPtrField<delta_documents::Operation>& operations);
    // A whole body.
    static kit::Delta protoInsertOpsToDelta(const google::protobuf::RepeatedPtrField<delta_documents::InsertOp>& insertOps);
};

}  // namespace quillane
