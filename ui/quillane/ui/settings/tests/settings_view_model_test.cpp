// The settings page's sign-out decision over recorded services: asked only with queued jobs,
// signed out unless the answer is cancel, the dialog routine set once.
#include "ui/quillane/ui/settings/settings_view_model.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillane {
namespace {

// The answer in the first row is cancel although a sign-out is expected: with an empty queue the
// routine must not be asked, so its answer cannot matter.
TEST(SettingsViewModelTest, SignOutAsksOnlyWithQueuedJobsAndFollowsTheAnswer) {
    struct Case {
        const char* name;
        bool pending;
        std::optional<LogoutConfirmationResult> answer;  // none: no routine set
        int asked, loggedOut;
    } cases[] = {
        {"empty queue", false, LogoutConfirmationResult::cancel, 0, 1},
        {"queued, answered sign out", true, LogoutConfirmationResult::logout, 1, 1},
        {"queued, cancelled", true, LogoutConfirmationResult::cancel, 1, 0},
        {"queued, no dialog to ask", true, std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        int asked = 0, loggedOut = 0;
        SettingsViewModel::Services s;
        s.hasPendingJobs = [&c]() -> QCoro::Task<bool> { co_return bool(c.pending); };
        s.logout = [&loggedOut]() -> QCoro::Task<> {
            ++loggedOut;
            co_return;
        };
        // Each row gets a new model, because the dialog routine can be set only once on a model.
        SettingsViewModel model(std::move(s));
        // The row without an answer leaves the routine unset, so jobs are queued and nobody can be
        // asked; neither count may then move.
        if (c.answer)
            model.setShowLogoutConfirmationModal([&asked, &c]() -> QCoro::Task<LogoutConfirmationResult> {
                ++asked;
                co_return LogoutConfirmationResult(*c.answer);
            });
        // The counts are read right after this call, so signOut() has to run to its end without
        // suspending. The coroutines given here never wait.
        kit::startDetached(model.signOut());
        EXPECT_EQ(asked, c.asked) << c.name;
        EXPECT_EQ(loggedOut, c.loggedOut) << c.name;
    }
}

TEST(SettingsViewModelTest, TheDialogRoutineIsSetOnceAndLogoutStartsTheUseCase) {
    int loggedOut = 0;
    SettingsViewModel::Services s;
    s.hasPendingJobs = []() -> QCoro::Task<bool> { co_return false; };
    s.logout = [&loggedOut]() -> QCoro::Task<> {
        ++loggedOut;
        co_return;
    };
    SettingsViewModel model(std::move(s));
    auto show = []() -> QCoro::Task<LogoutConfirmationResult> { co_return LogoutConfirmationResult::logout; };
    model.setShowLogoutConfirmationModal(show);
    // Even the same routine is refused the second time: what counts is that one is already set.
    EXPECT_THROW(model.setShowLogoutConfirmationModal(show), kit::StateError);
    // Called directly rather than through signOut(), so neither the queue nor the dialog routine
    // has a part in the count.
    model.logout();
    EXPECT_EQ(loggedOut, 1);
}

}  // namespace
}  // namespace quillane
