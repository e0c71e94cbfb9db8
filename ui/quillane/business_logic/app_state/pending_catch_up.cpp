/*
 * Completes the join, leave and sync steps at once without reaching a channel or the server, and
 * passes signing out on to the authentication service, whose failure reaches the caller.
 */
#include "ui/quillane/business_logic/app_state/pending_catch_up.h"

#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/utils/loggers.h"

namespace quillane {

QCoro::Task<> PendingJoinChannelsUseCase::call() {
    joinChannelsUseCaseLogger().info(QStringLiteral("No sync engine channels to join yet"));
    co_return;
}

QCoro::Task<> PendingLeaveChannelsUseCase::call() { co_return; }

QCoro::Task<> PendingSyncWithServerUseCase::call() {
    applicationStateLogger().info(QStringLiteral("No domain to catch up yet"));
    co_return;
}

QCoro::Task<> AuthLogoutUseCase::call() { co_await auth_->logout(); }

}  // namespace quillane
