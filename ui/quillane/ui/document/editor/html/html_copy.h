#pragma once

#include "kit/editor/model/document_node.h"
#include "ui/zyn_clipboard/clipboard_writer.h"

#include <optional>
#include <vector>

namespace quillane {

// One node of a copied selection and its selected part: the text range [start, end) of a text
// node (a block node is copied whole).
struct CopiedNodePart {
    kit::editor::NodePtr node;
    int start = 0;
    int end = 0;
};

// The clipboard's HTML and plain text of the selected nodes, in document order. Paragraphs,
// headings, quotes and code blocks become "p", "h1" .. "h6", "blockquote", "pre"; list items
// nest in "ul" and "ol"; task lines are "li" with "data-type"="todo_item" and "data-done" in a
// "ul" marked "todo_list"; a divider is "hr" (and "---" in the text); an image is a "p" holding
// an "img" (nothing in the text). Any other node (a sublist, say) is in neither.
zyn::CopiedData copyNodeParts(const std::vector<CopiedNodePart>& parts);

}  // namespace quillane
