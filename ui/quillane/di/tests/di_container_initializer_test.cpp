#include "ui/quillane/di/di_container_initializer.h"

#include "ui/quillane/business_logic/ai_voice/zyn_powers.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/ipc_error_reporting_service.h"
#include "ui/quillane/business_logic/integrations/integrations_http_service.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/di/ipc_di_configuration.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/ipc/helper_interface_server.h"
#include "ui/quillane/ipc/ipc_quick_command_handler.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QFile>
#include <QTemporaryDir>

#include <map>

namespace quillane {
namespace {

// The rows in registration order: infrastructure, repositories, services, the first and the
// second run of use cases, then the closing REST clients.
const QStringList kRegistrationOrder = {
    "quillane::DIContainerState",
    "kit::HttpClient",
    "quillane::HttpRequestHeadersGenerator",
    "quillane::UrlClientFactory",
    "quillane::EndpointUrlConfig",
    "quillane::ZynDatabase",
    "quillane::DebugLogRepository",
    "quillane::AuthTokenSource",
    "quillane::ErrorReportingService",
    "quillane::FaviconService",
    "quillane::integrations::IntegrationsHttpService",
    "quillane::integrations::IntegrationActionApiClient",
    "quillane::RecoveringPersistentJobQueue",
    "quillane::WatchDeepLinksUseCase",
    "quillane::GetInitialUriUseCase",
    "quillane::AddDebugLogEntryUseCase",
    "quillane::GetInitialPathUseCase",
    "quillane::ZynBackend",
    "quillane::integrations::IntegrationsApi",
    "quillane::ai_voice::ZynPowers",
};

class RoleRegistrationsTest : public testing::IpcFixture {
protected:
    DIContainer& containerOf(EngineContext& context) {
        ServerConfigurationPaths paths{dir.filePath("db.sqlite"), dir.filePath("reports.jsonl"), dir.path()};
        DIConfiguration configuration =
            await(createIpcDIConfiguration(context, "web-api-key", context.isolateInfo().isServer, paths));
        DIContainer& container = DIContainer::of(context);
        initializeDIContainer(container, std::move(configuration), false);
        return container;
    }

    // Resolves every registered row; the failures by type name, with their messages.
    static std::map<QString, QString> resolveEveryRow(DIContainer& container) {
        std::map<QString, QString> failures;
        const QStringList names = container.registeredTypeNames();
        for (const QString& name : names) {
            try {
                if (!container.getByName(name)) failures[name] = "(null)";
            } catch (...) {
                failures[name] = errorMessage(std::current_exception());
            }
        }
        return failures;
    }

