#pragma once

#include "kit/async/stream.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillane {

class HomeWidgetService;
class LocalNotificationsService;
class PushNotificationsService;
class TrackEventUseCase;

// Asks the push service for its permission, then the local notifications for theirs.
class RequestNotificationPermissionsUseCase {
public:
    RequestNotificationPermissionsUseCase(std::shared_ptr<PushNotificationsService> push, std::shared_ptr<LocalNotificationsService> local)
        : push_(std::move(push)), local_(std::move(local)) {}
    QCoro::Task<> call();

private:
    std::shared_ptr<PushNotificationsService> push_;
    std::shared_ptr<LocalNotificationsService> local_;
};

// The links that open the application while it runs: opened local and push notifications and
// home-widget actions, in arrival order. A widget's link is tracked before it is passed on.
class WatchAppLinksUseCase {
public:
    WatchAppLinksUseCase(std::shared_ptr<LocalNotificationsService> local, std::shared_ptr<PushNotificationsService> push,
                         std::shared_ptr<HomeWidgetService> widgets, std::shared_ptr<TrackEventUseCase> track);
    kit::Stream<QString> call();

private:
    std::shared_ptr<LocalNotificationsService> local_;
    std::shared_ptr<PushNotificationsService> push_;
    std::shared_ptr<HomeWidgetService> widgets_;
    std::shared_ptr<TrackEventUseCase> track_;
};

// The link that launched the application: the local notification's, else the push
// notification's, else the home widget's (tracked); none without one.
class GetAppLaunchLinkUseCase {
public:
    GetAppLaunchLinkUseCase(std::shared_ptr<LocalNotificationsService> local, std::shared_ptr<PushNotificationsService> push,
                            std::shared_ptr<HomeWidgetService> widgets, std::shared_ptr<TrackEventUseCase> track);
    QCoro::Task<std::optional<QString>> call();

private:
    std::shared_ptr<LocalNotificationsService> local_;
    std::shared_ptr<PushNotificationsService> push_;
    std::shared_ptr<HomeWidgetService> widgets_;
    std::shared_ptr<TrackEventUseCase> track_;
};

// Tracks "Widget app opened" with the link's "kind", and "Widget create task intent" too when
// its "createNewTask" is "true". Started, not awaited.
void trackWidgetLink(const std::shared_ptr<TrackEventUseCase>& track, const QString& link);

}  // namespace quillane
