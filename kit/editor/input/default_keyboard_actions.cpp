/*
 * Turns key events into editing operations, scrolling and interaction mode changes. An action
 * first checks the event's type, key and modifiers and answers continueExecution when they do not
 * fit; otherwise it calls the shared operations, the scroller or the editor. Some actions then
 * halt the key whatever came of it, others only if something changed, so that a later action may
 * still take it. The order of the lists therefore matters: the special cases for Backspace at a
 * block's start stand before plain deletion.
 */
#include "kit/editor/input/default_keyboard_actions.h"

#include "kit/editor/input/common_editor_operations.h"
#include "kit/editor/input/document_layout.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"

namespace kit::editor::DefaultKeyboardActions {

using EI = ExecutionInstruction;

namespace {

constexpr auto kCtrl = Qt::ControlModifier;
constexpr auto kShift = Qt::ShiftModifier;

// For actions that own the key only if they did something. Backspace at the start of a list item
// that cannot be unindented passes on this way and reaches deleteUpstreamWithBackspace.
EI handledIf(bool acted) { return acted ? EI::haltExecution : EI::continueExecution; }

// The caret at offset 0 of a node of class N, else null.
template <class N>
std::shared_ptr<const N> caretAtStartOf(EditorViewContext& context) {
    // A selection that is absent or expanded gives null, so Backspace over selected text is left
    // to the deletion actions. The cast also gives null for a node of another class.
    const auto& s = context.composer.selection();
    if (!s || !s->isCollapsed() || s->extent.textOffset() != 0) return nullptr;
    return std::dynamic_pointer_cast<const N>(context.document.nodeById(s->extent.nodeId));
}

// Matches one exact combination: with no modifiers asked for, Ctrl+Backspace or Shift+Backspace
// does not match. Actions that tolerate Shift test the modifiers themselves.
bool is(const KeyEvent& e, int key, Qt::KeyboardModifiers modifiers) {
    return e.isDownOrRepeat() && e.key == key && e.hasExactly(modifiers);
}

}  // namespace

EI toggleInteractionModeWhenCmdOrCtrlPressed(EditorViewContext& context, const KeyEvent& event) {
    // The second test counts the press of Ctrl itself, even if that event's modifiers do not
    // include Ctrl yet.
    const bool held = event.isPrimaryShortcutKeyPressed() || (event.type != KeyEventType::up && event.key == Qt::Key_Control);
    const bool on = context.composer.isInInteractionMode();
    // A request goes out only when the state differs, so key repeats while Ctrl is held do not
    // execute it again.
    if (held && !on) context.editor.execute(std::make_shared<const ChangeInteractionModeRequest>(true));
    else if (!held && on) context.editor.execute(std::make_shared<const ChangeInteractionModeRequest>(false));
    return EI::continueExecution;
}

EI collapseSelectionWhenEscIsPressed(EditorViewContext& context, const KeyEvent& event) {
    if (!is(event, Qt::Key_Escape, {})) return EI::continueExecution;
    return handledIf(context.commonOps.collapseSelection());
}

EI backspaceToUnIndentListItem(EditorViewContext& context, const KeyEvent& event) {
    if (!is(event, Qt::Key_Backspace, {}) || !caretAtStartOf<ListItemNode>(context)) return EI::continueExecution;
    return handledIf(context.commonOps.unindentListItem());
}

EI backspaceToClearParagraphBlockType(EditorViewContext& context, const KeyEvent& event) {
    // In a paragraph that is already plain the conversion changes nothing, so the key goes on to
    // ordinary deletion.
    if (!is(event, Qt::Key_Backspace, {}) || !caretAtStartOf<ParagraphNode>(context)) return EI::continueExecution;
    return handledIf(context.commonOps.convertToParagraph());
}

EI enterToInsertSoftNewline(EditorViewContext& context, const KeyEvent& event) {
    if (!event.isDownOrRepeat() || !event.isEnter() || !event.hasExactly(kShift)) return EI::continueExecution;
    return handledIf(context.commonOps.insertSoftNewline());
}

EI doNothingWhenThereIsNoSelection(EditorViewContext& context, const KeyEvent& event) {
    // Stands first in trailing(), so without a selection the paging actions do not run either,
    // while those of leading() have already had their turn. Key-up events pass.
    if (!event.isDownOrRepeat() || context.composer.selection()) return EI::continueExecution;
    return EI::blocked;
}

namespace {
// Shared by both paging keys: `direction` is -1 for up and 1 for down, so with a viewport 600 high
// Page Up scrolls by -600. The caret does not move. Without a scroller the key passes on.
EI page(EditorViewContext& context, const KeyEvent& event, int key, qreal direction) {
    if (!is(event, key, {}) || !context.scroller) return EI::continueExecution;
    context.scroller->scrollBy(direction * context.scroller->viewportHeight());
    return EI::haltExecution;
}
}  // namespace

EI scrollOnPageUpKeyPress(EditorViewContext& context, const KeyEvent& event) { return page(context, event, Qt::Key_PageUp, -1); }
EI scrollOnPageDownKeyPress(EditorViewContext& context, const KeyEvent& event) {
    return page(context, event, Qt::Key_PageDown, 1);
}

EI moveUpAndDownWithArrowKeys(EditorViewContext& context, const KeyEvent& event) {
    if (!event.isDownOrRepeat() || (event.key != Qt::Key_Up && event.key != Qt::Key_Down)) return EI::continueExecution;
    // Any modifier other than Shift leaves the key to others: Shift+Up expands the selection,
    // Ctrl+Up is not taken.
    if (event.modifiers & ~kShift) return EI::continueExecution;
    const bool expand = event.isShiftPressed();
    if (event.key == Qt::Key_Up) context.commonOps.moveCaretUp(expand);
    else context.commonOps.moveCaretDown(expand);
    // At the document's edge the key is still the editor's.
    return EI::haltExecution;
}

EI moveLeftAndRightWithArrowKeys(EditorViewContext& context, const KeyEvent& event) {
    if (!event.isDownOrRepeat() || (event.key != Qt::Key_Left && event.key != Qt::Key_Right)) return EI::continueExecution;
    // Shift and Ctrl combine: Ctrl+Shift+Left expands the selection by a word. With Alt the key
    // passes on.
    if (event.modifiers & ~(kShift | kCtrl)) return EI::continueExecution;
    const bool expand = event.isShiftPressed();
    const std::optional<MovementModifier> modifier =
        event.isControlPressed() ? std::optional(MovementModifier::word) : std::nullopt;
    if (event.key == Qt::Key_Left) context.commonOps.moveCaretUpstream(expand, modifier);
    else context.commonOps.moveCaretDownstream(expand, modifier);
    return EI::haltExecution;
}

EI moveToLineStartWithHome(EditorViewContext& context, const KeyEvent& event) {
    // Ctrl+Home is not taken here, only Home with or without Shift.
    if (!event.isDownOrRepeat() || event.key != Qt::Key_Home || (event.modifiers & ~kShift)) return EI::continueExecution;
    context.commonOps.moveCaretUpstream(event.isShiftPressed(), MovementModifier::line);
    return EI::haltExecution;
}

EI moveToLineEndWithEnd(EditorViewContext& context, const KeyEvent& event) {
    // The mirror of Home: the key is halted also when the caret already stands at the line's end.
    if (!event.isDownOrRepeat() || event.key != Qt::Key_End || (event.modifiers & ~kShift)) return EI::continueExecution;
    context.commonOps.moveCaretDownstream(event.isShiftPressed(), MovementModifier::line);
    return EI::haltExecution;
}

EI tabToIndentListItem(EditorViewContext& context, const KeyEvent& event) {
    // Tab is taken only if an item was indented; elsewhere it goes on to whoever handles it next.
    if (!is(event, Qt::Key_Tab, {})) return EI::continueExecution;
    return handledIf(context.commonOps.indentListItem());
}

EI shiftTabToUnIndentListItem(EditorViewContext& context, const KeyEvent& event) {
    // Qt reports Shift+Tab as Backtab.
    if (!is(event, Qt::Key_Backtab, kShift) && !is(event, Qt::Key_Tab, kShift)) return EI::continueExecution;
    return handledIf(context.commonOps.unindentListItem());
}

EI deleteToStartOfLineWithCtrlShiftBackspace(EditorViewContext& context, const KeyEvent& event) {
    // If nothing was deleted the key passes on, but no later Backspace action picks it up: one
    // wants Ctrl alone, the other no Ctrl at all.
    if (!is(event, Qt::Key_Backspace, kCtrl | kShift)) return EI::continueExecution;
    return handledIf(context.commonOps.deleteUpstream(MovementModifier::line));
}

EI deleteToEndOfLineWithCtrlShiftDelete(EditorViewContext& context, const KeyEvent& event) {
    if (!is(event, Qt::Key_Delete, kCtrl | kShift)) return EI::continueExecution;
    return handledIf(context.commonOps.deleteDownstream(MovementModifier::line));
}

EI deleteWordUpstreamWithCtrlBackspace(EditorViewContext& context, const KeyEvent& event) {
    if (!is(event, Qt::Key_Backspace, kCtrl)) return EI::continueExecution;
    // The result is dropped on purpose of the halt below: at the document's start, with nothing to
    // delete, the key still ends here.
    context.commonOps.deleteUpstream(MovementModifier::word);
    return EI::haltExecution;
}

EI deleteUpstreamWithBackspace(EditorViewContext& context, const KeyEvent& event) {
    // Shift+Backspace deletes like Backspace. This halts in every case it matches, so any more
    // specific Backspace action has to run earlier.
    if (!event.isDownOrRepeat() || event.key != Qt::Key_Backspace || (event.modifiers & ~kShift)) return EI::continueExecution;
    context.commonOps.deleteUpstream();
    return EI::haltExecution;
}

EI deleteWordDownstreamWithCtrlDelete(EditorViewContext& context, const KeyEvent& event) {
    if (!is(event, Qt::Key_Delete, kCtrl)) return EI::continueExecution;
    context.commonOps.deleteDownstream(MovementModifier::word);
    return EI::haltExecution;
}

EI deleteDownstreamWithDelete(EditorViewContext& context, const KeyEvent& event) {
    // Shift+Delete deletes forward like Delete; with Ctrl the actions above apply instead.
    if (!event.isDownOrRepeat() || event.key != Qt::Key_Delete || (event.modifiers & ~kShift)) return EI::continueExecution;
    context.commonOps.deleteDownstream();
    return EI::haltExecution;
}

// Both Backspace actions must come before those of trailing(): deleteUpstreamWithBackspace halts
// the key, and after it a list item would never be unindented by Backspace.
std::vector<KeyboardAction> leading() {
    return {toggleInteractionModeWhenCmdOrCtrlPressed, collapseSelectionWhenEscIsPressed, backspaceToUnIndentListItem,
            backspaceToClearParagraphBlockType, enterToInsertSoftNewline};
}

// The check for a missing selection has to stay first, as it blocks the key for the rest of this
// group.
std::vector<KeyboardAction> trailing() {
    return {doNothingWhenThereIsNoSelection,
            scrollOnPageUpKeyPress,
            scrollOnPageDownKeyPress,
            moveUpAndDownWithArrowKeys,
            moveLeftAndRightWithArrowKeys,
            moveToLineStartWithHome,
            moveToLineEndWithEnd,
            tabToIndentListItem,
            shiftTabToUnIndentListItem,
            deleteToStartOfLineWithCtrlShiftBackspace,
            deleteToEndOfLineWithCtrlShiftDelete,
            deleteWordUpstreamWithCtrlBackspace,
            deleteUpstreamWithBackspace,
            deleteWordDownstreamWithCtrlDelete,
            deleteDownstreamWithDelete};
}

std::vector<KeyboardAction> defaults() {
    auto all = leading();
    // The loop keeps the temporary vector from trailing() alive until it ends, so its elements can
    // be moved out.
    for (auto& a : trailing()) all.push_back(std::move(a));
    return all;
}

}  // namespace kit::editor::DefaultKeyboardActions