    QTemporaryDir dir;
};

TEST_F(RoleRegistrationsTest, BothRolesRegisterTheSameRowsInOrder) {
    EngineContext& client = startClient();
    EXPECT_EQ(containerOf(*server_).registeredTypeNames(), kRegistrationOrder);
    EXPECT_EQ(containerOf(client).registeredTypeNames(), kRegistrationOrder);
}

TEST_F(RoleRegistrationsTest, TheServerResolvesEveryRegisteredRow) {
    DIContainer& c = containerOf(*server_);
    EXPECT_EQ(resolveEveryRow(c), (std::map<QString, QString>{}));

    EXPECT_EQ(*c.get<EndpointUrlConfig>(), EndpointUrlConfig::builtIn());
    EXPECT_EQ(c.get<ZynDatabase>()->filePath(), dir.filePath("db.sqlite"));
    EXPECT_TRUE(c.get<RecoveringPersistentJobQueue>()->isSleeping());
    EXPECT_EQ(c.get<DIContainerState>()->configuration.webApiKey, "web-api-key");
    // Lazy singletons are one object per engine, factories a new one per request.
    EXPECT_EQ(c.get<ZynDatabase>(), c.get<ZynDatabase>());
    EXPECT_EQ(c.get<ErrorReportingService>(), c.get<ErrorReportingService>());
    EXPECT_EQ(c.get<ai_voice::ZynPowers>(), c.get<ai_voice::ZynPowers>());
    EXPECT_NE(c.get<AddDebugLogEntryUseCase>(), c.get<AddDebugLogEntryUseCase>());
    EXPECT_NE(c.get<integrations::IntegrationsHttpService>(), c.get<integrations::IntegrationsHttpService>());
    // The server reports itself; it serves the same service to the windows.
    EXPECT_EQ(std::dynamic_pointer_cast<IpcErrorReportingService>(c.get<ErrorReportingService>()), nullptr);
}

// A client resolves the rows its configuration already fills; every other row names what the
// client configuration still lacks (the proxies arrive with their domains) or, for the
// database, refuses as it always will.
TEST_F(RoleRegistrationsTest, AClientResolvesEveryRowItsConfigurationFills) {
    EngineContext& client = startClient();
    DIContainer& c = containerOf(client);
    const QString noAuth = "authServiceBuilder is not set in the client configuration";
    const QString noDebugLog = "debugLogRepository is not set in the client configuration";
    const std::map<QString, QString> expected = {
        {"quillane::HttpRequestHeadersGenerator", noAuth},
        {"quillane::UrlClientFactory", noAuth},
        {"quillane::ZynDatabase", "Client must not create an instance of ZynDatabase"},
        {"quillane::DebugLogRepository", noDebugLog},
        {"quillane::AuthTokenSource", noAuth},
        {"quillane::FaviconService", noAuth},
        {"quillane::integrations::IntegrationsHttpService", noAuth},
        {"quillane::integrations::IntegrationActionApiClient", noAuth},
        {"quillane::RecoveringPersistentJobQueue", "jobQueue is not set in the client configuration"},
        {"quillane::AddDebugLogEntryUseCase", noDebugLog},
        {"quillane::ZynBackend", noAuth},
        {"quillane::integrations::IntegrationsApi", noAuth},
        {"quillane::ai_voice::ZynPowers", noAuth},
    };
    EXPECT_EQ(resolveEveryRow(c), expected);
    EXPECT_NE(std::dynamic_pointer_cast<IpcErrorReportingService>(c.get<ErrorReportingService>()), nullptr);
}

// The server configuration serves its error reporting and the quick-command relay; a window's
// reports reach the server's service, which writes them to its file.
TEST_F(RoleRegistrationsTest, TheServerServesItsChannelsToTheWindows) {
    DIContainer& serverContainer = containerOf(*server_);
    EngineContext& window = startClient();
    DIContainer& windowContainer = containerOf(window);
    await(windowContainer.get<ErrorReportingService>()->logException(
        std::make_exception_ptr(kit::StateError("a window's failure")), QStringLiteral("#0 somewhere")));
    pump();
    QFile reports(dir.filePath("reports.jsonl"));
    ASSERT_TRUE(reports.open(QIODevice::ReadOnly));
    EXPECT_TRUE(reports.readAll().contains("a window's failure"));

    ClientMethodChannel quickCommand(window, kQuickCommandChannel);
    EXPECT_EQ(await(quickCommand.invokeMethod("register")), IpcValue());
    EXPECT_EQ(serverContainer.get<DIContainerState>()->configuration.handlers.size(), 2u);
}

TEST_F(RoleRegistrationsTest, AClientCannotMakeTheDatabase) {
    EngineContext& client = startClient();
    DIContainer& c = containerOf(client);
    try {
        c.get<ZynDatabase>();
        ADD_FAILURE();
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), "Client must not create an instance of ZynDatabase");
    }
    EXPECT_EQ(c.maybeGet<ZynDatabase>(), nullptr);
}

// The server engine has no launch URL; a window's is the helper's pending deep link.
TEST_F(RoleRegistrationsTest, TheInitialPathIsTheHelpersPendingDeepLinkInWindowsOnly) {
    HelperInterfaceServer helper(*server_, [](int) {});
    EngineContext& client = startClient();
    DIContainer& serverContainer = containerOf(*server_);
    DIContainer& clientContainer = containerOf(client);
    helper.openDeepLink("quillane://app/lists/abc?focus=1");
    pump();

    EXPECT_EQ(await(serverContainer.get<GetInitialPathUseCase>()->call()), std::nullopt);
    EXPECT_EQ(await(clientContainer.get<GetInitialPathUseCase>()->call()), std::optional<QString>("/lists/abc"));
    // Handed out once.
    EXPECT_EQ(await(clientContainer.get<GetInitialUriUseCase>()->call()), std::nullopt);
}

TEST_F(RoleRegistrationsTest, EachDomainHasItsOwnChecker) {
    const auto state = containerOf(*server_).get<DIContainerState>();
    EXPECT_NE(state->checker(SyncDomain::task), nullptr);
    EXPECT_NE(state->checker(SyncDomain::task), state->checker(SyncDomain::document));
}

}  // namespace
}  // namespace quillane
