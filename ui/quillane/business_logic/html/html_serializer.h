#pragma once

#include "ui/quillane/business_logic/html/html_node.h"

#include <QString>

namespace quillane::html {

// The standard HTML serialisation of a node's children (the node itself is not written): text
// escaped ("&", "<", ">", no-break space), attribute values quoted and escaped ("&", "\"", no-break
// space) in the order they were set, no end tag for void elements, the text of raw-text elements
// (script, style, ...) as it is. Deep trees are written without recursion.
QString serializeChildren(const HtmlNode& node);

}  // namespace quillane::html
