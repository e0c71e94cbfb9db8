#include "ui/quillane/di/ipc_di_configuration.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/ipc_error_reporting_service.h"
#include "ui/quillane/business_logic/error_reporting/remote_error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/send_event_to_server_job.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/database/database_error_reporting.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/cloud_clients.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/ipc/helper_interface_client.h"
#include "ui/quillane/ipc/ipc_quick_command_handler.h"

#include <QFileInfo>

namespace quillane {

namespace {

// The build settings of error reporting: the switch that adds the log reporter and the DSN.
#ifndef QUILLANE_ERROR_REPORTING_LOG
#define QUILLANE_ERROR_REPORTING_LOG ""
#endif
#ifndef QUILLANE_ERROR_REPORTING_DSN
#define QUILLANE_ERROR_REPORTING_DSN ""
#endif

// The database's reports go to the error-reporting service.
class DatabaseReportsToService final : public DatabaseErrorReporting {
public:
    explicit DatabaseReportsToService(std::shared_ptr<ErrorReportingService> service) : service_(std::move(service)) {}
    void addBreadcrumb(const QString& message, const QString& category) override { service_->leaveBreadcrumb(message, category); }
    void logWarning(const QString& message, const QStringList& fingerprint) override {
        kit::startDetached(service_->logWarning(message, fingerprint));
    }
    void logException(std::exception_ptr error, const QString& stackTrace) override {
        service_->report(std::move(error), {}, stackTrace);
    }

private:
    std::shared_ptr<ErrorReportingService> service_;
};

// The database with the reporting it refers to, released together.
struct OpenedDatabase {
    std::shared_ptr<DatabaseReportsToService> reporting;
    std::shared_ptr<ZynDatabase> database;
};

DIConfiguration createServerConfiguration(EngineContext& context, QString webApiKey, const ServerConfigurationPaths& paths) {
    DIConfiguration configuration;
    configuration.isServer = true;
    configuration.webApiKey = std::move(webApiKey);

    const QString databaseFile = paths.databaseFile.isEmpty() ? ZynDatabase::defaultFilePath() : paths.databaseFile;
    const QString reportsFile = paths.errorReportsFile.isEmpty()
                                    ? QFileInfo(databaseFile).absolutePath() + QStringLiteral("/error_reports.jsonl")
                                    : paths.errorReportsFile;
    const std::shared_ptr<ErrorReportingService> errorReporting = ErrorReportingServiceFactory::create(
        QStringLiteral(QUILLANE_ERROR_REPORTING_LOG), QStringLiteral(QUILLANE_ERROR_REPORTING_DSN), reportsFile);
    configuration.errorReportingServiceBuilder = [errorReporting] { return errorReporting; };
    configuration.handlers.push_back(std::make_shared<IpcErrorReportingServiceHandler>(context, errorReporting));

    auto opened = std::make_shared<OpenedDatabase>();
    opened->reporting = std::make_shared<DatabaseReportsToService>(errorReporting);
    opened->database = std::make_shared<ZynDatabase>(databaseFile, opened->reporting.get());
    const std::shared_ptr<ZynDatabase> database(opened, opened->database.get());
    configuration.databaseBuilder = [database] { return database; };

    configuration.debugLogRepository = std::make_shared<ZynDebugLogRepository>(paths.temporaryDirectory);

    configuration.sendEventJobReviver = std::make_shared<SendEventJobReviver>();
    JobReviver reviver({[reviver = configuration.sendEventJobReviver](const QString& name, const kit::Json& arguments) {
        return reviver->revive(name, arguments);
    }});
    configuration.jobQueue = std::make_shared<RecoveringPersistentJobQueue>(
        std::move(reviver), std::make_shared<ZynDatabaseJobPersistence>(*database),
        [errorReporting](std::exception_ptr error, QString stackTrace) {
            errorReporting->report(std::move(error), {}, std::move(stackTrace));
        });

    const std::shared_ptr<AuthTokenSource> signIn = CloudBackend::of(context).auth();
    configuration.authServiceBuilder = [signIn] { return signIn; };
    // The quick-command window's relay (the handlers that take their target from the container
    // join it here as their services arrive).
    configuration.handlers.push_back(std::make_shared<IpcQuickCommandHandler>(context));
    configuration.navigationService = std::make_shared<NoopNavigationService>();
    return configuration;
}

DIConfiguration createClientConfiguration(EngineContext& context, QString webApiKey) {
    DIConfiguration configuration;
    configuration.databaseBuilder = []() -> std::shared_ptr<ZynDatabase> { throw kit::StateError(kClientMustNotCreateDatabase); };
    EngineContext* engine = &context;
    configuration.errorReportingServiceBuilder = [engine] { return std::make_shared<IpcErrorReportingService>(*engine); };
    configuration.webApiKey = std::move(webApiKey);
    configuration.navigationService = std::make_shared<DesktopNavigationService>(HelperInterfaceClient::instance(context));
    return configuration;
}

}  // namespace

QCoro::Task<DIConfiguration> createIpcDIConfiguration(EngineContext& context, QString webApiKey, bool isServer,
                                                      ServerConfigurationPaths paths) {
    co_return isServer ? createServerConfiguration(context, std::move(webApiKey), paths)
                       : createClientConfiguration(context, std::move(webApiKey));
}

}  // namespace quillane
