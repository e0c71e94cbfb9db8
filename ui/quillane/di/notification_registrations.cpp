// The home widgets' rows (this desktop has none: every engine gets the no-op service), the
// notification permissions and the links that open the application.
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/home_widgets/home_widget_use_cases.h"
#include "ui/quillane/business_logic/notifications/app_link_use_cases.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/business_logic/notifications/push_notifications_service.h"
#include "ui/quillane/di/registration_rows.h"

namespace quillane::registrations {

namespace {

// Builds a use case over the local notifications, push notifications, home widgets and event
// tracking. UseCase needs a constructor taking these four in this order. The lookups sit inside
// the lambda, so they happen when the use case is requested, not while the rows are being
// registered.
template <class UseCase>
void registerAppLinkUseCase(DIContainer& container) {
    container.registerFactory<UseCase>([](DIContainer& c) {
        auto local = c.get<LocalNotificationsService>();
        auto push = c.get<PushNotificationsService>();
        auto widgets = c.get<HomeWidgetService>();
        auto track = c.get<TrackEventUseCase>();
        return std::make_shared<UseCase>(std::move(local), std::move(push), std::move(widgets), std::move(track));
    });
}

}  // namespace

void registerNotificationAndWidgetRows(DIContainer& container) {
    // The instance is made here rather than on first request, so the use cases below work over one
    // shared service object. The function takes no configuration state, so an engine's role can't
    // swap in another service.
    container.registerSingleton<HomeWidgetService>(std::make_shared<NoopHomeWidgetService>());
    // This helper passes exactly one collaborator to the constructor; a use case that needs more
    // has to have its factory written out, as for the notification permissions below.
    registerUseCaseOver<SetupHomeWidgetsUseCase, HomeWidgetService>(container);
    registerUseCaseOver<UpdateHomeWidgetAuthenticationStateUseCase, HomeWidgetService>(container);
    registerUseCaseOver<UpdateHomeWidgetAccountIdUseCase, HomeWidgetService>(container);
    registerUseCaseOver<UpdateHomeWidgetAllListsUseCase, HomeWidgetService>(container);
    registerUseCaseOver<UpdateWidgetEnabledUseCase, HomeWidgetService>(container);
    registerUseCaseOver<RequestUpdateAllWidgetsUseCase, HomeWidgetService>(container);
    registerUseCaseOver<RequestUpdateWidgetsOfKindUseCase, HomeWidgetService>(container);
    registerUseCaseOver<RequestInstalledWidgetsInfo, HomeWidgetService>(container);
    registerUseCaseOver<UpdateHomeWidgetTaskOrderUseCase, HomeWidgetService>(container);
    registerUseCaseOver<WatchHomeWidgetBackgroundActionsUseCase, HomeWidgetService>(container);
    registerUseCaseOver<WatchCreateOnInboxFromHomeWidgetUseCase, HomeWidgetService>(container);
    registerUseCaseOver<WatchCreateNewTaskFromHomeWidgetUseCase, HomeWidgetService>(container);
    // The push service comes before the local one here, the reverse of the order in
    // registerAppLinkUseCase.
    container.registerFactory<RequestNotificationPermissionsUseCase>([](DIContainer& c) {
        auto push = c.get<PushNotificationsService>();
        auto local = c.get<LocalNotificationsService>();
        return std::make_shared<RequestNotificationPermissionsUseCase>(std::move(push), std::move(local));
    });
    // Watching links and reading the launch link share one template, so both get the same four
    // collaborators, including the no-op widget service registered above.
    registerAppLinkUseCase<WatchAppLinksUseCase>(container);
    registerAppLinkUseCase<GetAppLaunchLinkUseCase>(container);
}

}  // namespace quillane::registrations
