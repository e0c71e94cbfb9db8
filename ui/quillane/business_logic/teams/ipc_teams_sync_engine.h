#pragma once

#include "kit/async/operation_errors.h"
#include "ui/quillane/business_logic/event_sourcing/ipc_sync_engine.h"
#include "ui/quillane/business_logic/teams/team_event.h"

namespace quillane {

inline const QString kTeamsSyncEngineChannel = QStringLiteral("TeamsSyncEngine");

QUILLANE_EXTERN_IPC_SYNC_DOMAIN(TeamEvent);

// A window's teams sync engine: every operation goes to the server engine's over
// "TeamsSyncEngine". A synchronous send's failure comes back as the exception it was there (the
// team pages tell "offline" and "refused" apart).
class IpcTeamsSyncEngine final : public IpcSyncEngine<TeamEvent> {
public:
    explicit IpcTeamsSyncEngine(EngineContext& context) : IpcSyncEngine<TeamEvent>(context, kTeamsSyncEngineChannel, syncSendFailureTranslator()) {}
    // The status lives in the server engine.
    void resetSyncingStatus() override { throw kit::UnsupportedError(QStringLiteral("resetSyncingStatus() is not supported over IPC")); }
};

// Serves the server engine's teams sync engine, taken from `engine` at each call.
class IpcTeamsSyncEngineHandler final : public IpcSyncEngineHandler<TeamEvent> {
public:
    IpcTeamsSyncEngineHandler(EngineContext& context, EngineProvider engine)
        : IpcSyncEngineHandler<TeamEvent>(context, kTeamsSyncEngineChannel, std::move(engine)) {}
};

}  // namespace quillane
