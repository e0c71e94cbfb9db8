#pragma once

#include "kit/editor/input/keyboard_action.h"

namespace quillane {

// The format keys of the editor: Ctrl+B bold, Ctrl+I italics, Ctrl+Shift+X strikethrough, with
// exactly those modifiers. With a caret they toggle the style of what is typed next, with a
// selection the attribution over it; a matching key (or its repeat) is used up.
kit::editor::ExecutionInstruction cmdBToToggleBold(kit::editor::EditorViewContext& context, const kit::editor::KeyEvent& event);
kit::editor::ExecutionInstruction cmdIToToggleItalics(kit::editor::EditorViewContext& context, const kit::editor::KeyEvent& event);
kit::editor::ExecutionInstruction cmdShiftXToToggleStrikethrough(kit::editor::EditorViewContext& context,
                                                                 const kit::editor::KeyEvent& event);

}  // namespace quillane
