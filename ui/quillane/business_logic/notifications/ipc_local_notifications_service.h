#pragma once

#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/ipc/ipc_message.h"

#include <functional>
#include <memory>

namespace quillane {

class ClientMethodChannel;
class EngineContext;

// A window's notifications, through the server engine on "LocalNotificationsService".
class IpcLocalNotificationsService final : public LocalNotificationsService {
public:
    explicit IpcLocalNotificationsService(EngineContext& context);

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

private:
    QCoro::Task<> call(QString method, IpcValue arguments = {});

    std::shared_ptr<ClientMethodChannel> channel_;
};

// The server's end of "LocalNotificationsService": serves the service the function gives at
// every call. Other methods fail with "Cannot handle method call!", other streams with "Cannot
// register event sink handler!"; each window subscription to "onNotificationLink" is its own.
class IpcLocalNotificationsServiceHandler {
public:
    IpcLocalNotificationsServiceHandler(EngineContext& context, std::function<std::shared_ptr<LocalNotificationsService>()> service);

private:
    std::shared_ptr<void> channel_;
};

}  // namespace quillane
