#pragma once

#include "ui/quillane/business_logic/document/event_sourcing/batched_document_event_handler.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/document/event_sourcing/documents_service.h"
#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"

// The server engine's documents sync engine and its send job, compiled once in
// documents_sync_engine.cpp.
QUILLANE_EXTERN_SYNC_DOMAIN(quillane::DocumentEvent);

namespace quillane {

// The lists' own parts of their sync engine, named "DocumentEvent": the default updater over
// the account, the handler, the references of the stored lists, the deleter, the lists service
// and the batched first sync, which falls back to the plain handler when it fails (a history
// without its created event, say), and the waiting changes applied again over incoming events
// (all but creations, token requests and meeting records). The caller adds the shared ones (debug
// log, database, error reporting, checker, job queue, socket).
SyncEngineParts<DocumentEvent> documentsSyncEngineParts(std::shared_ptr<AccountRepository> account,
                                                        std::shared_ptr<DocumentsEventHandler> handler,
                                                        std::shared_ptr<DocumentsRepository> documents,
                                                        std::shared_ptr<DocumentDeleter> deleter, std::shared_ptr<DocumentsService> service,
                                                        std::shared_ptr<BatchedDocumentEventHandlerFactory> batched);

}  // namespace quillane
