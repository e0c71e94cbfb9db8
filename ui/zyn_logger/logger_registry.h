#pragma once

#include "ui/zyn_logger/logger.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace zyn {

// The loggers of one engine: created once per name and kept for the registry's lifetime, the
// hierarchical-mode switch, the set of loggers activated for output, and the console output
// that the console writers print to. Engines own their registry; code that looks loggers up by
// name reaches the registry of the current context through current().
class LoggerRegistry {
public:
    // Receives one complete console line (ending with a line feed) per call.
    using ConsoleOutput = std::function<void(const QByteArray& line)>;

    LoggerRegistry();
    ~LoggerRegistry();
    LoggerRegistry(const LoggerRegistry&) = delete;
    LoggerRegistry& operator=(const LoggerRegistry&) = delete;

    Logger& root() { return *root_; }
    // The logger of a dotted name, created with its ancestors on first use; "" is the root.
    // A name starting with "." is a programming error.
    Logger& logger(const QString& fullName);
    // The detached logger of this name (no parent, own level INFO), created on first use.
    Logger& detached(const QString& name);

    bool hierarchicalLoggingEnabled() const { return hierarchical_; }
    void setHierarchicalLoggingEnabled(bool enabled) { hierarchical_ = enabled; }

    // Loggers activated for output, in activation order. markActive answers whether the
    // logger was newly added.
    bool markActive(Logger& logger);
    bool isActive(const Logger& logger) const;
    const std::vector<Logger*>& activeLoggers() const { return active_; }

    // The console output; standard output by default, one write per line.
    void setConsoleOutput(ConsoleOutput output);
    void writeConsoleLine(const QString& line) const;

    // The registry of the current context: the innermost LoggerRegistryScope on this thread,
    // else this thread's default registry (for tests and tools).
    static LoggerRegistry& current();

private:
    std::unique_ptr<Logger> root_;
    std::map<QString, std::unique_ptr<Logger>> loggers_;
    std::map<QString, std::unique_ptr<Logger>> detached_;
    std::vector<Logger*> active_;
    bool hierarchical_ = false;
    ConsoleOutput consoleOutput_;
};

// Makes a registry the current one for the lifetime of the scope (scopes nest).
class LoggerRegistryScope {
public:
    explicit LoggerRegistryScope(LoggerRegistry& registry);
    ~LoggerRegistryScope();
    LoggerRegistryScope(const LoggerRegistryScope&) = delete;
    LoggerRegistryScope& operator=(const LoggerRegistryScope&) = delete;

private:
    LoggerRegistry* previous_;
};

}  // namespace zyn
