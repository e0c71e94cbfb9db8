#pragma once

// Restructuring the tree of lists: a sublist's line between or within bodies, a sublist moved to
// another parent (line and membership together), and a task line turned into a sublist with the
// same content and back. The conversions leave alone the list in whose editor the change was
// made (its body is changed already) and fix every other place; the ids of task and sublist stay
// the same across an undo and redo, so each conversion first revives what an earlier one
// deleted. Nothing here catches: a failing step ends the call and the steps before it stay done.
#include "ui/quillane/business_logic/app_services/id_generator.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/document/models/document_values.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include <memory>
#include <optional>

namespace quillane {

class AddAttachmentToDocumentUseCase;
class AddAttachmentToTaskUseCase;
class AddSublistToDocumentUseCase;
class AddSubtaskIdsToTaskUseCase;
class AddTaskIdsToDocumentUseCase;
class CreateNewDocumentUseCase;
class DeltaDocumentsRepository;
class DocumentsRepository;
class GetTaskParentsUseCase;
class RemoveAttachmentFromDocumentUseCase;
class RemoveAttachmentFromTaskUseCase;
class RemoveSublistFromDocumentUseCase;
class RemoveSubtaskFromTaskUseCase;
class RemoveTaskFromDocumentUseCase;
class TasksRepository;

// Moves a sublist's line, bodies only. Within one parent the line is taken out and put back at
// the anchor (the line must be there). Between parents the source's own line (its node id kept)
// or else a new one goes to the anchor in the target, then leaves the source. The anchor: none
// is the first place, an index that place (outside 0..node count: last, so the line is never
// lost), above or below a sublist that sublist's line, which must be in that body ("Sublist with
// ID <id> not found in document.", the body unchanged).
class MoveSublistNodeUseCase {
public:
    MoveSublistNodeUseCase(std::shared_ptr<DeltaDocumentsRepository> deltaDocuments, std::shared_ptr<RealtimeDocumentSyncEngine> realtime,
                           IdGenerator ids = IdGenerator())
        : deltaDocuments_(std::move(deltaDocuments)), realtime_(std::move(realtime)), ids_(std::move(ids)) {}
    QCoro::Task<> call(std::optional<QString> sourceParentId, std::optional<QString> targetParentId, QString sublistId,
                       std::optional<AddSublistAnchor> anchor = std::nullopt);

private:
    std::shared_ptr<DeltaDocumentsRepository> deltaDocuments_;
    std::shared_ptr<RealtimeDocumentSyncEngine> realtime_;
    IdGenerator ids_;
};

// Moves a sublist to another parent (none: to the top level) or within its parent: the line
// first, then sublistAdded to the target naming in followedBy the ULID of the sublistRemoved the
// source then gets. A move within one list sends nothing.
class MoveSublistUseCase {
public:
    MoveSublistUseCase(std::shared_ptr<DocumentsRepository> documents, std::shared_ptr<AddSublistToDocumentUseCase> addSublist,
                       std::shared_ptr<RemoveSublistFromDocumentUseCase> removeSublist, std::shared_ptr<MoveSublistNodeUseCase> moveNode)
        : documents_(std::move(documents)), addSublist_(std::move(addSublist)), removeSublist_(std::move(removeSublist)),
          moveNode_(std::move(moveNode)) {}
    QCoro::Task<> call(QString sublistId, std::optional<QString> targetParentId = std::nullopt,
                       std::optional<AddSublistAnchor> anchor = std::nullopt);

private:
    std::shared_ptr<DocumentsRepository> documents_;
    std::shared_ptr<AddSublistToDocumentUseCase> addSublist_;
    std::shared_ptr<RemoveSublistFromDocumentUseCase> removeSublist_;
    std::shared_ptr<MoveSublistNodeUseCase> moveNode_;
};

// What both conversions read from and send through.
struct ConversionSources {
    std::shared_ptr<DeltaDocumentsRepository> deltaDocuments;
    std::shared_ptr<DocumentsRepository> documents;
    std::shared_ptr<TasksRepository> tasks;
    std::shared_ptr<SyncEngine<DocumentEvent>> documentsEngine;
    std::shared_ptr<RealtimeDocumentSyncEngine> realtime;
    std::shared_ptr<SyncEngine<TaskEvent>> tasksEngine;
};

// The task line in `documentId` has become the line of sublist `sublistId`: the sublist is made
// (titled as the task) or revived, gets exactly the task's subtasks and attachments and a copy of
// its notes (started, not waited for), joins `documentId` when it has no parent; the task is
// deleted with its parents kept out of the cascade and leaves every other parent, line included.
class ConvertTaskToSublistUseCase {
public:
    struct Collaborators {
        ConversionSources sources;
        std::shared_ptr<AddAttachmentToDocumentUseCase> addAttachment;
        std::shared_ptr<AddSublistToDocumentUseCase> addSublist;
        std::shared_ptr<AddTaskIdsToDocumentUseCase> addTaskIds;
        std::shared_ptr<CreateNewDocumentUseCase> createDocument;
        std::shared_ptr<GetTaskParentsUseCase> getTaskParents;
        std::shared_ptr<RemoveAttachmentFromDocumentUseCase> removeAttachment;
        std::shared_ptr<RemoveSubtaskFromTaskUseCase> removeSubtask;
        std::shared_ptr<RemoveTaskFromDocumentUseCase> removeTask;
    };
    explicit ConvertTaskToSublistUseCase(Collaborators collaborators) : c_(std::move(collaborators)) {}
    QCoro::Task<> call(QString documentId, QString taskId, QString sublistId, QString origin,
                       std::optional<DocumentOwner> owner = std::nullopt);

private:
    Collaborators c_;
};

// The reverse: the task is revived, gets exactly the sublist's live tasks as subtasks and its
// attachments and a copy of its body (started, not waited for), joins `documentId` unless there
// already; then only the sublist list itself is deleted.
class ConvertSublistToTaskUseCase {
public:
    struct Collaborators {
        ConversionSources sources;
        std::shared_ptr<AddAttachmentToTaskUseCase> addAttachment;
        std::shared_ptr<AddSubtaskIdsToTaskUseCase> addSubtaskIds;
        std::shared_ptr<AddTaskIdsToDocumentUseCase> addTaskIds;
        std::shared_ptr<RemoveAttachmentFromTaskUseCase> removeAttachment;
        std::shared_ptr<RemoveSubtaskFromTaskUseCase> removeSubtask;
    };
    explicit ConvertSublistToTaskUseCase(Collaborators collaborators) : c_(std::move(collaborators)) {}
    QCoro::Task<> call(QString documentId, QString taskId, QString sublistId, QString origin);

private:
    Collaborators c_;
};

}  // namespace quillane
