#pragma once

#include "ui/zyn_logger/log_record.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zyn {

class LoggerRegistry;

// A named logger of a LoggerRegistry. Loggers form a tree by their dotted names ("quillane.http"
// is a child of "quillane", itself a child of the root logger, whose name is empty); a detached
// logger has a name but no parent. The registry owns its loggers; references stay valid for the
// registry's lifetime.
class Logger {
public:
    using Subscriber = std::function<void(const LogRecord&)>;

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    // The last segment of the dotted name.
    const QString& name() const { return name_; }
    const QString& fullName() const { return fullName_; }
    Logger* parent() const { return parent_; }
    LoggerRegistry& registry() const { return registry_; }
    bool isDetached() const { return detached_; }

    // The effective level: in hierarchical mode the own level when set, else the parent's
    // effective level; otherwise the root logger's level. Loggers without parent start at INFO.
    Level level() const;
    std::optional<Level> ownLevel() const { return level_; }
    // Sets or clears the own level. Clearing the level of a logger without parent, or setting
    // the level of a child logger while hierarchical mode is off, is a programming error.
    void setLevel(std::optional<Level> level);

    bool isLoggable(Level level) const { return level >= this->level(); }
    // Whether a record of `level` would reach any subscriber: the level passes and a subscriber
    // is on its way (see log). A message that is costly to build, and that nobody would get, need
    // not be built.
    bool isHeard(Level level) const;

    // Creates a record when `level` passes and delivers it, synchronously and in order, to the
    // subscribers of this logger and then of each ancestor up to the root (hierarchical mode),
    // or to the root logger's subscribers only (otherwise; detached loggers deliver to their own).
    void log(Level level, const QString& message, std::optional<QString> error = std::nullopt,
             std::optional<QString> stackTrace = std::nullopt);
    void finest(const QString& message) { log(Level::FINEST, message); }
    void finer(const QString& message) { log(Level::FINER, message); }
    void fine(const QString& message) { log(Level::FINE, message); }
    void config(const QString& message) { log(Level::CONFIG, message); }
    void info(const QString& message) { log(Level::INFO, message); }
    void warning(const QString& message) { log(Level::WARNING, message); }
    void severe(const QString& message, std::optional<QString> error = std::nullopt,
                std::optional<QString> stackTrace = std::nullopt) {
        log(Level::SEVERE, message, std::move(error), std::move(stackTrace));
    }
    void shout(const QString& message) { log(Level::SHOUT, message); }

    // Adds a subscriber to this logger's records (to the root logger's when hierarchical mode is
    // off and this is a child logger). Subscribers stay for the registry's lifetime.
    void onRecord(Subscriber subscriber);

private:
    friend class LoggerRegistry;
    Logger(LoggerRegistry& registry, QString fullName, Logger* parent, bool detached);
    void publish(const LogRecord& record) const;
    // The loggers whose subscribers get this logger's records, in delivery order.
    template <class Visit>
    void forEachTarget(Visit visit) const;
    Logger& subscriptionTarget();

    LoggerRegistry& registry_;
    QString name_;
    QString fullName_;
    Logger* parent_;
    bool detached_;
    std::optional<Level> level_;
    std::vector<std::shared_ptr<const Subscriber>> subscribers_;
};

}  // namespace zyn
