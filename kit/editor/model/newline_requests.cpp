/*
 * Carries out Enter at the caret and the splitting of a text node. The Enter request clears an
 * expanded selection, then picks a case by the kind of node under the caret, and ends in a
 * SplitParagraphRequest when no earlier case has returned. The split copies the tail, deletes it
 * from the old node and inserts a new node holding it, so the text before the split keeps the old
 * id. Both hand the same context and executor to the helpers and nested requests they use.
 */
#include "kit/editor/model/newline_requests.h"

#include "kit/editor/model/command_helpers.h"
#include "kit/editor/model/node_requests.h"

#include <typeinfo>

namespace kit::editor {

QString SplitParagraphRequest::describe() const {
    return QStringLiteral("SplitParagraphRequest(%1 at %2, %3)").arg(nodeId).arg(splitOffset).arg(newNodeId);
}

namespace {

bool hasBlockType(const DocumentNode& node, const QString& id) {
    const auto blockType = node.blockType();
    return blockType && blockType->id() == id;
}

// Builds the node that receives the tail, under the request's new id. A list item passes on its
// type, indent and metadata. A task passes on its metadata, but the new one gets a literal false
// instead of any state read from the old task.
NodePtr tailNode(const TextNode& node, const SplitParagraphRequest& request, const AttributedText& tail) {
    if (const auto* item = dynamic_cast<const ListItemNode*>(&node))
        return std::make_shared<ListItemNode>(request.newNodeId, item->itemType(), tail, item->indent(), item->metadata());
    if (dynamic_cast<const TaskNode*>(&node)) return std::make_shared<TaskNode>(request.newNodeId, tail, false, node.metadata());
    // Only a plain paragraph hands its metadata on: an application's text node (a task line)
    // must not make a second one of its kind.
    NodeMetadata metadata;
    // typeid matches the exact class, so a class derived from ParagraphNode fails here where a
    // dynamic_cast would let it through.
    if (request.replicateMetadata && typeid(node) == typeid(ParagraphNode)) metadata = node.metadata();
    const auto blockType = node.blockType();
    // An empty tail means the split was at the end: a header "Title" split at 5 is followed by a
    // plain paragraph, while a split at 2 leaves "tle" with the replicated header type.
    if (tail.isEmpty() && blockType && blockType->id().startsWith(QStringLiteral("header")))
        metadata.set(kBlockTypeKey, named(kParagraphBlockType));
    return std::make_shared<ParagraphNode>(request.newNodeId, tail, std::move(metadata));
}

IntentionKind intentionOf(const TextNode& node) {
    if (dynamic_cast<const ListItemNode*>(&node)) return IntentionKind::splitListItem;
    if (dynamic_cast<const TaskNode*>(&node)) return IntentionKind::splitTask;
    return IntentionKind::splitParagraph;
}

}  // namespace

void run(const SplitParagraphRequest& request, EditContext& context, CommandExecutor& executor) {
    auto& document = context.document();
    const auto node = textNodeOf(document, request.nodeId);
    // An offset equal to the length is valid and gives an empty tail. The return comes before the
    // first Intention, so a refused request logs nothing.
    if (!node || request.splitOffset < 0 || request.splitOffset > node->text().length()) return;
    // Taken before the deletion below, which removes this text from the old node.
    const AttributedText tail = node->text().copyText(request.splitOffset);
    const auto kind = intentionOf(*node);
    AttributionSet extended;
    // A split at 5 tests the character at 4. At offset 0 there is no character before the split,
    // so the set stays empty.
    if (request.splitOffset > 0)
        extended = request.attributionsToExtend.filtered(
            [&](const Attribution& a) { return node->text().hasAttributionAt(request.splitOffset - 1, a); });

    // This Intention and its counterpart with false at the end bracket the changes of the split in
    // the log, so a new early return must not be placed between them.
    executor.logChange(std::make_shared<Intention>(kind, true));
    deleteTextFrom(context, executor, node->id(), request.splitOffset, node->text().length());
    insertNodeAt(context, executor, document.indexOfNode(node->id()) + 1, tailNode(*node, request, tail));
    // The new node must be in the document by now, since the caret refers to its id.
    // UpdateComposerTextStylesReaction skips pushCaret, so it does not replace the typing style
    // set next.
    changeSelection(context, executor, DocumentSelection::collapsed(textPosition(request.newNodeId, 0)),
                    SelectionChangeType::pushCaret, SelectionReason::userInteraction);
    context.composer().setCurrentAttributions(extended);
    executor.logChange(std::make_shared<Intention>(kind, false));
}

void run(const InsertNewlineAtCaretRequest& request, EditContext& context, CommandExecutor& executor) {
    deleteExpandedSelection(context, executor, TextAffinity::downstream);
    auto& composer = context.composer();
    // Read after the deletion, because that can move the caret.
    const auto caret = caretOf(composer);
    if (!caret) return;
    auto& document = context.document();
    const auto node = document.nodeById(caret->nodeId);
    if (!node) return;
    const auto text = std::dynamic_pointer_cast<const TextNode>(node);
    if (!text) {
        // On a block: a new paragraph after it (caret there) or before it.
        auto paragraph = std::make_shared<ParagraphNode>(request.newNodeId, AttributedText());
        const auto* edge = std::get_if<UpstreamDownstreamNodePosition>(&caret->nodePosition);
        // Only the upstream edge puts the paragraph before the block; a position of another kind
        // counts as after.
        const bool after = !edge || !edge->isUpstream();
        const int index = document.indexOfNode(node->id());
        insertNodeAt(context, executor, after ? index + 1 : index, paragraph);
        // With the paragraph inserted before, the selection is left alone and the caret stays on
        // the block.
        if (after)
            changeSelection(context, executor, DocumentSelection::collapsed(textPosition(request.newNodeId, 0)),
                            SelectionChangeType::pushCaret, SelectionReason::userInteraction);
        return;
    }
    // A caret without a text offset is taken to be at the end of the text.
    const int offset = caret->textOffset().value_or(text->text().length());
    // The empty cases return before the split, so Enter in an empty item changes that item and
    // leaves newNodeId unused.
    if (const auto item = std::dynamic_pointer_cast<const ListItemNode>(text); item && item->text().isEmpty()) {
        run(UnindentListItemRequest(item->id()), context, executor);
        return;
    }
    if (dynamic_cast<const TaskNode*>(text.get()) && text->text().isEmpty()) {
        run(ConvertTextNodeToParagraphRequest(text->id()), context, executor);
        return;
    }
    // A class derived from ParagraphNode is split even when its block type is "code".
    if (typeid(*text) == typeid(ParagraphNode) && hasBlockType(*text, QStringLiteral("code"))) {
        insertTextInto(context, executor, text->id(), offset, AttributedText(QStringLiteral("\n")));
        changeSelection(context, executor, DocumentSelection::collapsed(textPosition(text->id(), offset + 1)),
                        SelectionChangeType::insertContent, SelectionReason::userInteraction);
        return;
    }
    // The current typing style is only a list of candidates here; the split keeps those carried by
    // the character before the caret.
    run(SplitParagraphRequest(text->id(), offset, request.newNodeId, true, composer.currentAttributions()), context, executor);
}

}  // namespace kit::editor
