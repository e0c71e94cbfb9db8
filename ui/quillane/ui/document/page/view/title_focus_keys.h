#pragma once

// The keys that take the keyboard from a list's body back to its title: arrow up on the first
// line of the first node, and Backspace at the very start of the body.

#include "kit/editor/input/keyboard_action.h"

#include <functional>

namespace quillane {

// Arrow up (no modifier) with a collapsed caret on the first line of the first node: `onExit`
// (the start of the title), halted. Not while `menuOpen` says a menu of the editor's takes the arrows.
kit::editor::KeyboardAction arrowUpAtFirstLineMovesFocusToTitle(std::function<void()> onExit, std::function<bool()> menuOpen);

// Backspace (without Ctrl, Alt or Meta) with a collapsed caret at the start of the first node:
// offset 0 of a paragraph without a block type (a task line, a list item and a heading keep their
// own Backspace), or the upstream edge of a block. An empty first paragraph with lines after it
// is removed and the caret goes to the start of the next one; otherwise `onExit` (the end of the
// title). Halted in both cases.
kit::editor::KeyboardAction backspaceAtStartOfFirstNodeMovesFocusToEndOfTitle(std::function<void()> onExit);

}  // namespace quillane
