/*
 * Turns the delete requests into document edits followed, where the request calls for it, by a
 * selection change. Range and selection requests go straight to the shared helpers. The two
 * character requests share deleteCharacter, which works within one text node and does not join
 * nodes. Backspace at a node's start is a separate request that converts, joins or steps back,
 * depending on the node and the one before it.
 */
#include "kit/editor/model/delete_requests.h"

#include "kit/editor/model/command_helpers.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/text_boundaries.h"

namespace kit::editor {

QString DeleteContentRequest::describe() const { return QStringLiteral("DeleteContentRequest(%1)").arg(documentRange.describe()); }

QString DeleteUpstreamAtBeginningOfNodeRequest::describe() const {
    return QStringLiteral("DeleteUpstreamAtBeginningOfNodeRequest(%1)").arg(node ? node->describe() : QStringLiteral("none"));
}

void run(const DeleteContentRequest& request, EditContext& context, CommandExecutor& executor) {
    // A collapsed range returns before its nodes are looked up, so it cannot throw for a missing
    // one.
    if (request.documentRange.isCollapsed()) return;
    deleteRange(context, executor, request.documentRange);
}

void run(const DeleteSelectionRequest& request, EditContext& context, CommandExecutor& executor) {
    deleteExpandedSelection(context, executor, request.affinity);
}

namespace {

void deleteCharacter(bool upstream, EditContext& context, CommandExecutor& executor) {
    auto& composer = context.composer();
    const auto& selection = composer.selection();
    if (!selection) return;
    if (!selection->isCollapsed()) {
        // Affinity matters when a block is removed: Backspace prefers the end of the node before,
        // Delete the start of the node after.
        deleteExpandedSelection(context, executor, upstream ? TextAffinity::upstream : TextAffinity::downstream);
        return;
    }
    const auto node = textNodeOf(context.document(), selection->extent.nodeId);
    const auto offset = selection->extent.textOffset();
    if (!node || !offset) return;
    const QString& text = node->text().text();
    // Both directions yield a half-open range. If the boundary before offset 3 is 1, Backspace
    // deletes 1 to 3 and the caret goes to 1; Delete leaves the caret where it was.
    const int start = upstream ? previousGraphemeBoundary(text, *offset) : *offset;
    const int end = upstream ? *offset : nextGraphemeBoundary(text, *offset);
    // No character on that side, as at the edge of the text.
    if (end <= start) return;
    deleteTextFrom(context, executor, node->id(), start, end);
    changeSelection(context, executor, DocumentSelection::collapsed(textPosition(node->id(), start)),
                    SelectionChangeType::deleteContent, SelectionReason::userInteraction);
}

}  // namespace

void run(const DeleteUpstreamCharacterRequest&, EditContext& context, CommandExecutor& executor) {
    deleteCharacter(true, context, executor);
}

void run(const DeleteDownstreamCharacterRequest&, EditContext& context, CommandExecutor& executor) {
    deleteCharacter(false, context, executor);
}

void run(const DeleteUpstreamAtBeginningOfNodeRequest& request, EditContext& context, CommandExecutor& executor) {
    auto& document = context.document();
    if (!request.node) return;
    // Looked up again by id, because edits replace nodes with copies and the request may hold an
    // earlier one.
    const auto node = document.nodeById(request.node->id());
    if (!node) return;
    // Tested before the previous node is sought, so a list item that comes first in the document
    // is converted too. Its other metadata is carried over.
    if (const auto item = std::dynamic_pointer_cast<const ListItemNode>(node)) {
        NodeMetadata metadata = item->metadata();
        metadata.set(kBlockTypeKey, named(kParagraphBlockType));
        run(ConvertTextNodeToParagraphRequest(item->id(), metadata), context, executor);
        return;
    }
    const auto previous = document.nodeBefore(node->id());
    if (!previous) return;
    const auto text = std::dynamic_pointer_cast<const TextNode>(node);
    if (const auto previousText = std::dynamic_pointer_cast<const TextNode>(previous)) {
        // The length before the join marks the seam: "abc" joined with "def" puts the caret at 3.
        const int joinAt = previousText->text().length();
        // A block after a text node is not deleted; the caret just moves to the end of that text.
        if (text) run(CombineParagraphsRequest(previous->id(), node->id()), context, executor);
        changeSelection(context, executor, DocumentSelection::collapsed(textPosition(previous->id(), joinAt)),
                        text ? SelectionChangeType::deleteContent : SelectionChangeType::placeCaret,
                        SelectionReason::userInteraction);
        return;
    }
    // After a block: an empty paragraph goes; the caret lands on the block's end.
    const bool removeEmpty = text && text->text().isEmpty();
    if (removeEmpty) removeNode(context, executor, node->id());
    changeSelection(context, executor, DocumentSelection::collapsed({previous->id(), previous->endPosition()}),
                    removeEmpty ? SelectionChangeType::deleteContent : SelectionChangeType::placeCaret,
                    SelectionReason::userInteraction);
}

}  // namespace kit::editor
