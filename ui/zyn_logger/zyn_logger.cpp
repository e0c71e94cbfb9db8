/*
 * Attaches writers to loggers and turns records into console lines. init sets a level and
 * subscribes a writer once per logger, and initAll does this for the root of the current registry.
 * A record that passes its level reaches the writer, which builds the line from the shared prefix
 * and prints it through the registry that is current during delivery. The start-up trace is a
 * separate, uncoloured writer that an environment variable switches on.
 */
#include "ui/zyn_logger/zyn_logger.h"

#include "ui/zyn_logger/logger_registry.h"

#include <QCoreApplication>

#ifndef ZYNLOGGER_LEVEL_SETTING
#define ZYNLOGGER_LEVEL_SETTING ""
#endif

namespace zyn {
namespace {

constexpr char kStartupVariable[] = "QUILLANE_LOG_APP_STARTUP";
constexpr QLatin1StringView kStartupEnabled("true");
constexpr QLatin1StringView kNull("null");
constexpr QLatin1StringView kRed("\x1b[31m");
constexpr QLatin1StringView kYellow("\x1b[33m");
constexpr QLatin1StringView kBlue("\x1b[34m");
constexpr QLatin1StringView kReset("\x1b[0m");

QString coloured(QLatin1StringView colour, const QString& line) { return colour + line + kReset; }

}  // namespace

void ZynLogger::init(const std::vector<Logger*>& loggers, const PrintLog& printLog,
                     std::optional<Level> overrideLevel) {
    for (Logger* logger : loggers) {
        LoggerRegistry& registry = logger->registry();
        // Must come before setLevel, which throws for a logger with a parent while hierarchical
        // mode is off.
        registry.setHierarchicalLoggingEnabled(true);
        // Marking and testing are one step, so a logger listed twice, or activated by an earlier
        // call, keeps its first level and single writer.
        if (!registry.markActive(*logger)) continue;
        logger->setLevel(overrideLevel.value_or(levelFromEnvironment().value_or(Level::OFF)));
        logger->onRecord(printLog);
    }
}

void ZynLogger::initAll(std::optional<Level> overrideLevel, const PrintLog& printLog) {
    LoggerRegistry& registry = LoggerRegistry::current();
    registry.setHierarchicalLoggingEnabled(true);
    init({&registry.root()}, printLog, overrideLevel);
}

bool ZynLogger::isLogActive(const Logger& logger) { return logger.registry().isActive(logger); }

QString ZynLogger::prefix(const LogRecord& record) {
    const QTime time = record.time.time();
    // Name and level go in together, so a percent sequence inside a logger name is not taken for a
    // placeholder.
    return QStringLiteral("(%1.%2) %3 > %4")
        .arg(time.second())
        .arg(time.msec(), 3, 10, QLatin1Char('0'))
        .arg(record.loggerName, record.level.nameText());
}

QString ZynLogger::messageLine(const LogRecord& record) {
    return prefix(record) + QLatin1StringView(": ") + record.message;
}

// The record's message is not part of this line; only the error and stack trace are.
QString ZynLogger::errorLine(const LogRecord& record) {
    return prefix(record) + QLatin1StringView(": ") + record.error.value_or(kNull) +
           QLatin1Char('\n') + record.stackTrace.value_or(kNull);
}

QString ZynLogger::consoleLine(const LogRecord& record) {
    switch (record.level.value) {
        case Level::SEVERE.value:
            return coloured(kRed, errorLine(record));
        case Level::WARNING.value:
            return coloured(kYellow, messageLine(record));
        case Level::INFO.value:
            return coloured(kBlue, messageLine(record));
        // Covers the levels below INFO and also SHOUT, which gets neither a colour nor its error.
        default:
            return messageLine(record);
    }
}

void ZynLogger::defaultPrintLog(const LogRecord& record) {
    LoggerRegistry::current().writeConsoleLine(consoleLine(record));
}

void ZynLogger::initStartupLogger(Logger& logger) {
    // An unset variable gives an absent value, which differs from any text, so it returns here
    // too.
    if (getEnvironentVariable() != QString(kStartupEnabled)) return;
    const QString pid = QString::number(QCoreApplication::applicationPid());
    // The logger is not marked active, so isLogActive does not report the start-up trace.
    logger.onRecord([pid](const LogRecord& record) {
        LoggerRegistry::current().writeConsoleLine(pid + QLatin1StringView(": ") +
                                                   messageLine(record));
    });
}

std::optional<Level> levelFromEnvironment() {
    return Level::byName(QLatin1StringView(ZYNLOGGER_LEVEL_SETTING));
}

std::optional<QString> getEnvironentVariable() {
    // Keeps a variable that is set but empty apart from one that is not set at all.
    if (!qEnvironmentVariableIsSet(kStartupVariable)) return std::nullopt;
    return qEnvironmentVariable(kStartupVariable);
}

}  // namespace zyn
