/*
 * Watches finished edits for typed dashes at the start of a text line and turns them into a
 * divider. It finds the last document edit among the changes, goes on only if that edit inserted
 * text, and measures the dashes in the line as it now stands. It then sends one batch of requests
 * and, for a task line, reports the shortened title to the update handler.
 */
#include "ui/quillane/ui/document/editor/divider/divider_conversion_reaction.h"

#include "ui/quillane/ui/document/editor/commands/task_item_node_update_handler.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"

#include <typeinfo>

namespace quillane {

namespace {

// The length of the dashes that begin the text, or 0.
int matchedDashes(const QString& text) {
    static const QChar em(0x2014);
    if (text.startsWith(QStringLiteral("---"))) return 3;
    if (text.size() >= 2 && text[0] == em && text[1] == QLatin1Char('-')) return 2;
    // This pair must be the whole text, unlike the two forms above, which may be followed by
    // words.
    if (text.size() == 2 && text[0] == QLatin1Char('-') && text[1] == em) return 2;
    return 0;
}

}  // namespace

void DividerConversionReaction::react(kit::editor::EditContext& context, kit::editor::RequestDispatcher& requestDispatcher,
                                      const kit::editor::EditEvents& changes) {
    if (changes.size() < 2) return;
    const kit::editor::DocumentEdit* last = nullptr;
    // Searches backwards because selection or composing changes may follow the last document edit.
    for (auto it = changes.rbegin(); it != changes.rend() && !last; ++it) last = dynamic_cast<const kit::editor::DocumentEdit*>(it->get());
    if (!last || !dynamic_cast<const kit::editor::TextInsertionEvent*>(last->change().get())) return;
    auto& document = context.document();
    const auto node = document.nodeById(last->change()->nodeId());
    const auto* text = dynamic_cast<const kit::editor::TextNode*>(node.get());
    if (!text) return;
    const QString before = text->text().text();
    const int length = matchedDashes(before);
    if (length == 0) return;
    const int index = document.indexOfNode(node->id());
    // Deleting first leaves the line in place, so the index taken beforehand is still its own and
    // inserting there pushes it below the divider. "---milk" at index 2 gives a divider at 2 and
    // "milk" at 3.
    requestDispatcher.execute(kit::editor::EditRequests{
        std::make_shared<kit::editor::DeleteContentRequest>(
            kit::editor::DocumentRange{kit::editor::textPosition(node->id(), 0), kit::editor::textPosition(node->id(), length)}),
        std::make_shared<kit::editor::InsertNodeAtIndexRequest>(index, DividerNodeGenerator()(kit::editor::Editor::newNodeId())),
        std::make_shared<kit::editor::ChangeSelectionRequest>(kit::editor::DocumentSelection::collapsed(kit::editor::textPosition(node->id(), 0)),
                                                              kit::editor::SelectionChangeType::placeCaret,
                                                              kit::editor::SelectionReason::contentChange)});
    if (typeid(*node) == typeid(TaskItemNode) && taskUpdateHandler_) {
        // Uses the text captured before the batch: cutting 3 characters from "---milk" reports
        // "milk". The handler may be null, in which case nothing is reported.
        taskUpdateHandler_->onTitleChanged(static_cast<const TaskItemNode&>(*node).taskId(), before.mid(length));
    }
}

}  // namespace quillane
