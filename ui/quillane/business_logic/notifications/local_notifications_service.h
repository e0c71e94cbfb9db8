#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/notifications/notification_data.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace quillane {

inline const QString kLocalNotificationsServiceChannel = QStringLiteral("LocalNotificationsService");

// Desktop notifications: shown at once or at a later moment, cancelled, and the in-app path of
// each one the user opens.
class LocalNotificationsService {
public:
    virtual ~LocalNotificationsService() = default;
    virtual QCoro::Task<> initialize() = 0;
    virtual QCoro::Task<> requestPermissions() = 0;
    virtual QCoro::Task<int> showNotification(ShowNotificationData data) = 0;
    // Fails with ArgumentError "notifyAt" for a moment already past.
    virtual QCoro::Task<int> scheduleNotification(ScheduleNotificationData data) = 0;
    virtual QCoro::Task<> cancelNotification(int id) = 0;
    virtual QCoro::Task<> cancelActiveNotifications() = 0;
    virtual QCoro::Task<> cancelPendingNotifications() = 0;
    virtual QCoro::Task<> cancelAllNotifications() = 0;
    virtual QCoro::Task<std::optional<QString>> getAppLaunchNotificationLink() = 0;
    // The path of every notification opened while the application runs.
    virtual kit::Stream<QString> onNotificationLink() = 0;
};

}  // namespace quillane
