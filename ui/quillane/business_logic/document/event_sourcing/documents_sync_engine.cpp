#include "ui/quillane/business_logic/document/event_sourcing/documents_sync_engine.h"

QUILLANE_INSTANTIATE_SYNC_DOMAIN(quillane::DocumentEvent);

namespace quillane {

SyncEngineParts<DocumentEvent> documentsSyncEngineParts(std::shared_ptr<AccountRepository> account,
                                                        std::shared_ptr<DocumentsEventHandler> handler,
                                                        std::shared_ptr<DocumentsRepository> documents,
                                                        std::shared_ptr<DocumentDeleter> deleter, std::shared_ptr<DocumentsService> service,
                                                        std::shared_ptr<BatchedDocumentEventHandlerFactory> batched) {
    SyncEngineParts<DocumentEvent> parts;
    parts.defaultUpdater = DocumentEventDefaultUpdater([account] { return account->accountId(); });
    parts.eventHandler = [handler](const DocumentEvent& event) { return handler->call(event); };
    parts.referencesProvider = std::make_shared<DocumentsEventReferencesProvider>(std::move(documents));
    parts.name = DocumentEvent::baseName();
    parts.deleter = std::move(deleter);
    parts.service = std::move(service);
    parts.batchedHandlerFactory = [batched]() { return batched->create(); };
    parts.regularHandlerFallback = true;
    return parts;
}

}  // namespace quillane
