#pragma once

#include "ui/zyn_logger/level.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zyn {

// One logged event, as handed to the subscribers of a logger and its ancestors.
struct LogRecord {
    Level level;
    QString message;
    // Full dotted name of the logger the record was logged on.
    QString loggerName;
    // Local time of creation, read from the clock of the current context.
    QDateTime time;
    // Text form of the error and of its stack trace, when the record carries them.
    std::optional<QString> error;
    std::optional<QString> stackTrace;

    bool operator==(const LogRecord&) const = default;
};

}  // namespace zyn
