#pragma once

#include "ui/quillane/business_logic/account/account_event.h"
#include "ui/quillane/business_logic/event_sourcing/ipc_sync_engine.h"

namespace quillane {

inline const QString kAccountSyncEngineChannel = QStringLiteral("AccountSyncEngine");

QUILLANE_EXTERN_IPC_SYNC_DOMAIN(AccountEvent);

// A window's account sync engine: every operation goes to the server engine's over
// "AccountSyncEngine".
class IpcAccountSyncEngine final : public IpcSyncEngine<AccountEvent> {
public:
    explicit IpcAccountSyncEngine(EngineContext& context) : IpcSyncEngine<AccountEvent>(context, kAccountSyncEngineChannel) {}
};

// Serves the server engine's account sync engine, taken from `engine` at each call.
class IpcAccountSyncEngineHandler final : public IpcSyncEngineHandler<AccountEvent> {
public:
    IpcAccountSyncEngineHandler(EngineContext& context, EngineProvider engine)
        : IpcSyncEngineHandler<AccountEvent>(context, kAccountSyncEngineChannel, std::move(engine)) {}
};

}  // namespace quillane
