#pragma once

#include "ui/zyn_logger/level.h"
#include "ui/zyn_logger/zyn_logger.h"

#include <QString>

#include <memory>
#include <optional>

namespace zyn {
class LoggerRegistry;
}

namespace quillane {

class DebugLogRepository;

// A hook of the cross-process tests: "1" turns on every logger whatever the build says.
inline constexpr const char* kE2eLogAllLoggersVariable = "QUILLANE_E2E_LOG_ALL_LOGGERS";

// The build's logging settings.
struct LoggerSettings {
    // "ZYNLOGGER_OUTPUT": "console", "file" or "both" (any case).
    QString output = QStringLiteral("console");
    // "QUILLANE_LOG_ALL_LOGGERS": "true" (any case) turns on every logger.
    QString allLoggers;
    // "ZYNLOGGER_LEVEL": the root logger's level when every logger is on (INFO when unset).
    std::optional<zyn::Level> level;

    // The build's settings (every logger also with QUILLANE_E2E_LOG_ALL_LOGGERS=1).
    static LoggerSettings fromBuild();
};

// Sets up the engine's logging: where records go ("file" to the debug log's reporter, "console"
// to the console writer, "both" to both in this order; anything else to the console, with a
// warning on the start-up logger), whether the debug log also writes files, and which loggers
// write (every logger, or only the error-reporting service's). The debug log's reporter is an
// AccumulatingDebugLogReporter over `debugLogRepository`, made for "file" and "both" and kept by
// the print function; `fileReporter`, when given, takes its place. Without either (no debug
// log), the console writer takes its place.
void initLoggers(zyn::LoggerRegistry& registry, const LoggerSettings& settings,
                 const std::shared_ptr<DebugLogRepository>& debugLogRepository, zyn::ZynLogger::PrintLog fileReporter = {});

}  // namespace quillane
