/*
 * Builds two keyboard actions that let the caret leave the body for the title. Both first filter
 * the key and its modifiers, then ask a shared helper for the first node, which it yields only
 * when a collapsed caret is in it. Whatever fails a test returns `continueExecution` with nothing
 * changed, so other handlers can still take the key. Arrow up then depends on the laid-out text,
 * Backspace on the node's kind and content. Only Backspace may edit the document, and when it does
 * it doesn't call `onExit`.
 */
#include "ui/quillane/ui/document/page/view/title_focus_keys.h"

#include "kit/editor/input/document_layout.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"

#include <variant>

namespace quillane {

using namespace kit::editor;

namespace {

// Shift is left out because the two actions differ on it: arrow up adds it to the mask, while
// Backspace works with Shift held.
constexpr auto kHeld = Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier;

// The first node when the caret is collapsed in it.
NodePtr firstNodeWithCaret(const EditorViewContext& context) {
    const auto& selection = context.composer.selection();
    // The selection is optional and is tested before it is read; the empty document is ruled out
    // before its first node is asked for.
    if (!selection || !selection->isCollapsed() || context.document.isEmpty()) return nullptr;
    NodePtr first = context.document.firstNode();
    return selection->extent.nodeId == first->id() ? first : nullptr;
}

bool isPlainParagraph(const DocumentNode& node) {
    if (!dynamic_cast<const ParagraphNode*>(&node)) return false;
    const auto type = node.blockType();
    // No block type and an explicit paragraph type both count as plain. A quote is a paragraph
    // node too, but its block type turns it down here.
    return !type || type->id() == AttributionIds::paragraph;
}

}  // namespace

// The action owns both callbacks, so whatever they capture must live as long as the action.
// `menuOpen` may be empty, which counts as no menu; `onExit` is called unchecked and must be set.
KeyboardAction arrowUpAtFirstLineMovesFocusToTitle(std::function<void()> onExit, std::function<bool()> menuOpen) {
    return [onExit = std::move(onExit), menuOpen = std::move(menuOpen)](EditorViewContext& context, const KeyEvent& key) {
        if (!key.isDownOrRepeat() || key.key != Qt::Key_Up || (key.modifiers & (kHeld | Qt::ShiftModifier)) || (menuOpen && menuOpen()))
            return ExecutionInstruction::continueExecution;
        const NodePtr first = firstNodeWithCaret(context);
        if (!first) return ExecutionInstruction::continueExecution;
        const std::optional<int> offset = context.composer.selection()->extent.textOffset();
        const auto* component = context.documentLayout().componentByNodeId(first->id());
        const auto* text = component ? component->textLayout() : nullptr;
        // A position one line up means the caret can still move within this node. Without an
        // offset or a text layout, as on a divider, the node counts as a single line and the key
        // exits.
        if (offset && text && text->getPositionOneLineUp(*offset)) return ExecutionInstruction::continueExecution;
        onExit();
        return ExecutionInstruction::haltExecution;
    };
}

KeyboardAction backspaceAtStartOfFirstNodeMovesFocusToEndOfTitle(std::function<void()> onExit) {
    return [onExit = std::move(onExit)](EditorViewContext& context, const KeyEvent& key) {
        if (!key.isDownOrRepeat() || key.key != Qt::Key_Backspace || (key.modifiers & kHeld)) return ExecutionInstruction::continueExecution;
        const NodePtr first = firstNodeWithCaret(context);
        if (!first) return ExecutionInstruction::continueExecution;
        const NodePosition& position = context.composer.selection()->extent.nodePosition;
        const auto* text = dynamic_cast<const TextNode*>(first.get());
        if (const auto* at = std::get_if<TextNodePosition>(&position)) {
            // Both conditions matter: offset 2 in "Hello" is an ordinary deletion, and offset 0 of
            // a quote belongs to the quote's own Backspace.
            if (at->offset != 0 || !isPlainParagraph(*first)) return ExecutionInstruction::continueExecution;
        } else if (!std::get<UpstreamDownstreamNodePosition>(position).isUpstream()) {
            return ExecutionInstruction::continueExecution;
        }
        // Three cases exit: a node without text, a first line with text, and an empty line that is
        // the only node. The last keeps the body from losing its sole line and guarantees that
        // index 1 exists below.
        if (!text || !text->text().text().isEmpty() || context.document.nodeCount() == 1) {
            onExit();
            return ExecutionInstruction::haltExecution;
        }
        // An empty first line with lines after it goes; the caret to the start of the next one.
        const NodePtr next = context.document.nodeAt(1);
        // `next` is fetched before the deletion, which shifts the indexes. Both requests go in one
        // call, so the caret doesn't stay in the removed node: with an empty "a" before "b", it
        // ends at b:0, and before a divider at its upstream edge.
        context.editor.execute(EditRequests{
            std::make_shared<DeleteNodeRequest>(first->id()),
            std::make_shared<CollapseSelectionRequest>(DocumentSelection::collapsed(DocumentPosition{next->id(), next->beginningPosition()})),
        });
        return ExecutionInstruction::haltExecution;
    };
}

}  // namespace quillane
