#pragma once

#include "kit/async/publish_subject.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"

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

private:
    void deliver(int id, QString title, QString body, std::optional<QString> payload);

    std::shared_ptr<DesktopNotifications> desktop_;
    std::shared_ptr<NotificationScheduler> scheduler_;
    std::shared_ptr<ErrorReportingService> errorReporting_;
    bool initialized_ = false;
    int nextId_ = 0;
    kit::Subscription opened_;
    kit::PublishSubject<QString> openedPayloads_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace quillane
