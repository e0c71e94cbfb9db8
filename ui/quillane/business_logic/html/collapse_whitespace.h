#pragma once

#include "ui/quillane/business_logic/html/html_node.h"

namespace quillane::html {

// Collapses a fragment's white space the way a browser renders it, before its blocks are read:
// runs of spaces, tabs and line breaks become one space, spaces at the start and end of a block
// and around line breaks go, and comments are removed. Elements that preserve white space ("pre",
// or marked "data-quillane-whitespace"="preserve") keep their contents unchanged.
void collapseWhitespace(HtmlNode& fragment);

// Whether an element keeps its white space as written.
bool preservesWhitespace(const HtmlNode& node);

}  // namespace quillane::html
