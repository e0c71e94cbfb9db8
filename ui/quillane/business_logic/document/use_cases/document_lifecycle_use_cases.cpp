/*
 * Creates, deletes, restores and leaves lists, including everything nested in them. Deleting walks
 * down the sublists and stamps the whole tree with one instant; restoring walks down again and
 * picks up the items that bear that instant, so both sides depend on it staying identical. A
 * shared set of visited ids keeps both walks finite. Link changes to the parent concern the list
 * the call names, not the sublists below it.
 */
#include "ui/quillane/business_logic/document/use_cases/document_lifecycle_use_cases.h"

#include "kit/async/await_all.h"
#include "kit/async/detached.h"
#include "ui/quillane/business_logic/app_services/marketing_use_cases.h"
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/task_deletion_use_cases.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/zyn_utils/whole_milliseconds.h"
#include "ui/quillane/utils/held_call.h"

namespace quillane {

namespace {

// The parameters are taken by value so that they live in the coroutine itself. A body that fails
// validation throws here, which fails the patch before any edit.
QCoro::Task<kit::Delta> withoutSublist(kit::Delta current, QString sublistId) {
    DeltaDocument::validateDeltaDocument(current);
    DeltaDocument document(std::move(current));
    document.deleteSublistById(sublistId);
    co_return document.contents();
}

}  // namespace

QCoro::Task<QString> CreateNewDocumentUseCase::call(std::optional<QString> id, std::optional<DocumentOwner> owner,
                                                    std::optional<QString> title, std::optional<QString> emoji) {
    const QString documentId = id ? *id : ids_.generate();
    const DocumentOwner documentOwner = owner ? *owner : DocumentOwner::effective(Owner{account_->accountId(), OwnerType::account});
    auto event = DocumentEvent::created(
        {.id = documentId, .documentOwner = documentOwner, .title = title.value_or(QString()), .emoji = std::move(emoji)});
    // Awaited before the initial body is created: if the send fails, no body is made, nothing is
    // tracked and the caller gets the exception instead of an id.
    co_await engine_->sendEvent(std::move(event));
    QSet<QString> origins;
    origins.insert(QStringLiteral("CreateNewDocumentUseCase"));
    realtime_->createInitialDocument(DocumentIdentifier::document(documentId), std::move(origins));
    // The tracking callback may be empty, hence the test. It is not awaited, so the id is returned
    // without its result.
    if (trackListCreated_) startHeld(trackListCreated_);
    co_return documentId;
}

QCoro::Task<> DeleteDocumentUseCase::call(QString documentId, QString origin, std::optional<DocumentIdentifier> sourceDocumentIdentifier,
                                          std::optional<DateTime> deletedAt, bool removeDocumentFromParents) {
    // Chosen once, before the walk. Reading the clock again for each sublist would give the items
    // different stamps, and a later undelete would miss some of them.
    const DateTime instant = deletedAt ? *deletedAt : DateTime(zyn::nowInWholeMilliseconds());
    auto visited = std::make_shared<QSet<QString>>();
    co_await deleteTree(documentId, origin, instant, visited);
    if (!removeDocumentFromParents) co_return;
    const auto parent = co_await documents_->getParentDocumentIdBySublistId(documentId);
    if (!parent) co_return;
    // The false keeps the local link to the parent, which UndeleteDocumentUseCase looks up to put
    // the list back.
    startHeld(removeSublist_, *parent, documentId, false);
    // When the deletion started in the parent's own body, that body is left to the caller;
    // otherwise the list's line is patched out below.
    if (sourceDocumentIdentifier && sourceDocumentIdentifier->id() == *parent) co_return;
    QSet<QString> origins;
    origins.insert(origin);
    RealtimeDocumentSyncEngine::PatchFunction patch = [documentId](kit::Delta current) { return withoutSublist(std::move(current), documentId); };
    auto identifier = DocumentIdentifier::document(*parent);
    co_await realtime_->patchDocument(std::move(identifier), std::move(origins), std::move(patch));
}

QCoro::Task<> DeleteDocumentUseCase::deleteTree(QString documentId, QString origin, DateTime deletedAt, std::shared_ptr<QSet<QString>> visited) {
    // A list moved into one of its own sublists makes a cycle: each list is deleted once.
    if (visited->contains(documentId)) co_return;
    // Marked before the first suspension, so sublists started side by side cannot both pass the
    // check. If A holds B and B holds A, the walk does A, then B, and returns at once on meeting A
    // again.
    visited->insert(documentId);
    kit::startDetached(documents_->changeDocumentDeletedAt(documentId, deletedAt));

    // These reads take undeleted items, so one deleted earlier keeps its own stamp. A task deleted
    // at 1000 in a list deleted at 5000 stays deleted when the list is restored with 5000.
    const QStringList attachments = co_await documents_->getUndeletedAttachmentIdsByDocumentId(documentId);
    const QStringList sublists = co_await documents_->getUndeletedSublistIdsByDocumentId(documentId);
    const QStringList taskIds = co_await documents_->getUndeletedTaskIdsByDocumentId(documentId);
    const auto here = DocumentIdentifier::document(documentId);
    std::vector<QCoro::Task<>> cascade;
    cascade.push_back(unstar_->call(documentId));
    // std::get throws if `deletedAt` holds another alternative than a UTC time, so callers must
    // pass a UTC instant.
    if (!attachments.isEmpty()) cascade.push_back(deleteAttachments_->call(attachments, std::get<zyn::UtcDateTime>(deletedAt)));
    std::vector<QCoro::Task<>> sublistDeletions;
    for (const auto& sublistId : sublists) sublistDeletions.push_back(deleteTree(sublistId, origin, deletedAt, visited));
    cascade.push_back(kit::awaitAll(std::move(sublistDeletions)));
    if (!taskIds.isEmpty()) cascade.push_back(deleteTasks_->call(taskIds, origin, here, deletedAt, false));
    // The list's own event waits for the cascade: if A holds B, B's deleted event is sent before
    // A's.
    co_await kit::awaitAll(std::move(cascade));

    auto event = DocumentEvent::deleted({.id = documentId, .origin = origin, .timestamp = std::get<zyn::UtcDateTime>(deletedAt)});
    co_await engine_->sendEvent(std::move(event));
}

QCoro::Task<> UndeleteDocumentUseCase::call(QString documentId, std::optional<DateTime> deletedAt, bool reAddDocumentToParents) {
    std::optional<DateTime> instant = deletedAt;
    if (!instant) {
        // The stamp must be read before restoreTree, which clears it and then needs the old value
        // to find the children.
        const auto stored = co_await documents_->getDocumentById(documentId);
        if (stored) instant = stored->deletedAt;
    }
    // With no stamp given and none stored, the list is unknown or not deleted, and nothing is
    // changed.
    if (!instant) co_return;
    auto visited = std::make_shared<QSet<QString>>();
    co_await restoreTree(documentId, *instant, reAddDocumentToParents, visited);
}

QCoro::Task<> UndeleteDocumentUseCase::restoreTree(QString documentId, DateTime deletedAt, bool reAddDocumentToParents,
                                                   std::shared_ptr<QSet<QString>> visited) {
    if (visited->contains(documentId)) co_return;
    visited->insert(documentId);
    // The reverse of deleteTree: the list itself is restored and its event sent before its
    // contents are touched.
    co_await documents_->changeDocumentDeletedAt(documentId, std::nullopt);
    auto event = DocumentEvent::undeleted({.id = documentId});
    co_await engine_->sendEvent(std::move(event));

    const QStringList attachments = co_await documents_->getDeletedAttachmentIdsByDocumentIdAndDeletedAt(deletedAt, documentId);
    const QStringList sublists = co_await documents_->getDeletedSublistIdsByDocumentIdAndDeletedAt(deletedAt, documentId);
    const QStringList taskIds = co_await documents_->getDeletedTaskIdsByDocumentIdAndDeletedAt(deletedAt, documentId);
    std::vector<QCoro::Task<>> running;
    for (const auto& id : attachments) running.push_back(undeleteAttachment_->call(id));
    // Sublists pass false because deleteTree did not take them out of their parents; their links
    // need no renewal.
    for (const auto& id : sublists) running.push_back(restoreTree(id, deletedAt, false, visited));
    if (!taskIds.isEmpty()) running.push_back(undeleteTasks_->call(taskIds, false));
    if (reAddDocumentToParents) {
        const auto parent = co_await documents_->getParentDocumentIdBySublistId(documentId);
        // Restores the membership alone, without awaiting it; the list's line in the parent's body
        // is not put back here.
        if (parent) startHeld(addSublist_, *parent, documentId);
    }
    co_await kit::awaitAll(std::move(running));
}

QCoro::Task<> LeaveDocumentUseCase::call(QString documentId) {
    // Awaited first, so a failure to unstar leaves the access as it was. The event then names the
    // current account as the subscriber who loses access; the list itself is not deleted.
    co_await unstar_->call(documentId);
    auto event = DocumentEvent::accessRevoked({.id = documentId, .subscriberId = account_->accountId()});
    co_await engine_->sendEvent(std::move(event));
}

}  // namespace quillane
