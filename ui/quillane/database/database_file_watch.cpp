#include "ui/quillane/database/database_file_watch.h"

#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "kit/sql/sql_database.h"
#include "kit/sql/sql_exception.h"
#include "ui/quillane/database/database_error_reporting.h"
#include "ui/quillane/database/zyn_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sqlite3.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>

namespace quillane {

QString storageProblemName(StorageProblem problem) {
    switch (problem) {
    case StorageProblem::none: return QStringLiteral("none");
    case StorageProblem::cannotWrite: return QStringLiteral("cannotWrite");
    case StorageProblem::gone: return QStringLiteral("gone");
    case StorageProblem::full: return QStringLiteral("full");
    }
    return QStringLiteral("none");
}

StorageProblem storageProblemFromName(const QString& name) {
    for (const StorageProblem problem : {StorageProblem::none, StorageProblem::cannotWrite, StorageProblem::gone, StorageProblem::full})
        if (storageProblemName(problem) == name) return problem;
    throw kit::StateError(QStringLiteral("No storage problem is named ") + name);
}

DatabaseFileWatch::DatabaseFileWatch(ZynDatabase& database) : database_(database) {
    database_.addStorageListener([this, alive = std::weak_ptr<bool>(alive_)](int code) {
        if (!alive.expired()) onStorageResult(code);
    });
}

void DatabaseFileWatch::onStorageResult(int code) {
    const StorageProblem now = problem();
    if (now == StorageProblem::gone) return;
    if (code == SQLITE_OK) {
        if (now == StorageProblem::full || now == StorageProblem::cannotWrite) {
            settle(StorageProblem::none);
            followProblem();
        }
        return;
    }
    settle((code & 0xff) == SQLITE_FULL ? StorageProblem::full : StorageProblem::cannotWrite);
    followProblem();
}

bool DatabaseFileWatch::reopenedWritable() {
    const QFileInfo file(database_.filePath());
    const QByteArray path = QFile::encodeName(file.absoluteFilePath());
    const QByteArray folder = QFile::encodeName(file.absolutePath());
    if (::access(path.constData(), W_OK) != 0 || ::access(folder.constData(), W_OK) != 0) return false;
    if (!database_.reopen()) return false;
    return !database_.sql().isReadOnly();
}

bool DatabaseFileWatch::writtenBack() {
    const QFileInfo file(database_.filePath());
    // Another file put in its place is not overwritten.
    if (file.exists() || !QDir().mkpath(file.absolutePath())) return false;
    kit::SqlDatabase& sql = database_.sql();
    if (sql.inTransaction() || !sql.writesAllowed()) return false;
    const QString target = file.absoluteFilePath();
    try {
        // The whole database as the connection sees it, the write-ahead log's pages included.
        sql.execute(QStringLiteral("VACUUM INTO ?1"), {target});
    } catch (const kit::SqlException&) {
        QFile::remove(target);
        return false;
    }
    ::chmod(QFile::encodeName(target).constData(), S_IRUSR | S_IWUSR);
    if (!database_.reopen()) return false;
    int moved = 0;
    if (sqlite3_file_control(database_.sql().handle(), "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) return false;
    return moved == 0;
}

DatabaseFileWatch::~DatabaseFileWatch() {
    if (timer_) timer_->cancel();
    if (noticed_) noticed_->cancel();
    notifier_.reset();
    if (inotify_ >= 0) ::close(inotify_);
}

void DatabaseFileWatch::start() {
    started_ = true;
    if (inotify_ < 0 && !notifier_) {
        inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (inotify_ >= 0) {
            notifier_ = std::make_unique<QSocketNotifier>(inotify_, QSocketNotifier::Read);
            QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this, alive = std::weak_ptr<bool>(alive_)] {
                if (!alive.expired()) onNotified();
            });
        }
    }
    watchPaths();
    check();
}

void DatabaseFileWatch::watchPaths() {
    if (inotify_ < 0) return;
    const QFileInfo file(database_.filePath());
    // The file: unlinked (its link count changes), renamed away, or its mode changed. Its folder:
    // entries made, removed or renamed (a file put in the file's place), the folder removed or
    // renamed, or its mode changed. Writes into either are not asked for: a look at each would
    // cost the writes.
    ::inotify_add_watch(inotify_, QFile::encodeName(file.absoluteFilePath()).constData(), IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF);
    ::inotify_add_watch(inotify_, QFile::encodeName(file.absolutePath()).constData(),
                        IN_ATTRIB | IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR);
}

void DatabaseFileWatch::onNotified() {
    // Everything told so far is read at once: one look answers all of it.
    std::array<char, 4096> events{};
    while (::read(inotify_, events.data(), events.size()) > 0) {
    }
    if (noticed_) noticed_->cancel();
    noticed_ = kit::currentTimers().startTimer(kNoticeSettle, [this] {
        noticed_.reset();
        check();
    });
}

void DatabaseFileWatch::followProblem() {
    if (!started_) return;
    const StorageProblem now = problem();
    // Without inotify (its limit of instances reached) every look is on the clock, as always.
    const bool looking = inotify_ < 0 || now == StorageProblem::gone || now == StorageProblem::cannotWrite;
    if (looking && !timer_) {
        timer_ = kit::currentTimers().startPeriodic(kCheckPeriod, [this] { check(); });
    } else if (!looking && timer_) {
        timer_->cancel();
        timer_.reset();
    }
}

StorageProblem DatabaseFileWatch::check() {
    const StorageProblem found = look();
    // A file written back is another file at the path: watched anew.
    watchPaths();
    followProblem();
    return found;
}

StorageProblem DatabaseFileWatch::look() {
    sqlite3* handle = nullptr;
    try {
        handle = database_.sql().handle();
    } catch (const kit::SqlException& failed) {
        // An open that failed for want of writing (a read-only folder or mount, a full disk)
        // fails every statement after it.
        const int primary = failed.code() & 0xff;
        const bool writing = primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR ||
                             primary == SQLITE_FULL || primary == SQLITE_PERM;
        if (!writing) return problem();
        return settle(reopenedWritable() ? StorageProblem::none : StorageProblem::cannotWrite);
    } catch (...) {
        return problem();
    }
    int moved = 0;
    // The unix file system's answer: the file that the connection has open is no longer the
    // one at its path (unlinked, or another file put there).
    if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK) moved = 0;
    StorageProblem found = StorageProblem::none;
    if (moved) {
        found = StorageProblem::gone;
        // Told first; then what the connection still holds is written back where it was.
        if (problem() != StorageProblem::gone) settle(found);
        if (writtenBack()) {
            for (const auto& writeBack : writeBacks_) writeBack();
            if (database_.errorReporting()) {
                database_.errorReporting()->logWarning(QStringLiteral("The database file was written again from the running app: ") + database_.filePath(),
                                                       {QStringLiteral("database"), QStringLiteral("writtenBack")});
            }
            found = StorageProblem::none;
        }
    } else if (sqlite3_db_readonly(handle, "main") == 1) {
        found = reopenedWritable() ? StorageProblem::none : StorageProblem::cannotWrite;
    } else if (problem() == StorageProblem::full || problem() == StorageProblem::cannotWrite) {
        // A refused write: the next write that lands ends it.
        found = problem();
    }
    return settle(found);
}

StorageProblem DatabaseFileWatch::settle(StorageProblem found) {
    if (found == problem()) return found;
    if (found != StorageProblem::none && database_.errorReporting()) {
        const QString what = found == StorageProblem::gone   ? QStringLiteral("The database file was removed while the app runs: ")
                             : found == StorageProblem::full ? QStringLiteral("The disk is full: the database file cannot take a write: ")
                                                             : QStringLiteral("The database file can be read but not written: ");
        database_.errorReporting()->logWarning(what + database_.filePath(), {QStringLiteral("database"), storageProblemName(found)});
    }
    problem_.add(found);
    return found;
}

kit::Stream<StorageProblem> DatabaseFileWatch::problems() { return kit::distinct(problem_.stream()); }

}  // namespace quillane
