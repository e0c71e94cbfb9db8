/*
 * Gathers the links that open the application from local notifications, push notifications and
 * home widgets, and requests the notification permissions. Running links are merged into one
 * stream, while the launch link is looked up source by source. Both paths send widget links
 * through trackWidgetLink, and notification links are not tracked here.
 */
#include "ui/quillane/business_logic/notifications/app_link_use_cases.h"

#include "kit/async/detached.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/analytics/app_service_events.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/home_widgets/home_widget_service.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/business_logic/notifications/push_notifications_service.h"
#include "ui/quillane/utils/held_call.h"

#include <QUrl>
#include <QUrlQuery>

namespace quillane {

QCoro::Task<> RequestNotificationPermissionsUseCase::call() {
    // Copied into the coroutine's frame before the first suspension, so the second request still
    // has its service if the use case is destroyed during the first.
    const auto push = push_;
    const auto local = local_;
    co_await push->requestPermission();
    co_await local->requestPermissions();
}

void trackWidgetLink(const std::shared_ptr<TrackEventUseCase>& track, const QString& link) {
    // A text that is no URI counts as one without parameters.
    const QUrl url(link, QUrl::StrictMode);
    const QUrlQuery query = url.isValid() ? QUrlQuery(url) : QUrlQuery();
    std::optional<QString> kind;
    // A missing "kind" stays nullopt, while "kind=" gives an empty string. For
    // "?kind=list&createNewTask=true" the kind is "list" and both events start.
    if (query.hasQueryItem(QStringLiteral("kind"))) kind = query.queryItemValue(QStringLiteral("kind"), QUrl::FullyDecoded);
    // The match is exact: "True" or "1" does not count.
    const bool createNewTask = query.queryItemValue(QStringLiteral("createNewTask"), QUrl::FullyDecoded) == QStringLiteral("true");
    startHeld(track, HomeWidgetsAnalyticsEvents::appOpened(kind));
    if (createNewTask) startHeld(track, HomeWidgetsAnalyticsEvents::createTaskIntent(kind));
}

WatchAppLinksUseCase::WatchAppLinksUseCase(std::shared_ptr<LocalNotificationsService> local, std::shared_ptr<PushNotificationsService> push,
                                           std::shared_ptr<HomeWidgetService> widgets, std::shared_ptr<TrackEventUseCase> track)
    : local_(std::move(local)), push_(std::move(push)), widgets_(std::move(widgets)), track_(std::move(track)) {}

kit::Stream<QString> WatchAppLinksUseCase::call() {
    const auto track = track_;
    // Tracking sits in the widget stream's map, ahead of the merge, where a link's source is still
    // known.
    auto widgetLinks = kit::map(widgets_->widgetLinks(), [track](const QString& link) {
        trackWidgetLink(track, link);
        return link;
    });
    return kit::merge(std::vector<kit::Stream<QString>>{local_->onNotificationLink(), push_->onNotificationLink(), std::move(widgetLinks)});
}

GetAppLaunchLinkUseCase::GetAppLaunchLinkUseCase(std::shared_ptr<LocalNotificationsService> local,
                                                 std::shared_ptr<PushNotificationsService> push, std::shared_ptr<HomeWidgetService> widgets,
                                                 std::shared_ptr<TrackEventUseCase> track)
    : local_(std::move(local)), push_(std::move(push)), widgets_(std::move(widgets)), track_(std::move(track)) {}

QCoro::Task<std::optional<QString>> GetAppLaunchLinkUseCase::call() {
    const auto local = local_;
    const auto push = push_;
    const auto widgets = widgets_;
    const auto track = track_;
    // The first link found ends the search, so later services are not asked, and a widget link
    // behind it is not tracked.
    if (auto link = co_await local->getAppLaunchNotificationLink()) co_return link;
    if (auto link = co_await push->getAppLaunchNotificationLink()) co_return link;
    auto link = co_await widgets->getLaunchLink();
    // An absent widget link skips tracking and is returned as nullopt.
    if (link) trackWidgetLink(track, *link);
    co_return link;
}

}  // namespace quillane
