#pragma once

#include "kit/editor/model/document_node.h"
#include "kit/json/json.h"

#include <vector>

namespace quillane {

// The form a dragged node travels in inside the in-app drag payload: {"uuid", "type", "data"}
// (a divider's indices at the top level). Not the stored body (that is the delta form).
//
// Reading fails as a whole (kit::ArgumentError naming the key) on a missing required key or a
// value of the wrong type; writing one node without a form (an image, the toolkit's task) fails
// the same way, writing a list skips such nodes.
class DocumentSerializer {
public:
    static kit::Json serialize(const std::vector<kit::editor::NodePtr>& nodes);
    static kit::Json serializeNode(const kit::editor::NodePtr& node);
    static std::vector<kit::editor::NodePtr> deserialize(const kit::Json& objects);
    static kit::editor::NodePtr deserializeNode(const kit::Json& object);
};

}  // namespace quillane
