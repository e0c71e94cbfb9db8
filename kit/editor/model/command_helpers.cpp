/*
 * Edits the document and the composer in small steps, handing the executor an event for each
 * change, and builds larger deletions from those steps. Text is not edited inside a node: a step
 * makes a changed copy, puts it in the old node's place and then logs the event. deleteRange
 * orders its range, trims or removes the nodes it touches and returns a caret, but leaves the
 * selection alone; deleteExpandedSelection passes that caret on to changeSelection. Node pointers
 * fetched before a step go on showing the old content after it.
 */
#include "kit/editor/model/command_helpers.h"

#include "kit/async/exception.h"
#include "kit/editor/model/editor.h"

namespace kit::editor {

// The cast gives null for a node that holds no text as well as for a null lookup, so callers need
// a single test.
TextNodePtr textNodeOf(const Document& document, const QString& nodeId) {
    return std::dynamic_pointer_cast<const TextNode>(document.nodeById(nodeId));
}

void insertTextInto(EditContext& context, CommandExecutor& executor, const QString& nodeId, int offset,
                    const AttributedText& text) {
    // An empty insertion returns before the lookup, so it neither logs nor throws, even for an
    // unknown id.
    if (text.isEmpty()) return;
    auto& document = context.document();
    const auto node = textNodeOf(document, nodeId);
    if (!node) throw StateError(QStringLiteral("No text node with the id %1").arg(nodeId));
    document.replaceNode(nodeId, node->copyTextNodeWith({}, node->text().insert(offset, text)));
    executor.logChange(documentEdit(std::make_shared<TextInsertionEvent>(nodeId, offset, text)));
}

void deleteTextFrom(EditContext& context, CommandExecutor& executor, const QString& nodeId, int start, int end) {
    if (end <= start) return;
    auto& document = context.document();
    const auto node = textNodeOf(document, nodeId);
    if (!node) throw StateError(QStringLiteral("No text node with the id %1").arg(nodeId));
    // Copied from the text before the cut, since the event has to carry what was removed. The end
    // is exclusive: in "Hello", 1 to 3 takes "el" and leaves "Hlo".
    const auto deleted = node->text().copyText(start, end);
    document.replaceNode(nodeId, node->copyTextNodeWith({}, node->text().removeRegion(start, end)));
    executor.logChange(documentEdit(std::make_shared<TextDeletedEvent>(nodeId, start, deleted)));
}

void replaceNodeInPlace(EditContext& context, CommandExecutor& executor, NodePtr node) {
    // The id is copied first because the move below empties the pointer.
    const QString id = node->id();
    context.document().replaceNode(id, std::move(node));
    executor.logChange(documentEdit(std::make_shared<NodeChangeEvent>(id)));
}

void insertNodeAt(EditContext& context, CommandExecutor& executor, int index, NodePtr node) {
    const QString id = node->id();
    context.document().insertNodeAt(index, std::move(node));
    executor.logChange(documentEdit(std::make_shared<NodeInsertedEvent>(id, index)));
}

void removeNode(EditContext& context, CommandExecutor& executor, const QString& nodeId) {
    // An event is logged only when the document hands a node back. The event keeps that node
    // alive, so its content can still be read after the removal.
    if (auto removed = context.document().deleteNode(nodeId))
        executor.logChange(documentEdit(std::make_shared<NodeRemovedEvent>(nodeId, std::move(removed))));
}

void changeSelection(EditContext& context, CommandExecutor& executor, std::optional<DocumentSelection> selection,
                     SelectionChangeType changeType, const QString& reason, bool notifyListeners) {
    auto& composer = context.composer();
    // A copy, not a reference: the event needs the old value after the composer has taken the new
    // one.
    const auto old = composer.selection();
    // Without this return an unchanged selection would still log an event, although the composer
    // itself ignores it.
    if (old == selection) return;
    composer.setSelectionWithReason(selection, reason, notifyListeners);
    executor.logChange(std::make_shared<SelectionChangeEvent>(old, std::move(selection), changeType, reason));
}

void changeComposingRegion(EditContext& context, CommandExecutor& executor, std::optional<DocumentRange> region) {
    auto& composer = context.composer();
    const auto old = composer.composingRegion();
    if (old == region) return;
    composer.setComposingRegion(region);
    executor.logChange(std::make_shared<ComposingRegionChangeEvent>(old, std::move(region)));
}

std::optional<DocumentPosition> caretOf(const DocumentComposer& composer) {
    const auto& selection = composer.selection();
    if (!selection || !selection->isCollapsed()) return std::nullopt;
    return selection->extent;
}

namespace {

bool isTextPosition(const DocumentPosition& p) { return std::holds_alternative<TextNodePosition>(p.nodePosition); }

bool isUpstreamEdge(const DocumentPosition& p) {
    const auto* u = std::get_if<UpstreamDownstreamNodePosition>(&p.nodePosition);
    return u && u->isUpstream();
}

DocumentPosition startOf(const DocumentNode& node) { return {node.id(), node.beginningPosition()}; }
DocumentPosition endOf(const DocumentNode& node) { return {node.id(), node.endPosition()}; }

}  // namespace

// Cuts the start, drops the nodes between, settles the end, then picks a caret from what is left.
// A missing end node throws before anything changes.
DocumentPosition deleteRange(EditContext& context, CommandExecutor& executor, const DocumentRange& unordered,
                             TextAffinity affinity) {
    auto& document = context.document();
    const auto range = document.normalizedRange(unordered.start, unordered.end);
    if (!range) throw StateError(QStringLiteral("Cannot delete %1: a node is not in the document").arg(unordered.describe()));
    const auto startNode = document.nodeById(range->start.nodeId);
    const auto endNode = document.nodeById(range->end.nodeId);
    const int startIndex = document.indexOfNode(startNode->id());

    // Text nodes keep their start node; a block is removed when the range covers its upstream edge.
    const bool startIsText = isTextPosition(range->start) && dynamic_cast<const TextNode*>(startNode.get());
    // A range from a block's upstream edge to that same edge covers nothing, so the block stays.
    // It also stays when the range starts at its downstream edge.
    const bool removeStartBlock = !startIsText && isUpstreamEdge(range->start) &&
                                  (startNode != endNode || !isUpstreamEdge(range->end));
    const int startOffset = range->start.textOffset().value_or(0);

    // Fetched before any removal. It lies ahead of the range, so it survives and can later locate
    // the gap a removed block leaves.
    NodePtr before = startIndex > 0 ? document.nodeAt(startIndex - 1) : nullptr;

    if (startNode == endNode) {
        if (startIsText) {
            // An end without a text offset falls back to the start offset, which deletes nothing.
            deleteTextFrom(context, executor, startNode->id(), startOffset, range->end.textOffset().value_or(startOffset));
            return {startNode->id(), TextNodePosition{startOffset, affinity}};
        }
        if (!removeStartBlock) return range->start;
    }

    // The start node's tail.
    if (startIsText && startNode != endNode) {
        const auto text = std::static_pointer_cast<const TextNode>(startNode);
        deleteTextFrom(context, executor, startNode->id(), startOffset, text->text().length());
    }
    // Every node after the start up to, not including, the end.
    const int endIndex = document.indexOfNode(endNode->id());
    // Ids are gathered first because each removal shifts the indexes of the nodes behind it.
    std::vector<QString> reached;
    for (int i = startIndex + 1; i < endIndex; ++i) reached.push_back(document.nodeAt(i)->id());
    if (removeStartBlock) removeNode(context, executor, startNode->id());
    for (const auto& id : reached) removeNode(context, executor, id);

    // The end node.
    NodePtr caretNode = startIsText || !removeStartBlock ? startNode : nullptr;
    if (startNode != endNode) {
        const auto endText = std::dynamic_pointer_cast<const TextNode>(endNode);
        if (endText && isTextPosition(range->end)) {
            const int endOffset = *range->end.textOffset();
            if (startIsText) {
                // Joins the end node's rest to the start node, whose text now ends at startOffset.
                // From offset 2 in "Hello" to offset 3 in "World", the start is cut to "He", the
                // rest is "ld" and the result is "Held". The rest is copied with its attributions
                // before its node goes.
                const auto rest = endText->text().copyText(endOffset);
                removeNode(context, executor, endNode->id());
                insertTextInto(context, executor, startNode->id(), startOffset, rest);
            } else {
                // After a block the end node stays and loses its head.
                deleteTextFrom(context, executor, endNode->id(), 0, endOffset);
                if (!caretNode) caretNode = document.nodeById(endNode->id());
            }
        } else if (!isUpstreamEdge(range->end)) {
            removeNode(context, executor, endNode->id());
        } else if (!caretNode) {
            caretNode = endNode;
        }
    }

    // Happens when the range covered every node, such as a lone block from edge to edge. A fresh
    // empty paragraph gives the caret somewhere to stand.
    if (document.isEmpty()) {
        auto paragraph = std::make_shared<ParagraphNode>(Editor::newNodeId(), AttributedText());
        insertNodeAt(context, executor, 0, paragraph);
        return startOf(*paragraph);
    }
    if (caretNode) {
        // startNode may be an outdated copy by now, but its id and startOffset still name the
        // right place in the node that replaced it.
        if (caretNode == startNode && startIsText) return {startNode->id(), TextNodePosition{startOffset, affinity}};
        if (caretNode == startNode) return range->start;
        return startOf(*caretNode);
    }
    // The start block went: beside it, upstream to the node before, else to the node after.
    const int nextIndex = before ? document.indexOfNode(before->id()) + 1 : 0;
    const NodePtr after = document.nodeAt(nextIndex);
    if ((affinity == TextAffinity::upstream && before) || !after) return endOf(*before);
    return startOf(*after);
}

void deleteExpandedSelection(EditContext& context, CommandExecutor& executor, TextAffinity affinity) {
    auto& composer = context.composer();
    const auto selection = composer.selection();
    if (!selection || selection->isCollapsed()) return;
    // Base and extent may come in either order, as deleteRange sorts them.
    const auto caret = deleteRange(context, executor, {selection->base, selection->extent}, affinity);
    changeSelection(context, executor, DocumentSelection::collapsed(caret), SelectionChangeType::deleteContent,
                    SelectionReason::userInteraction);
}

}  // namespace kit::editor
