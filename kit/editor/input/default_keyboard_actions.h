#pragma once

#include "kit/editor/input/keyboard_action.h"

#include <vector>

namespace kit::editor {

// The toolkit's keyboard actions for Linux. Unless told otherwise an action reacts to key-down
// and repeat events only. Ctrl is the command key: Ctrl+Left/Right move by word,
// Ctrl+Backspace/Delete delete a word, Ctrl+Shift+Backspace/Delete delete to the line's start or
// end. Enter is not here: the view hands a key no action took to the input client's newline
// action, so that the app's input client decides.
namespace DefaultKeyboardActions {
// Any event, also key-up: Ctrl held while interaction mode is off turns it on; otherwise, while
// it is on, it turns off. Passes the key on.
ExecutionInstruction toggleInteractionModeWhenCmdOrCtrlPressed(EditorViewContext&, const KeyEvent&);
ExecutionInstruction collapseSelectionWhenEscIsPressed(EditorViewContext&, const KeyEvent&);
ExecutionInstruction backspaceToUnIndentListItem(EditorViewContext&, const KeyEvent&);
ExecutionInstruction backspaceToClearParagraphBlockType(EditorViewContext&, const KeyEvent&);
ExecutionInstruction enterToInsertSoftNewline(EditorViewContext&, const KeyEvent&);
// Without a selection no key does anything here; the key goes on to the window (blocked).
ExecutionInstruction doNothingWhenThereIsNoSelection(EditorViewContext&, const KeyEvent&);
ExecutionInstruction scrollOnPageUpKeyPress(EditorViewContext&, const KeyEvent&);
ExecutionInstruction scrollOnPageDownKeyPress(EditorViewContext&, const KeyEvent&);
ExecutionInstruction moveUpAndDownWithArrowKeys(EditorViewContext&, const KeyEvent&);
ExecutionInstruction moveLeftAndRightWithArrowKeys(EditorViewContext&, const KeyEvent&);
ExecutionInstruction moveToLineStartWithHome(EditorViewContext&, const KeyEvent&);
ExecutionInstruction moveToLineEndWithEnd(EditorViewContext&, const KeyEvent&);
ExecutionInstruction tabToIndentListItem(EditorViewContext&, const KeyEvent&);
ExecutionInstruction shiftTabToUnIndentListItem(EditorViewContext&, const KeyEvent&);
ExecutionInstruction deleteToStartOfLineWithCtrlShiftBackspace(EditorViewContext&, const KeyEvent&);
ExecutionInstruction deleteToEndOfLineWithCtrlShiftDelete(EditorViewContext&, const KeyEvent&);
ExecutionInstruction deleteWordUpstreamWithCtrlBackspace(EditorViewContext&, const KeyEvent&);
ExecutionInstruction deleteUpstreamWithBackspace(EditorViewContext&, const KeyEvent&);
ExecutionInstruction deleteWordDownstreamWithCtrlDelete(EditorViewContext&, const KeyEvent&);
ExecutionInstruction deleteDownstreamWithDelete(EditorViewContext&, const KeyEvent&);

// The first group (interaction mode, Escape, Backspace at a block's start, soft newline).
std::vector<KeyboardAction> leading();
// The last group (no selection, paging, caret moves, indentation, deletion).
std::vector<KeyboardAction> trailing();
// leading() then trailing().
std::vector<KeyboardAction> defaults();
}  // namespace DefaultKeyboardActions

}  // namespace kit::editor
