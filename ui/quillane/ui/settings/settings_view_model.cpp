/*
 * Asks the job queue for unsent work, then the page's dialog if there is any, and starts the
 * sign-out detached. The full flow awaits confirmation first; the direct start skips it.
 */
#include "ui/quillane/ui/settings/settings_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"

namespace quillane {

SettingsViewModel::SettingsViewModel(Services services) : services_(std::move(services)) {}

void SettingsViewModel::setShowLogoutConfirmationModal(ShowConfirmation show) {
    if (show_) throw kit::StateError(QStringLiteral("The sign-out confirmation is already set"));
    show_ = std::move(show);
}

QCoro::Task<LogoutConfirmationResult> SettingsViewModel::confirmLogout() {
    // Copied into the coroutine's frame, so it can still be called after the await even if the
    // view model has gone.
    ShowConfirmation show = show_;
    QCoro::Task<bool> asking = services_.hasPendingJobs();
    const bool pending = co_await std::move(asking);
    if (!pending) co_return LogoutConfirmationResult::logout;
    // With work pending and no dialog set, nobody can agree to the loss, so the answer is cancel.
    if (!show) co_return LogoutConfirmationResult::cancel;
    QCoro::Task<LogoutConfirmationResult> showing = show();
    const LogoutConfirmationResult result = co_await std::move(showing);
    co_return result;
}

void SettingsViewModel::logout() {
    if (services_.logout) kit::startDetached(services_.logout());
}

QCoro::Task<> SettingsViewModel::signOut() {
    // The sign-out use case outlives the page: it is copied before the first suspension.
    auto logout = services_.logout;
    QCoro::Task<LogoutConfirmationResult> confirming = confirmLogout();
    const LogoutConfirmationResult result = co_await std::move(confirming);
    if (result == LogoutConfirmationResult::cancel) co_return;
    if (logout) kit::startDetached(logout());
}

}  // namespace quillane
