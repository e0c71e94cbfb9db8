#pragma once

#include <QCoro/QCoroTask>

#include <functional>

namespace quillane {

// The answer of the sign-out confirmation.
enum class LogoutConfirmationResult { logout, cancel };

// The settings page's sign-out: asks first only while the job queue still holds changes that
// have not reached the server. No widgets; the page sets the dialog routine once.
class SettingsViewModel {
public:
    struct Services {
        std::function<QCoro::Task<bool>()> hasPendingJobs;  // the persistent job queue's answer
        std::function<QCoro::Task<>()> logout;              // the sign-out use case
    };
    using ShowConfirmation = std::function<QCoro::Task<LogoutConfirmationResult>()>;

    explicit SettingsViewModel(Services services);

    // Set exactly once, right after creation; a second call throws kit::StateError.
    void setShowLogoutConfirmationModal(ShowConfirmation show);

    // `logout` at once with no queued job; otherwise the dialog's answer.
    QCoro::Task<LogoutConfirmationResult> confirmLogout();
    // Starts the sign-out without waiting for it.
    void logout();
    // The button's whole flow: confirm, then sign out unless cancelled.
    QCoro::Task<> signOut();

private:
    Services services_;
    ShowConfirmation show_;
};

}  // namespace quillane
