#pragma once

#include "ui/zyn_logger/level.h"
#include "ui/zyn_logger/log_record.h"
#include "ui/zyn_logger/logger.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace zyn {

// Decides which loggers write, at which level and how. The state (the active set and the
// hierarchical-mode switch) belongs to the loggers' registry, so every engine has its own.
class ZynLogger {
public:
    using PrintLog = std::function<void(const LogRecord&)>;

    // Turns hierarchical mode on and activates each logger with `printLog`: its level becomes
    // `overrideLevel`, else the build-time level, else OFF. A logger already active is left as
    // it is (its writer is subscribed once only, its level stays as first set).
    static void init(const std::vector<Logger*>& loggers, const PrintLog& printLog,
                     std::optional<Level> overrideLevel = std::nullopt);
    // init with the root logger of the current registry only, so every record of every
    // non-detached logger reaches the writer.
    static void initAll(std::optional<Level> overrideLevel = std::nullopt,
                        const PrintLog& printLog = &ZynLogger::defaultPrintLog);
    static bool isLogActive(const Logger& logger);

    // The console writer: one line per record on the current registry's console output,
    // coloured by level (SEVERE red with the error and stack trace, WARNING yellow, INFO blue).
    static void defaultPrintLog(const LogRecord& record);
    // The start-up trace: when "QUILLANE_LOG_APP_STARTUP" is exactly "true", prints each record
    // of `logger` as "<pid>: <message line>" without colours. The logger's level is unchanged.
    static void initStartupLogger(Logger& logger);

    // "(<second>.<millisecond>) <logger> > <LEVEL>"
    static QString prefix(const LogRecord& record);
    // The prefix, ": " and the message.
    static QString messageLine(const LogRecord& record);
    // The prefix, ": ", the error, a line feed and the stack trace (absent ones as null).
    static QString errorLine(const LogRecord& record);
    // The line defaultPrintLog prints, with its colour sequences.
    static QString consoleLine(const LogRecord& record);
};

// The level named by the build-time setting ZYNLOGGER_LEVEL, or absent when it names none.
std::optional<Level> levelFromEnvironment();

// The value of "QUILLANE_LOG_APP_STARTUP" in the process environment, or absent.
std::optional<QString> getEnvironentVariable();

}  // namespace zyn
