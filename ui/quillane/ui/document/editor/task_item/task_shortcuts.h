#pragma once

#include "kit/editor/input/keyboard_action.h"
#include "kit/editor/model/document_node.h"

#include <functional>

namespace kit::editor {
class Document;
class DocumentComposer;
class Editor;
}  // namespace kit::editor

namespace quillane {

inline const QString kTaskConvertedToParagraphOrigin = QStringLiteral("newLineToInsertNewTask()/task converted to paragraph");

// The newline of a task line, from Enter or the input method's newline action: an empty task
// line becomes a paragraph; inside the title the line splits, the rest becoming a new task; at
// either end a new empty task line goes below with the caret in it. False when the selection
// is not inside one task line (the newline is someone else's).
bool newLineToInsertNewTask(kit::editor::DocumentComposer& composer, const kit::editor::Document& document, kit::editor::Editor& editor);

// Enter or numpad Enter without modifiers, on key down or repeat: `newLineToInsertNewTask`.
kit::editor::ExecutionInstruction enterToInsertNewTask(kit::editor::EditorViewContext& context, const kit::editor::KeyEvent& event);

// Forward Delete in the line above a task line whose task has notes: `onDeleteTaskBelow` (which
// asks first) takes the key.
using DeleteTaskBelow = std::function<void(kit::editor::NodePtr node, kit::editor::NodePtr taskBelow)>;
kit::editor::ExecutionInstruction deleteAtEndOfNodeWithTaskBelow(kit::editor::EditorViewContext& context,
                                                                 const kit::editor::KeyEvent& event,
                                                                 const DeleteTaskBelow& onDeleteTaskBelow);

}  // namespace quillane
