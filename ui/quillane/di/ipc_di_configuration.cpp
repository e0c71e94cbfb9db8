#include "ui/quillane/di/ipc_di_configuration.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/remote_error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/send_event_to_server_job.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/database/database_error_reporting.h"
#include "ui/quillane/database/zyn_database.h"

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

DIConfiguration createServerConfiguration(QString webApiKey, const ServerConfigurationPaths& paths) {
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
    return configuration;
}

DIConfiguration createClientConfiguration(QString webApiKey) {
    DIConfiguration configuration;
    configuration.webApiKey = std::move(webApiKey);
    configuration.databaseBuilder = []() -> std::shared_ptr<ZynDatabase> { throw kit::StateError(kClientMustNotCreateDatabase); };
    return configuration;
}

}  // namespace

QCoro::Task<DIConfiguration> createIpcDIConfiguration(QString webApiKey, bool isServer, ServerConfigurationPaths paths) {
    co_return isServer ? createServerConfiguration(std::move(webApiKey), paths) : createClientConfiguration(std::move(webApiKey));
}

}  // namespace quillane
