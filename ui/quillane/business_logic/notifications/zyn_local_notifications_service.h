#pragma once

#include "kit/async/publish_subject.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"

#include <functional>
#include <memory>

namespace quillane {

class DesktopNotifications;
class ErrorReportingService;
class NotificationScheduler;
class SecretStore;

// The server engine's notifications: shown through the desktop's notification server, scheduled
// by our own scheduler (the helper keeps and re-arms pending ones). Identifiers come from one
// counter; at start it continues after the largest pending or shown one.
class ZynLocalNotificationsService final : public LocalNotificationsService {
public:
    ZynLocalNotificationsService(std::shared_ptr<DesktopNotifications> desktop, std::shared_ptr<SecretStore> pendingStore,
                                 std::shared_ptr<ErrorReportingService> errorReporting = nullptr);
    ~ZynLocalNotificationsService() override;

    QCoro::Task<> initialize() override;
    QCoro::Task<> requestPermissions() override;
    QCoro::Task<int> showNotification(ShowNotificationData data) override;
    QCoro::Task<int> scheduleNotification(ScheduleNotificationData data) override;
    QCoro::Task<> cancelNotification(int id) override;
    QCoro::Task<> cancelActiveNotifications() override;
    QCoro::Task<> cancelPendingNotifications() override;
    QCoro::Task<> cancelAllNotifications() override;
    QCoro::Task<std::optional<QString>> getAppLaunchNotificationLink() override;
    kit::Stream<QString> onNotificationLink() override;

    std::vector<int> pendingIds() const;
    // Whether scheduling is closed now (from the moment the account signs out, whose pending
    // notifications the sign-out then cancels): a notification asked for while it is closed fails
    // and nothing is stored, so no reminder of a signed-out account stays pending.
    void closeSchedulingWhile(std::function<bool()> closed) { schedulingClosed_ = std::move(closed); }

private:
    void deliver(int id, QString title, QString body, std::optional<QString> payload);

    std::shared_ptr<DesktopNotifications> desktop_;
    std::shared_ptr<NotificationScheduler> scheduler_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    std::function<bool()> schedulingClosed_;
    bool initialized_ = false;
    int nextId_ = 0;
    kit::Subscription opened_;
    kit::PublishSubject<QString> openedPayloads_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
