#include "ui/quillane/di/run_app/logger_setup.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/debug_log/accumulating_debug_log_reporter.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/utils/loggers.h"
#include "ui/zyn_logger/logger_registry.h"

namespace quillane {

namespace {

#ifndef ZYNLOGGER_OUTPUT
#define ZYNLOGGER_OUTPUT "console"
#endif
#ifndef QUILLANE_LOG_ALL_LOGGERS
#define QUILLANE_LOG_ALL_LOGGERS ""
#endif

}  // namespace

LoggerSettings LoggerSettings::fromBuild() {
    LoggerSettings settings{QStringLiteral(ZYNLOGGER_OUTPUT), QStringLiteral(QUILLANE_LOG_ALL_LOGGERS), zyn::levelFromEnvironment()};
    // The cross-process tests follow the helper's own log lines.
    if (qEnvironmentVariable(kE2eLogAllLoggersVariable) == QLatin1String("1")) settings.allLoggers = QStringLiteral("true");
    return settings;
}

namespace {

// Gives the registry's loggers their outputs: `reporter` is the file side ("file" and "both").
void configure(zyn::LoggerRegistry& registry, const LoggerSettings& settings, const QString& mode, const zyn::ZynLogger::PrintLog& reporter) {
    const zyn::LoggerRegistryScope scope(registry);

    zyn::ZynLogger::PrintLog print;
    if (mode == QLatin1String("file")) {
        print = reporter;
    } else if (mode == QLatin1String("console")) {
        print = &zyn::ZynLogger::defaultPrintLog;
    } else if (mode == QLatin1String("both")) {
        print = [reporter](const zyn::LogRecord& record) {
            reporter(record);
            zyn::ZynLogger::defaultPrintLog(record);
        };
    } else {
        startupLogger(registry).warning(
            QStringLiteral("Unrecognized ZYNLOGGER_OUTPUT value \"%1\", will use console").arg(settings.output));
        print = &zyn::ZynLogger::defaultPrintLog;
    }

    if (settings.allLoggers.toLower() == QLatin1String("true")) {
        zyn::ZynLogger::initAll(zyn::Level::WARNING, print);
        quillaneRootLogger(registry).setLevel(settings.level.value_or(zyn::Level::INFO));
    } else {
        zyn::ZynLogger::init({&errorReportingServiceLogger(registry)}, print);
    }
}

}  // namespace

void initLoggers(zyn::LoggerRegistry& registry, const LoggerSettings& settings,
                 const std::shared_ptr<DebugLogRepository>& debugLogRepository, zyn::ZynLogger::PrintLog fileReporter) {
    // Where code looks its logger up while no engine's registry is in scope (a coroutine that the
    // event loop resumed, which takes the default argument): this thread's own registry.
    zyn::LoggerRegistry& ambient = zyn::LoggerRegistry::current();
    const QString mode = settings.output.toLower();
    const bool toFile = mode == QLatin1String("file") || mode == QLatin1String("both");
    if (toFile && !fileReporter && debugLogRepository) {
        const auto accumulating = std::make_shared<AccumulatingDebugLogReporter>(debugLogRepository);
        fileReporter = [accumulating](const zyn::LogRecord& record) { accumulating->call(record); };
    }
    if (debugLogRepository) kit::startDetached(debugLogRepository->setFileLoggingEnabled(toFile));
    const zyn::ZynLogger::PrintLog reporter = fileReporter ? fileReporter : zyn::ZynLogger::PrintLog(&zyn::ZynLogger::defaultPrintLog);
    configure(registry, settings, mode, reporter);
    // The first engine set up on the thread gives that registry the same outputs, so that those
    // records are written too rather than lost.
    if (&ambient != &registry && ambient.activeLoggers().empty()) configure(ambient, settings, mode, reporter);
}

}  // namespace quillane
