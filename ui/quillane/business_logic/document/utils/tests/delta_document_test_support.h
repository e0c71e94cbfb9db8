#pragma once

#include "kit/delta/delta.h"
#include "ui/quillane/business_logic/document/utils/delta_document_node.h"

#include <initializer_list>

namespace quillane {

// A rich-text body made of `nodes`, in order.
inline kit::Delta bodyOf(std::initializer_list<DeltaDocumentNode> nodes) {
    kit::Delta delta;
    for (const auto& node : nodes) node.insertTo(delta);
    return delta;
}

}  // namespace quillane
