#include "ui/quillane/business_logic/debug_log/rotating_file_logger.h"

#include "kit/async/clock.h"
#include "kit/async/exception.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace quillane {

namespace {

QString utcStamp() {
    const auto now = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(kit::currentClock().nowMicros());
    return QStringLiteral("%1-%2-%3_%4%5%6")
        .arg(now.year())
        .arg(now.month(), 2, 10, QLatin1Char('0'))
        .arg(now.day(), 2, 10, QLatin1Char('0'))
        .arg(now.hour(), 2, 10, QLatin1Char('0'))
        .arg(now.minute(), 2, 10, QLatin1Char('0'))
        .arg(now.second(), 2, 10, QLatin1Char('0'));
}

}  // namespace

// One open file on the shared buffer, flushed flushPeriod after the first line that waits for it
// (no timer runs while nothing is logged) and once more when closed.
class RotatingFileLogger::Writer {
public:
    Writer(const QString& path, std::shared_ptr<QStringList> buffer) : file_(path), buffer_(std::move(buffer)) {
        // The file is created owner-only: other users of the machine must not read the log.
        if (!file_.open(QIODevice::Append | QIODevice::Text, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            throw kit::StateError(QStringLiteral("Could not open the log file ") + path + QStringLiteral(": ") +
                                  file_.errorString());
        }
    }
    ~Writer() { flushAndClose(); }

    // Lines wait in the buffer: written at the latest flushPeriod after the first of them.
    void flushSoon() {
        if (closed_ || (timer_ && timer_->isActive())) return;
        timer_ = kit::currentTimers().startTimer(flushPeriod, [this] { flush(); });
    }

    void flush() {
        if (buffer_->isEmpty() || closed_) return;
        const auto lines = std::exchange(*buffer_, {});
        file_.write((lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
        file_.flush();
    }

    void flushAndClose() {
        if (closed_) return;
        flush();
        closed_ = true;
        if (timer_) timer_->cancel();
        file_.close();
    }

    QString path() const { return file_.fileName(); }
    qint64 size() const { return QFileInfo(file_.fileName()).size(); }

private:
    QFile file_;
    std::shared_ptr<QStringList> buffer_;
    std::shared_ptr<kit::Timer> timer_;
    bool closed_ = false;
};

RotatingFileLogger::RotatingFileLogger(QString parentDirectory)
    : parent_(std::move(parentDirectory)), buffer_(std::make_shared<QStringList>()) {}

RotatingFileLogger::~RotatingFileLogger() = default;

QString RotatingFileLogger::logDirectory() {
    if (directory_) return *directory_;
    if (!QFileInfo(parent_).isDir()) {
        throw kit::StateError(QStringLiteral("Could not create a temporary log directory, parent does not exist: ") +
                              parent_);
    }
    // QTemporaryDir makes a uniquely named directory readable by the owner only (0700).
    QTemporaryDir dir(parent_ + QStringLiteral("/quillane.") + utcStamp() + QStringLiteral(".XXXXXX"));
    if (!dir.isValid()) throw kit::StateError(QStringLiteral("Could not create a temporary log directory in ") + parent_);
    dir.setAutoRemove(false);
    directory_ = dir.path();
    return *directory_;
}

void RotatingFileLogger::log(const DebugLogEntry& entry) {
    buffer_->append(entry.toFileFormatString());
    rotate();
    if (writer_) writer_->flushSoon();
}

void RotatingFileLogger::rotate() {
    if (!writer_) {
        auto path = logDirectory() + QStringLiteral("/quillane.") + utcStamp() + QStringLiteral(".log");
        writer_ = std::make_unique<Writer>(path, buffer_);
    }
    if (writer_->size() >= maxFileSize) writer_.reset();
}

QCoro::Task<> RotatingFileLogger::close() {
    writer_.reset();
    co_return;
}

QString RotatingFileLogger::currentFilePath() const { return writer_ ? writer_->path() : QString(); }

}  // namespace quillane
