// The staff's notification panel's actions over a service that records what it is asked: the
// rows in order, the bursts' numbering going on from one burst to the next (also for the row
// that says 50 and schedules 100), their times, and a burst stopping at its first failure.
#include "ui/quillane/ui/dev/notifications_test_center_model.h"

#include "kit/async/exception.h"
#include "kit/async/stream.h"
#include "kit/async/detached.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// Stands in for the notification service and keeps what it is asked, so the tests can run the
// panel's options and compare titles, bodies and times. A test presses a row by its label, which
// runs that option's action on the model; the model takes numbers from a shared counter and the
// time from a fixed clock. Failures travel back the same way: a refused title throws in the
// service and comes out of press().
class RecordingNotifications final : public LocalNotificationsService {
public:
    QStringList calls;
    std::vector<ScheduleNotificationData> scheduled;
    QString refuseTitle;
    QCoro::Task<> initialize() override { co_return; }
    QCoro::Task<> requestPermissions() override {
        calls << "request";
        co_return;
    }
    QCoro::Task<int> showNotification(ShowNotificationData data) override {
        calls << "show " + data.title + " / " + data.body;
        co_return 1;
    }
    QCoro::Task<int> scheduleNotification(ScheduleNotificationData data) override {
        // Thrown before the push, so a refused notification leaves no trace in scheduled.
        if (data.title == refuseTitle) throw kit::ArgumentError(data.title, QStringLiteral("notifyAt"), QStringLiteral("refused"));
        scheduled.push_back(data);
        // The id is the count so far: 1 for the first notification, 2 for the second.
        co_return int(scheduled.size());
    }
    QCoro::Task<> cancelNotification(int) override { co_return; }
    QCoro::Task<> cancelActiveNotifications() override { co_return; }
    QCoro::Task<> cancelPendingNotifications() override { co_return; }
    QCoro::Task<> cancelAllNotifications() override { co_return; }
    QCoro::Task<std::optional<QString>> getAppLaunchNotificationLink() override { co_return std::nullopt; }
    kit::Stream<QString> onNotificationLink() override { return kit::Stream<QString>::empty(); }
};

// Microseconds since the epoch. The clock stands still at this value, so offsets come out exact
// however long a test takes.
constexpr std::int64_t kNow = 1'800'000'000'000'000;

struct NotificationsTestCenterTest : ::testing::Test {
    std::shared_ptr<RecordingNotifications> service = std::make_shared<RecordingNotifications>();
    // Shared with the model, so the tests can read how many numbers have been taken.
    std::shared_ptr<NotificationBurstCounter> counter = std::make_shared<NotificationBurstCounter>();
    // Copies the two pointers above when it is built, so it has to be declared after them.
    NotificationsTestCenterModel model{{service, counter, [] { return kNow; }}};

    // Finds the option by its exact label and runs its action detached, catching an exception in a
    // local and throwing it again here, where EXPECT_THROW can see it. That local is captured by
    // reference, so the action must have ended by the time press() returns. An unknown label fails
    // the test instead of passing silently.
    void press(const QString& label) {
        for (const auto& option : NotificationsTestCenterModel::options()) {
            if (option.label != label) continue;
            std::exception_ptr failure;
            kit::startDetached(option.action(model), [&](std::exception_ptr e) { failure = e; });
            QCoreApplication::processEvents();
            if (failure) std::rethrow_exception(failure);
            return;
        }
        ADD_FAILURE() << "no row " << label.toStdString();
    }
    // The offset of a scheduled notification from now, in milliseconds.
    std::int64_t offsetMs(std::size_t i) const { return (service->scheduled.at(i).notifyAt.microsecondsSinceEpoch() - kNow) / 1000; }
};

TEST_F(NotificationsTestCenterTest, TheRowsInOrder) {
    QStringList labels;
    for (const auto& option : NotificationsTestCenterModel::options()) labels << option.label;
    EXPECT_EQ(labels, QStringList({"Request permission", "Send notification now", "Schedule notification in 1 seconds",
                                   "Schedule notification in 5 seconds", "Schedule notification in 1 minute",
                                   "Schedule notification in 5 minutes", "Schedule 10 notifications", "Schedule 20 notifications",
                                   "Schedule 50 notifications", "Schedule 100 notifications"}));
}

