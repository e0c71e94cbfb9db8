// The container's rows from the HTTP client to the device information: infrastructure,
// repositories and services, in registration order. Builders fetch their collaborators into locals, in the order
// the rows name them (argument evaluation order is unspecified).
#include "ui/quillane/business_logic/talk/talk_repository.h"
#include "kit/http/http_client.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/analytics_service.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/app_state/application_state.h"
#include "ui/quillane/business_logic/app_state/authenticated_service.h"
#include "ui/quillane/business_logic/app_state/monitor_service.h"
#include "ui/quillane/business_logic/auth/auth_repository.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_repository.h"
#include "ui/quillane/business_logic/feature_flags/remote_config_service.h"
#include "ui/quillane/business_logic/microphone/microphone_service.h"
#include "ui/quillane/business_logic/microphone/system_audio_service.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/business_logic/notifications/push_notifications_service.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/settings/app_update_repositories.h"
#include "ui/quillane/business_logic/settings/app_update_service.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/backend/auth_token_source.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/integrations/integration_action_api_client.h"
#include "ui/quillane/business_logic/integrations/integrations_api.h"
#include "ui/quillane/business_logic/integrations/integrations_http_service.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/business_logic/app_services/user_notification_service.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/delta_documents/zyn_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/messages/messages_repository.h"
#include "ui/quillane/business_logic/source_apps/source_apps_repository.h"
#include "ui/quillane/business_logic/url_clients/url_client_factory.h"
#include "ui/quillane/business_logic/url_clients/url_request_logger.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/di/registration_rows.h"
#include "ui/quillane/utils/package_info_extensions.h"
#include "ui/zyn_image_cache/image_cache_service.h"

#include <QUrl>

