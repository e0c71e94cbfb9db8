// The signed-in application's small services: the support messenger (its anonymous service, the
// hash, the identity verification and the help centre's links), the cover images (the photo
// library's search and choice) with the favicon of a link, the update notice, and the list
// views' orderings and task lists, the small settings (cover image, dialogs never shown again,
// switched-off spaces) and the marketing service, which reports nothing on this platform.
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/app_services/app_update_use_cases.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/app_services/cover_image_search.h"
#include "ui/quillane/business_logic/app_services/foreground_app_service.h"
#include "ui/quillane/business_logic/app_services/marketing_service.h"
#include "ui/quillane/business_logic/app_services/wakelock_service.h"
#include "ui/quillane/business_logic/app_services/small_settings_use_cases.h"
#include "ui/quillane/business_logic/app_services/support_messenger.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/microphone/microphone_use_cases.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/settings/app_update_repositories.h"
#include "ui/quillane/business_logic/settings/app_update_service.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/task_lists/list_view_use_cases.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_item_models_by_ids_use_case.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/di/registration_rows.h"
#include "ui/quillane/utils/favicon_service.h"
#include "ui/quillane/utils/package_info_extensions.h"

namespace quillane::registrations {

namespace {

void registerUpdateNoticeRows(DIContainer& container) {
    container.registerFactory<WatchPendingAppUpdateUseCase>([](DIContainer& c) {
        auto updates = c.get<AppUpdateService>();
        auto schedule = c.get<AppUpdateScheduleRepository>();
        return std::make_shared<WatchPendingAppUpdateUseCase>(std::move(updates), std::move(schedule));
    });
    registerUseCaseOver<UpdateAppUseCase, AppUpdateService>(container);
    registerUseCaseOver<SnoozePendingAppUpdateUseCase, AppUpdateScheduleRepository>(container);
    const RunningVersionName running = [] { return PackageInfoExtensions::versionName(); };
    container.registerFactory<AppUpdateInstalledUseCase>(
        [running](DIContainer& c) { return std::make_shared<AppUpdateInstalledUseCase>(c.get<AppVersionRepository>(), running); });
    container.registerFactory<DismissAppUpdateInstalledUseCase>(
        [running](DIContainer& c) { return std::make_shared<DismissAppUpdateInstalledUseCase>(c.get<AppVersionRepository>(), running); });
}

void registerListViewRows(DIContainer& container) {
    registerUseCaseOver<WatchTodayOrderingOptionUseCase, SettingsRepository>(container);
    registerUseCaseOver<PersistTodayOrderingOptionUseCase, SettingsRepository>(container);
    registerUseCaseOver<WatchInboxOrderingOptionUseCase, SettingsRepository>(container);
    registerUseCaseOver<PersistInboxOrderingOptionUseCase, SettingsRepository>(container);
    registerUseCaseOver<WatchAllTasksOrderingOptionUseCase, SettingsRepository>(container);
    registerUseCaseOver<PersistAllTasksOrderingOptionUseCase, SettingsRepository>(container);
    container.registerFactory<WatchTasksInTodayUseCase>([](DIContainer& c) {
        auto account = c.get<AccountRepository>();
        auto tasks = c.get<TasksRepository>();
        auto models = c.get<WatchTaskItemModelsByIdsUseCase>();
        return std::make_shared<WatchTasksInTodayUseCase>(std::move(account), std::move(tasks), std::move(models));
    });
    container.registerFactory<WatchAllTasksUseCase>([](DIContainer& c) {
        auto tasks = c.get<TasksRepository>();
        auto models = c.get<WatchTaskItemModelsByIdsUseCase>();
        return std::make_shared<WatchAllTasksUseCase>(std::move(tasks), std::move(models));
    });
}

void registerSmallSettingsRows(DIContainer& container) {
    container.registerSingleton<MarketingService>(std::make_shared<NoopMarketingService>());
    registerUseCaseOver<WatchShowCoverImageUseCase, SettingsRepository>(container);
    container.registerFactory<ToggleShowCoverImageUseCase>([](DIContainer& c) {
        auto settings = c.get<SettingsRepository>();
        auto track = c.get<TrackEventUseCase>();
        return std::make_shared<ToggleShowCoverImageUseCase>(std::move(settings), std::move(track));
    });
    registerUseCaseOver<GetDoNotShowAgainDialogsUseCase, SettingsRepository>(container);
    registerUseCaseOver<AddDoNotShowAgainDialogUseCase, SettingsRepository>(container);
    registerUseCaseOver<WatchDisabledSpacesUseCase, SpacesRepository>(container);
    registerUseCaseOver<SetDisabledSpacesUseCase, SpacesRepository>(container);
}

}  // namespace

void registerDeviceServiceRows(DIContainer& container, const State& state) {
    container.registerLazySingleton<WakelockService>([](DIContainer&) { return std::make_shared<NoopWakelockService>(); });
    registerUseCaseOver<ToggleWakelockUseCase, WakelockService>(container);
    // Follows the shell from when it is first asked for: the quick-create window asks at once.
    container.registerLazySingleton<ForegroundAppService>([state](DIContainer&) {
        const auto& frontmost = state->configuration.frontmostApplications;
        return std::make_shared<ForegroundAppService>(frontmost ? frontmost() : kit::Stream<ForegroundApp>::never());
    });
    registerUseCaseOver<CheckMicrophonePermissionUseCase, MicrophoneService>(container);
    registerUseCaseOver<RequestMicrophonePermissionUseCase, MicrophoneService>(container);
    registerUseCaseOver<OpenMicrophoneAppSettingsUseCase, MicrophoneService>(container);
    registerUseCaseOver<StartMicrophoneStreamUseCase, MicrophoneService>(container);
    registerUseCaseOver<StopMicrophoneStreamUseCase, MicrophoneService>(container);
    registerUseCaseOver<PauseMicrophoneStreamUseCase, MicrophoneService>(container);
    registerUseCaseOver<ResumeMicrophoneStreamUseCase, MicrophoneService>(container);
    registerUseCaseOver<CheckSystemAudioPermissionUseCase, SystemAudioService>(container);
    registerUseCaseOver<RequestSystemAudioPermissionUseCase, SystemAudioService>(container);
    registerUseCaseOver<OpenSystemAudioAppSettingsUseCase, SystemAudioService>(container);
    registerUseCaseOver<StartSystemAudioUseCase, SystemAudioService>(container);
    registerUseCaseOver<StopSystemAudioUseCase, SystemAudioService>(container);
    registerUseCaseOver<WatchSystemAudioPermissionUseCase, SystemAudioService>(container);
}

void registerAppServiceRows(DIContainer& container) {
    registerUpdateNoticeRows(container);
    registerListViewRows(container);
    registerSmallSettingsRows(container);

    container.registerLazySingleton<IntercomService>([](DIContainer& c) -> std::shared_ptr<IntercomService> {
        auto backend = c.get<ZynBackend>();
        auto errors = c.get<ErrorReportingService>();
        return std::make_shared<AnonymousIntercomService>(std::move(backend), std::move(errors));
    });
    container.registerFactory<GetIntercomUserHashUseCase>([](DIContainer& c) {
        auto repository = c.get<IntercomRepository>();
        auto service = c.get<IntercomService>();
        return std::make_shared<GetIntercomUserHashUseCase>(std::move(repository), std::move(service));
    });
    container.registerFactory<EnableIntercomIdentityVerificationUseCase>([](DIContainer& c) {
        auto account = c.get<AccountRepository>();
        auto hash = c.get<GetIntercomUserHashUseCase>();
        auto service = c.get<IntercomService>();
        return std::make_shared<EnableIntercomIdentityVerificationUseCase>(std::move(account), std::move(hash), std::move(service));
    });
    registerUseCaseOver<GetIntercomMessengerEnabledUseCase, IntercomService>(container);
    container.registerFactory<GetHelpCenterUrlUseCase>([](DIContainer& c) {
        auto hash = c.get<GetIntercomUserHashUseCase>();
        auto users = c.get<GetUserByIdUseCase>();
        auto account = c.get<AccountRepository>();
        auto errors = c.get<ErrorReportingService>();
        const auto endpoints = c.get<EndpointUrlConfig>();
        return std::make_shared<GetHelpCenterUrlUseCase>(std::move(hash), std::move(users), std::move(account), std::move(errors),
                                                         HelpCenterAddresses{endpoints->helpCenterUrl, endpoints->helpCenterRedirectUrl});
    });

    container.registerLazySingleton<UnsplashImageSearchService>([](DIContainer& c) {
        auto backend = c.get<ZynBackend>();
        auto errors = c.get<ErrorReportingService>();
        return std::make_shared<UnsplashImageSearchService>(std::move(backend), std::move(errors));
    });
    registerUseCaseOver<SearchImageUseCase, UnsplashImageSearchService>(container);
    registerUseCaseOver<SelectTeamCoverImageUseCase, UnsplashImageSearchService>(container);
    registerUseCaseOver<SelectListCoverImageUseCase, UnsplashImageSearchService>(container);
    registerUseCaseOver<GetFaviconFromUrlUseCase, FaviconService>(container);
}

}  // namespace quillane::registrations
