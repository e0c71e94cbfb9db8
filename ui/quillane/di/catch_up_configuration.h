#pragma once

// The connection's catch-up over the domains of the engine's container.
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quillane {

class AuthService;
class EngineContext;
class ErrorReportingService;
class JoinChannelsUseCase;
class LeaveChannelsUseCase;
class LogoutUseCase;
class SetupUserUseCase;
class SyncWithServerUseCase;

struct CatchUpUseCases {
    std::shared_ptr<JoinChannelsUseCase> joinChannels;
    std::shared_ptr<LeaveChannelsUseCase> leaveChannels;
    std::shared_ptr<SyncWithServerUseCase> syncWithServer;
    std::shared_ptr<SetupUserUseCase> setupUser;
    std::shared_ptr<LogoutUseCase> logout;
};

// The server's catch-up use cases. They are made before the container is filled and reach the
// sync engines, services and post-sync use cases through it when first run.
CatchUpUseCases makeCatchUpUseCases(EngineContext& context, std::shared_ptr<ErrorReportingService> errorReporting,
                                    std::shared_ptr<AuthService> auth);

// The signed-out user's clean-up: every local store wiped (ClearDataUseCase over the
// container's repositories), then the reported user forgotten.
std::function<QCoro::Task<>()> makeClearAccount(EngineContext& context, std::shared_ptr<ErrorReportingService> errorReporting);

}  // namespace quillane
