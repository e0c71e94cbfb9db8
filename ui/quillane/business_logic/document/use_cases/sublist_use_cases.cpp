/*
 * Patches rich-text bodies and sends the membership and lifecycle events that go with them. The
 * free helpers each take a stored body and return its new contents, and the use cases wrap them in
 * patch functions for the realtime engine. MoveSublistUseCase has MoveSublistNodeUseCase change
 * the bodies before it sends events, so an anchor that cannot be resolved stops the move with
 * memberships unchanged. The conversions first bring the destination's tasks and attachments into
 * line with the source's, and delete the source item only after reading from it.
 */
#include "ui/quillane/business_logic/document/use_cases/sublist_use_cases.h"

#include "kit/async/await_all.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_lifecycle_use_cases.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/add_attachment_to_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_seen_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/get_task_parents_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_attachment_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_subtask_from_task_use_case.h"
#include "ui/quillane/utils/ulid.h"

namespace quillane {

namespace {

using Patch = RealtimeDocumentSyncEngine::PatchFunction;


// Where the anchor puts a line in `document`; a sublist anchor whose line is not there fails.
int anchorIndex(const DeltaDocument& document, const std::optional<AddSublistAnchor>& anchor) {
    if (!anchor) return 0;
    if (anchor->kind() == AddSublistAnchor::Kind::atDocumentIndex) {
        // Compared while still 64 bits wide, so the cast to int sees only 0 to the node count.
        // With three nodes, 3 appends, and both -1 and 9 give 3 as well.
        const std::int64_t index = anchor->index();
        // Outside the body the line goes last rather than nowhere.
        if (index < 0 || index > document.nodeCount()) return document.nodeCount();
        return static_cast<int>(index);
    }
    const auto line = document.getSublistById(anchor->sublistId());
    int position = -1;
    if (line) {
        const auto nodes = document.asNodes();
        const auto found = std::find(nodes.begin(), nodes.end(), *line);
        if (found != nodes.end()) position = static_cast<int>(found - nodes.begin());
    }
    if (position < 0) throw kit::StateError(QStringLiteral("Sublist with ID %1 not found in document.").arg(anchor->sublistId()));
    return anchor->kind() == AddSublistAnchor::Kind::belowSublist ? position + 1 : position;
}

QCoro::Task<kit::Delta> withLineMovedWithin(kit::Delta current, QString sublistId, std::optional<AddSublistAnchor> anchor) {
    DeltaDocument document(std::move(current));
    // The line comes out before the anchor is resolved, so the anchor counts places in the body
    // without it: in [A, S, B], moving S to index 2 leaves [A, B] and then appends, giving [A, B,
    // S]. An anchor that names the moved sublist itself finds no line and throws.
    const auto line = document.deleteSublistById(sublistId);
    if (!line) throw kit::StateError(QStringLiteral("Sublist with ID %1 not found in document.").arg(sublistId));
    document.insertNodeAtIndex(anchorIndex(document, anchor), *line);
    co_return document.contents();
}

QCoro::Task<kit::Delta> withLineAdded(kit::Delta current, DeltaDocumentNode line, std::optional<AddSublistAnchor> anchor) {
    DeltaDocument document(std::move(current));
    document.insertNodeAtIndex(anchorIndex(document, anchor), line);
    co_return document.contents();
}

// An absent line is no error here, unlike in withLineMovedWithin: the result of the deletion is
// ignored, so a body that has already lost the line passes through.
QCoro::Task<kit::Delta> withoutSublistLine(kit::Delta current, QString sublistId) {
    DeltaDocument document(std::move(current));
    document.deleteSublistById(sublistId);
    co_return document.contents();
}

QCoro::Task<kit::Delta> withoutTaskLines(kit::Delta current, QString taskId) {
    DeltaDocument document(std::move(current));
    document.deleteTaskById(taskId);
    co_return document.contents();
}

QCoro::Task<kit::Delta> replacedBy(kit::Delta contents) { co_return contents; }

// Starts making `target`'s body a copy of `source`'s stored one, when there is one; not waited
// for, and a failure leaves the target as it was (the engine's error hook hears of it).
QCoro::Task<> startBodyCopy(DeltaDocumentsRepository& deltaDocuments, std::shared_ptr<RealtimeDocumentSyncEngine> realtime,
                            DocumentIdentifier source, DocumentIdentifier target, QString origin) {
    // Only this read is awaited, so the copy is a snapshot taken before the caller goes on to
    // delete the source. deltaDocuments is a plain reference, which holds because both callers
    // await this coroutine.
    const auto stored = co_await deltaDocuments.get(std::move(source));
    if (!stored) co_return;
    // The patch discards whatever the target holds when it runs, so the target's body is replaced,
    // not merged.
    Patch patch = [contents = stored->contents](kit::Delta) { return replacedBy(contents); };
    const QSet<QString> origins{origin};
    kit::startDetached(realtime->patchDocument(std::move(target), origins, std::move(patch)));
}

// Set difference that keeps the order of `from`. The conversions call it both ways to learn what
// to drop and what to add: held [a, b] against wanted [b, c] yields a to remove and c to add.
QStringList without(const QStringList& from, const QStringList& taken) {
    QStringList out;
    for (const auto& id : from) {
        if (!taken.contains(id)) out << id;
    }
    return out;
}

}  // namespace

QCoro::Task<> MoveSublistNodeUseCase::call(std::optional<QString> sourceParentId, std::optional<QString> targetParentId, QString sublistId,
                                           std::optional<AddSublistAnchor> anchor) {
    const QSet<QString> origins{QStringLiteral("MoveSublistNodeUseCase")};
    // Two empty parents do not count as the same parent; such a call falls through and patches
    // nothing.
    if (sourceParentId && sourceParentId == targetParentId) {
        Patch patch = [sublistId, anchor](kit::Delta current) { return withLineMovedWithin(std::move(current), sublistId, anchor); };
        co_await realtime_->patchDocument(DocumentIdentifier::document(*sourceParentId), origins, std::move(patch));
        co_return;
    }
    // Stands in when the sublist has no parent or its parent's stored body lacks the line; it then
    // gets a fresh node id.
    DeltaDocumentNode line = DeltaDocumentNode::sublist(ids_.generate(), sublistId);
    if (sourceParentId) {
        const auto stored = co_await deltaDocuments_->get(DocumentIdentifier::document(*sourceParentId));
        if (stored) {
            // The source's own line keeps its node id.
            const auto own = DeltaDocument(stored->contents).getSublistById(sublistId);
            if (own) line = *own;
        }
    }
    // The target gains the line before the source loses it: if the target's patch throws, the
    // source still has its own. Without a target the line only leaves the source.
    if (targetParentId) {
        Patch patch = [line, anchor](kit::Delta current) { return withLineAdded(std::move(current), line, anchor); };
        co_await realtime_->patchDocument(DocumentIdentifier::document(*targetParentId), origins, std::move(patch));
    }
    if (sourceParentId) {
        Patch patch = [sublistId](kit::Delta current) { return withoutSublistLine(std::move(current), sublistId); };
        co_await realtime_->patchDocument(DocumentIdentifier::document(*sourceParentId), origins, std::move(patch));
    }
}

QCoro::Task<> MoveSublistUseCase::call(QString sublistId, std::optional<QString> targetParentId, std::optional<AddSublistAnchor> anchor) {
    const std::optional<QString> source = co_await documents_->getParentDocumentIdBySublistId(sublistId);
    co_await moveNode_->call(source, targetParentId, sublistId, anchor);
    std::optional<QString> ulid;
    // Made before either event goes out, because the first must name the second. A sublist coming
    // from or going to the top level causes one event only, so there is no pair to link.
    if (targetParentId && source) ulid = UlidGenerator::create();
    if (targetParentId && targetParentId != source) co_await addSublist_->call(*targetParentId, sublistId, ulid);
    if (source && source != targetParentId) co_await removeSublist_->call(*source, sublistId, true, ulid);
}

QCoro::Task<> ConvertTaskToSublistUseCase::call(QString documentId, QString taskId, QString sublistId, QString origin,
                                                std::optional<DocumentOwner> owner) {
    // A row that is found only gets an undeleted event and keeps its title. A new one is titled
    // from the task, or gets an empty title if the task has no row.
    const auto existing = co_await c_.sources.documents->getDocumentById(sublistId);
    if (!existing) {
        const auto task = co_await c_.sources.tasks->getTaskById(taskId);
        const QString title = task ? task->title : QString();
        co_await c_.createDocument->call(sublistId, std::move(owner), title);
    } else {
        auto revived = DocumentEvent::undeleted({.id = sublistId, .origin = origin});
        co_await c_.sources.documentsEngine->sendEvent(std::move(revived));
    }

    // Both sides are read before the first change. For a revived sublist this drops what the task
    // no longer has and adds what it has gained.
    const QStringList subtasks = co_await c_.sources.tasks->getTaskSubtaskIds(taskId);
    const QStringList held = co_await c_.sources.documents->getUndeletedTaskIdsByDocumentId(sublistId);
    for (const auto& id : without(held, subtasks)) co_await c_.removeTask->call(sublistId, id);
    co_await c_.addTaskIds->call(sublistId, without(subtasks, held));

    const QStringList taskAttachments = co_await c_.sources.tasks->getTaskAttachmentIds(taskId);
    const QStringList sublistAttachments = co_await c_.sources.documents->getUndeletedAttachmentIdsByDocumentId(sublistId);
    for (const auto& id : without(sublistAttachments, taskAttachments)) co_await c_.removeAttachment->call(sublistId, id);
    for (const auto& id : without(taskAttachments, sublistAttachments)) co_await c_.addAttachment->call(sublistId, id);

    co_await startBodyCopy(*c_.sources.deltaDocuments, c_.sources.realtime, DocumentIdentifier::task(taskId), DocumentIdentifier::document(sublistId), origin);

    // A revived sublist may still have its parent; adding it regardless would send another
    // sublistAdded.
    const auto parentOfSublist = co_await c_.sources.documents->getParentDocumentIdBySublistId(sublistId);
    if (!parentOfSublist) co_await c_.addSublist->call(documentId, sublistId);

    const std::vector<DocumentIdentifier> parents = co_await c_.getTaskParents->call(taskId);
    std::optional<CascadeOptions> cascade;
    if (!parents.empty()) {
        cascade = CascadeOptions{};
        for (const auto& parent : parents) cascade->excludedUuids << parent.id();
    }
    auto deleted = TaskEvent::deleted({.id = taskId, .origin = origin, .cascade = cascade});
    co_await c_.sources.tasksEngine->sendEvent(std::move(deleted));

    // `documentId` is left out, so this call sends no removal for its link to the task.
    // ConvertSublistToTaskUseCase looks for that link before it adds the task back.
    std::vector<DocumentIdentifier> others;
    for (const auto& parent : parents) {
        if (parent != DocumentIdentifier::document(documentId)) others.push_back(parent);
    }
    if (others.empty()) co_return;
    // QCoro tasks start running when they are called, so the removals overlap; awaitAll joins them
    // before the bodies are patched.
    std::vector<QCoro::Task<>> removals;
    for (const auto& parent : others) {
        removals.push_back(parent.isDocument() ? c_.removeTask->call(parent.id(), taskId) : c_.removeSubtask->call(parent.id(), taskId));
    }
    co_await kit::awaitAll(std::move(removals));
    Patch patch = [taskId](kit::Delta current) { return withoutTaskLines(std::move(current), taskId); };
    const QSet<QString> origins{origin};
    co_await c_.sources.realtime->patchDocuments(std::move(others), origins, std::move(patch));
}

// Unlike the other conversion this one has no creation path: the task is revived by an event
// without a check that its row exists.
QCoro::Task<> ConvertSublistToTaskUseCase::call(QString documentId, QString taskId, QString sublistId, QString origin) {
    auto revived = TaskEvent::undeleted({.id = taskId, .origin = origin});
    co_await c_.sources.tasksEngine->sendEvent(std::move(revived));

    const QStringList subtasks = co_await c_.sources.tasks->getTaskSubtaskIds(taskId);
    const QStringList held = co_await c_.sources.documents->getUndeletedTaskIdsByDocumentId(sublistId);
    // Here the sublist decides. Subtasks [a, b] against held [b] removes a from the task and
    // leaves an empty list to add.
    for (const auto& id : without(subtasks, held)) co_await c_.removeSubtask->call(taskId, id, false);
    co_await c_.addSubtaskIds->call(taskId, without(held, subtasks));

    const QStringList taskAttachments = co_await c_.sources.tasks->getTaskAttachmentIds(taskId);
    const QStringList sublistAttachments = co_await c_.sources.documents->getUndeletedAttachmentIdsByDocumentId(sublistId);
    for (const auto& id : without(taskAttachments, sublistAttachments)) co_await c_.removeAttachment->call(taskId, id);
    for (const auto& id : without(sublistAttachments, taskAttachments)) co_await c_.addAttachment->call(taskId, id);

    co_await startBodyCopy(*c_.sources.deltaDocuments, c_.sources.realtime, DocumentIdentifier::document(sublistId), DocumentIdentifier::task(taskId), origin);

    const QStringList containing = co_await c_.sources.documents->getDocumentIdsThatContainTask(taskId);
    if (!containing.contains(documentId)) {
        QStringList only;
        only << taskId;
        co_await c_.addTaskIds->call(documentId, std::move(only));
    }

    // Sent last because the steps above read the sublist's live tasks, attachments and body; a
    // failure before this point leaves the sublist undeleted.
    auto deleted = DocumentEvent::deleted({.id = sublistId, .origin = origin});
    co_await c_.sources.documentsEngine->sendEvent(std::move(deleted));
}

}  // namespace quillane
