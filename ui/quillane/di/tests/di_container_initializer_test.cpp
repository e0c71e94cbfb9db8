#include "ui/quillane/di/di_container_initializer.h"

#include "kit/async/wait.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/endpoint_url_config.h"
#include "ui/quillane/di/ipc_di_configuration.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace quillane {
namespace {

class DIContainerInitializerTest : public ::testing::Test {
protected:
    DIContainer& containerFor(bool isServer) {
        ServerConfigurationPaths paths{dir.filePath("db.sqlite"), dir.filePath("reports.jsonl"), dir.path()};
        DIConfiguration configuration = kit::runPostedUntilDone(createIpcDIConfiguration("web-api-key", isServer, paths));
        initializeDIContainer(container, std::move(configuration), false);
        return container;
    }

    QTemporaryDir dir;
    DIContainer container;
};

TEST_F(DIContainerInitializerTest, TheServerResolvesEveryRegisteredRow) {
    DIContainer& c = containerFor(true);
    EXPECT_EQ(*c.get<EndpointUrlConfig>(), EndpointUrlConfig::builtIn());
    const auto database = c.get<ZynDatabase>();
    EXPECT_EQ(database->filePath(), dir.filePath("db.sqlite"));
    EXPECT_EQ(c.get<ZynDatabase>(), database);
    EXPECT_NE(c.get<ErrorReportingService>(), nullptr);
    EXPECT_EQ(c.get<ErrorReportingService>(), c.get<ErrorReportingService>());
    EXPECT_TRUE(c.get<RecoveringPersistentJobQueue>()->isSleeping());
    EXPECT_NE(c.get<AddDebugLogEntryUseCase>(), c.get<AddDebugLogEntryUseCase>());
    EXPECT_EQ(c.get<DIContainerState>()->configuration.webApiKey, "web-api-key");
}

TEST_F(DIContainerInitializerTest, AClientCannotMakeTheDatabase) {
    DIContainer& c = containerFor(false);
    EXPECT_EQ(*c.get<EndpointUrlConfig>(), EndpointUrlConfig::builtIn());
    try {
        c.get<ZynDatabase>();
        ADD_FAILURE();
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), "Client must not create an instance of ZynDatabase");
    }
    EXPECT_EQ(c.maybeGet<ZynDatabase>(), nullptr);
    // The IPC proxies of these interfaces arrive with their domains; until then the rows say
    // which field the client configuration lacks.
    try {
        c.get<AddDebugLogEntryUseCase>();
        ADD_FAILURE();
    } catch (const DependencyException& e) {
        EXPECT_EQ(e.message(), "debugLogRepository is not set in the client configuration");
    }
    EXPECT_THROW(c.get<RecoveringPersistentJobQueue>(), DependencyException);
    EXPECT_THROW(c.get<ErrorReportingService>(), DependencyException);
}

TEST_F(DIContainerInitializerTest, EachDomainHasItsOwnChecker) {
    DIContainer& c = containerFor(true);
    const auto state = c.get<DIContainerState>();
    EXPECT_NE(state->checker(SyncDomain::task), nullptr);
    EXPECT_NE(state->checker(SyncDomain::task), state->checker(SyncDomain::document));
}

}  // namespace
}  // namespace quillane