namespace quillane::registrations {

namespace {

// The hosts of the maker's own APIs: the only ones a URL client sends the bearer to.
QSet<QString> apiHosts(const EndpointUrlConfig& endpoints) {
    return {QUrl(endpoints.backendUrl).host(), QUrl(endpoints.integrationsUrl).host(), QUrl(endpoints.zynpowersUrl).host()};
}

}  // namespace

void registerInfrastructureRows(DIContainer& container, const State& state) {
    // The program installs no HTTP client factory of its own, so this is a default client.
    container.registerLazySingleton<kit::HttpClient>([](DIContainer&) { return std::make_shared<kit::HttpClient>(); });
    container.registerLazySingleton<HttpRequestHeadersGenerator>([](DIContainer& c) {
        auto auth = c.get<AuthTokenSource>();
        auto errors = c.get<ErrorReportingService>();
        HttpRequestHeadersGenerator::TokenProvider token = [auth]() -> QCoro::Task<std::optional<QString>> {
            auto asked = auth->getToken();
            co_return co_await std::move(asked);
        };
        return std::make_shared<HttpRequestHeadersGenerator>(std::move(token), PackageInfoExtensions::versionName(), std::move(errors));
    });
    container.registerLazySingleton<UrlClientFactory>([](DIContainer& c) {
        auto headers = c.get<HttpRequestHeadersGenerator>();
        return std::make_shared<UrlClientFactory>(std::move(headers), apiHosts(EndpointUrlConfig::builtIn()));
    });
    container.registerLazySingleton<EndpointUrlConfig>(
        [](DIContainer&) { return std::make_shared<EndpointUrlConfig>(EndpointUrlConfig::builtIn()); });
    container.registerLazySingleton<ZynDatabase>(fromConfigurationBuilder(state, &DIConfiguration::databaseBuilder, "databaseBuilder"));
    container.registerLazySingleton<WebsocketErrorLogger>([](DIContainer& c) {
        auto errors = c.get<ErrorReportingService>();
        return std::make_shared<WebsocketErrorLogger>(std::move(errors));
    });
}

void registerRepositoryRows(DIContainer& container, const State& state) {
    registerConfigurationSingleton(container, state, &DIConfiguration::accountRepository, "accountRepository");
    container.registerLazySingleton<AnalyticsRepository>(
        fromConfiguration(state, &DIConfiguration::analyticsRepository, "analyticsRepository"));
    container.registerLazySingleton<DebugLogRepository>(
        fromConfiguration(state, &DIConfiguration::debugLogRepository, "debugLogRepository"));
    container.registerLazySingleton<TasksRepository>(
        fromConfigurationBuilder(state, &DIConfiguration::tasksRepositoryBuilder, "tasksRepositoryBuilder"));
    registerConfigurationSingleton(container, state, &DIConfiguration::documentsRepository, "documentsRepository");
    container.registerLazySingleton<MessagesRepository>(
        fromConfigurationBuilder(state, &DIConfiguration::messagesRepositoryBuilder, "messagesRepositoryBuilder"));
    container.registerLazySingleton<SourceAppsRepository>(
        fromConfigurationBuilder(state, &DIConfiguration::sourceAppsRepositoryBuilder, "sourceAppsRepositoryBuilder"));
    container.registerLazySingleton<DeltaDocumentsRepository>(
        fromConfigurationBuilder(state, &DIConfiguration::deltaDocumentsRepositoryBuilder, "deltaDocumentsRepositoryBuilder"));
    registerAccountRepositoryRows(container, state);
}

void registerServiceRows(DIContainer& container, const State& state) {
    // The authentication service; the REST clients' headers ask it for the ID token.
    container.registerLazySingleton<AuthTokenSource>(
        fromConfigurationBuilder(state, &DIConfiguration::authServiceBuilder, "authServiceBuilder"));
    registerConfigurationSingleton(container, state, &DIConfiguration::authService, "authService");
    registerConfigurationSingleton(container, state, &DIConfiguration::authRepository, "authRepository");
    registerConfigurationSingleton(container, state, &DIConfiguration::settingsRepository, "settingsRepository");
    // The stored feature flags (both roles) and the remote configuration (the server's).
    registerConfigurationSingleton(container, state, &DIConfiguration::featureFlagsRepository, "featureFlagsRepository");
    registerConfigurationSingleton(container, state, &DIConfiguration::remoteConfigService, "remoteConfigService");
    registerConfigurationSingleton(container, state, &DIConfiguration::localNotificationsService, "localNotificationsService");
    registerConfigurationSingleton(container, state, &DIConfiguration::pushNotificationsService, "pushNotificationsService");
    registerConfigurationSingleton(container, state, &DIConfiguration::spacesRepository, "spacesRepository");
    registerConfigurationSingleton(container, state, &DIConfiguration::inAppReviewRepository, "inAppReviewRepository");
    registerConfigurationSingleton(container, state, &DIConfiguration::talkRepository, "talkRepository");
    registerConfigurationSingleton(container, state, &DIConfiguration::intercomRepository, "intercomRepository");
    registerConfigurationSingleton(container, state, &DIConfiguration::recentEmojiRepository, "recentEmojiRepository");
    registerConfigurationSingleton(container, state, &DIConfiguration::appUpdateService, "appUpdateService");
    // The microphone from the role's builder, else the no-op one; initialised once, when built.
    container.registerLazySingleton<MicrophoneService>([state](DIContainer&) {
        const auto& build = state->configuration.microphoneServiceBuilder;
        std::shared_ptr<MicrophoneService> service = build ? build() : std::make_shared<NoopMicrophoneService>();
        service->initialize();
        return service;
    });
    container.registerLazySingleton<SystemAudioService>(
        fromConfigurationBuilder(state, &DIConfiguration::systemAudioServiceBuilder, "systemAudioServiceBuilder"));
    registerConfigurationSingleton(container, state, &DIConfiguration::appUpdateScheduleRepository, "appUpdateScheduleRepository");
    registerConfigurationSingleton(container, state, &DIConfiguration::appVersionRepository, "appVersionRepository");
    // The monitor channel, the signed-in connection's life and the application state.
    registerConfigurationSingleton(container, state, &DIConfiguration::monitorService, "monitorService");
    registerConfigurationSingleton(container, state, &DIConfiguration::authenticatedService, "authenticatedService");
    registerConfigurationSingleton(container, state, &DIConfiguration::appStateService, "appStateService");
    container.registerLazySingleton<ErrorReportingService>(
        fromConfigurationBuilder(state, &DIConfiguration::errorReportingServiceBuilder, "errorReportingServiceBuilder"));
    container.registerLazySingleton<AnalyticsService>([](DIContainer& c) { return AnalyticsServiceFactory::create(c); });
    registerFaviconRow(container);
    registerConfigurationSingleton(container, state, &DIConfiguration::userSocket, "userSocket");
    registerAccountServiceRows(container, state);

    container.registerFactory<integrations::IntegrationsHttpService>([](DIContainer& c) {
        auto api = c.get<integrations::IntegrationsApi>();
        auto actions = c.get<integrations::IntegrationActionApiClient>();
        return std::make_shared<integrations::IntegrationsHttpService>(std::move(api), std::move(actions));
    });
    container.registerLazySingleton<integrations::IntegrationActionApiClient>([](DIContainer& c) {
        auto clients = c.get<UrlClientFactory>();
        auto errors = c.get<ErrorReportingService>();
        return std::make_shared<integrations::IntegrationActionApiClient>(std::move(clients),
                                                                         std::make_shared<UrlRequestLogger>(std::move(errors)));
    });
    registerIntegrationRows(container, state);

    // Every engine asks the queue through its interface: the server's is the queue itself, a
    // client's the proxy.
    registerConfigurationSingleton(container, state, &DIConfiguration::jobQueue, "jobQueue");

    container.registerFactory<DeviceInfoService>([](DIContainer&) { return std::make_shared<DeviceInfoPlusService>(); });

    // The engine's in-application notifications and its opener of outside addresses.
    container.registerLazySingleton<UserNotificationService>([](DIContainer&) { return std::make_shared<UserNotificationService>(); });
    container.registerLazySingleton<UrlHandler>([](DIContainer&) { return std::make_shared<UrlHandlerImpl>(); });
    // The engine's own image cache over the folder that every engine of both processes shares.
    container.registerLazySingleton<zyn::ImageCacheService>([](DIContainer&) { return std::make_shared<zyn::ImageCacheService>(); });
    // The rich-text bodies' sync engine: a window's proxy from the configuration, else the
    // server's own engine (its rows follow the lists' sync rows).
    container.registerLazySingleton<RealtimeDocumentSyncEngine>([state](DIContainer& c) -> std::shared_ptr<RealtimeDocumentSyncEngine> {
        if (const auto& builder = state->configuration.realtimeDocumentSyncEngineBuilder) {
            if (auto engine = builder()) return engine;
        }
        return c.get<ZynRealtimeDocumentSyncEngine>();
    });
}

}  // namespace quillane::registrations
