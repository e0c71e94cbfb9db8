/*
 * Carries out the edits made to task lines in an editor document. taskRequestHandlers() pairs
 * request types with commands; a command looks up its line, changes the document and logs events
 * under its own name. Adding, splitting, deleting, removing and moving have their own commands,
 * while single-field changes and the batch update share TaskLineFieldCommand, built from a
 * function giving the new values and an optional report to the update handler. Lines are not
 * altered in place: an altered copy replaces the node. The callbacks in TaskCommandsSetUp tell the
 * outside about new tasks and changed fields.
 */
#include "ui/quillane/ui/document/editor/task_item/task_commands.h"

#include "kit/editor/model/document_change.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/edit_event.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"
#include "kit/async/clock.h"
#include "ui/quillane/ui/document/editor/commands/open_slash_command.h"
#include "ui/quillane/ui/document/editor/commands/task_item_node_update_handler.h"
#include "ui/quillane/ui/document/editor/conversion/conversion_events.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_command.h"
#include "ui/zyn_utils/date_converters.h"
#include "ui/zyn_utils/local_date_time.h"

#include <variant>

namespace quillane {

using namespace kit::editor;

namespace {

// Used by the describe() texts, where a missing value is to read as null.
QString orNull(const std::optional<QString>& value) { return value ? *value : QStringLiteral("null"); }

// Goes through the current clock rather than straight to the system time, so whichever clock is in
// force decides the stamp.
zyn::UtcDateTime now() { return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(kit::currentClock().nowMicros()); }

// A stored time as the instant it names (a wall-clock time read in the local zone).
FieldChange<zyn::UtcDateTime> instant(const std::optional<zyn::Iso8601Value>& value) {
    // None is a change in its own right: it empties the field on the line, where an unset change
    // would leave the old value.
    if (!value) return FieldChange<zyn::UtcDateTime>::setNone();
    if (const auto* utc = std::get_if<zyn::UtcDateTime>(&*value)) return FieldChange<zyn::UtcDateTime>::set(*utc);
    return FieldChange<zyn::UtcDateTime>::set(std::get<zyn::LocalDateTime>(*value).toUtcDateTime());
}

// Null both for an id the document does not know and for a node of another kind, so callers need a
// single test.
std::shared_ptr<const TaskItemNode> taskLine(const MutableDocument& document, const QString& nodeId) {
    return std::dynamic_pointer_cast<const TaskItemNode>(document.nodeById(nodeId));
}

// Stamps the line with the current time and, if the set-up can name one, the current user as
// author; otherwise the author stays empty. The task id is passed in because it is separate from
// the node id.
TaskItemNodePtr newTaskLine(const QString& nodeId, const QString& taskId, AttributedText title, const TaskCommandsSetUp& setUp) {
    TaskItemFields fields;
    fields.taskId = taskId;
    fields.updatedAt = now();
    fields.authorId = setUp.currentUserId ? setUp.currentUserId() : std::nullopt;
    return std::make_shared<TaskItemNode>(nodeId, std::move(fields), std::move(title));
}

// Puts the command's name on the events before they are logged, so the log tells which command
// made a change.
void log(CommandExecutor& executor, EditEvents events, const QString& origin) {
    executor.logChanges(enhanceWithOrigin(std::move(events), origin));
}

// Clears the selection and the composing region, as a line leaves the document.
void clearSelectionAndComposingRegion(CommandExecutor& executor) {
    // Run as commands through the executor, unlike the split below, which sets the composer
    // directly and logs those events itself.
    executor.executeCommand(std::make_shared<ChangeSelectionCommand>(std::nullopt, SelectionChangeType::clearSelection,
                                                                     SelectionReason::userInteraction));
    executor.executeCommand(std::make_shared<ChangeComposingRegionCommand>(std::nullopt));
}

}  // namespace

// Needs a neighbour: with neither id nothing is added, and with both the line goes after
// afterNodeId, as that is tested first.
void AddNewTaskCommand::execute(EditContext& context, CommandExecutor& executor) const {
    if (!request_.afterNodeId && !request_.beforeNodeId) return;
    MutableDocument& document = context.document();
    const TaskItemNodePtr line = newTaskLine(request_.nodeId, taskId_, {}, setUp_);
    if (request_.afterNodeId)
        document.insertNodeAfter(*request_.afterNodeId, line);
    else
        document.insertNodeBefore(*request_.beforeNodeId, line);
    // The index is asked for after the insertion, when the new line has its place.
    log(executor, {documentEdit(std::make_shared<NodeInsertedEvent>(line->id(), document.indexOfNode(line->id())))},
        QStringLiteral("AddNewTaskCommand"));
    // Called last, when the line is in the document and its event is logged.
    if (setUp_.onTaskCreated) setUp_.onTaskCreated(line);
}

// Cuts the caret's line in two: the old node keeps the text before the offset and a new task line
// below takes the rest. For "Buy milk" and offset 3 the old title becomes "Buy" and the new one "
// milk". The checks come before the first change, so a refused split leaves the document as it
// was.
void SplitExistingTaskItemNodeCommand::execute(EditContext& context, CommandExecutor& executor) const {
    MutableDocument& document = context.document();
    DocumentComposer& composer = context.composer();
    const auto oldSelection = composer.selection();
    if (!oldSelection || !oldSelection->isCollapsed()) return;
    const auto caretLine = taskLine(document, oldSelection->extent.nodeId);
    if (!caretLine || !document.nodeById(request_.nodeId)) return;
    // caretLine keeps the old node alive, so title can still be read after replaceNode() has put
    // the shortened copy in its place.
    const AttributedText& title = caretLine->text();
    const int split = request_.splitOffset;
    // Both ends are allowed: 0 moves the whole title down and leaves an empty one behind, and the
    // full length opens an empty task below.
    if (split < 0 || split > title.length()) return;

    // The new node gets a fresh id here, while its task id was fixed when the command was made.
    const TaskItemNodePtr newLine = newTaskLine(Editor::newNodeId(), taskId_, title.copyText(split), setUp_);
    TaskItemNodeChanges shortened;
    // The copy goes by the request's node id, so whatever refers to the old line by id still finds
    // it.
    shortened.nodeId = request_.nodeId;
    shortened.text = title.removeRegion(split, title.length());
    document.replaceNode(request_.nodeId, caretLine->copyTaskItemNodeWith(shortened));
    document.insertNodeAfter(request_.nodeId, newLine);
    if (setUp_.onTaskCreated) setUp_.onTaskCreated(newLine);
    // The words that went to the new line are no longer the old task's title: its task takes the
    // shortened title (the change is a replaced line, which no title watch reads as typing). A
    // draft line has no task yet; its first edit creates it with the title it then has.
    if (split < title.length() && !caretLine->draft() && setUp_.updateHandler)
        setUp_.updateHandler->onTitleChanged(caretLine->taskId(), withoutOpenSlashCommand(*shortened.text));

    // Offset 0, so typing goes on in front of the words that moved down.
    const auto newSelection = DocumentSelection::collapsed(textPosition(newLine->id(), 0));
    composer.setSelectionWithReason(newSelection, SelectionReason::userInteraction);
    // Kept before it is cleared, because the event below reports the old region along with the
    // new.
    const auto oldRegion = composer.composingRegion();
    composer.setComposingRegion(std::nullopt);

    EditEvents events;
    // The two intentions, true here and false at the end, bracket the events of one split. Between
    // them come the shortened line, the inserted line, the caret and then the composing region, in
    // the order the edit made them.
    events.push_back(std::make_shared<Intention>(IntentionKind::splitTask, true));
    events.push_back(documentEdit(std::make_shared<NodeChangeEvent>(request_.nodeId)));
    events.push_back(documentEdit(std::make_shared<NodeInsertedEvent>(newLine->id(), document.indexOfNode(newLine->id()))));
    events.push_back(std::make_shared<SelectionChangeEvent>(oldSelection, newSelection, SelectionChangeType::pushCaret,
                                                            SelectionReason::userInteraction));
    events.push_back(std::make_shared<ComposingRegionChangeEvent>(oldRegion, std::nullopt));
    events.push_back(std::make_shared<Intention>(IntentionKind::splitTask, false));
    log(executor, std::move(events), QStringLiteral("SplitExistingTaskItemNodeCommand"));
}

// The document is not left without lines: deleting its only task turns that line into an empty
// paragraph under the same id. The task then counts as converted rather than deleted, so the two
// paths log different events.
void DeleteTaskCommand::execute(EditContext& context, CommandExecutor& executor) const {
    MutableDocument& document = context.document();
    const auto line = taskLine(document, request_.nodeId);
    if (!line) return;
    const QString origin = QStringLiteral("DeleteTaskCommand");
    if (document.nodeCount() == 1) {
        document.replaceNode(line->id(), std::make_shared<ParagraphNode>(line->id(), AttributedText()));
        // The node change carries the new kind of line into the body.
        log(executor,
            {documentEdit(std::make_shared<TaskConvertedToNodeEvent>(line->id(), line->taskId(), line->draft(), request_.origin)),
             documentEdit(std::make_shared<NodeChangeEvent>(line->id()))},
            origin);
        return;
    }
    // line still holds the node once it is out of the document, which is what lets the event carry
    // it.
    document.deleteNode(line->id());
    log(executor, {documentEdit(std::make_shared<TaskDeletedEvent>(line->id(), line, request_.origin))}, origin);
}

// Differs from deleting in three ways: no paragraph takes the place of an only line, the selection
// and composing region are cleared, and the event is a removal that also names the task id.
void RemoveTaskItemNodeCommand::execute(EditContext& context, CommandExecutor& executor) const {
    MutableDocument& document = context.document();
    const auto line = taskLine(document, request_.nodeId);
    if (!line) return;
    document.deleteNode(line->id());
    clearSelectionAndComposingRegion(executor);
    log(executor, {documentEdit(std::make_shared<TaskRemovedEvent>(line->id(), line, line->taskId()))},
        QStringLiteral("RemoveTaskItemNodeCommand"));
}

// Leaves the document's nodes alone: it clears the selection and composing region and logs an
// event with the task id and the target list, leaving the rest to whoever reads that event.
void MoveTaskToAnotherDocumentCommand::execute(EditContext& context, CommandExecutor& executor) const {
    const auto line = taskLine(context.document(), request_.nodeId);
    if (!line) return;
    clearSelectionAndComposingRegion(executor);
    log(executor,
        {documentEdit(std::make_shared<TaskMovedToAnotherDocumentEvent>(line->id(), line->taskId(), request_.targetListId))},
        QStringLiteral("MoveTaskToAnotherDocumentCommand"));
}

// Shared by the field changes. change_ gets the current line, so a change can build on what is
// there, as adding a label does.
void TaskLineFieldCommand::execute(EditContext& context, CommandExecutor& executor) const {
    MutableDocument& document = context.document();
    const auto line = taskLine(document, nodeId_);
    if (!line) return;
    document.replaceNode(nodeId_, line->copyTaskItemNodeWith(change_(*line)));
    // line is still the node from before the change. The reports set up below use it for the task
    // id alone and do not take new values from it.
    if (report_) report_(*line);
    log(executor, {documentEdit(std::make_shared<NodeChangeEvent>(nodeId_))}, name_);
}

// Turns a whole task into line changes. Optional values missing from the model are cleared on the
// line rather than kept. The title is not among the changes, so the line keeps its text.
TaskItemNodeChanges taskLineChangesFromModel(const TaskItemModel& task) {
    auto optional = [](const std::optional<QString>& value) {
        return value ? FieldChange<QString>::set(*value) : FieldChange<QString>::setNone();
    };
    TaskItemNodeChanges changes;
    changes.updatedAt = instant(task.updatedAt);
    changes.authorId = FieldChange<QString>::set(task.authorId);
    changes.assigneeId = optional(task.assigneeId);
    // Due date and repetition are two values in the model and one on the line, so they are joined
    // first; if that gives nothing, the line loses its date.
    const auto dueDate = DueDate::fromDueAndRepetition(task.due, task.repetition);
    changes.dueDate = dueDate ? FieldChange<DueDate>::set(*dueDate) : FieldChange<DueDate>::setNone();
    changes.reminderOffset =
        task.reminderOffset ? FieldChange<ReminderOffset>::set(*task.reminderOffset) : FieldChange<ReminderOffset>::setNone();
    changes.completedAt = instant(task.completedAt);
    changes.externalSourceIconUrl = optional(task.externalSourceIconUrl);
    // Either the source or its url can be missing, and both cases clear the field.
    changes.externalSourceUrl = optional(task.externalSource ? task.externalSource->url : std::nullopt);
    changes.hasContent = task.hasDescription;
    changes.labels = task.labels;
    changes.newMessagesCount = int(task.unreadMessages);
    changes.subtasksCount = int(task.subtasksCount);
    changes.completedSubtasksCount = int(task.completedSubtasksCount);
    changes.seen = task.isSeen;
    // A task that arrives as a model exists already, so its line is no longer a draft.
    changes.draft = false;
    return changes;
}

// The handlers outlive this call, so those that need setUp, or the field helper with its copy of
// the update handler, hold it by value.
std::vector<EditRequestHandler> taskRequestHandlers(TaskCommandsSetUp setUp) {
    using Changes = TaskItemNodeChanges;
    const auto handler = setUp.updateHandler;
    // A field command for `nodeId` named `name`; `report` runs only with a handler.
    auto field = [handler](const QString& nodeId, const QString& name, TaskLineFieldCommand::Change change,
                           std::function<void(TaskItemNodeUpdateHandler&, const TaskItemNode&)> report = {}) {
        TaskLineFieldCommand::Report bound;
        // Without an update handler bound stays empty and the command skips the report, yet the
        // line still changes.
        if (report && handler) bound = [handler, report](const TaskItemNode& line) { report(*handler, line); };
        return std::make_shared<TaskLineFieldCommand>(nodeId, name, std::move(change), std::move(bound));
    };
    return {
        handlerFor<AddNewTaskRequest>([setUp](Editor&, const AddNewTaskRequest& r) {
            // Node and task ids come from the same generator. The node id is in the request; the
            // one made here is for the task.
            return std::make_shared<AddNewTaskCommand>(r, Editor::newNodeId(), setUp);
        }),
        handlerFor<SplitExistingTaskItemNodeRequest>([setUp](Editor&, const SplitExistingTaskItemNodeRequest& r) {
            // Again the id of the new task; the command makes the new node's id itself.
            return std::make_shared<SplitExistingTaskItemNodeCommand>(r, Editor::newNodeId(), setUp);
        }),
        handlerFor<DeleteTaskRequest>([](Editor&, const DeleteTaskRequest& r) { return std::make_shared<DeleteTaskCommand>(r); }),
        handlerFor<RemoveTaskItemNodeRequest>(
            [](Editor&, const RemoveTaskItemNodeRequest& r) { return std::make_shared<RemoveTaskItemNodeCommand>(r); }),
        handlerFor<MoveTaskToAnotherDocumentRequest>(
            [](Editor&, const MoveTaskToAnotherDocumentRequest& r) { return std::make_shared<MoveTaskToAnotherDocumentCommand>(r); }),
        handlerFor<ChangeTaskAssigneeRequest>([field](Editor&, const ChangeTaskAssigneeRequest& r) {
            // r is copied into both functions because they run when the command is executed, after
            // this handler has returned.
            return field(
                r.nodeId, QStringLiteral("ChangeTaskAssigneeCommand"),
                [r](const TaskItemNode&) {
                    Changes c;
                    // A request without a user takes the assignee away instead of leaving the old
                    // one.
                    c.assigneeId = r.userId ? FieldChange<QString>::set(*r.userId) : FieldChange<QString>::setNone();
                    return c;
                },
                [r](TaskItemNodeUpdateHandler& h, const TaskItemNode& line) { h.onAssigneeChanged(r.userId, line.taskId()); });
        }),
        handlerFor<ChangeTaskCompletedAtRequest>([field](Editor&, const ChangeTaskCompletedAtRequest& r) {
            return field(
                r.nodeId, QStringLiteral("ChangeTaskCompletedAtCommand"),
                [r](const TaskItemNode&) {
                    Changes c;
                    c.completedAt = r.completedAt ? FieldChange<zyn::UtcDateTime>::set(*r.completedAt) : FieldChange<zyn::UtcDateTime>::setNone();
                    return c;
                },
                [r](TaskItemNodeUpdateHandler& h, const TaskItemNode& line) {
                    // The update handler learns just whether the task is done, while the line
                    // keeps the instant.
                    h.onCompletedChanged(r.completedAt.has_value(), line.taskId());
                });
        }),
        handlerFor<ChangeTaskDueDateRequest>([field](Editor&, const ChangeTaskDueDateRequest& r) {
            return field(
                r.nodeId, QStringLiteral("ChangeTaskDueDateCommand"),
                [r](const TaskItemNode&) {
                    Changes c;
                    c.dueDate = r.dueDate ? FieldChange<DueDate>::set(*r.dueDate) : FieldChange<DueDate>::setNone();
                    return c;
                },
                [r](TaskItemNodeUpdateHandler& h, const TaskItemNode& line) { h.onDueDateChanged(r.dueDate, line.taskId()); });
        }),
        handlerFor<ChangeTaskReminderRequest>([field](Editor&, const ChangeTaskReminderRequest& r) {
            return field(
                r.nodeId, QStringLiteral("ChangeTaskReminderCommand"),
                [r](const TaskItemNode&) {
                    Changes c;
                    c.reminderOffset =
                        r.reminderOffset ? FieldChange<ReminderOffset>::set(*r.reminderOffset) : FieldChange<ReminderOffset>::setNone();
                    return c;
                },
                [r](TaskItemNodeUpdateHandler& h, const TaskItemNode& line) { h.onReminderChanged(line.taskId(), r.reminderOffset); });
        }),
        handlerFor<AddLabelToTaskRequest>([field](Editor&, const AddLabelToTaskRequest& r) {
            return field(
                r.nodeId, QStringLiteral("AddLabelToTaskCommand"),
                [r](const TaskItemNode& line) {
                    Changes c;
                    // The list is replaced as a whole, so the line's present labels go in first
                    // and the new one at the end.
                    c.labels = line.labels() + QStringList{r.label};
                    return c;
                },
                [r](TaskItemNodeUpdateHandler& h, const TaskItemNode& line) { h.onLabelAdded(line.taskId(), r.label); });
        }),
        handlerFor<RemoveLabelFromTaskRequest>([field](Editor&, const RemoveLabelFromTaskRequest& r) {
            return field(
                r.nodeId, QStringLiteral("RemoveLabelFromTaskCommand"),
                [r](const TaskItemNode& line) {
                    Changes c;
                    QStringList labels = line.labels();
                    // Drops each entry equal to the label. A label the line does not have leaves
                    // the list as it was, and the report still goes out.
                    labels.removeAll(r.label);
                    c.labels = labels;
                    return c;
                },
                [r](TaskItemNodeUpdateHandler& h, const TaskItemNode& line) { h.onLabelRemoved(line.taskId(), r.label); });
        }),
        handlerFor<ClearLabelsFromTaskRequest>([field](Editor&, const ClearLabelsFromTaskRequest& r) {
            return field(
                r.nodeId, QStringLiteral("ClearLabelsFromTaskCommand"),
                [](const TaskItemNode&) {
                    Changes c;
                    // An empty list, not an unset field, which would keep the old labels.
                    c.labels = QStringList();
                    return c;
                },
                [](TaskItemNodeUpdateHandler& h, const TaskItemNode& line) { h.onLabelsCleared(line.taskId()); });
        }),
        handlerFor<MarkTaskAsSeenRequest>([field](Editor&, const MarkTaskAsSeenRequest& r) {
            return field(
                r.nodeId, QStringLiteral("MarkTaskAsSeenCommand"),
                [](const TaskItemNode&) {
                    Changes c;
                    c.seen = true;
                    return c;
                },
                [](TaskItemNodeUpdateHandler& h, const TaskItemNode& line) { h.onSeenChanged(line.taskId(), true); });
        }),
        handlerFor<ChangePopoverOpenRequest>([field](Editor&, const ChangePopoverOpenRequest& r) {
            // No report function is given, so opening or closing the popover is not passed to the
            // update handler.
            return field(r.nodeId, QStringLiteral("ChangePopoverOpenCommand"), [r](const TaskItemNode&) {
                Changes c;
                c.isPopoverOpen = r.isOpen;
                return c;
            });
        }),
        handlerFor<ChangeTaskDraftStateRequest>([field](Editor&, const ChangeTaskDraftStateRequest& r) {
            return field(r.nodeId, QStringLiteral("ChangeTaskDraftStateCommand"), [](const TaskItemNode&) {
                Changes c;
                c.draft = false;
                return c;
            });
        }),
        handlerFor<BatchTaskUpdateRequest>([field](Editor&, const BatchTaskUpdateRequest& r) {
            // No report here either, so values that come from a model are not sent on to the
            // update handler.
            return field(r.nodeId, QStringLiteral("BatchTaskUpdateCommand"),
                         [r](const TaskItemNode&) { return taskLineChangesFromModel(r.task); });
        }),
    };
}

QString AddNewTaskRequest::describe() const {
    // One arg() call fills in all three values, so a "%2" inside an id is not taken for a
    // placeholder.
    return QStringLiteral("AddNewTaskRequest{nodeId: %1, insertAfterNodeId: %2, insertBeforeNodeId: %3}")
        .arg(nodeId, orNull(afterNodeId), orNull(beforeNodeId));
}
QString SplitExistingTaskItemNodeRequest::describe() const {
    // The offset is a number, which the form of arg() for several strings does not take, hence two
    // calls.
    return QStringLiteral("SplitExistingTaskItemNodeRequest{nodeId: %1, splitOffset: %2}").arg(nodeId).arg(splitOffset);
}
QString DeleteTaskRequest::describe() const { return QStringLiteral("DeleteTaskRequest{nodeId: %1, origin: %2}").arg(nodeId, origin); }
QString RemoveTaskItemNodeRequest::describe() const { return QStringLiteral("RemoveTaskItemNodeRequest{nodeId: %1}").arg(nodeId); }
QString MoveTaskToAnotherDocumentRequest::describe() const {
    return QStringLiteral("MoveTaskToAnotherDocumentRequest{nodeId: %1, targetListId: %2}").arg(nodeId, targetListId);
}
QString ChangeTaskAssigneeRequest::describe() const {
    return QStringLiteral("ChangeTaskAssigneeRequest{nodeId: %1, userId: %2}").arg(nodeId, orNull(userId));
}
QString ChangeTaskCompletedAtRequest::describe() const {
    return QStringLiteral("ChangeTaskCompletedAtRequest{nodeId: %1, completedAt: %2}")
        .arg(nodeId, completedAt ? completedAt->toIso8601String() : QStringLiteral("null"));
}
QString ChangeTaskDueDateRequest::describe() const {
    return QStringLiteral("ChangeTaskDueDateRequest{nodeId: %1, dueDate: %2}").arg(nodeId, dueDate ? dueDate->toString() : QStringLiteral("null"));
}
QString ChangeTaskReminderRequest::describe() const {
    return QStringLiteral("ChangeTaskReminderRequest{nodeId: %1, reminderOffset: %2}")
        .arg(nodeId, reminderOffset ? reminderOffset->toString() : QStringLiteral("null"));
}
// Names the node alone; the label is left out, here and in the text for its removal.
QString AddLabelToTaskRequest::describe() const { return QStringLiteral("AddLabelToTaskRequest{nodeId: %1}").arg(nodeId); }
QString RemoveLabelFromTaskRequest::describe() const { return QStringLiteral("RemoveLabelFromTaskRequest{nodeId: %1}").arg(nodeId); }
QString ClearLabelsFromTaskRequest::describe() const { return QStringLiteral("ClearLabelsFromTaskRequest{nodeId: %1}").arg(nodeId); }
QString MarkTaskAsSeenRequest::describe() const { return QStringLiteral("MarkTaskAsSeenRequest{nodeId: %1}").arg(nodeId); }
QString ChangePopoverOpenRequest::describe() const {
    return QStringLiteral("ChangePopoverOpenRequest{nodeId: %1, isOpen: %2}").arg(nodeId, isOpen ? QStringLiteral("true") : QStringLiteral("false"));
}
QString ChangeTaskDraftStateRequest::describe() const {
    return QStringLiteral("ChangeTaskDraftStateRequest{nodeId: %1, draft: %2}").arg(nodeId, draft ? QStringLiteral("true") : QStringLiteral("false"));
}
QString BatchTaskUpdateRequest::describe() const {
    // The task is shown by its id, without the fields that the update would set.
    return QStringLiteral("BatchTaskUpdateRequest{nodeId: %1, taskId: %2}").arg(nodeId, task.id);
}

}  // namespace quillane
