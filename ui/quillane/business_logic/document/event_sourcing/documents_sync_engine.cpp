#include "ui/quillane/business_logic/document/event_sourcing/documents_sync_engine.h"

QUILLANE_INSTANTIATE_SYNC_DOMAIN(quillane::DocumentEvent);

namespace quillane {

namespace {

// A waiting change is applied again over what the server sends unless it is the list's creation
// (the first event the server keeps of the list, so already among what it sends), a request that
// stores nothing here, or a meeting's record, which adds rows that nothing the server sends takes
// back.
bool reappliedWhileWaiting(const DocumentEvent& event) {
    using Case = DocumentEvent::Case;
    switch (event.kind()) {
    case Case::sequenceIdChanged:
    case Case::created:
    case Case::requestAccessWithToken:
    case Case::meetingTranscriptCreated:
    case Case::meetingUtteranceAdded:
    case Case::meetingTranscriptEnded:
        return false;
    default:
        return true;
    }
}

}  // namespace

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
    parts.reappliedWhileWaiting = reappliedWhileWaiting;
    return parts;
}

}  // namespace quillane
