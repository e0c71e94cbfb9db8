#pragma once

#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event.h"
#include "ui/quillane/business_logic/event_sourcing/ipc_sync_engine.h"
#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"

// The server engine's attachments sync engine and its send job, compiled once in
// attachments_sync_engine.cpp.
QUILLANE_EXTERN_SYNC_DOMAIN(quillane::AttachmentEvent);

namespace quillane {

inline const QString kAttachmentsSyncEngineChannel = QStringLiteral("AttachmentsSyncEngine");

QUILLANE_EXTERN_IPC_SYNC_DOMAIN(AttachmentEvent);

// A window's attachments sync engine: every operation goes to the server engine's over
// "AttachmentsSyncEngine".
class IpcAttachmentsSyncEngine final : public IpcSyncEngine<AttachmentEvent> {
public:
    explicit IpcAttachmentsSyncEngine(EngineContext& context) : IpcSyncEngine<AttachmentEvent>(context, kAttachmentsSyncEngineChannel) {}
    // The status lives in the server engine.
    void resetSyncingStatus() override { throw kit::UnsupportedError(QStringLiteral("resetSyncingStatus() is not supported over IPC")); }
};

// Serves the server engine's attachments sync engine, taken from `engine` at each call.
class IpcAttachmentsSyncEngineHandler final : public IpcSyncEngineHandler<AttachmentEvent> {
public:
    IpcAttachmentsSyncEngineHandler(EngineContext& context, EngineProvider engine)
        : IpcSyncEngineHandler<AttachmentEvent>(context, kAttachmentsSyncEngineChannel, std::move(engine)) {}
};

}  // namespace quillane
