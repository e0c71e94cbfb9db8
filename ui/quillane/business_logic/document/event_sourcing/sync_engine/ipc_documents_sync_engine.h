#pragma once

#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"
#include "ui/quillane/business_logic/event_sourcing/ipc_sync_engine.h"

namespace quillane {

inline const QString kDocumentsSyncEngineChannel = QStringLiteral("DocumentsSyncEngine");

QUILLANE_EXTERN_IPC_SYNC_DOMAIN(DocumentEvent);

// A window's documents sync engine: every operation goes to the server engine's engine over
// "DocumentsSyncEngine", events as their JSON. A synchronous send refused in the server engine
// fails here with the same exception (ServerRejectedEventException with the server's code).
class IpcDocumentsSyncEngine final : public IpcSyncEngine<DocumentEvent> {
public:
    explicit IpcDocumentsSyncEngine(EngineContext& context)
        : IpcSyncEngine<DocumentEvent>(context, kDocumentsSyncEngineChannel, syncSendFailureTranslator()) {}
    // The channel offers no reset: the status lives in the server engine.
    void resetSyncingStatus() override { throw kit::UnsupportedError(QStringLiteral("resetSyncingStatus() is not supported over IPC")); }
};

// Serves the server engine's documents sync engine, taken from `engine` at every call: "join",
// "leave", "sendEvent", "sendSynchronousEvent", "requestSyncEvents", "handleSyncEvents" and the
// stream "syncingStatus". An event that does not read fails its call before anything is sent.
class IpcDocumentsSyncEngineHandler final : public IpcSyncEngineHandler<DocumentEvent> {
public:
    IpcDocumentsSyncEngineHandler(EngineContext& context, EngineProvider engine)
        : IpcSyncEngineHandler<DocumentEvent>(context, kDocumentsSyncEngineChannel, std::move(engine)) {}
};

}  // namespace quillane
