#pragma once

// The connection's catch-up over the domains of the engine's container.
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace quillane {

class AuthService;
class DIContainer;
class EngineContext;
class ErrorReportingService;
class JoinChannelsUseCase;
class LeaveChannelsUseCase;
class LogoutUseCase;
class SetupUserUseCase;
class SyncWithServerUseCase;
struct CatchUpDomains;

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

// What the catch-up drives, as the container holds it: every domain's sync engine, the
// collaborators, the integrations channel and the rich-text synchroniser (a domain without a row
// is left out).
std::shared_ptr<CatchUpDomains> catchUpDomainsOf(DIContainer& container);
// Runs the steps inside one awaiting transaction of the engine's database.
QCoro::Task<> inCatchUpTransaction(EngineContext& context, std::function<QCoro::Task<>()> steps);

// The signed-out user's clean-up: every local store wiped (ClearDataUseCase over the
// container's repositories), then the reported user forgotten.
std::function<QCoro::Task<>()> makeClearAccount(EngineContext& context, std::shared_ptr<ErrorReportingService> errorReporting);

}  // namespace quillane
