/*
 * Carries out what happens when a task, an attachment or another line is dropped on a quillane, a
 * document or a task. A task move reads the task first and stops with a warning if it is not in
 * local persistence. What belongs to a document or task is recorded twice, as membership and as a
 * line in its body, so the steps change both, membership first. Moves out of a box, and task or
 * attachment moves between two documents, add to the target before taking from the source, so a
 * failure between the steps leaves the item in both places rather than in none. The steps are
 * awaited one after another because this order matters.
 */
#include "ui/quillane/business_logic/drag_and_drop/drag_and_drop_use_cases.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/add_attachment_to_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_due_date_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_seen_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_attachment_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_subtask_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_by_id_use_case.h"
#include "ui/zyn_utils/local_date.h"

namespace quillane {

namespace {

// Two use cases below share this message and also the action and reason they report, so their
// warnings fall under one fingerprint.
const QString kFromQuillaneMissing =
    QStringLiteral("When moving a Task from a Quillane to a Delta Document, expected to have that task in local persistence.");

// Reported without waiting, under the fingerprint ["task", action, reason]; the caller sees no
// failure.
void warn(ErrorReportingService& errors, QString message, const char* action, const char* reason) {
    // Adding to a quillane other than today, for instance, gives ["task", "add to quillane",
    // "unsupported"].
    QStringList fingerprint;
    fingerprint << QStringLiteral("task") << QString::fromLatin1(action) << QString::fromLatin1(reason);
    kit::startDetached(errors.logWarning(std::move(message), std::move(fingerprint)));
}

QString notAcceptingTasks(QuillaneType target) {
    return QStringLiteral("Target quillane does not accept new tasks: '%1'").arg(quillaneTypeName(target));
}

// The target is either a document or a task, and in a task the dropped one becomes a subtask. The
// arguments are held by reference across the awaits, so the caller must await this at once and
// keep them alive, as the callers here do from their own coroutine frames.
QCoro::Task<> addToMembership(const TaskMoveSteps& steps, const DocumentIdentifier& target, const QString& taskId) {
    QStringList only;
    only << taskId;
    if (target.isDocument()) {
        co_await steps.addTaskIds->call(target.id(), std::move(only));
    } else {
        co_await steps.addSubtaskIds->call(target.id(), std::move(only));
    }
}

QCoro::Task<> addTaskLine(const TaskMoveSteps& steps, const DocumentIdentifier& target, const Task& task, std::optional<int> targetIndex) {
    // The line gets a node id of its own, distinct from the task's id, because one task can be
    // shown on several lines while node ids must not repeat within a body.
    auto line = DeltaDocumentNode::task(steps.ids.generate(), task.id, task.title);
    co_await steps.addNode->call(std::move(line), target, targetIndex);
}

// The membership event, then the line, unless the target holds the task already.
QCoro::Task<> addUnlessHeld(const TaskMoveSteps& steps, const DocumentIdentifier& target, const Task& task, std::optional<int> targetIndex) {
    // The answer named first: g++ 12 frees the awaited task of a co_await inside an if condition
    // before it resumes, when the read suspends (as over the IPC).
    const bool held = co_await steps.contains->call(target, task.id);
    // Neither membership nor line is added in this case. The caller is not told and goes on, so a
    // move to a target that already holds the task comes down to removing it from the source.
    if (held) co_return;
    co_await addToMembership(steps, target, task.id);
    co_await addTaskLine(steps, target, task, targetIndex);
}

}  // namespace

QCoro::Task<bool> DocumentContainsTaskByIdUseCase::call(DocumentIdentifier identifier, QString taskId) const {
    // Two statements, not one conditional of two awaits: g++ 12 destroys such a temporary twice.
    QStringList held;
    // For a document the deleted tasks are left out of the answer. For a task the list consists of
    // its subtasks.
    if (identifier.isDocument()) {
        held = co_await documents_->getUndeletedTaskIdsByDocumentId(identifier.id());
    } else {
        held = co_await tasks_->getTaskSubtaskIds(identifier.id());
    }
    co_return held.contains(taskId);
}

QCoro::Task<> AddTaskToQuillaneUseCase::call(QuillaneType target, QString taskId, std::optional<int>) const {
    // Today is the one quillane that accepts tasks here. Other targets are reported and the call
    // returns normally, so a caller cannot tell a refusal from success.
    if (target != QuillaneType::today) {
        warn(*errors_, notAcceptingTasks(target), "add to quillane", "unsupported");
        co_return;
    }
    // A task gets into today through its due date, not through a membership list. The unnamed
    // index parameter therefore has no effect.
    auto changing = changeDueDate_->call(taskId, DueDate{TaskDue::date(zyn::LocalDate::today()), std::nullopt});
    co_await std::move(changing);
}

QCoro::Task<> MoveTaskFromBoxToQuillaneUseCase::call(BoxIdentifier source, QuillaneType target, QString taskId, std::optional<int>) const {
    // Checked here as well, although the call below checks it too: that one merely warns and
    // returns, and the task would then be removed from the box without having been added anywhere.
    if (target != QuillaneType::today) {
        warn(*errors_, notAcceptingTasks(target), "move from box to quillane", "unsupported");
        co_return;
    }
    co_await addToQuillane_->call(QuillaneType::today, taskId);
    co_await removeFromBox_->call(taskId, std::move(source));
}

QCoro::Task<> AddTaskToDocumentUseCase::call(DocumentIdentifier target, QString taskId, std::optional<int> targetIndex) const {
    // The task is read for its title, which is copied into the new line, and not just to see that
    // it exists.
    const auto task = co_await steps_.getTask->call(taskId);
    if (!task) {
        warn(*steps_.errors, kFromQuillaneMissing, "move from quillane to document", "missing");
        co_return;
    }
    co_await addUnlessHeld(steps_, target, *task, targetIndex);
}

QCoro::Task<> MoveTaskFromBoxToDocumentUseCase::call(BoxIdentifier source, DocumentIdentifier target, QString taskId,
                                                     std::optional<int> targetIndex) const {
    const auto task = co_await steps_.getTask->call(taskId);
    if (!task) {
        warn(*steps_.errors,
             QStringLiteral("When moving a Task from a Box to a Delta Document, expected to have that task in local persistence."),
             "move from box to document", "missing");
        co_return;
    }
    co_await addUnlessHeld(steps_, target, *task, targetIndex);
    // Runs after the add, and also when the target held the task already. `source` is moved
    // because this is its last use.
    co_await removeFromBox_->call(taskId, std::move(source));
}

QCoro::Task<> MoveTaskFromQuillaneToDocumentUseCase::call(QString taskId, QuillaneType, DocumentIdentifier target) const {
    const auto task = co_await steps_.getTask->call(taskId);
    if (!task) {
        warn(*steps_.errors, kFromQuillaneMissing, "move from quillane to document", "missing");
        co_return;
    }
    // The task is taken out of each document that holds it, except the target. If A, the target
    // and B hold it, it leaves A and B and the call ends at the check after the loop. If A alone
    // holds it, it leaves A and is then added to the target.
    const QStringList holding = co_await documents_->getDocumentIdsThatContainTask(taskId);
    for (const auto& id : holding) {
        if (id != target.id()) co_await removeTask_->call(id, taskId);
    }
    if (holding.contains(target.id())) co_return;
    QStringList only;
    only << taskId;
    co_await steps_.addTaskIds->call(target.id(), std::move(only));
    // No index reaches this use case, so the line is added without a position.
    co_await addTaskLine(steps_, target, *task, std::nullopt);
}

QCoro::Task<> MoveTaskBetweenDocumentsUseCase::call(DocumentIdentifier source, DocumentIdentifier target, QString taskId,
                                                    std::optional<int> targetIndex) const {
    // Needed for more than speed: the target would be found to hold the task, nothing would be
    // added, and the removal below would then take the task out of its own document.
    if (target == source) co_return;
    const auto task = co_await steps_.getTask->call(taskId);
    if (!task) {
        warn(*steps_.errors,
             QStringLiteral("When moving a Task from one Delta Document to another, expected to have that task in local persistence."),
             "move between documents", "missing");
        co_return;
    }
    co_await addUnlessHeld(steps_, target, *task, targetIndex);
    // Membership is removed by the kind of the source, mirroring how it was added to the target.
    // The line in the source's body goes last.
    if (source.isDocument()) {
        co_await removeTask_->call(source.id(), taskId);
    } else {
        co_await removeSubtask_->call(source.id(), taskId);
    }
    co_await deleteTaskNode_->call(std::move(source), taskId);
}

QCoro::Task<> MoveAttachmentBetweenDocumentsUseCase::call(DraggedDocumentNode node, DocumentIdentifier source, DocumentIdentifier target,
                                                          std::optional<int> targetIndex) const {
    // Comes before the check of the node, so a drop onto the same document ends quietly whatever
    // the node is.
    if (target == source) co_return;
    const auto attachmentId = node.attachmentId();
    if (!attachmentId) throw kit::ArgumentError(std::nullopt, QStringLiteral("node"), QStringLiteral("Expected an attachment node"));
    if (target.isDocument()) {
        co_await c_.addToDocument->call(target.id(), *attachmentId);
    } else {
        co_await c_.addToTask->call(target.id(), *attachmentId);
    }
    // The attachment id comes first and the node id second, the reverse of the order for a task
    // line. The line gets a fresh node id in the target.
    auto line = DeltaDocumentNode::attachment(*attachmentId, c_.ids.generate());
    co_await c_.addNode->call(std::move(line), target, targetIndex);
    if (source.isDocument()) {
        co_await c_.removeFromDocument->call(source.id(), *attachmentId);
    } else {
        co_await c_.removeFromTask->call(source.id(), *attachmentId);
    }
    // Deletes by node id, so it is the dragged line that goes. The new line in the target has
    // another id.
    co_await c_.deleteNode->call(std::move(source), node.id());
}

QCoro::Task<> MoveNodeBetweenDocumentsUseCase::call(DraggedDocumentNode node, DocumentIdentifier source, DocumentIdentifier target,
                                                    std::optional<int> targetIndex) const {
    // Tasks and attachments also have a membership to move, which this use case does not touch.
    // They are refused before the comparison of source and target, so even a drop onto the same
    // document throws.
    if (node.taskId()) throw kit::UnsupportedError(QStringLiteral("Instead use MoveTaskBetweenDocumentsUseCase"));
    if (node.attachmentId()) throw kit::UnsupportedError(QStringLiteral("Instead use MoveAttachmentBetweenDocumentsUseCase"));
    if (target == source) co_return;
    // Here the removal comes first because its result is the very node that is inserted into the
    // target, with its content and node id. If the source no longer has the node, nothing is
    // added.
    auto removed = co_await deleteNode_->call(std::move(source), node.id());
    if (!removed) co_return;
    co_await addNode_->call(std::move(*removed), std::move(target), targetIndex);
}

}  // namespace quillane
