/*
 * Carries out the requests that act on whole nodes, mostly through shared helpers that take the
 * context and the executor. Inserting beside a node, moving and replacing throw StateError for an
 * unknown id, while combining, indenting and converting return without a change. A node that
 * changes its indent or kind is not edited: a new node with the same id takes its place. Requests
 * may run one another directly, as the reset to an empty paragraph does with a replacement.
 */
#include "kit/editor/model/node_requests.h"

#include "kit/async/exception.h"
#include "kit/editor/model/command_helpers.h"

#include <typeinfo>

namespace kit::editor {

namespace {

QString nodeName(const NodePtr& node) { return node ? node->describe() : QStringLiteral("none"); }

// Gives callers an index they can use unchecked; an unknown id ends the request before it has
// changed anything.
int indexOrThrow(const Document& document, const QString& id) {
    const int index = document.indexOfNode(id);
    if (index < 0) throw StateError(QStringLiteral("No node with the id %1 in the document").arg(id));
    return index;
}

// Keeps the id and the text, so the result can replace the node in place. Metadata passed in is
// used exactly as given, without a block type being added; only the node's own metadata gets its
// block type overwritten.
NodePtr asParagraph(const TextNode& node, std::optional<NodeMetadata> metadata) {
    NodeMetadata m = metadata.value_or(node.metadata());
    if (!metadata) m.set(kBlockTypeKey, named(kParagraphBlockType));
    return std::make_shared<ParagraphNode>(node.id(), node.text(), std::move(m));
}

}  // namespace

QString InsertNodeAtIndexRequest::describe() const { return QStringLiteral("InsertNodeAtIndexRequest(%1, %2)").arg(index).arg(nodeName(node)); }
QString InsertNodeAfterNodeRequest::describe() const {
    // The arg() call with two strings fills both places in one pass, so a "%2" inside the id is
    // not mistaken for a place.
    return QStringLiteral("InsertNodeAfterNodeRequest(%1, %2)").arg(existingNodeId, nodeName(newNode));
}
QString InsertNodeBeforeNodeRequest::describe() const {
    return QStringLiteral("InsertNodeBeforeNodeRequest(%1, %2)").arg(existingNodeId, nodeName(newNode));
}
QString MoveNodeRequest::describe() const { return QStringLiteral("MoveNodeRequest(%1, %2)").arg(nodeId).arg(newIndex); }
QString DeleteNodeRequest::describe() const { return QStringLiteral("DeleteNodeRequest(%1)").arg(nodeId); }
QString CombineParagraphsRequest::describe() const {
    return QStringLiteral("CombineParagraphsRequest(%1, %2)").arg(firstNodeId, secondNodeId);
}
QString ReplaceNodeRequest::describe() const { return QStringLiteral("ReplaceNodeRequest(%1, %2)").arg(existingNodeId, nodeName(newNode)); }
QString ReplaceNodeWithEmptyParagraphWithCaretRequest::describe() const {
    return QStringLiteral("ReplaceNodeWithEmptyParagraphWithCaretRequest(%1)").arg(nodeId);
}
QString IndentListItemRequest::describe() const { return QStringLiteral("IndentListItemRequest(%1)").arg(nodeId); }
QString UnindentListItemRequest::describe() const { return QStringLiteral("UnindentListItemRequest(%1)").arg(nodeId); }
QString ConvertTextNodeToParagraphRequest::describe() const { return QStringLiteral("ConvertTextNodeToParagraphRequest(%1)").arg(nodeId); }

void run(const InsertNodeAtIndexRequest& request, EditContext& context, CommandExecutor& executor) {
    insertNodeAt(context, executor, request.index, request.node);
}

void run(const InsertNodeAfterNodeRequest& request, EditContext& context, CommandExecutor& executor) {
    // After the last node the index equals the node count, which appends.
    insertNodeAt(context, executor, indexOrThrow(context.document(), request.existingNodeId) + 1, request.newNode);
}

void run(const InsertNodeBeforeNodeRequest& request, EditContext& context, CommandExecutor& executor) {
    insertNodeAt(context, executor, indexOrThrow(context.document(), request.existingNodeId), request.newNode);
}

void run(const MoveNodeRequest& request, EditContext& context, CommandExecutor& executor) {
    auto& document = context.document();
    // Read before the move, because the event needs the old index as well as the new one.
    const int from = indexOrThrow(document, request.nodeId);
    // A move to the same place logs no event.
    if (from == request.newIndex) return;
    document.moveNode(request.nodeId, request.newIndex);
    executor.logChange(documentEdit(std::make_shared<NodeMovedEvent>(request.nodeId, from, request.newIndex)));
}

void run(const DeleteNodeRequest& request, EditContext& context, CommandExecutor& executor) {
    removeNode(context, executor, request.nodeId);
}

// The first node survives with its id and metadata, and the second one's metadata is not carried
// over. With "ab" and "cd", "cd" goes in at offset 2, giving "abcd". If either id is not a text
// node, neither node is touched.
void run(const CombineParagraphsRequest& request, EditContext& context, CommandExecutor& executor) {
    auto& document = context.document();
    const auto first = textNodeOf(document, request.firstNodeId);
    const auto second = textNodeOf(document, request.secondNodeId);
    if (!first || !second) return;
    insertTextInto(context, executor, first->id(), first->text().length(), second->text());
    removeNode(context, executor, second->id());
}

void run(const ReplaceNodeRequest& request, EditContext& context, CommandExecutor& executor) {
    auto& document = context.document();
    const int index = indexOrThrow(document, request.existingNodeId);
    // This is a reference of its own to the old node, so its text can still be read after
    // replaceNode has taken it out of the document.
    const auto old = document.nodeAt(index);
    const auto& replacement = request.newNode;
    // The removal closes the gap, so inserting at the same index restores the position: with the
    // old node at 2, its follower slides to 2 and is pushed back to 3.
    if (replacement->id() != old->id()) {
        removeNode(context, executor, old->id());
        insertNodeAt(context, executor, index, replacement);
        return;
    }
    // Equivalent content leaves the document and the log untouched.
    if (old == replacement || old->hasEquivalentContent(*replacement)) return;
    document.replaceNode(old->id(), replacement);
    const QString id = old->id();
    executor.logChange(documentEdit(std::make_shared<NodeChangeEvent>(id)));
    // The text change as well, so that readers of text changes see it.
    const auto* oldText = dynamic_cast<const TextNode*>(old.get());
    const auto* newText = dynamic_cast<const TextNode*>(replacement.get());
    // A node without text counts as empty text. Changing a block to a paragraph "ab" therefore
    // logs only an insertion, and the reverse logs only a deletion.
    const AttributedText before = oldText ? oldText->text() : AttributedText();
    const AttributedText after = newText ? newText->text() : AttributedText();
    // When only the metadata or the kind of node differs, the node change alone is logged.
    if (before == after) return;
    // The order matters to a reader replaying the events: for "ab" to "cd", "ab" goes at offset 0
    // first, then "cd" comes in at offset 0.
    if (!before.isEmpty()) executor.logChange(documentEdit(std::make_shared<TextDeletedEvent>(id, 0, before)));
    if (!after.isEmpty()) executor.logChange(documentEdit(std::make_shared<TextInsertionEvent>(id, 0, after)));
}

void run(const ReplaceNodeWithEmptyParagraphWithCaretRequest& request, EditContext& context, CommandExecutor& executor) {
    // Returns for an unknown id, for which the ReplaceNodeRequest below would throw.
    if (!context.document().nodeById(request.nodeId)) return;
    // Reusing the id takes the path that replaces in place. The new paragraph gets default
    // metadata, so the old node's is dropped.
    run(ReplaceNodeRequest(request.nodeId, std::make_shared<ParagraphNode>(request.nodeId, AttributedText())), context, executor);
    changeSelection(context, executor, DocumentSelection::collapsed(textPosition(request.nodeId, 0)),
                    SelectionChangeType::placeCaret, SelectionReason::contentChange);
}

void run(const IndentListItemRequest& request, EditContext& context, CommandExecutor& executor) {
    // The cast gives null both for an unknown id and for a node that is not a list item.
    const auto item = std::dynamic_pointer_cast<const ListItemNode>(context.document().nodeById(request.nodeId));
    if (!item) return;
    replaceNodeInPlace(context, executor, item->copyListItemWith(item->indent() + 1));
}

void run(const UnindentListItemRequest& request, EditContext& context, CommandExecutor& executor) {
    const auto item = std::dynamic_pointer_cast<const ListItemNode>(context.document().nodeById(request.nodeId));
    if (!item) return;
    // An item at indent 2 goes to 1 and stays a list item; at 0 there is no level left, so it
    // turns into a paragraph that keeps its other metadata.
    if (item->indent() > 0)
        replaceNodeInPlace(context, executor, item->copyListItemWith(item->indent() - 1));
    else
        replaceNodeInPlace(context, executor, asParagraph(*item, std::nullopt));
}

void run(const ConvertTextNodeToParagraphRequest& request, EditContext& context, CommandExecutor& executor) {
    const auto node = textNodeOf(context.document(), request.nodeId);
    if (!node) return;
    const auto paragraph = asParagraph(*node, request.newMetadata);
    // Skips the replacement, and with it any logged change, when an exact ParagraphNode already
    // has the wanted content. A derived class is still replaced by a plain paragraph.
    if (typeid(*node) == typeid(ParagraphNode) && node->hasEquivalentContent(*paragraph)) return;
    replaceNodeInPlace(context, executor, paragraph);
}

}  // namespace kit::editor
