/*
 * Picks the floating action bar for a selection by looking up the selected nodes in the document
 * and testing their classes. Exact class checks and the type the line shows are combined, so the
 * order of the tests decides the result.
 */
#include "ui/quillane/ui/document/editor/content/action_bar_choice.h"

#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/formatting/format_options.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <algorithm>
#include <typeinfo>

namespace quillane {

using namespace kit::editor;

namespace {

// typeid matches the exact class, so a class derived from ParagraphNode or ListItemNode does not
// count here.
bool takesTextStyles(const DocumentNode& node) { return typeid(node) == typeid(ParagraphNode) || typeid(node) == typeid(ListItemNode); }

}  // namespace

ActionBarChoice actionBarChoiceFor(const kit::editor::Document& document, const std::optional<DocumentSelection>& selection,
                                   const std::function<BlockType(const DocumentNode& node)>& effectiveType) {
    if (!selection) return {ActionBarKind::hide};
    const int base = document.indexOfNode(selection->base.nodeId);
    const int extent = document.indexOfNode(selection->extent.nodeId);
    if (base < 0 || extent < 0) return {ActionBarKind::keep};
    // A selection made backwards has its base below its extent, so the two are sorted before the
    // lines are walked.
    const int from = std::min(base, extent), to = std::max(base, extent);
    if (from != to) {
        for (int i = from; i <= to; ++i)
            if (takesTextStyles(*document.nodeAt(i))) return {ActionBarKind::document};
        return {ActionBarKind::keep};
    }
    const NodePtr node = document.nodeAt(from);
    // An empty `effectiveType` counts as paragraph, which also means an attachment then misses the
    // test below and ends at the empty bar.
    const BlockType type = effectiveType ? effectiveType(*node) : BlockType::paragraph;
    if (typeid(*node) == typeid(TaskItemNode)) return {ActionBarKind::task, type};
    if (dynamic_cast<const AttachmentNode*>(node.get()) && (type == BlockType::attachment || type == BlockType::image))
        return {ActionBarKind::attachment, type};
    if (takesTextStyles(*node)) {
        const bool link = selectedLinks(document, selection).selectionHasLink;
        return {ActionBarKind::document, type, link, typeid(*node) == typeid(ListItemNode)};
    }
    return {ActionBarKind::empty, type};
}

}  // namespace quillane
