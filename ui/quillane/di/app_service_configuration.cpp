/*
 * Fills a DIConfiguration with the sign-in, connection and app state services, in one of two
 * forms. The server side builds the real services and adds an IPC handler for each, while the
 * client side puts IPC counterparts in the same fields, so code reading the configuration need not
 * know which engine it runs in. On the server the auth service comes first, because the connection
 * setup takes it as an argument. Within that setup the monitor, the authenticated service and the
 * app state service follow in that order, each used by the next.
 */
#include "ui/quillane/di/app_service_configuration.h"

#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/app_state/application_state.h"
#include "ui/quillane/business_logic/app_state/authenticated_service.h"
#include "ui/quillane/business_logic/app_state/connection_use_cases.h"
#include "ui/quillane/business_logic/app_state/monitor_service.h"
#include "ui/quillane/business_logic/auth/auth_provider.h"
#include "ui/quillane/business_logic/auth/auth_repository.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/auth/ipc_auth_service.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/business_logic/auth/sign_in_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_channel.h"
#include "ui/quillane/business_logic/feature_flags/feature_flags_use_cases.h"
#include "ui/quillane/di/catch_up_configuration.h"
#include "ui/quillane/di/di_configuration.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/ipc/clients_pause.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/utils/package_info_extensions.h"

#include <QUrl>

