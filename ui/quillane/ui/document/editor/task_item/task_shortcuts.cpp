/*
 * Handles Enter and forward Delete around task lines by reading the composer's selection and
 * looking up the line that holds its extent. The newline function turns the caret's place into
 * editor requests, and its bool tells the Enter handler whether to halt the key or pass it on. The
 * Delete handler changes nothing itself and hands both lines to the callback.
 */
#include "ui/quillane/ui/document/editor/task_item/task_shortcuts.h"

#include "kit/editor/model/document.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/selection_requests.h"
#include "ui/quillane/business_logic/document/models/block_type.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_request.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_requests.h"

namespace quillane {

using namespace kit::editor;

bool newLineToInsertNewTask(DocumentComposer& composer, const kit::editor::Document& document, Editor& editor) {
    const auto selection = composer.selection();
    if (!selection || selection->base.nodeId != selection->extent.nodeId) return false;
    const auto line = std::dynamic_pointer_cast<const TaskItemNode>(document.nodeById(selection->extent.nodeId));
    if (!line) return false;
    // Tested before the offset, because an empty title has no inside to split and would otherwise
    // get another empty task line below it.
    if (line->isEmpty()) {
        editor.execute(std::make_shared<ConvertNodeRequest>(line->id(), BlockType::paragraph, std::nullopt, kTaskConvertedToParagraphOrigin));
        return true;
    }
    const int offset = selection->extent.textOffset().value_or(0);
    const int length = line->text().length();
    // In "Call", offset 2 splits the title, while 0 and 4 go on to the new line below.
    if (offset > 0 && offset < length) {
        editor.execute(std::make_shared<SplitExistingTaskItemNodeRequest>(line->id(), offset));
        return true;
    }
    // The id is made up front because the caret request has to name the line that the first
    // request creates; the add must therefore run before the collapse.
    const QString newNodeId = Editor::newNodeId();
    editor.execute(EditRequests{std::make_shared<AddNewTaskRequest>(newNodeId, line->id()),
                                std::make_shared<ClearComposingRegionRequest>(),
                                std::make_shared<CollapseSelectionRequest>(DocumentSelection::collapsed(textPosition(newNodeId, 0)))});
    return true;
}

ExecutionInstruction enterToInsertNewTask(EditorViewContext& context, const KeyEvent& event) {
    // The keypad modifier is not in this mask, so numpad Enter gets through.
    const auto held = Qt::MetaModifier | Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    if (!event.isDownOrRepeat() || (event.modifiers & held) || !event.isEnter()) return ExecutionInstruction::continueExecution;
    return newLineToInsertNewTask(context.composer, context.document, context.editor) ? ExecutionInstruction::haltExecution
                                                                                      : ExecutionInstruction::continueExecution;
}

ExecutionInstruction deleteAtEndOfNodeWithTaskBelow(EditorViewContext& context, const KeyEvent& event,
                                                    const DeleteTaskBelow& onDeleteTaskBelow) {
    if (!event.isDownOrRepeat() || event.key != Qt::Key_Delete) return ExecutionInstruction::continueExecution;
    const auto selection = context.composer.selection();
    if (!selection) return ExecutionInstruction::continueExecution;
    const NodePtr node = context.document.nodeById(selection->extent.nodeId);
    if (!node) return ExecutionInstruction::continueExecution;
    const NodePtr below = context.document.nodeAfter(node->id());
    // With no line below, the cast of a null pointer gives null and the key passes on.
    const auto* task = dynamic_cast<const TaskItemNode*>(below.get());
    if (!task || !task->hasContent()) return ExecutionInstruction::continueExecution;
    if (onDeleteTaskBelow) onDeleteTaskBelow(node, below);
    return ExecutionInstruction::haltExecution;
}

}  // namespace quillane
