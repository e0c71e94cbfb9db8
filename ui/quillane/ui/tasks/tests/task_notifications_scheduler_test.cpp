/*
 * Drives the scheduler with a fake clock, a hand-fed stream of upcoming tasks and a notification
 * service that logs its calls. A list pushed into the fixture's subject reaches the scheduler
 * through the stream lambda; a run then shows in the log as "cancel" followed by one "schedule"
 * for each reminder still ahead. Nothing happens in real time, so a test first moves the clock
 * over the scheduler's 500 ms wait and then calls settle() to let queued work finish before it
 * looks at the log.
 */
#include "ui/quillane/ui/tasks/task_notifications_scheduler.h"

#include "kit/async/behavior_subject.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/fake_clock.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"

#include <QCoreApplication>
#include <QDateTime>

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;

namespace quillane {
namespace {

// The desktop's pending notifications as the service would keep them.
class RecordingNotifications final : public LocalNotificationsService {
public:
    // The log in call order; a refused reminder is in it too, because scheduleNotification()
    // writes its entry before it throws.
    QStringList calls;
    std::vector<ScheduleNotificationData> pending;
    // Compared with the full title, so a test sets "task b" here and not the id "b".
    QString refuseTitle;
    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<> requestPermissions() override { co_return; }
    QCoro::Task<int> showNotification(ShowNotificationData) override { co_return 0; }
    QCoro::Task<int> scheduleNotification(ScheduleNotificationData data) override {
        calls << "schedule " + data.title;
        // Thrown inside a coroutine, so the error travels in the returned task and reaches the
        // scheduler where it awaits that task.
        if (data.title == refuseTitle) throw kit::ArgumentError(data.title, QStringLiteral("notifyAt"), QStringLiteral("refused"));
        pending.push_back(data);
        co_return static_cast<int>(pending.size());
    }
    QCoro::Task<> cancelNotification(int) override { co_return; }
    QCoro::Task<> cancelActiveNotifications() override { co_return; }
    // While set, a cancellation is answered only once the test completes it.
    std::optional<kit::Completer<void>> holdCancel;
    // The list is emptied before the wait, so a run held here has already lost its old
    // notifications and scheduled no new ones.
    QCoro::Task<> cancelPendingNotifications() override {
        calls << "cancel";
        pending.clear();
        if (holdCancel) {
            auto answered = holdCancel->future();
            co_await std::move(answered);
        }
    }
    QCoro::Task<> cancelAllNotifications() override { co_return; }
    QCoro::Task<std::optional<QString>> getAppLaunchNotificationLink() override { co_return std::nullopt; }
    kit::Stream<QString> onNotificationLink() override { return kit::Stream<QString>::empty(); }
};

struct SchedulerFixture : ::testing::Test {
    kit::FakeClock clock{1'800'000'000'000'000};
    kit::ClockScope scope{clock, clock};
    std::vector<std::exception_ptr> reported;
    kit::ErrorHookScope hook{[this](std::exception_ptr e) { reported.push_back(e); }};
    kit::BehaviorSubject<std::vector<NotifiableTask>> upcoming{std::vector<NotifiableTask>{}};
    std::shared_ptr<RecordingNotifications> service = std::make_shared<RecordingNotifications>();
    // The limit given with each request for the stream, so a test can check both how often and
    // with what limit the scheduler asked.
    std::vector<int> limits;
    // Declared last: it is built after the clock, subject and service it is given, and the
    // fixture's own reference to it is dropped before they go.
    std::shared_ptr<TaskNotificationsScheduler> scheduler = TaskNotificationsScheduler::create(
        {[this](int limit) {
             limits.push_back(limit);
             return upcoming.stream();
         },
         service, &clock, &clock});

    // Due time and reminder are the same instant, counted from the fake clock's present: 10
    // minutes add 600'000'000 microseconds, and 0 gives a reminder that has passed as soon as the
    // clock moves.
    NotifiableTask task(QString id, std::int64_t inMinutes) {
        const auto at = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(clock.nowMicros() + inMinutes * 60'000'000);
        return NotifiableTask{id, "task " + id, TaskDue::dateWithTime(at), at};
    }
    // Several passes, since work done in one pass can queue more for the next. It does not move
    // the fake clock.
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
};

// Changes come at 0, 200 and 400 ms and each starts the 500 ms wait again, so the only run falls
// at 900 ms: still nothing 499 ms after the last change, and the run one millisecond later.
TEST_F(SchedulerFixture, ABurstOfChangesMakesOneRunWithTheLatestList) {
    scheduler->initialize(true);
    EXPECT_EQ(limits, std::vector<int>{64});
    clock.elapse(500ms);
    settle();
    // Drops what the first run, over the empty list, has logged, so that only the burst is counted
    // below.
    service->calls.clear();
    upcoming.add({task("a", 10)});
    clock.elapse(200ms);
    upcoming.add({task("a", 10), task("b", 20)});
    clock.elapse(200ms);
    // Kept for the notifyAt check: the clock moves on, so calling task("b", 20) again later would
    // give another time.
    const NotifiableTask b = task("b", 20);
    upcoming.add({b, task("c", 30)});
    clock.elapse(499ms);
    EXPECT_TRUE(service->calls.isEmpty());
    clock.elapse(1ms);
    settle();
    EXPECT_EQ(service->calls, (QStringList{"cancel", "schedule task b", "schedule task c"}));
    ASSERT_EQ(service->pending.size(), 2u);
    EXPECT_EQ(service->pending[0].payload, NotificationPayload{"/tasks/b"});
    EXPECT_EQ(service->pending[0].notifyAt, b.notifyAt);
    EXPECT_EQ(service->pending[0].title, "task b");
}

// "gone" is due at the starting time and so lies 500 ms back when the run comes; "task b" is tried
// and refused, and "task c" must still get its turn.
TEST_F(SchedulerFixture, APassedOrRefusedReminderDoesNotKeepTheLaterOnesFromBeingScheduled) {
    service->refuseTitle = "task b";
    upcoming.add({task("gone", 0), task("b", 5), task("c", 9)});
    scheduler->initialize(true);
    clock.elapse(500ms);
    settle();
    EXPECT_EQ(service->calls, (QStringList{"cancel", "schedule task b", "schedule task c"})) << "the passed reminder is skipped";
    ASSERT_EQ(service->pending.size(), 1u);
    EXPECT_EQ(service->pending[0].title, "task c");
    EXPECT_EQ(reported.size(), 1u) << "the refusal is reported";
}

// With the clock on day D, the due time is 17:30 on D+3 and the reminder 9:00 on D+2. Only a text
// worded from the reminder's day says "Tomorrow"; seen from the clock's day the due is three days
// off.
TEST_F(SchedulerFixture, TextsAreWordedOnTheRemindersOwnDayInTheChosenClockFormat) {
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(clock.nowMicros() / 1000).addDays(3);
    const QDateTime due(local.date(), QTime(17, 30));
    const auto dueAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(due.toMSecsSinceEpoch() * 1000);
    const auto remindAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(QDateTime(local.date().addDays(-1), QTime(9, 0)).toMSecsSinceEpoch() * 1000);
    upcoming.add({NotifiableTask{"t", "Ship it", TaskDue::dateWithTime(dueAt), remindAt}});
    scheduler->initialize(true);
    clock.elapse(500ms);
    settle();
    ASSERT_EQ(service->pending.size(), 1u);
    EXPECT_EQ(service->pending[0].body, "Tomorrow, 17:30") << "tomorrow as seen the day before the due";
    // A second initialize() with the other clock format brings a new run, which replaces the
    // pending notification instead of adding one, and 17:30 becomes 5:30 PM.
    scheduler->initialize(false);
    clock.elapse(500ms);
    settle();
    ASSERT_EQ(service->pending.size(), 1u);
    EXPECT_EQ(service->pending[0].body, "Tomorrow, 5:30 PM");
}

// A run under way when the scheduler is disposed (the sign-out's home page going while the
// pending notifications are being replaced) schedules nothing after it.
TEST_F(SchedulerFixture, ARunUnderWayWhenDisposedSchedulesNothingMore) {
    // Set before the run starts, so that the run stops inside its cancellation and dispose() can
    // come in the middle of it.
    service->holdCancel.emplace();
    upcoming.add({task("a", 10), task("b", 20)});
    scheduler->initialize(true);
    clock.elapse(500ms);
    settle();
    ASSERT_EQ(service->calls, QStringList{"cancel"});
    scheduler->dispose();
    // Lets the held run continue after the dispose; without a check at that point it would go on
    // to schedule both tasks.
    service->holdCancel->complete();
    settle();
    EXPECT_EQ(service->calls, QStringList{"cancel"});
    EXPECT_TRUE(service->pending.empty());
}

// Here the dispose comes during the 500 ms wait, so not even the "cancel" of a run may appear,
// though the clock goes a full second on.
TEST_F(SchedulerFixture, NothingRunsAfterDispose) {
    scheduler->initialize(true);
    upcoming.add({task("a", 10)});
    scheduler->dispose();
    clock.elapse(1s);
    settle();
    EXPECT_TRUE(service->calls.isEmpty());
}

}  // namespace
}  // namespace quillane