namespace quillane {

namespace {

// The sign-in methods this build offers.
const std::set<SignInMethodType> kOfferedSignInMethods{SignInMethodType::google, SignInMethodType::emailLink};

}  // namespace

// The context and the configuration are references used after the await, so both must outlive the
// task; the shared pointers are taken by value and are held by the coroutine itself.
QCoro::Task<std::shared_ptr<AuthService>> createServerAuthService(EngineContext& context, DIConfiguration& configuration,
                                                                  std::shared_ptr<ErrorReportingService> errorReporting,
                                                                  std::shared_ptr<SecretStore> secrets) {
    const auto& endpoints = EndpointUrlConfig::builtIn();
    const auto provider = std::make_shared<BackendAuthProvider>(QUrl(endpoints.backendUrl), std::move(secrets),
                                                                PackageInfoExtensions::versionName());
    // Awaited before anything is published: if it throws, the configuration has neither an auth
    // service nor a handler for one.
    co_await provider->initialize();
    const std::shared_ptr<AuthService> auth =
        std::make_shared<FirebaseAuthService>(kOfferedSignInMethods, endpoints.appUrl, provider, errorReporting);
    // The field, the builder and the handler all give out this one instance, so a sign-in made
    // over IPC and one made in this engine act on the same session.
    configuration.authService = auth;
    configuration.authServiceBuilder = [auth] { return auth; };
    configuration.handlers.push_back(std::make_shared<IpcAuthServiceHandler>(context, [auth] { return auth; }));
    co_return auth;
}

void configureServerAuthRepository(EngineContext& context, DIConfiguration& configuration, std::function<void()> resetDatabase,
                                   std::shared_ptr<StreamingPreferences> preferences, std::shared_ptr<SecretStore> secrets) {
    const std::shared_ptr<AuthRepository> repository =
        std::make_shared<ZynAuthRepository>(std::move(resetDatabase), std::move(preferences), std::move(secrets));
    // Local callers and the IPC handler share this instance, so the database reset and the stored
    // secrets are reached through one object.
    configuration.authRepository = repository;
    configuration.handlers.push_back(std::make_shared<IpcAuthRepositoryHandler>(context, repository));
}

// Everything built here shares the one monitor, socket and error reporting passed in or made at
// the top. The context is also kept as a raw pointer by closures that run later, so it must
// outlive the services.
void configureServerConnection(EngineContext& context, DIConfiguration& configuration, std::shared_ptr<AuthService> auth,
                               std::shared_ptr<ErrorReportingService> errorReporting, std::shared_ptr<QuillaneUserSocket> socket,
                               std::shared_ptr<PersistentJobQueue> jobQueue, std::shared_ptr<AccountRepository> accounts) {
    const auto monitor = std::make_shared<ZynMonitorService>(socket, errorReporting);
    configuration.monitorService = monitor;
    configuration.handlers.push_back(std::make_shared<IpcMonitorServiceHandler>(context, [monitor] { return monitor; }));

    const QString version = PackageInfoExtensions::versionName();
    ZynAuthenticatedService::Collaborators c;
    // The one-time check and the watch get the same monitor and version, so they judge an upgrade
    // by the same data.
    c.getUpgradeNeeded = std::make_shared<GetUpgradeNeededUseCase>(monitor, version, errorReporting);
    c.watchUpgradeNeeded = std::make_shared<WatchUpgradeNeededUseCase>(monitor, version, errorReporting);
    c.userSocket = socket;
    c.getMaintenanceMode = std::make_shared<GetMaintenanceModeUseCase>(monitor);
    c.watchMaintenanceMode = std::make_shared<WatchMaintenanceModeUseCase>(monitor);
    // Each connection refreshes the feature flags first; a failing refresh is reported and the
    // socket connects anyway.
    EngineContext* engine = &context;
    // The container is looked up at each connection and not now, so the feature flag use case need
    // not be registered while the configuration is still being put together.
    c.connectToServer = std::make_shared<ConnectToServerUseCase>(
        socket, errorReporting, [engine] { return DIContainer::of(*engine).get<UpdateFeatureFlagsUseCase>()->call(); });
    c.disconnectFromServer = std::make_shared<DisconnectFromServerUseCase>(socket);
    c.joinMonitorChannel = std::make_shared<JoinMonitorChannelUseCase>(monitor);
    c.leaveMonitorChannel = std::make_shared<LeaveMonitorChannelUseCase>(monitor);
    // The auth service goes in here, and the use cases that come out are spread over the service's
    // fields below.
    auto catchUp = makeCatchUpUseCases(context, errorReporting, auth);
    c.joinChannels = catchUp.joinChannels;
    c.leaveChannels = catchUp.leaveChannels;
    c.syncWithServer = catchUp.syncWithServer;
    c.accounts = accounts;
    c.setupUser = catchUp.setupUser;
    c.logout = catchUp.logout;
    // The same use case the authenticated service gets; the account's event handler reads this
    // field to sign out once the account has been deleted.
    configuration.logoutUseCase = catchUp.logout;
    c.errorReporting = errorReporting;
    c.jobQueue = jobQueue;
    // The collaborators are moved from here on, so nothing below may read c; later steps use the
    // original parameters or catchUp.
    const std::shared_ptr<AuthenticatedService> connection = std::make_shared<ZynAuthenticatedService>(std::move(c));
    configuration.authenticatedService = connection;
    configuration.handlers.push_back(std::make_shared<IpcAuthenticatedServiceHandler>(context, [connection] { return connection; }));

    ZynAppStateService::Collaborators a;
    a.authenticatedService = connection;
    // The use case is created once and kept in the closure, and each call of the function asks it
    // for a watch again. The user identifier below works the same way.
    a.watchAuthState = [watch = std::make_shared<WatchAuthStateUseCase>(auth)] { return watch->call(); };
    a.checkAuthenticationState = [auth] { return auth->getAuthenticationState(); };
    a.accounts = accounts;
    a.errorReporting = errorReporting;
    a.watchUserIdentifier = [identifiers = std::make_shared<WatchUserIdentifierUseCase>(accounts, auth)] { return identifiers->call(); };
    // The local data and the reported user; the account's push token and pending notifications
    // join here with their services.
    a.clearAccount = makeClearAccount(context, errorReporting);
    // A sign-in the backend refused keeps its user's data for the next sign-in.
    if (const auto server = std::dynamic_pointer_cast<FirebaseAuthService>(auth)) {
        // These three are set only when the auth service is a FirebaseAuthService; with another
        // kind they keep their defaults. The closures hold the cast pointer, which shares
        // ownership with auth.
        a.refusedUserId = [server] { return server->refusedUserId(); };
        a.signedInUserId = [server] { return server->currentUserId(); };
        a.forgetRefusedSession = [server] { return server->forgetRefusedSession(); };
    }
    // A user signed in at the start connects once the windows starting beside the helper have
    // their first screens answered.
    a.untilWindowsAnswered = [engine] { return untilClientsPause(engine->serverContext(), kStartingWindowsQuiet, kStartingWindowsAtMost); };
    // Built last because it holds the finished connection; it shares the accounts and the auth
    // service with it, so both see the same user.
    const std::shared_ptr<AppStateService> appState = std::make_shared<ZynAppStateService>(std::move(a));
    configuration.appStateService = appState;
    configuration.handlers.push_back(std::make_shared<IpcAppStateServiceHandler>(context, [appState] { return appState; }));
}

// Adds no handlers, because these objects pass requests on instead of answering them. It does not
// set logoutUseCase either, so where nothing else sets it, the account handler's sign-out throws.
void configureClientAppServices(EngineContext& context, DIConfiguration& configuration) {
    // The same set of sign-in methods goes to the server's auth service, so both sides offer the
    // same choices.
    const std::shared_ptr<AuthService> auth = std::make_shared<IpcAuthService>(context, kOfferedSignInMethods);
    configuration.authService = auth;
    // Returns the instance in the field above, so a caller using the builder does not end up with
    // a second IpcAuthService.
    configuration.authServiceBuilder = [auth] { return auth; };
    configuration.authRepository = std::make_shared<IpcAuthRepository>(context);
    configuration.monitorService = std::make_shared<IpcMonitorService>(context);
    configuration.authenticatedService = std::make_shared<IpcAuthenticatedService>(context);
    configuration.appStateService = std::make_shared<IpcAppStateService>(context);
}

}  // namespace quillane
