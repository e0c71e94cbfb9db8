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

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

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
        if (now == StorageProblem::full || now == StorageProblem::cannotWrite) settle(StorageProblem::none);
        return;
    }
    settle((code & 0xff) == SQLITE_FULL ? StorageProblem::full : StorageProblem::cannotWrite);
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
}

void DatabaseFileWatch::start() {
    check();
    if (timer_) return;
    timer_ = kit::currentTimers().startPeriodic(kCheckPeriod, [this] { check(); });
}

StorageProblem DatabaseFileWatch::check() {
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
