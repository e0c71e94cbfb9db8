#pragma once

// One item of a list's content at a time: its membership (one list event per item through the
// documents sync engine) and its rich-text body (a patch through the realtime document sync
// engine, which also serves a task's notes, hence the DocumentIdentifier). Nothing here catches:
// every failure reaches the caller.
#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/document/utils/delta_document_node.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"

#include <QStringList>

#include <memory>
#include <optional>

namespace quillane {

class ChangeTaskCompletedUseCase;
class GetTaskByIdUseCase;
class RemoveSubtaskFromTaskUseCase;
class TasksRepository;

using DocumentSyncEngine = SyncEngine<DocumentEvent>;

// One taskAdded per id, in order, each queued before the next; stops at the first failing send.
class AddTaskIdsToDocumentUseCase {
public:
    explicit AddTaskIdsToDocumentUseCase(std::shared_ptr<DocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString id, QStringList taskIds);

private:
    std::shared_ptr<DocumentSyncEngine> engine_;
};

// removeRelationLocally false keeps the local link (a parent an undo needs) while the server
// still drops it.
class RemoveTaskFromDocumentUseCase {
public:
    explicit RemoveTaskFromDocumentUseCase(std::shared_ptr<DocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString documentId, QString taskId, bool removeRelationLocally = true);

private:
    std::shared_ptr<DocumentSyncEngine> engine_;
};

class AddSublistToDocumentUseCase {
public:
    explicit AddSublistToDocumentUseCase(std::shared_ptr<DocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    // `followedBy` names the ULID of the sublistRemoved that completes a move.
    QCoro::Task<> call(QString id, QString sublistId, std::optional<QString> followedBy = std::nullopt);

private:
    std::shared_ptr<DocumentSyncEngine> engine_;
};

class RemoveSublistFromDocumentUseCase {
public:
    explicit RemoveSublistFromDocumentUseCase(std::shared_ptr<DocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    // A given `ulid` is the event's own instead of a generated one.
    QCoro::Task<> call(QString documentId, QString sublistId, bool removeRelationLocally = true,
                       std::optional<QString> ulid = std::nullopt);

private:
    std::shared_ptr<DocumentSyncEngine> engine_;
};

// Needs the server's yes at once: no connection or a refusal reaches the caller, nothing is
// applied.
class AddAttachmentToDocumentUseCase {
public:
    explicit AddAttachmentToDocumentUseCase(std::shared_ptr<DocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString documentId, QString attachmentId);

private:
    std::shared_ptr<DocumentSyncEngine> engine_;
};

class RemoveAttachmentFromDocumentUseCase {
public:
    explicit RemoveAttachmentFromDocumentUseCase(std::shared_ptr<DocumentSyncEngine> engine) : engine_(std::move(engine)) {}
    QCoro::Task<> call(QString documentId, QString attachmentId);

private:
    std::shared_ptr<DocumentSyncEngine> engine_;
};

// Puts a node into a body: the whole body when it is empty; nothing when a node with its id is
// there already; else before the node at `targetIndex`, or last when there is no index or the
// index lies outside 0..node count (a node taken from elsewhere must not get lost).
class AddNodeToDocumentUseCase {
public:
    explicit AddNodeToDocumentUseCase(std::shared_ptr<RealtimeDocumentSyncEngine> realtime) : realtime_(std::move(realtime)) {}
    QCoro::Task<> call(DeltaDocumentNode node, DocumentIdentifier targetDocumentIdentifier, std::optional<int> targetIndex = std::nullopt);

private:
    std::shared_ptr<RealtimeDocumentSyncEngine> realtime_;
};

// Removes one node from a body and returns it; a task node comes back rebuilt from the task's
// stored title when the task exists. Returns once the edit is made in the sync engine (its push
// goes on), with nothing when no node went; fails when the patch fails before its edit.
class DeleteNodeFromDocumentUseCase {
public:
    DeleteNodeFromDocumentUseCase(std::shared_ptr<RealtimeDocumentSyncEngine> realtime, std::shared_ptr<GetTaskByIdUseCase> getTask)
        : realtime_(std::move(realtime)), getTask_(std::move(getTask)) {}
    QCoro::Task<std::optional<DeltaDocumentNode>> call(DocumentIdentifier sourceDocumentIdentifier, QString nodeId);

private:
    std::shared_ptr<RealtimeDocumentSyncEngine> realtime_;
    std::shared_ptr<GetTaskByIdUseCase> getTask_;
};

// The same for every line of one task (the last of them comes back, always offered to the
// rebuild).
class DeleteTaskNodeFromDocumentUseCase {
public:
    DeleteTaskNodeFromDocumentUseCase(std::shared_ptr<RealtimeDocumentSyncEngine> realtime, std::shared_ptr<GetTaskByIdUseCase> getTask)
        : realtime_(std::move(realtime)), getTask_(std::move(getTask)) {}
    QCoro::Task<std::optional<DeltaDocumentNode>> call(DocumentIdentifier sourceDocumentIdentifier, QString taskId);

private:
    std::shared_ptr<RealtimeDocumentSyncEngine> realtime_;
    std::shared_ptr<GetTaskByIdUseCase> getTask_;
};

// Detaches a task from the list or parent task it sits in, by membership only: the caller's
// editor has removed the line.
class DisconnectTaskFromDocumentOrTaskUseCase {
public:
    DisconnectTaskFromDocumentOrTaskUseCase(std::shared_ptr<RemoveSubtaskFromTaskUseCase> removeSubtask,
                                            std::shared_ptr<RemoveTaskFromDocumentUseCase> removeTask)
        : removeSubtask_(std::move(removeSubtask)), removeTask_(std::move(removeTask)) {}
    QCoro::Task<> call(DocumentIdentifier sourceDocumentIdentifier, QString taskId);

private:
    std::shared_ptr<RemoveSubtaskFromTaskUseCase> removeSubtask_;
    std::shared_ptr<RemoveTaskFromDocumentUseCase> removeTask_;
};

// Takes a sublist's line out of its parent's body, then the sublist out of the parent; the
// sublist itself stays.
class DisconnectSublistFromDocumentUseCase {
public:
    DisconnectSublistFromDocumentUseCase(std::shared_ptr<DeleteNodeFromDocumentUseCase> deleteNode,
                                         std::shared_ptr<RemoveSublistFromDocumentUseCase> removeSublist)
        : deleteNode_(std::move(deleteNode)), removeSublist_(std::move(removeSublist)) {}
    QCoro::Task<> call(QString documentId, QString nodeId, QString sublistId);

private:
    std::shared_ptr<DeleteNodeFromDocumentUseCase> deleteNode_;
    std::shared_ptr<RemoveSublistFromDocumentUseCase> removeSublist_;
};

// Reopens the completed tasks of a list, one after another; what was done before a failure
// stays done.
class MarkTasksInDocumentIncompleteUseCase {
public:
    MarkTasksInDocumentIncompleteUseCase(std::shared_ptr<ChangeTaskCompletedUseCase> changeCompleted,
                                         std::shared_ptr<DocumentsRepository> documents, std::shared_ptr<TasksRepository> tasks)
        : changeCompleted_(std::move(changeCompleted)), documents_(std::move(documents)), tasks_(std::move(tasks)) {}
    QCoro::Task<> call(QString documentId);

private:
    std::shared_ptr<ChangeTaskCompletedUseCase> changeCompleted_;
    std::shared_ptr<DocumentsRepository> documents_;
    std::shared_ptr<TasksRepository> tasks_;
};

}  // namespace quillane
