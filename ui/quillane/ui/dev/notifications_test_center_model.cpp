/*
 * Turns the rows of a fixed table into calls on the notification service, either at once or for a
 * computed UTC time. The actions are coroutines that await the service, so its exceptions leave
 * through the returned task. Times are built from the injected `nowMicros`, and burst numbers from
 * a shared counter that outlives a single burst.
 */
#include "ui/quillane/ui/dev/notifications_test_center_model.h"

#include "ui/quillane/business_logic/notifications/local_notifications_service.h"

namespace quillane {

using namespace std::chrono_literals;

NotificationsTestCenterModel::NotificationsTestCenterModel(Services services) : services_(std::move(services)) {
    // Without a counter from outside the model numbers its bursts alone; a shared one lets the
    // numbering go on across models.
    if (!services_.counter) services_.counter = std::make_shared<NotificationBurstCounter>();
    // Looks the current clock up at each call instead of keeping the one found here.
    if (!services_.nowMicros) services_.nowMicros = [] { return kit::currentClock().nowMicros(); };
}

const std::vector<NotificationsTestCenterModel::Option>& NotificationsTestCenterModel::options() {
    using M = NotificationsTestCenterModel;
    // Built once and shared by all models: the actions capture nothing and get their model as an
    // argument.
    static const std::vector<Option> rows{
        {QStringLiteral("Request permission"), [](M& m) { return m.requestPermission(); }},
        {QStringLiteral("Send notification now"), [](M& m) { return m.sendNow(); }},
        {QStringLiteral("Schedule notification in 1 seconds"), [](M& m) { return m.scheduleIn(1s); }},
        {QStringLiteral("Schedule notification in 5 seconds"), [](M& m) { return m.scheduleIn(5s); }},
        {QStringLiteral("Schedule notification in 1 minute"), [](M& m) { return m.scheduleIn(60s); }},
        {QStringLiteral("Schedule notification in 5 minutes"), [](M& m) { return m.scheduleIn(300s); }},
        {QStringLiteral("Schedule 10 notifications"), [](M& m) { return m.scheduleBurst(10, 1s); }},
        {QStringLiteral("Schedule 20 notifications"), [](M& m) { return m.scheduleBurst(20, 500ms); }},
        {QStringLiteral("Schedule 50 notifications"), [](M& m) { return m.scheduleBurst(100, 100ms); }},
        {QStringLiteral("Schedule 100 notifications"), [](M& m) { return m.scheduleBurst(100, 50ms); }},
    };
    return rows;
}

zyn::UtcDateTime NotificationsTestCenterModel::when(kit::Micros offset) const {
    // `scheduleIn(5s)` thus lands 5,000,000 microseconds after the current reading.
    return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(services_.nowMicros() + offset.count());
}

QCoro::Task<> NotificationsTestCenterModel::requestPermission() {
    auto asking = services_.notifications->requestPermissions();
    co_await std::move(asking);
}

QCoro::Task<> NotificationsTestCenterModel::sendNow() {
    auto showing = services_.notifications->showNotification(ShowNotificationData{QStringLiteral("Shown title"), QStringLiteral("Shown body"), {}});
    co_await std::move(showing);
}

QCoro::Task<> NotificationsTestCenterModel::scheduleIn(kit::Micros offset) {
    auto scheduling = services_.notifications->scheduleNotification(
        ScheduleNotificationData{QStringLiteral("Scheduled title"), QStringLiteral("Scheduled body"), when(offset), {}});
    co_await std::move(scheduling);
}

QCoro::Task<> NotificationsTestCenterModel::scheduleBurst(int count, kit::Micros interval) {
    // Held here: the panel may go while its burst is still being scheduled.
    const std::shared_ptr<LocalNotificationsService> notifications = services_.notifications;
    const std::shared_ptr<NotificationBurstCounter> counter = services_.counter;
    const std::function<std::int64_t()> now = services_.nowMicros;
    // Grown before each use: with an interval of 500 ms the first notification is due 1.5 s ahead,
    // the second 2 s. The clock is read anew each time, so time spent awaiting the service is
    // added on top.
    kit::Micros offset = 1s;
    for (int i = 0; i < count; ++i) {
        // Taken before the call, so a notification that fails still uses up its number.
        const int n = ++counter->value;
        offset += interval;
        auto scheduling = notifications->scheduleNotification(ScheduleNotificationData{
            QStringLiteral("%1. scheduled title").arg(n), QStringLiteral("%1. scheduled body").arg(n),
            zyn::UtcDateTime::fromMicrosecondsSinceEpoch(now() + offset.count()), {}});
        co_await std::move(scheduling);
    }
}

}  // namespace quillane
