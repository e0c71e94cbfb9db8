/*
 * Changes a list's membership and its body through two separate engines. The add and remove use
 * cases wrap a change in a DocumentEvent and hand it to the documents sync engine. The node use
 * cases give the realtime engine an edit function that takes the current body and returns the
 * edited one. Both node deletions share removeNode, which carries the removed node out of the
 * patch, and rebuildTaskNode, which refreshes a task's title. The disconnect use cases choose
 * between or chain such steps, and reopening tasks works from the repositories.
 */
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/business_logic/document/utils/delta_document_keys.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_subtask_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_by_id_use_case.h"

#include <functional>

namespace quillane {

using E = DocumentEvent;

// The sends are awaited one by one: with ids t1, t2, t3 and a failure at t2, t1 stays sent and t3
// is not tried.
QCoro::Task<> AddTaskIdsToDocumentUseCase::call(QString id, QStringList taskIds) {
    for (const auto& taskId : taskIds) {
        auto event = E::taskAdded({.id = id, .taskId = taskId});
        co_await engine_->sendEvent(std::move(event));
    }
}

QCoro::Task<> RemoveTaskFromDocumentUseCase::call(QString documentId, QString taskId, bool removeRelationLocally) {
    auto event = E::taskRemoved({.id = documentId, .taskId = taskId, .removeRelationLocally = removeRelationLocally});
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> AddSublistToDocumentUseCase::call(QString id, QString sublistId, std::optional<QString> followedBy) {
    // The caller ties a move together: it picks one ULID, passes it here as `followedBy`, and
    // passes the same value as `ulid` to RemoveSublistFromDocumentUseCase.
    auto event = E::sublistAdded({.id = id, .sublistId = sublistId, .followedBy = followedBy});
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> RemoveSublistFromDocumentUseCase::call(QString documentId, QString sublistId, bool removeRelationLocally,
                                                     std::optional<QString> ulid) {
    auto event = E::sublistRemoved({.id = documentId, .sublistId = sublistId, .removeRelationLocally = removeRelationLocally});
    co_await engine_->sendEvent(std::move(event), std::move(ulid));
}

QCoro::Task<> AddAttachmentToDocumentUseCase::call(QString documentId, QString attachmentId) {
    auto event = E::attachmentAdded({.id = documentId, .attachmentId = attachmentId});
    // This has to stay the synchronous send: the promise that a refusal applies nothing rests on
    // it.
    co_await engine_->sendSynchronousEvent(std::move(event));
}

QCoro::Task<> RemoveAttachmentFromDocumentUseCase::call(QString documentId, QString attachmentId) {
    auto event = E::attachmentRemoved({.id = documentId, .attachmentId = attachmentId});
    co_await engine_->sendEvent(std::move(event));
}

namespace {

using delta_keys::kTaskId;

// Every patch here names one origin, its use case.
QSet<QString> onlyOrigin(const QString& origin) {
    QSet<QString> origins;
    origins.insert(origin);
    return origins;
}

// A patch whose edit is made at once: the edit's failure fails the patch's task.
QCoro::Task<kit::Delta> editedAtOnce(std::function<kit::Delta()> edit) { co_return edit(); }

kit::Delta withNodeAdded(kit::Delta current, const DeltaDocumentNode& node, std::optional<int> targetIndex) {
    // An empty body is answered before validation, and the node's delta becomes the whole body
    // whatever `targetIndex` says.
    if (current.isEmpty()) return node.delta();
    DeltaDocument::validateDeltaDocument(current);
    DeltaDocument document(std::move(current));
    // `current` has been moved into the document, so even the unchanged body must be returned from
    // there.
    if (document.containsNode(node)) return document.contents();
    // The node count itself is a valid index: in a body of three nodes 0 to 3 are honoured, 3
    // meaning after the last one, while -1 and 4 go to the end.
    if (targetIndex && *targetIndex >= 0 && *targetIndex <= document.nodeCount()) {
        document.insertNodeAtIndex(*targetIndex, node);
    } else {
        document.insertNodeAtEnd(node);
    }
    return document.contents();
}

}  // namespace

QCoro::Task<> AddNodeToDocumentUseCase::call(DeltaDocumentNode node, DocumentIdentifier targetDocumentIdentifier,
                                             std::optional<int> targetIndex) {
    auto patch = [node, targetIndex](kit::Delta current) {
        // Capturing `current` by reference works because a QCoro task starts running at once:
        // editedAtOnce calls the edit before it returns. An edit that first suspended would read a
        // parameter that is gone.
        return editedAtOnce([&] { return withNodeAdded(std::move(current), node, targetIndex); });
    };
    auto origins = onlyOrigin(QStringLiteral("AddNodeToDocumentUseCase"));
    co_await realtime_->patchDocument(std::move(targetDocumentIdentifier), std::move(origins), patch);
}

namespace {

using Removed = std::optional<DeltaDocumentNode>;
using Remover = std::function<Removed(DeltaDocument&)>;

// Patches the body with one removal and answers the node that went, or nothing. The answer is
// taken when the edit has been made in the sync engine (the push goes on from there). A patch
// that fails before its edit fails the call; a failure after it (storing or queueing the push)
// is reported, and the removed node still comes back so that a move does not lose it.
QCoro::Task<Removed> removeNode(std::shared_ptr<RealtimeDocumentSyncEngine> realtime, DocumentIdentifier identifier, QString origin,
                                Remover remover) {
    // Two optionals with different meanings: the outer one is set once the edit has run, the inner
    // one holds a node if the edit removed one. Shared ownership lets the patch write the result
    // and this coroutine read it afterwards.
    auto handedOver = std::make_shared<std::optional<Removed>>();
    auto patch = [handedOver, remover](kit::Delta current) {
        return editedAtOnce([&] {
            DeltaDocument::validateDeltaDocument(current);
            DeltaDocument document(std::move(current));
            Removed removed = remover(document);
            // The new body is taken before `handedOver` is set. If validation, the remover or
            // contents() throws, the outer optional stays empty and the failure counts as one
            // before the edit.
            kit::Delta edited = document.contents();
            *handedOver = std::move(removed);
            return edited;
        });
    };
    try {
        auto origins = onlyOrigin(origin);
        co_await realtime->patchDocument(std::move(identifier), std::move(origins), std::move(patch));
    } catch (...) {
        // An empty outer optional means the edit did not finish, so nothing was removed and the
        // caller must see the failure. An edit that ran but matched no node has a value here, so
        // its later failure is reported instead.
        if (!handedOver->has_value()) throw;
        kit::reportError(std::current_exception());
    }
    // Flattens the two levels: an edit that found nothing and a patch that never ran both give an
    // empty answer.
    co_return handedOver->value_or(std::nullopt);
}

// A removed task line as the task's stored title makes it, with only its node and task ids; the
// line as it was when the task has no row here.
QCoro::Task<DeltaDocumentNode> rebuildTaskNode(const GetTaskByIdUseCase& getTask, DeltaDocumentNode removed) {
    const auto taskId = removed.findTextAttribute(kTaskId);
    if (!taskId) co_return removed;
    const auto task = co_await getTask.call(*taskId);
    if (!task) co_return removed;
    // The node keeps its old id, which is what AddNodeToDocumentUseCase compares when it is put
    // into another body. The title comes from the stored task, so text in the removed line that
    // differs from it is dropped.
    co_return DeltaDocumentNode::task(removed.id(), *taskId, task->title);
}

}  // namespace

QCoro::Task<std::optional<DeltaDocumentNode>> DeleteNodeFromDocumentUseCase::call(DocumentIdentifier sourceDocumentIdentifier,
                                                                                   QString nodeId) {
    const QString origin = QStringLiteral("DeleteNodeFromDocumentUseCase");
    Remover remover = [nodeId](DeltaDocument& document) { return document.deleteNodeById(nodeId); };
    auto removed = co_await removeNode(realtime_, std::move(sourceDocumentIdentifier), origin, std::move(remover));
    // Lines that are not tasks go back exactly as they were removed, without a task lookup.
    if (!removed || !removed->isTask()) co_return removed;
    // rebuildTaskNode holds the use case by reference across its own suspension, so this object,
    // which owns `getTask_`, must live until the returned task has finished.
    co_return co_await rebuildTaskNode(*getTask_, std::move(*removed));
}

QCoro::Task<std::optional<DeltaDocumentNode>> DeleteTaskNodeFromDocumentUseCase::call(DocumentIdentifier sourceDocumentIdentifier,
                                                                                       QString taskId) {
    const QString origin = QStringLiteral("DeleteTaskNodeFromDocumentUseCase");
    Remover remover = [taskId](DeltaDocument& document) { return document.deleteTaskById(taskId); };
    auto removed = co_await removeNode(realtime_, std::move(sourceDocumentIdentifier), origin, std::move(remover));
    // No isTask check is needed here: rebuildTaskNode returns the node unchanged when it carries
    // no task id.
    if (!removed) co_return removed;
    co_return co_await rebuildTaskNode(*getTask_, std::move(*removed));
}

QCoro::Task<> DisconnectTaskFromDocumentOrTaskUseCase::call(DocumentIdentifier sourceDocumentIdentifier, QString taskId) {
    // The identifier's kind decides what its id means: a list's id for a document, otherwise the
    // parent task's id.
    if (sourceDocumentIdentifier.isDocument()) {
        co_await removeTask_->call(sourceDocumentIdentifier.id(), taskId);
    } else {
        co_await removeSubtask_->call(sourceDocumentIdentifier.id(), taskId);
    }
}

QCoro::Task<> DisconnectSublistFromDocumentUseCase::call(QString documentId, QString nodeId, QString sublistId) {
    auto source = DocumentIdentifier::document(documentId);
    // The body edit comes first and is awaited, so if it fails the membership is untouched. The
    // returned node is ignored: when no line matched `nodeId`, the sublist is still taken out of
    // the parent.
    co_await deleteNode_->call(std::move(source), nodeId);
    co_await removeSublist_->call(documentId, sublistId);
}

QCoro::Task<> MarkTasksInDocumentIncompleteUseCase::call(QString documentId) {
    const QStringList taskIds = co_await documents_->getUndeletedTaskIdsByDocumentId(documentId);
    for (const auto& taskId : taskIds) {
        // The id list is read once, but each task is read again at its turn, so a task reopened or
        // gone in the meantime is skipped.
        const auto task = co_await tasks_->getTaskById(taskId);
        if (!task || !task->completedAt) continue;
        co_await changeCompleted_->call(taskId, false);
    }
}

}  // namespace quillane
