/*
 * Shows notifications on the desktop at once or hands them to a scheduler, which calls back into
 * deliver when one is due. Both ways draw ids from nextId_, so an id names one notification
 * whether it is pending or shown. initialize must run first: it listens for opened notifications,
 * starts the scheduler and moves nextId_ past the ids already in use. Payloads of opened
 * notifications pass through openedPayloads_ and leave onNotificationLink as paths. Coroutines
 * copy the shared pointers they use across a suspension, so those objects outlive the wait even if
 * the service does not.
 */
#include "ui/quillane/business_logic/notifications/zyn_local_notifications_service.h"

#include "kit/async/clock.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/notifications/desktop_notifications.h"
#include "ui/quillane/business_logic/notifications/notification_scheduler.h"
#include "ui/quillane/utils/loggers.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>

namespace quillane {

namespace {

// One more than the largest id, or 0 when there are none: {3, 7} gives 8. Gaps are not filled.
int nextAfter(const std::vector<int>& ids) { return ids.empty() ? 0 : *std::max_element(ids.begin(), ids.end()) + 1; }

QString shown(const std::optional<QString>& text) { return text ? *text : QStringLiteral("null"); }

}  // namespace

ZynLocalNotificationsService::ZynLocalNotificationsService(std::shared_ptr<DesktopNotifications> desktop,
                                                           std::shared_ptr<SecretStore> pendingStore,
                                                           std::shared_ptr<ErrorReportingService> errorReporting)
    : desktop_(std::move(desktop)), errorReporting_(std::move(errorReporting)) {
    // The scheduler can outlive this service, since coroutines hold copies of its pointer, and the
    // callback captures a raw this. The weak pointer expires when alive_ is destroyed with the
    // service, and the callback then does nothing.
    const std::weak_ptr<bool> alive = alive_;
    scheduler_ = std::make_shared<NotificationScheduler>(std::move(pendingStore), [this, alive](const ScheduledNotification& n) {
        if (!alive.expired()) deliver(n.id, n.title, n.body, n.payload);
    });
}

ZynLocalNotificationsService::~ZynLocalNotificationsService() = default;

QCoro::Task<> ZynLocalNotificationsService::initialize() {
    if (initialized_) co_return;
    // Set before the first suspension, so a second call returns at once, even while the first is
    // still waiting for the scheduler.
    initialized_ = true;
    const QTimeZone zone = QTimeZone::systemTimeZone();
    const QString line = QStringLiteral("Local time zone: \"%1\" (runtime: \"%2\")")
                             .arg(QString::fromUtf8(zone.id()), zone.abbreviation(QDateTime::currentDateTime()));
    localNotificationsLogger().info(line);
    if (errorReporting_) errorReporting_->leaveBreadcrumb(line, QStringLiteral("notifications"));

    // Opened notifications, while the application runs.
    opened_ = desktop_->opened().listen([this](const DesktopNotifications::Opened& response) {
        // The type serves only the log line; a click on the notification itself and one on an
        // action button are forwarded alike.
        const QString type = response.actionId == DesktopNotifications::kDefaultAction ? QStringLiteral("selectedNotification")
                                                                                       : QStringLiteral("selectedNotificationAction");
        // An opened notification without a payload is logged but produces no link.
        if (response.payload) openedPayloads_.add(*response.payload);
        localNotificationsLogger().info(QStringLiteral("Foreground - NotificationResponse(id:%1, type:%2, payload:%3, actionId:%4, input:null)")
                                            .arg(response.id)
                                            .arg(type, shown(response.payload), response.actionId));
    });
    const auto scheduler = scheduler_;
    const std::weak_ptr<bool> alive = alive_;
    co_await scheduler->start();
    // The service may have been destroyed during the wait; from here on its members are used, so
    // this check has to come first.
    if (alive.expired()) co_return;
    std::vector<int> known = scheduler_->pendingIds();
    for (const int id : desktop_->shownIds()) known.push_back(id);
    // With 2 and 5 pending and 7 shown, the next id is 8. The maximum keeps the counter from
    // falling back if ids were handed out while the scheduler started: a counter already at 9
    // stays at 9.
    nextId_ = std::max(nextId_, nextAfter(known));
}

QCoro::Task<> ZynLocalNotificationsService::requestPermissions() {
    // The desktop has no per-application permission for notifications: the user silences them
    // in the notification server.
    co_return;
}

QCoro::Task<int> ZynLocalNotificationsService::showNotification(ShowNotificationData data) {
    // Taken before the wait, so overlapping calls get different ids. After the wait only locals
    // and the coroutine's own copy of data are used.
    const int id = nextId_++;
    const auto desktop = desktop_;
    co_await desktop->show(id, data.title, data.body, platformPayloadOf(data.payload));
    localNotificationsLogger().info(QStringLiteral("Shown notification [id=%1]: %2").arg(id).arg(data.toString()));
    co_return id;
}

QCoro::Task<int> ZynLocalNotificationsService::scheduleNotification(ScheduleNotificationData data) {
    // Both refusals come before the id is taken and before anything reaches the scheduler, so a
    // refused request leaves no trace.
    if (data.notifyAt.isPast())
        throw kit::ArgumentError(data.notifyAt.toString(), QStringLiteral("notifyAt"), QStringLiteral("Cannot schedule a notification in the past."));
    // With no function set, scheduling is open.
    if (schedulingClosed_ && schedulingClosed_())
        throw kit::StateError(QStringLiteral("Cannot schedule a notification while signed out."));
    const int id = nextId_++;
    // The time is kept as microseconds since the epoch and the payload already in its desktop
    // text, so deliver can pass it on unchanged.
    ScheduledNotification pending{id, data.title, data.body, data.notifyAt.microsecondsSinceEpoch(), platformPayloadOf(data.payload)};
    const auto scheduler = scheduler_;
    co_await scheduler->schedule(std::move(pending));
    localNotificationsLogger().info(QStringLiteral("Scheduled notification [id=%1]: %2").arg(id).arg(data.toString()));
    co_return id;
}

QCoro::Task<> ZynLocalNotificationsService::cancelNotification(int id) {
    localNotificationsLogger().info(QStringLiteral("Cancelling notification with id: %1").arg(id));
    const auto scheduler = scheduler_;
    const auto desktop = desktop_;
    // The id may be pending or already shown, so both places are asked. The scheduler goes first:
    // the other way round, the notification could come due after the close and appear anyway.
    co_await scheduler->cancel(id);
    co_await desktop->close(id);
}

QCoro::Task<> ZynLocalNotificationsService::cancelActiveNotifications() {
    localNotificationsLogger().info(QStringLiteral("Cancelling active notifications"));
    const auto desktop = desktop_;
    for (const int id : desktop->shownIds()) co_await desktop->close(id);
    // Pending notifications keep their ids, so numbering resumes after the largest of them: with 4
    // pending, the next id is 5.
    nextId_ = nextAfter(scheduler_->pendingIds());
}

QCoro::Task<> ZynLocalNotificationsService::cancelPendingNotifications() {
    localNotificationsLogger().info(QStringLiteral("Cancelling pending notifications"));
    const auto scheduler = scheduler_;
    co_await scheduler->cancelAll();
    // The mirror case: notifications still on the desktop keep their ids, and numbering resumes
    // after those.
    nextId_ = nextAfter(desktop_->shownIds());
}

QCoro::Task<> ZynLocalNotificationsService::cancelAllNotifications() {
    localNotificationsLogger().info(QStringLiteral("Cancelling all notifications"));
    const auto scheduler = scheduler_;
    const auto desktop = desktop_;
    // Pending ones go first, so none of them comes due and appears after the shown ones have been
    // closed.
    co_await scheduler->cancelAll();
    for (const int id : desktop->shownIds()) co_await desktop->close(id);
    // Neither pending nor shown ids are carried over here, so numbering starts again at 0.
    nextId_ = 0;
}

QCoro::Task<std::optional<QString>> ZynLocalNotificationsService::getAppLaunchNotificationLink() {
    // The desktop does not start applications from their notifications: an opened one reaches
    // the running helper through onNotificationLink.
    co_return std::nullopt;
}

kit::Stream<QString> ZynLocalNotificationsService::onNotificationLink() {
    // Turns each payload back into its path as it passes; pathOfPlatformPayload throws
    // kit::FormatException for text that is not the expected JSON.
    return kit::map(openedPayloads_.stream(), [](const QString& payload) {
        const QString path = pathOfPlatformPayload(payload);
        localNotificationsLogger().info(QStringLiteral("Notification link: %1").arg(path));
        return path;
    });
}

std::vector<int> ZynLocalNotificationsService::pendingIds() const { return scheduler_->pendingIds(); }

// Called by the scheduler for a due notification. It keeps the id given at scheduling, so
// cancelNotification with that id also closes it once shown. The callback cannot wait, so the show
// runs detached.
void ZynLocalNotificationsService::deliver(int id, QString title, QString body, std::optional<QString> payload) {
    const auto desktop = desktop_;
    kit::startDetached(desktop->show(id, std::move(title), std::move(body), std::move(payload)));
}

}  // namespace quillane
