#pragma once

// Creating a list, deleting it with everything inside it at one instant, restoring exactly
// what went with it, and leaving a shared list.
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/app_services/id_generator.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"

#include <memory>
#include <optional>

namespace quillane {

class AddSublistToDocumentUseCase;
class DeleteAttachmentsUseCase;
class DeleteTasksUseCase;
class TrackMarketingListCreatedEventsUseCase;
class RemoveSublistFromDocumentUseCase;
class UndeleteAttachmentUseCase;
class UndeleteTasksUseCase;
class UnstarDocumentUseCase;

// Sends the list's created event (waited for), then starts its empty body and the marketing
// report without waiting. Without an owner the signed-in account owns it, and no account id
// fails before anything is sent.
class CreateNewDocumentUseCase {
public:
    CreateNewDocumentUseCase(IdGenerator ids, std::shared_ptr<SyncEngine<DocumentEvent>> engine,
                             std::shared_ptr<RealtimeDocumentSyncEngine> realtime, std::shared_ptr<AccountRepository> account,
                             std::shared_ptr<TrackMarketingListCreatedEventsUseCase> trackListCreated)
        : ids_(std::move(ids)), engine_(std::move(engine)), realtime_(std::move(realtime)), account_(std::move(account)),
          trackListCreated_(std::move(trackListCreated)) {}
    // The new list's id: `id`, or a new one.
    QCoro::Task<QString> call(std::optional<QString> id = std::nullopt, std::optional<DocumentOwner> owner = std::nullopt,
                              std::optional<QString> title = std::nullopt, std::optional<QString> emoji = std::nullopt);

private:
    IdGenerator ids_;
    std::shared_ptr<SyncEngine<DocumentEvent>> engine_;
    std::shared_ptr<RealtimeDocumentSyncEngine> realtime_;
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<TrackMarketingListCreatedEventsUseCase> trackListCreated_;
};

class DeleteDocumentUseCase {
public:
    DeleteDocumentUseCase(std::shared_ptr<SyncEngine<DocumentEvent>> engine, std::shared_ptr<RealtimeDocumentSyncEngine> realtime,
                          std::shared_ptr<DeleteTasksUseCase> deleteTasks, std::shared_ptr<DeleteAttachmentsUseCase> deleteAttachments,
                          std::shared_ptr<DocumentsRepository> documents, std::shared_ptr<UnstarDocumentUseCase> unstar,
                          std::shared_ptr<RemoveSublistFromDocumentUseCase> removeSublist)
        : engine_(std::move(engine)), realtime_(std::move(realtime)), deleteTasks_(std::move(deleteTasks)),
          deleteAttachments_(std::move(deleteAttachments)), documents_(std::move(documents)), unstar_(std::move(unstar)),
          removeSublist_(std::move(removeSublist)) {}
    // The list, its attachments, tasks and sublists (at any depth) all at one instant; the
    // sublists keep their links. Only the top list leaves its parent (on the server; the local
    // link stays for a restore), and its line leaves the parent's body unless the deletion was
    // made in the parent's editor. A list moved into its own sublist is visited once.
    QCoro::Task<> call(QString documentId, QString origin, std::optional<DocumentIdentifier> sourceDocumentIdentifier = std::nullopt,
                       std::optional<DateTime> deletedAt = std::nullopt, bool removeDocumentFromParents = true);

private:
    QCoro::Task<> deleteTree(QString documentId, QString origin, DateTime deletedAt, std::shared_ptr<QSet<QString>> visited);

    std::shared_ptr<SyncEngine<DocumentEvent>> engine_;
    std::shared_ptr<RealtimeDocumentSyncEngine> realtime_;
    std::shared_ptr<DeleteTasksUseCase> deleteTasks_;
    std::shared_ptr<DeleteAttachmentsUseCase> deleteAttachments_;
    std::shared_ptr<DocumentsRepository> documents_;
    std::shared_ptr<UnstarDocumentUseCase> unstar_;
    std::shared_ptr<RemoveSublistFromDocumentUseCase> removeSublist_;
};

class UndeleteDocumentUseCase {
public:
    UndeleteDocumentUseCase(std::shared_ptr<DocumentsRepository> documents, std::shared_ptr<SyncEngine<DocumentEvent>> engine,
                            std::shared_ptr<UndeleteAttachmentUseCase> undeleteAttachment, std::shared_ptr<UndeleteTasksUseCase> undeleteTasks,
                            std::shared_ptr<AddSublistToDocumentUseCase> addSublist)
        : documents_(std::move(documents)), engine_(std::move(engine)), undeleteAttachment_(std::move(undeleteAttachment)),
          undeleteTasks_(std::move(undeleteTasks)), addSublist_(std::move(addSublist)) {}
    // Without an instant, the stored list's own; a list that is not deleted then stays as it is.
    QCoro::Task<> call(QString documentId, std::optional<DateTime> deletedAt = std::nullopt, bool reAddDocumentToParents = true);

private:
    QCoro::Task<> restoreTree(QString documentId, DateTime deletedAt, bool reAddDocumentToParents, std::shared_ptr<QSet<QString>> visited);

    std::shared_ptr<DocumentsRepository> documents_;
    std::shared_ptr<SyncEngine<DocumentEvent>> engine_;
    std::shared_ptr<UndeleteAttachmentUseCase> undeleteAttachment_;
    std::shared_ptr<UndeleteTasksUseCase> undeleteTasks_;
    std::shared_ptr<AddSublistToDocumentUseCase> addSublist_;
};

// Out of the sidebar first, then the signed-in account's access revoked.
class LeaveDocumentUseCase {
public:
    LeaveDocumentUseCase(std::shared_ptr<UnstarDocumentUseCase> unstar, std::shared_ptr<AccountRepository> account,
                         std::shared_ptr<SyncEngine<DocumentEvent>> engine)
        : unstar_(std::move(unstar)), account_(std::move(account)), engine_(std::move(engine)) {}
    QCoro::Task<> call(QString documentId);

private:
    std::shared_ptr<UnstarDocumentUseCase> unstar_;
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<SyncEngine<DocumentEvent>> engine_;
};

}  // namespace quillane
