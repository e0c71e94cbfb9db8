/*
 * Reacts to the events a transaction logged in two ways: one reaction calls the page's task
 * callbacks, the other two send follow-up requests through the dispatcher. They meet in the delete
 * path, where the empty-line reaction only requests deletions and the task callback follows from
 * the events those requests log. Both selection reactions start from a logged selection change but
 * read the selection from the composer, so they act on its present state and not on the one in the
 * event. Page callbacks may be unset, and each is tested before it is called.
 */
#include "ui/quillane/ui/document/editor/task_item/task_reactions.h"

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/edit_event.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/selection_requests.h"
#include "ui/quillane/ui/document/editor/commands/editor_events.h"
#include "ui/quillane/ui/document/editor/conversion/conversion_events.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_requests.h"

#include <algorithm>

namespace quillane {

using namespace kit::editor;

namespace {

// Gives null both for a node of another kind and for a draft, so one test at the call site skips
// the two. The pointer does not own the line: it is good only while the caller's NodePtr holds it.
const TaskItemNode* storedTaskLine(const NodePtr& node) {
    const auto* line = dynamic_cast<const TaskItemNode*>(node.get());
    return line && !line->draft() ? line : nullptr;
}

// The tag of the document's set of empty task lines.
const char kEmptyTaskLines = 0;

bool isEmptyTaskLine(const DocumentNode& node) {
    const auto* line = dynamic_cast<const TaskItemNode*>(&node);
    return line && line->isEmpty();
}

bool hasSelectionChange(const EditEvents& changes) {
    return std::any_of(changes.begin(), changes.end(),
                       [](const EditEventPtr& event) { return dynamic_cast<const SelectionChangeEvent*>(event.get()) != nullptr; });
}

}  // namespace

void TaskEditReaction::react(EditContext& context, RequestDispatcher&, const EditEvents& changes) {
    const ZynDocumentEditorIntegrations& page = *integrations_;
    auto deleteTask = [&page](const QString& taskId, const QString& origin) {
        if (page.deleteTask) page.deleteTask(taskId, origin);
    };
    for (const auto& event : changes) {
        const auto* edit = dynamic_cast<const DocumentEdit*>(event.get());
        if (!edit) continue;
        const DocumentChange* change = edit->change().get();
        // The chain stops at the first match, and a dynamic_cast to a base also matches its
        // derived types, so a more specific event has to be tested before a more general one.
        if (const auto* e = dynamic_cast<const SublistConvertedToTaskEvent*>(change)) {
            if (page.convertSublistToTask) page.convertSublistToTask(e->conversionOrigin(), e->sublistId(), e->taskId());
        } else if (const auto* e = dynamic_cast<const TaskMovedToAnotherDocumentEvent*>(change)) {
            if (page.moveTaskToOtherDocument) page.moveTaskToOtherDocument(DocumentIdentifier::document(e->targetDocumentId()), e->taskId(), std::nullopt);
        } else if (const auto* e = dynamic_cast<const TaskRemovedEvent*>(change)) {
            if (page.disconnectTask) page.disconnectTask(e->taskId());
        } else if (dynamic_cast<const NodeConvertedToTaskEvent*>(change)) {
            // The event names the line only by id, so the line is taken from the document as it is
            // now; if it is gone or no longer a task line, nothing is reported.
            const auto line = std::dynamic_pointer_cast<const TaskItemNode>(context.document().nodeById(change->nodeId()));
            if (line && page.onTaskCreated) page.onTaskCreated(line);
        } else if (const auto* e = dynamic_cast<const TaskConvertedToSublistEvent*>(change)) {
            if (page.convertTaskToSublist) page.convertTaskToSublist(e->conversionOrigin(), e->sublistId(), e->taskId());
        } else if (const auto* e = dynamic_cast<const TaskDeletedEvent*>(change)) {
            // The removed line comes from the event, because the document can no longer be asked
            // for it.
            if (const auto* line = storedTaskLine(e->removedNode())) deleteTask(line->taskId(), e->deletionOrigin());
        } else if (dynamic_cast<const NodeRemovedWithoutSideEffectsEvent*>(change)) {
            // The line went because the remote content no longer holds it.
        } else if (const auto* e = dynamic_cast<const NodeRemovedEvent*>(change)) {
            if (const auto* line = storedTaskLine(e->removedNode())) deleteTask(line->taskId(), QStringLiteral("deleteTaskReaction - IME"));
        } else if (const auto* e = dynamic_cast<const TaskConvertedToNodeEvent*>(change)) {
            // The draft flag and the task id are read from the event here, since the node under
            // that id is no longer the task line.
            if (!e->draft()) deleteTask(e->taskId(), e->conversionOrigin());
        }
    }
}

void MaybeDeleteEmptyTasksOutsideSelectionReaction::react(EditContext& context, RequestDispatcher& dispatcher, const EditEvents& changes) {
    const MutableDocument& document = context.document();
    if (!hasSelectionChange(changes) || document.nodeCount() <= 1) return;
    const auto selection = context.composer().selection();
    if (!selection) return;
    int from = document.indexOfNode(selection->base.nodeId);
    int to = document.indexOfNode(selection->extent.nodeId);
    // A selection made upwards has its base below its extent: base at 5 and extent at 2 give the
    // range 2 to 5.
    if (from > to) std::swap(from, to);
    // The empty task lines are kept by the document as it changes: a key typed into a long list
    // reads only them.
    std::vector<std::pair<int, QString>> empty;
    // The set is identified by the address of the constant; its value is not read.
    for (const QString& id : document.idsOfNodesWhere(&kEmptyTaskLines, isEmptyTaskLine)) {
        const int index = document.indexOfNode(id);
        if (from >= 0 && index >= from && index <= to) continue;
        empty.emplace_back(index, id);
    }
    // Pairs compare by index first, so the deletions run from top to bottom whatever order the ids
    // came in.
    std::sort(empty.begin(), empty.end());
    EditRequests deletions;
    for (const auto& [index, id] : empty) {
        // The indices still hold because this loop only collects requests, and the cast holds
        // because the set's predicate accepts task lines alone.
        const auto& line = static_cast<const TaskItemNode&>(*document.nodeAt(index));
        if (!integrations_->isCurrentUser(line.authorId())) continue;
        deletions.push_back(std::make_shared<DeleteTaskRequest>(id, kMaybeDeleteEmptyTasksOrigin));
    }
    if (!deletions.empty()) dispatcher.execute(deletions);
}

void MaybeExtendSelectionOverMultipleTasksReaction::react(EditContext& context, RequestDispatcher& dispatcher, const EditEvents& changes) {
    if (!hasSelectionChange(changes)) return;
    const auto selection = context.composer().selection();
    // A caret or a selection inside one line is left as it is, so part of a title can still be
    // selected.
    if (!selection || selection->base.nodeId == selection->extent.nodeId) return;
    const MutableDocument& document = context.document();
    const NodePtr baseNode = document.nodeById(selection->base.nodeId);
    const NodePtr extentNode = document.nodeById(selection->extent.nodeId);
    if (!baseNode || !extentNode) return;
    const int b = document.indexOfNode(baseNode->id());
    const int e = document.indexOfNode(extentNode->id());
    DocumentSelection extended = *selection;
    if (const auto* line = dynamic_cast<const TaskItemNode*>(baseNode.get()))
        extended.base = textPosition(line->id(), b < e ? 0 : line->text().length());
    if (const auto* line = dynamic_cast<const TaskItemNode*>(extentNode.get()))
        extended.extent = textPosition(line->id(), e < b ? 0 : line->text().length());
    // An already extended selection yields itself and ends here, so the selection change made by
    // the request below does not lead to another request.
    if (extended == *selection) return;
    dispatcher.execute(std::make_shared<ExpandSelectionRequest>(extended));
}

}  // namespace quillane
