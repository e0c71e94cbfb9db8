/*
 * Follows notices from the view model to the snack bars on screen, with a real ZynSnackbarHost and
 * a fake clock. The model's change listener calls trampoline.update(), and the test flushes the
 * clock before it counts the host's entries. The date hint is tested apart, as a plain function of
 * the due date and today.
 */
#include "ui/quillane/ui/home/snack_bar_trampoline.h"

#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

struct TrampolineFixture {
    kit::PublishSubject<bool> pending;
    std::vector<UserNotificationService::Listener> listeners;
    bool installed = false;
    HomePageViewModel::Collaborators collaborators() {
        HomePageViewModel::Collaborators c;
        // These five watches play no part here, so one loop over pointers to the members gives
        // them streams that never emit.
        for (auto* watch : {&c.watchConnectionState, &c.watchHasUnreadUpdates, &c.watchShowCoverImage, &c.watchAutoHideSidebar,
                            &c.watchForceHideSidebar})
            *watch = [] { return kit::Stream<bool>::never(); };
        c.watchPendingAppUpdate = [this] { return pending.stream(); };
        // `installed` is read when the model asks, so a test sets it before initialize().
        c.appUpdateInstalled = [this]() -> QCoro::Task<bool> { co_return installed; };
        c.snoozePendingAppUpdate = [] {};
        c.addNotificationListener = [this](UserNotificationService::Listener listener) {
            listeners.push_back(std::move(listener));
            return std::function<void()>([] {});
        };
        return c;
    }
};

class SnackBarTrampolineTest : public ::testing::Test {
protected:
    kit::FakeClock clock;
    // Declared after the clock it refers to, so it is destroyed before it.
    kit::ClockScope scope{clock, clock};

};

TEST(SnackBarTrampolineText, TheHintDropsTheYearWithinThisYear) {
    EXPECT_EQ(SnackBarTrampoline::taskRescheduledText(zyn::LocalDate(2026, 3, 5), zyn::LocalDate(2026, 1, 2)),
              "Task completed!  Next occurence: March 5");
    // The calendar year decides, not the distance: the due date is one day away, yet it falls in
    // 2027 and the year is shown.
    EXPECT_EQ(SnackBarTrampoline::taskRescheduledText(zyn::LocalDate(2027, 1, 1), zyn::LocalDate(2026, 12, 31)),
              "Task completed!  Next occurence: January 1, 2027");
}

TEST_F(SnackBarTrampolineTest, UpdateNoticesAndRescheduledTasksOpenTheirSnackBars) {
    TrampolineFixture fixture;
    fixture.installed = true;
    zyn::ZynSnackbarHost host({});
    auto* anchor = new QWidget;
    host.setChild(anchor);
    host.resize(1000, 700);
    host.show();
    HomePageViewModel model(fixture.collaborators());
    model.initialize();
    std::vector<QString> tracked;
    // Today is fixed to January 2, 2026, so the run does not depend on the real date.
    SnackBarTrampoline trampoline(anchor, model, {[&](const QString& name) { tracked.push_back(name); }, {},
                                                  [] { return zyn::LocalDate(2026, 1, 2); }});
    model.addListener([&] { trampoline.update(); });
    clock.flush();
    ASSERT_EQ(host.entries(zyn::SnackbarPlacement::bottomLeft).size(), 1u);
    EXPECT_EQ(tracked, (std::vector<QString>{"Update Installed Snackbar Shown"}));

    fixture.pending.add(true);
    clock.flush();
    EXPECT_EQ(host.entries(zyn::SnackbarPlacement::bottomLeft).size(), 2u) << "both update snack bars at once";
    model.snoozePendingAppUpdate();  // "Remind me tomorrow"
    // Time passes in 40 steps of 16 ms, 640 ms in all, by which the snoozed snack bar has left the
    // entries.
    for (int i = 0; i < 40; ++i) clock.elapse(16ms);
    EXPECT_EQ(host.entries(zyn::SnackbarPlacement::bottomLeft).size(), 1u);

    // Two tasks completed in a row: two snack bars, and the queue empties.
    fixture.listeners[0](std::make_shared<TaskRescheduledNotification>(TaskDue::date(zyn::LocalDate(2026, 3, 5))));
    fixture.listeners[0](std::make_shared<TaskRescheduledNotification>(TaskDue::date(zyn::LocalDate(2027, 3, 5))));
    clock.flush();
    EXPECT_TRUE(model.userNotifications().empty());
    // One update snack bar is left from above and each task adds its own: 1 + 2 = 3.
    EXPECT_EQ(host.entries(zyn::SnackbarPlacement::bottomLeft).size(), 3u);
}

}  // namespace
}  // namespace quillane
