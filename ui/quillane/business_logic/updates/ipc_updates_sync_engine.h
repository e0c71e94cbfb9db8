#pragma once

#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/event_sourcing/ipc_sync_engine.h"
#include "ui/quillane/business_logic/updates/update_event.h"

namespace quillane {

inline const QString kUpdatesSyncEngineChannel = QStringLiteral("SyncEngine<UpdateEvent>");

QUILLANE_EXTERN_IPC_SYNC_DOMAIN(UpdateEvent);

// A window's feed sync engine: every operation goes to the server engine's over
// "SyncEngine<UpdateEvent>".
class IpcUpdatesSyncEngine final : public IpcSyncEngine<UpdateEvent> {
public:
    explicit IpcUpdatesSyncEngine(EngineContext& context) : IpcSyncEngine<UpdateEvent>(context, kUpdatesSyncEngineChannel) {}
    // The status lives in the server engine.
    void resetSyncingStatus() override { throw kit::UnsupportedError(QStringLiteral("resetSyncingStatus() is not supported over IPC")); }
};

// Serves the server engine's feed sync engine, taken from `engine` at each call.
class IpcUpdatesSyncEngineHandler final : public IpcSyncEngineHandler<UpdateEvent> {
public:
    IpcUpdatesSyncEngineHandler(EngineContext& context, EngineProvider engine)
        : IpcSyncEngineHandler<UpdateEvent>(context, kUpdatesSyncEngineChannel, std::move(engine)) {}
};

}  // namespace quillane
