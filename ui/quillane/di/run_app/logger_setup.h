#pragma once

#include "ui/zyn_logger/level.h"
#include "ui/zyn_logger/zyn_logger.h"

#include <QString>

#include <optional>

namespace zyn {
class LoggerRegistry;
}

namespace quillane {

class DebugLogRepository;

// The build's logging settings.
struct LoggerSettings {
    // "ZYNLOGGER_OUTPUT": "console", "file" or "both" (any case).
    QString output = QStringLiteral("console");
    // "QUILLANE_LOG_ALL_LOGGERS": "true" (any case) turns on every logger.
    QString allLoggers;
    // "ZYNLOGGER_LEVEL": the root logger's level when every logger is on (INFO when unset).
    std::optional<zyn::Level> level;

    static LoggerSettings fromBuild();
};

// Sets up the engine's logging: where records go ("file" to the debug log's reporter, "console"
// to the console writer, "both" to both in this order; anything else to the console, with a
// warning on the start-up logger), whether the debug log also writes files, and which loggers
// write (every logger, or only the error-reporting service's). `fileReporter` stands for the
// debug log's record reporter; while there is none, the console writer takes its place.
// `debugLogRepository` may be null (an engine without a debug log).
void initLoggers(zyn::LoggerRegistry& registry, const LoggerSettings& settings, DebugLogRepository* debugLogRepository,
                 zyn::ZynLogger::PrintLog fileReporter = {});

}  // namespace quillane
