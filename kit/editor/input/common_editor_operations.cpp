/*
 * Turns editing commands such as caret moves, deletions and style toggles into requests for the
 * editor. A command typically copies the current selection, picks a case from the node and offset
 * at its extent, asks the layout for a target where one is needed, and passes a request to the
 * editor. Plain caret moves end in moveSelectionTo, and deletions by modifier end in deleteRange.
 * The result is false when nothing was issued, for example without a selection, and true once a
 * request was sent or the composer's styles were toggled.
 */
#include "kit/editor/input/common_editor_operations.h"

#include "kit/editor/input/document_layout.h"
#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/newline_requests.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/model/text_requests.h"

namespace kit::editor {

namespace {

// R has to be named by the caller, while the argument types are deduced and forwarded to its
// constructor. The pointee is const, so a request can't be altered through the returned pointer.
template <class R, class... A>
EditRequestPtr request(A&&... args) {
    return std::make_shared<const R>(std::forward<A>(args)...);
}

// Marks the change as a user interaction, so use it just for selection changes that come from a
// user command.
EditRequestPtr selectionRequest(DocumentSelection selection, SelectionChangeType type) {
    return request<ChangeSelectionRequest>(std::move(selection), type, SelectionReason::userInteraction);
}

}  // namespace

// The layout is given as a function that is stored here and not called, so no layout has to exist
// yet at construction.
CommonEditorOperations::CommonEditorOperations(Editor& editor, std::function<const DocumentLayout&()> documentLayoutResolver)
    : editor_(editor), layout_(std::move(documentLayoutResolver)) {}

std::optional<DocumentSelection> CommonEditorOperations::selection() const { return editor_.composer().selection(); }

// Expanding keeps the base and moves the extent: with base 2 and extent 5, a move to 6 gives 2 to
// 6, or a caret at 6 without expand. An unchanged selection sends no request and returns false.
bool CommonEditorOperations::moveSelectionTo(const DocumentPosition& position, bool expand) {
    const auto current = selection();
    if (!current) return false;
    DocumentSelection next = expand ? DocumentSelection{current->base, position} : DocumentSelection::collapsed(position);
    if (next == *current) return false;
    editor_.execute(selectionRequest(next, expand ? SelectionChangeType::expandSelection : SelectionChangeType::pushCaret));
    return true;
}

bool CommonEditorOperations::moveCaretUpstream(bool expand, std::optional<MovementModifier> modifier) {
    const auto current = selection();
    if (!current) return false;
    if (!expand && !current->isCollapsed()) {
        // An expanded selection collapses to its upstream end.
        const auto range = editor_.document().normalizedRange(current->base, current->extent);
        // The base may lie after the extent, hence the normalized range: base 7 and extent 3 give
        // a caret at 3. The modifier plays no part here.
        return range && moveSelectionTo(range->start, false);
    }
    const auto target = layout().positionLeft(current->extent, modifier);
    return target && moveSelectionTo(*target, expand);
}

bool CommonEditorOperations::moveCaretDownstream(bool expand, std::optional<MovementModifier> modifier) {
    const auto current = selection();
    if (!current) return false;
    // As in the upstream case, but the caret lands on the later end: base 7 and extent 3 collapse
    // to 7.
    if (!expand && !current->isCollapsed()) {
        const auto range = editor_.document().normalizedRange(current->base, current->extent);
        return range && moveSelectionTo(range->end, false);
    }
    const auto target = layout().positionRight(current->extent, modifier);
    return target && moveSelectionTo(*target, expand);
}

// Unlike the sideways moves, this starts from the extent even when an expanded selection is about
// to collapse.
bool CommonEditorOperations::moveCaretUp(bool expand) {
    const auto current = selection();
    if (!current) return false;
    auto target = layout().positionAbove(current->extent);
    // On the first line the caret goes to the start of the document.
    if (!target) target = layout().firstSelectablePosition();
    return target && moveSelectionTo(*target, expand);
}

bool CommonEditorOperations::moveCaretDown(bool expand) {
    const auto current = selection();
    if (!current) return false;
    auto target = layout().positionBelow(current->extent);
    // On the last line the caret goes to the end of the document. If it is already there,
    // moveSelectionTo returns false.
    if (!target) target = layout().lastSelectablePosition();
    return target && moveSelectionTo(*target, expand);
}

// Collapses onto the extent, whatever the direction: base 6 and extent 2 leave the caret at 2.
bool CommonEditorOperations::collapseSelection() {
    const auto current = selection();
    if (!current || current->isCollapsed()) return false;
    editor_.execute(selectionRequest(DocumentSelection::collapsed(current->extent), SelectionChangeType::collapseSelection));
    return true;
}

bool CommonEditorOperations::selectAll() {
    const auto first = layout().firstSelectablePosition();
    const auto last = layout().lastSelectablePosition();
    if (!first || !last) return false;
    const DocumentSelection all{*first, *last};
    // No selection compares unequal to a full one, so this command also works without a current
    // selection. A backward selection of everything differs too and is replaced by the forward
    // one.
    if (selection() == all) return false;
    editor_.execute(selectionRequest(all, SelectionChangeType::expandSelection));
    return true;
}

bool CommonEditorOperations::insertPlainText(const QString& text) {
    if (!selection() || text.isEmpty()) return false;
    editor_.execute(request<InsertPlainTextAtCaretRequest>(text));
    return true;
}

bool CommonEditorOperations::insertSoftNewline() {
    if (!selection()) return false;
    editor_.execute(request<InsertSoftNewlineAtCaretRequest>());
    return true;
}

bool CommonEditorOperations::insertBlockLevelNewline() {
    if (!selection()) return false;
    // The id for the new node is made here and travels inside the request.
    editor_.execute(request<InsertNewlineAtCaretRequest>(Editor::newNodeId()));
    return true;
}

// Both requests go in one execute call, deletion first. The caret must therefore be a position
// that still exists afterwards, so callers pass the earlier end: deleting 3 to 8 leaves it at 3.
bool CommonEditorOperations::deleteRange(const DocumentPosition& from, const DocumentPosition& to, const DocumentPosition& caret) {
    editor_.execute({request<DeleteContentRequest>(DocumentRange{from, to}),
                     selectionRequest(DocumentSelection::collapsed(caret), SelectionChangeType::deleteContent)});
    return true;
}

bool CommonEditorOperations::deleteUpstream(std::optional<MovementModifier> modifier) {
    const auto current = selection();
    if (!current) return false;
    if (!current->isCollapsed()) {
        editor_.execute(request<DeleteSelectionRequest>(TextAffinity::upstream));
        return true;
    }
    const auto node = editor_.document().nodeById(current->extent.nodeId);
    if (!node) return false;
    const auto offset = current->extent.textOffset();
    if (!offset) {
        // On a block's downstream edge Backspace removes the block.
        const auto* edge = std::get_if<UpstreamDownstreamNodePosition>(&current->extent.nodePosition);
        // Where the block can't be removed from this position, the key just moves the caret.
        if (!edge || edge->isUpstream() || !node->isDeletable()) return moveCaretUpstream();
        editor_.execute(request<DeleteNodeRequest>(node->id()));
        return true;
    }
    // Tested before the modifier, because at offset 0 there is no text to the left in this node,
    // whatever the unit of deletion.
    if (*offset == 0) {
        editor_.execute(request<DeleteUpstreamAtBeginningOfNodeRequest>(node));
        return true;
    }
    if (!modifier) {
        editor_.execute(request<DeleteUpstreamCharacterRequest>());
        return true;
    }
    // With a modifier the layout component decides how far the deletion reaches. A missing
    // component, no target or an unchanged position returns false, which avoids deleting an empty
    // range.
    const auto* component = layout().componentByNodeId(node->id());
    const auto target = component ? component->movePositionLeft(current->extent.nodePosition, modifier) : std::nullopt;
    if (!target || *target == current->extent.nodePosition) return false;
    const DocumentPosition from{node->id(), *target};
    return deleteRange(from, current->extent, from);
}

bool CommonEditorOperations::deleteDownstream(std::optional<MovementModifier> modifier) {
    const auto current = selection();
    if (!current) return false;
    if (!current->isCollapsed()) {
        editor_.execute(request<DeleteSelectionRequest>(TextAffinity::downstream));
        return true;
    }
    const auto& document = editor_.document();
    const auto node = std::dynamic_pointer_cast<const TextNode>(document.nodeById(current->extent.nodeId));
    const auto offset = current->extent.textOffset();
    // The cast also yields null for a missing node. Outside text the key deletes nothing and moves
    // the caret.
    if (!node || !offset) return moveCaretDownstream();
    // At the end of the text the following node is the target: text is merged into this one,
    // another deletable node is removed whole, and otherwise nothing happens.
    if (*offset >= node->text().length()) {
        const auto next = document.nodeAfter(node->id());
        if (!next) return false;
        if (std::dynamic_pointer_cast<const TextNode>(next)) {
            editor_.execute(request<CombineParagraphsRequest>(node->id(), next->id()));
        } else if (next->isDeletable()) {
            editor_.execute(request<DeleteNodeRequest>(next->id()));
        } else {
            return false;
        }
        return true;
    }
    if (!modifier) {
        editor_.execute(request<DeleteDownstreamCharacterRequest>());
        return true;
    }
    const auto* component = layout().componentByNodeId(node->id());
    const auto target = component ? component->movePositionRight(current->extent.nodePosition, modifier) : std::nullopt;
    if (!target || *target == current->extent.nodePosition) return false;
    // The caret stays at the extent, which is the start of the deleted range.
    return deleteRange(current->extent, DocumentPosition{node->id(), *target}, current->extent);
}

bool CommonEditorOperations::toggleAttributions(const AttributionSet& attributions) {
    const auto current = selection();
    if (!current) return false;
    // With just a caret there is no text to restyle, so the toggles go to the composer and no
    // request is sent.
    if (current->isCollapsed()) {
        auto& composer = editor_.composer();
        for (const auto& a : attributions) composer.toggleStyle(a);
        return true;
    }
    const auto range = editor_.document().normalizedRange(current->base, current->extent);
    if (!range) return false;
    editor_.execute(request<ToggleTextAttributionsRequest>(*range, attributions));
    return true;
}

bool CommonEditorOperations::indentListItem() {
    const auto current = selection();
    if (!current) return false;
    // The node at the extent alone decides, even if the selection spans several. The cast fails
    // for a missing node as well as for another type.
    if (!std::dynamic_pointer_cast<const ListItemNode>(editor_.document().nodeById(current->extent.nodeId))) return false;
    editor_.execute(request<IndentListItemRequest>(current->extent.nodeId));
    return true;
}

bool CommonEditorOperations::unindentListItem() {
    const auto current = selection();
    if (!current) return false;
    if (!std::dynamic_pointer_cast<const ListItemNode>(editor_.document().nodeById(current->extent.nodeId))) return false;
    editor_.execute(request<UnindentListItemRequest>(current->extent.nodeId));
    return true;
}

bool CommonEditorOperations::convertToParagraph() {
    const auto current = selection();
    if (!current) return false;
    const auto node = std::dynamic_pointer_cast<const ParagraphNode>(editor_.document().nodeById(current->extent.nodeId));
    if (!node) return false;
    const auto type = node->blockType();
    // A node without a block type is treated like one that is already a paragraph: no request, and
    // false.
    if (!type || type->id() == AttributionIds::paragraph) return false;
    editor_.execute(request<ConvertTextNodeToParagraphRequest>(node->id()));
    return true;
}

}  // namespace kit::editor
