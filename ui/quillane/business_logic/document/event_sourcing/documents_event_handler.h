#pragma once

#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/event_sourcing/event_sourcing_service.h"
#include "ui/quillane/business_logic/meetings/meetings_repository.h"
#include "ui/quillane/business_logic/updates/update_deleter.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

class UnstarDocumentUseCase;

// Removes a list for good: out of the sidebar, its row and its task, team, subscriber and
// attachment links, its rich-text body, its activity-feed entries; then the lists' consistency
// checker (the documents sync engine's own) forgets it.
class DocumentDeleter : public ResourceDeleter {
public:
    DocumentDeleter(std::shared_ptr<EventConsistencyChecker> checker, std::shared_ptr<DocumentsRepository> documents,
                    std::shared_ptr<DeltaDocumentPersistence> bodies, std::shared_ptr<UnstarDocumentUseCase> unstar,
                    std::shared_ptr<UpdateDeleter> updates)
        : ResourceDeleter(std::move(checker)),
          documents_(std::move(documents)),
          bodies_(std::move(bodies)),
          unstar_(std::move(unstar)),
          updates_(std::move(updates)) {}
    QCoro::Task<> deletePermanently(QString uuid) override;

private:
    std::shared_ptr<DocumentsRepository> documents_;
    std::shared_ptr<DeltaDocumentPersistence> bodies_;
    std::shared_ptr<UnstarDocumentUseCase> unstar_;
    std::shared_ptr<UpdateDeleter> updates_;
};

// Applies one list event to the local store: the list's row, its five link tables, its
// meetings and the permanent deleters. A step that needs the event's time, or a sequence note
// without its sequence id, fails with kit::StateError before any write. An event of a list
// that has no row changes no row (the link tables still take their rows); a created event
// makes the row.
class DocumentsEventHandler final : private DocumentEventMap<QCoro::Task<>> {
public:
    DocumentsEventHandler(std::shared_ptr<ResourceDeleter> deleter, std::shared_ptr<AccountRepository> account,
                          std::shared_ptr<DocumentsRepository> documents, std::shared_ptr<MeetingsRepository> meetings,
                          std::shared_ptr<UpdateDeleter> updates);

    QCoro::Task<> call(DocumentEvent event);
    QCoro::Task<> operator()(DocumentEvent event) { return call(std::move(event)); }

private:
#define QUILLANE_DE_MEMBER(type, name)
#define QUILLANE_DE_HANDLER(name, Type, FIELDS) QCoro::Task<> name(const DocumentEvent::Type& event) const override;
    QUILLANE_DOCUMENT_EVENT_CASES(QUILLANE_DE_HANDLER, QUILLANE_DE_MEMBER)
#undef QUILLANE_DE_HANDLER
#undef QUILLANE_DE_MEMBER

    bool isMe(const std::optional<QString>& id) const;
    // Whether adding `sublistId` under `parentId` would put a list inside itself.
    QCoro::Task<bool> closesCycle(QString parentId, QString sublistId) const;
    QCoro::Task<> link(DocumentLinkKind kind, bool adding, DocumentLinkChange change) const;

    std::shared_ptr<ResourceDeleter> deleter_;
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<DocumentsRepository> documents_;
    std::shared_ptr<MeetingsRepository> meetings_;
    std::shared_ptr<UpdateDeleter> updates_;
};

// Stamps a local list event before it is applied and sent: the signed-in account as actor and
// the clock's time (UTC, whole milliseconds, as the event's ULID carries it) when the event has
// none. An access request keeps no time.
class DocumentEventDefaultUpdater {
public:
    using AccountIdSource = std::function<QString()>;
    explicit DocumentEventDefaultUpdater(AccountIdSource accountId) : accountId_(std::move(accountId)) {}
    DocumentEvent operator()(const DocumentEvent& event) const;

private:
    AccountIdSource accountId_;
};

// The last known sequence id of every stored list, for a full sync.
class DocumentsEventReferencesProvider final : public EventReferencesProvider {
public:
    explicit DocumentsEventReferencesProvider(std::shared_ptr<DocumentsRepository> documents) : documents_(std::move(documents)) {}
    QCoro::Task<std::vector<EventReference>> getReferences() override { return documents_->getAllDocumentsReferences(); }

private:
    std::shared_ptr<DocumentsRepository> documents_;
};

}  // namespace quillane
