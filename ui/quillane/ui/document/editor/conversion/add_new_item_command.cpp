/*
 * Puts a new empty line beside an existing one, either as a task line or as a plain paragraph. The
 * request handler wraps a request in a command; the command looks up the neighbours, picks the
 * kind of line, then runs the command that the `addNewTask` callback returns or inserts a
 * paragraph itself. The paragraph path logs its own change, while the task path logs nothing here.
 */
#include "ui/quillane/ui/document/editor/conversion/add_new_item_command.h"

#include "kit/async/exception.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_command.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

namespace quillane {

using namespace kit::editor;

QString AddNewItemRequest::describe() const {
    return QStringLiteral("AddNewItemRequest{nodeId: %1, afterNodeId: %2, beforeNodeId: %3}")
        .arg(nodeId, afterNodeId.value_or(QStringLiteral("null")), beforeNodeId.value_or(QStringLiteral("null")));
}

void AddNewItemCommand::execute(EditContext& context, CommandExecutor& executor) const {
    const auto& after = request_.afterNodeId;
    const auto& before = request_.beforeNodeId;
    if (!after && !before) return;
    MutableDocument& document = context.document();
    const QString anchorId = after ? *after : *before;
    const NodePtr anchor = document.nodeById(anchorId);
    if (!anchor) throw kit::StateError(QStringLiteral("No node with id %1 to add a line beside").arg(anchorId));

    const auto isTask = [](const NodePtr& node) { return dynamic_cast<const TaskItemNode*>(node.get()) != nullptr; };
    const NodePtr above = after ? document.nodeById(*after) : nullptr;
    const NodePtr below = before ? document.nodeById(*before) : nullptr;
    const bool abovePlainParagraph = above && above->blockType() && above->blockType()->id() == AttributionIds::paragraph;
    // With a heading above and a task below, the new line is a task; with a plain paragraph above
    // the same task, it is a paragraph. A `before` id that finds no node leaves `below` null, and
    // the cast then answers false.
    if (isTask(anchor) || (isTask(below) && !abovePlainParagraph)) {
        // Without a callback, or when it returns null, no line is added: there is no fallback to a
        // paragraph.
        if (addNewTask_)
            if (auto command = addNewTask_(request_.nodeId, after, before)) executor.executeCommand(std::move(command));
        return;
    }
    auto paragraph = std::make_shared<ParagraphNode>(request_.nodeId, AttributedText(),
                                                     NodeMetadata{{kBlockTypeKey, named(AttributionIds::paragraph)}});
    if (after) document.insertNodeAfter(anchorId, paragraph);
    else document.insertNodeBefore(anchorId, paragraph);
    // The index is read after the insertion, because the event reports where the new line now
    // stands.
    const int index = document.indexOfNode(request_.nodeId);
    executor.logChanges(enhanceWithOrigin({std::make_shared<DocumentEdit>(std::make_shared<NodeInsertedEvent>(request_.nodeId, index))},
                                          kAddNewItemCommandOrigin));
}

EditRequestHandler addNewItemRequestHandler(AddNewItemCommand::AddNewTask addNewTask) {
    return handlerFor<AddNewItemRequest>([addNewTask](Editor&, const AddNewItemRequest& request) {
        return std::make_shared<AddNewItemCommand>(request, addNewTask);
    });
}

}  // namespace quillane