TEST_F(NotificationsTestCenterTest, SingleNotificationsGoAtOnceOrTheirOffsetAhead) {
    press("Request permission");
    press("Send notification now");
    EXPECT_EQ(service->calls, QStringList({"request", "show Shown title / Shown body"}));
    const struct {
        QString label;
        std::int64_t ms;
    } cases[] = {{"Schedule notification in 1 seconds", 1000},
                 {"Schedule notification in 5 seconds", 5000},
                 {"Schedule notification in 1 minute", 60000},
                 {"Schedule notification in 5 minutes", 300000}};
    for (const auto& c : cases) {
        press(c.label);
        // back() on an empty vector is undefined, so the test stops here if nothing was scheduled.
        ASSERT_FALSE(service->scheduled.empty());
        EXPECT_EQ(service->scheduled.back().title, "Scheduled title") << c.label.toStdString();
        EXPECT_EQ(service->scheduled.back().body, "Scheduled body");
        EXPECT_EQ(offsetMs(service->scheduled.size() - 1), c.ms) << c.label.toStdString();
    }
    // Single ones take no numbers.
    EXPECT_EQ(counter->value, 0);
}

TEST_F(NotificationsTestCenterTest, BurstsNumberOnFromOneToTheNextOneIntervalApartAfterTheFirstSecond) {
    press("Schedule 10 notifications");
    press("Schedule 10 notifications");
    ASSERT_EQ(service->scheduled.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) {
        EXPECT_EQ(service->scheduled[i].title, QStringLiteral("%1. scheduled title").arg(i + 1));
        EXPECT_EQ(service->scheduled[i].body, QStringLiteral("%1. scheduled body").arg(i + 1));
        // Times start over with each burst while numbers do not: i = 0 gives 2000, i = 9 gives
        // 11000, and i = 10, the first of the second burst, gives 2000 again because the clock has
        // not moved.
        EXPECT_EQ(offsetMs(i), 1000 + std::int64_t(i % 10 + 1) * 1000) << i;
    }
    // The row that says 50 schedules a hundred, 100 ms apart; the numbers go on.
    press("Schedule 50 notifications");
    ASSERT_EQ(service->scheduled.size(), 120u);
    EXPECT_EQ(service->scheduled[20].title, "21. scheduled title");
    EXPECT_EQ(service->scheduled[119].title, "120. scheduled title");
    // The first of a burst comes one interval after the initial second: 1000 + 1 * 100.
    EXPECT_EQ(offsetMs(20), 1100);
    EXPECT_EQ(offsetMs(119), 1000 + 100 * 100);
    const struct {
        QString label;
        std::size_t count;
        std::int64_t lastMs;
    } others[] = {{"Schedule 20 notifications", 20, 1000 + 20 * 500}, {"Schedule 100 notifications", 100, 1000 + 100 * 50}};
    for (const auto& c : others) {
        // The list keeps growing over the whole test, so each burst is measured from the size
        // before it.
        const std::size_t before = service->scheduled.size();
        press(c.label);
        ASSERT_EQ(service->scheduled.size(), before + c.count) << c.label.toStdString();
        // The last of 20 lies at 1000 + 20 * 500 = 11000 ms, the last of 100 at 1000 + 100 * 50 =
        // 6000 ms.
        EXPECT_EQ(offsetMs(service->scheduled.size() - 1), c.lastMs) << c.label.toStdString();
    }
    // 10 + 10 + 100 + 20 + 100: the counter follows what was scheduled, not what the labels say.
    EXPECT_EQ(counter->value, 240);
}

TEST_F(NotificationsTestCenterTest, ABurstStopsAtItsFirstFailure) {
    service->refuseTitle = "3. scheduled title";
    EXPECT_THROW(press("Schedule 10 notifications"), kit::ArgumentError);
    EXPECT_EQ(service->scheduled.size(), 2u);
    // Two were scheduled, yet three numbers are used up: the third was taken before the service
    // refused it and is not given back.
    EXPECT_EQ(counter->value, 3);
}

}  // namespace
}  // namespace quillane
