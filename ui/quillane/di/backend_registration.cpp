// The rows over the backend client, in a translation unit of their own: its REST client header
// and the one of the URL clients cannot be included together.
#include "kit/http/http_client.h"
#include "ui/quillane/business_logic/auth/auth_repository.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/auth/sign_in_use_cases.h"
#include "ui/quillane/business_logic/backend/http_interceptors.h"
#include "ui/quillane/business_logic/backend/request_log.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/source_apps/source_app_use_cases.h"
#include "ui/quillane/business_logic/users/user_use_cases.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/business_logic/users/users_service.h"
#include "ui/quillane/business_logic/source_apps/source_apps_repository.h"
#include "ui/quillane/business_logic/source_apps/source_apps_service.h"
#include "ui/quillane/utils/favicon_service.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/di/registration_rows.h"

#include <QUrl>

namespace quillane::registrations {

void registerBackendRow(DIContainer& container) {
    container.registerLazySingleton<ZynBackend>([](DIContainer& c) {
        auto client = c.get<kit::HttpClient>();
        return createZynBackend(c, std::move(client), QUrl(EndpointUrlConfig::builtIn().backendUrl));
    });
}

void registerSignInRows(DIContainer& container, const State& state) {
    container.registerLazySingleton<SendEmailLinkService>([state](DIContainer& c) {
        auto backend = c.get<ZynBackend>();
        return std::make_shared<SendEmailLinkService>(EndpointUrlConfig::builtIn().appUrl, state->configuration.webApiKey,
                                                      std::move(backend));
    });
    registerUseCaseOver<SendSignInLinkToEmailUseCase, SendEmailLinkService>(container);
    registerUseCaseOver<LoginUseCase, AuthService>(container);
    container.registerFactory<LoginWithEmailLinkUseCase>([](DIContainer& c) {
        auto auth = c.get<AuthService>();
        auto repository = c.get<AuthRepository>();
        return std::make_shared<LoginWithEmailLinkUseCase>(std::move(auth), std::move(repository));
    });
    registerUseCaseOver<CheckSignInLinkUseCase, AuthService>(container);
    registerUseCaseOver<SupportsSignInMethodUseCase, AuthService>(container);
    registerUseCaseOver<CheckAuthenticationStateUseCase, AuthService>(container);
    registerUseCaseOver<GetAccountEmailUseCase, AuthService>(container);
    registerUseCaseOver<ClearAuthUseCase, AuthService>(container);
    registerUseCaseOver<GetLoginEmailUseCase, AuthRepository>(container);
    registerUseCaseOver<SetLoginEmailUseCase, AuthRepository>(container);
    registerUseCaseOver<GetLoginLinkUseCase, AuthRepository>(container);
    registerUseCaseOver<SetLoginLinkUseCase, AuthRepository>(container);
}

namespace {

// The icon service with the backend view and the reporter it refers to, released together.
struct FaviconServiceParts {
    FaviconServiceParts(std::shared_ptr<ZynBackend> backend, std::shared_ptr<ErrorReportingService> errors)
        : api(std::move(backend)), errorService(std::move(errors)), reporter(*errorService), service(api, reporter) {}
    ZynBackendFavIconApi api;
    std::shared_ptr<ErrorReportingService> errorService;
    ErrorReportingServiceReporter reporter;
    FaviconService service;
};

}  // namespace

void registerFaviconRow(DIContainer& container) {
    container.registerLazySingleton<FaviconService>([](DIContainer& c) {
        auto backend = c.get<ZynBackend>();
        auto errors = c.get<ErrorReportingService>();
        auto parts = std::make_shared<FaviconServiceParts>(std::move(backend), std::move(errors));
        return std::shared_ptr<FaviconService>(parts, &parts->service);
    });
}

void registerSourceAppRows(DIContainer& container) {
    container.registerLazySingleton<SourceAppsService>([](DIContainer& c) {
        auto backend = c.get<ZynBackend>();
        auto headers = c.get<HttpRequestHeadersGenerator>();
        auto errors = c.get<ErrorReportingService>();
        auto http = c.get<kit::HttpClient>();
        return std::make_shared<SourceAppsService>(std::move(backend), QUrl(EndpointUrlConfig::builtIn().backendUrl), std::move(headers),
                                                   std::make_shared<HttpRequestLogger>(std::move(errors)), std::move(http));
    });
    container.registerLazySingleton<SourceAppsCache>([](DIContainer&) { return std::make_shared<SourceAppsCache>(); });
    container.registerFactory<SyncAllSourceAppsUseCase>([](DIContainer& c) {
        auto service = c.get<SourceAppsService>();
        auto repository = c.get<SourceAppsRepository>();
        return std::make_shared<SyncAllSourceAppsUseCase>(std::move(service), std::move(repository));
    });
    container.registerFactory<GetSourceAppUseCase>([](DIContainer& c) {
        auto cache = c.get<SourceAppsCache>();
        auto repository = c.get<SourceAppsRepository>();
        return std::make_shared<GetSourceAppUseCase>(std::move(cache), std::move(repository));
    });
    registerUseCaseOver<GetSourceAppIdFromApplicationIdUseCase, SourceAppsRepository>(container);
    container.registerFactory<CreateSourceAppWhenNotRegisteredUseCase>([](DIContainer& c) {
        auto service = c.get<SourceAppsService>();
        auto repository = c.get<SourceAppsRepository>();
        return std::make_shared<CreateSourceAppWhenNotRegisteredUseCase>(std::move(service), std::move(repository));
    });
}

void registerUserRows(DIContainer& container) {
    container.registerLazySingleton<UsersService>([](DIContainer& c) {
        auto backend = c.get<ZynBackend>();
        auto errors = c.get<ErrorReportingService>();
        return std::make_shared<UsersService>(std::move(backend), std::move(errors));
    });
    container.registerLazySingleton<UsersCache>([](DIContainer&) { return std::make_shared<UsersCache>(); });
    registerUseCaseOver<SortMeFirstUseCase, AccountRepository>(container);
    registerUseCaseOver<WatchAllUsersUseCase, UsersRepository>(container);
    container.registerFactory<SearchUsersUseCase>([](DIContainer& c) {
        auto users = c.get<UsersRepository>();
        auto service = c.get<UsersService>();
        auto sort = c.get<SortMeFirstUseCase>();
        return std::make_shared<SearchUsersUseCase>(std::move(users), std::move(service), std::move(sort));
    });
    container.registerFactory<GetAvailableAssigneesUseCase>([](DIContainer& c) {
        auto users = c.get<UsersRepository>();
        auto accounts = c.get<AccountRepository>();
        return std::make_shared<GetAvailableAssigneesUseCase>(std::move(users), std::move(accounts));
    });
    container.registerFactory<GetUserByIdUseCase>([](DIContainer& c) {
        auto cache = c.get<UsersCache>();
        auto users = c.get<UsersRepository>();
        auto service = c.get<UsersService>();
        auto errors = c.get<ErrorReportingService>();
        return std::make_shared<GetUserByIdUseCase>(std::move(cache), std::move(users), std::move(service), std::move(errors));
    });
    container.registerFactory<InviteUserUseCase>([](DIContainer& c) {
        auto service = c.get<UsersService>();
        auto users = c.get<UsersRepository>();
        return std::make_shared<InviteUserUseCase>(std::move(service), std::move(users));
    });
    registerUseCaseOver<CheckEmailForInvitationUseCase, UsersService>(container);
}

}  // namespace quillane::registrations
