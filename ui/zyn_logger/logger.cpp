#include "ui/zyn_logger/logger.h"

#include "kit/async/clock.h"
#include "ui/zyn_logger/logger_registry.h"

#include <stdexcept>

namespace zyn {

Logger::Logger(LoggerRegistry& registry, QString fullName, Logger* parent, bool detached)
    : registry_(registry),
      name_(fullName.mid(fullName.lastIndexOf(QLatin1Char('.')) + 1)),
      fullName_(std::move(fullName)),
      parent_(parent),
      detached_(detached) {
    if (parent_ == nullptr) level_ = Level::INFO;
}

Level Logger::level() const {
    if (parent_ == nullptr) return *level_;
    if (!registry_.hierarchicalLoggingEnabled()) return registry_.root().level();
    return level_ ? *level_ : parent_->level();
}

void Logger::setLevel(std::optional<Level> level) {
    if (parent_ == nullptr && !level) {
        throw std::invalid_argument("A logger without parent must have a level");
    }
    if (parent_ != nullptr && !registry_.hierarchicalLoggingEnabled()) {
        throw std::logic_error(
            "Levels of child loggers can be set only with hierarchical logging enabled");
    }
    level_ = level;
}

template <class Visit>
void Logger::forEachTarget(Visit visit) const {
    if (parent_ == nullptr || registry_.hierarchicalLoggingEnabled()) {
        for (const Logger* target = this; target != nullptr; target = target->parent_) visit(*target);
    } else {
        visit(registry_.root());
    }
}

bool Logger::isHeard(Level level) const {
    if (!isLoggable(level)) return false;
    bool heard = false;
    forEachTarget([&heard](const Logger& target) { heard = heard || !target.subscribers_.empty(); });
    return heard;
}

void Logger::log(Level level, const QString& message, std::optional<QString> error,
                 std::optional<QString> stackTrace) {
    // A record that no subscriber would get is not made.
    if (!isHeard(level)) return;
    const qint64 millis = kit::currentClock().nowMicros() / 1000;
    LogRecord record{level,
                     message,
                     fullName_,
                     QDateTime::fromMSecsSinceEpoch(millis, Qt::LocalTime),
                     std::move(error),
                     std::move(stackTrace)};
    // Writers that look loggers up by name reach this logger's registry while they run.
    LoggerRegistryScope scope(registry_);
    forEachTarget([&record](const Logger& target) { target.publish(record); });
}

void Logger::publish(const LogRecord& record) const {
    // A subscriber may add subscribers while it runs; they see the next record.
    const auto subscribers = subscribers_;
    for (const auto& subscriber : subscribers) (*subscriber)(record);
}

Logger& Logger::subscriptionTarget() {
    if (parent_ == nullptr || registry_.hierarchicalLoggingEnabled()) return *this;
    return registry_.root();
}

void Logger::onRecord(Subscriber subscriber) {
    subscriptionTarget().subscribers_.push_back(
        std::make_shared<const Subscriber>(std::move(subscriber)));
}

}  // namespace zyn
