#pragma once

#include "ui/quillane/business_logic/debug_log/debug_log_entry.h"

#include <QFile>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace kit {
class Timer;
}

namespace quillane {

// Writes debug-log lines to files in a private directory (0700, files 0600) made inside the
// parent on first use. Lines collect in memory and go to disk every 5 s or when the file
// closes; a file that reached 16 MiB is closed and the next line opens a new one.
class RotatingFileLogger {
public:
    static constexpr qint64 maxFileSize = 16 * 1024 * 1024;
    static constexpr std::chrono::seconds flushPeriod{5};

    explicit RotatingFileLogger(QString parentDirectory);
    ~RotatingFileLogger();
    RotatingFileLogger(const RotatingFileLogger&) = delete;
    RotatingFileLogger& operator=(const RotatingFileLogger&) = delete;

    // The log directory, created on first use. Fails with "Could not create a temporary log
    // directory, parent does not exist: <parent>" when the parent is missing.
    QString logDirectory();
    void log(const DebugLogEntry& entry);
    QCoro::Task<> close();

    // The file now written to, empty when none is open.
    QString currentFilePath() const;

private:
    class Writer;
    void rotate();

    QString parent_;
    std::optional<QString> directory_;
    std::shared_ptr<QStringList> buffer_;
    std::unique_ptr<Writer> writer_;
};

}  // namespace quillane
