#pragma once

#include "kit/editor/model/document_node.h"

#include <vector>

namespace kit::editor::demo {

// A document with one node of each of the toolkit's kinds and the inline styles.
std::vector<NodePtr> sampleDocument();

}  // namespace kit::editor::demo
