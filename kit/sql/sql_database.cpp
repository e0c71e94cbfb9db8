#include "kit/sql/sql_database.h"

#include "kit/async/detached.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QStringEncoder>
#include <QVarLengthArray>

#include <sqlite3.h>

#include <QHash>

#include <map>
#include <string>

namespace kit {

QSet<QString> tablesOf(const TableUpdates& updates) {
    QSet<QString> tables;
    for (const auto& u : updates) tables.insert(u.table);
    return tables;
}

bool RowScope::touchedBy(const TableUpdates& updates, const QSet<QString>& readSet) const {
    for (const auto& u : updates) {
        if (!readSet.contains(u.table)) continue;
        if (u.table != table || u.rows.isEmpty()) return true;
        for (const auto& row : u.rows) {
            if (keys.contains(row)) return true;
        }
    }
    return false;
}

void WatchChanges::add(const TableUpdates& updates, const QSet<QString>& readSet) {
    for (const auto& u : updates) {
        if (!readSet.contains(u.table)) continue;
        if (u.rows.isEmpty()) {
            anything = true;
            continue;
        }
        auto& named = rows[u.table];
        for (const auto& row : u.rows) named.insert(row);
    }
}

const QSet<QString>& WatchChanges::rowsOf(const QString& table) const {
    static const QSet<QString> none;
    const auto it = rows.constFind(table);
    return it == rows.constEnd() ? none : *it;
}

namespace {

QString lastError(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

[[noreturn]] void fail(sqlite3* db, int rc, const QString& context) {
    throw SqlException(QStringLiteral("%1: %2").arg(context, lastError(db)), sqlite3_extended_errcode(db) ? sqlite3_extended_errcode(db) : rc);
}

// Resets a cached statement however the step loop ends, so that it can be reused and holds no
// read lock.
struct StatementReset {
    sqlite3_stmt* stmt;
    ~StatementReset() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
};

// Room for the UTF-8 forms of one statement's texts; a statement's texts are mostly short, so
// they usually fit on the stack.
using Utf8Texts = QVarLengthArray<char, 2048>;

// The bytes of the texts and blobs bound, whose size a statement's memory may follow.
qsizetype bindAll(sqlite3* db, sqlite3_stmt* stmt, const SqlParams& params, Utf8Texts& utf8) {
    const int count = sqlite3_bind_parameter_count(stmt);
    if (static_cast<int>(params.size()) < count) {
        throw SqlException(QStringLiteral("The statement takes %1 parameters but %2 were given").arg(count).arg(params.size()));
    }
    // Well-formed texts are handed over as UTF-8, the database's own encoding, so SQLite neither
    // copies nor converts them; they stay in `utf8`, sized once here so that nothing moves,
    // until the statement is reset. A text with a lone surrogate goes in as UTF-16 and SQLite
    // converts it as before.
    QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
    qsizetype room = 0;
    for (int i = 0; i < count; ++i) {
        if (auto s = std::get_if<QString>(&params[static_cast<std::size_t>(i)])) room += encoder.requiredSpace(s->size());
    }
    utf8.resize(room);
    qsizetype bound = room;
    char* next = utf8.data();
    for (int i = 0; i < count; ++i) {
        const auto& v = params[static_cast<std::size_t>(i)];
        int rc = SQLITE_OK;
        if (std::holds_alternative<std::monostate>(v)) {
            rc = sqlite3_bind_null(stmt, i + 1);
        } else if (auto n = std::get_if<std::int64_t>(&v)) {
            rc = sqlite3_bind_int64(stmt, i + 1, *n);
        } else if (auto d = std::get_if<double>(&v)) {
            rc = sqlite3_bind_double(stmt, i + 1, *d);
        } else if (auto s = std::get_if<QString>(&v)) {
            // Encoded in one pass, which also finds a lone surrogate (counted as an error).
            char* const start = next;
            next = encoder.appendToBuffer(next, *s);
            if (!encoder.hasError()) {
                rc = sqlite3_bind_text(stmt, i + 1, start, static_cast<int>(next - start), SQLITE_STATIC);
            } else {
                next = start;
                encoder.resetState();
                rc = sqlite3_bind_text16(stmt, i + 1, s->utf16(), static_cast<int>(s->size() * 2), SQLITE_TRANSIENT);
            }
        } else if (auto b = std::get_if<QByteArray>(&v)) {
            bound += b->size();
            rc = sqlite3_bind_blob(stmt, i + 1, b->constData(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) fail(db, rc, QStringLiteral("Binding parameter %1").arg(i + 1));
    }
    return bound;
}

SqlValue columnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return static_cast<std::int64_t>(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_TEXT: {
        // Read in the database's own encoding (UTF-8), so SQLite neither converts nor copies it.
        auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt, i));
    }
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    default:
        return std::monostate{};
    }
}

}  // namespace

// Prepared statements by SQL text. Texts built from lists vary in length, so the cache is
// bounded; an evicted statement is simply prepared again. A statement built over a long list
// (an IN of thousands of ids) holds a program of a few instructions per item, about a megabyte
// for ten thousand ids: it is finalized after its run instead of kept, since a cache of a few
// such statements would hold more memory than the database's own page cache.
struct SqlDatabase::Cache {
    static constexpr std::size_t limit = 256;
    static constexpr int largestKeptBytes = 128 * 1024;
    static constexpr qsizetype largeBindBytes = 16 * 1024;
    QHash<QString, sqlite3_stmt*> statements;
    // The result column names a select last saw, by statement: shared by its rows and made again
    // only when the statement's columns differ (a re-prepared `SELECT *` after a schema change).
    struct Names {
        std::vector<QByteArray> utf8;
        std::shared_ptr<const std::vector<QString>> names;
    };
    QHash<sqlite3_stmt*, Names> columnNames;
    // The statement last asked for, by its text: a bulk write runs one statement row after row
    // with the very same text (one shared string), which is then found without hashing it. The
    // copy holds that string's buffer, so no other text can come to stand at its address.
    QString lastText;
    sqlite3_stmt* lastStatement = nullptr;
    // Whether the statement prepare() last gave was prepared by that call.
    bool fresh = false;

    ~Cache() {
        for (auto* stmt : std::as_const(statements)) sqlite3_finalize(stmt);
    }
    sqlite3_stmt* last(const QString& sql) const {
        return lastStatement && sql.constData() == lastText.constData() && sql.size() == lastText.size() ? lastStatement : nullptr;
    }
    void remember(const QString& sql, sqlite3_stmt* stmt) {
        lastText = sql;
        lastStatement = stmt;
    }
    void forgetLast() {
        lastText = QString();
        lastStatement = nullptr;
    }
    // Whether a write's statement may have grown past what it held when it was last measured: its
    // program is made once, by its prepare (so a statement over a long list shows at its first
    // run), and a run grows it only as far as the values bound to it.
    static bool mayHaveGrown(bool fresh, qsizetype boundBytes) { return fresh || boundBytes > largeBindBytes; }
    // Finalizes the statement of `sql` (already reset) when it is too large to keep.
    void releaseIfLarge(const QString& sql, sqlite3_stmt* stmt) {
        if (sqlite3_stmt_status(stmt, SQLITE_STMTSTATUS_MEMUSED, 0) <= largestKeptBytes) return;
        if (lastStatement == stmt) forgetLast();
        statements.remove(sql);
        columnNames.remove(stmt);
        sqlite3_finalize(stmt);
    }
    void trim() {
        if (static_cast<std::size_t>(statements.size()) < limit) return;
        forgetLast();
        for (auto* stmt : std::as_const(statements)) sqlite3_finalize(stmt);
        statements.clear();
        columnNames.clear();
    }
    std::shared_ptr<const std::vector<QString>> namesOf(sqlite3_stmt* stmt) {
        const int columns = sqlite3_column_count(stmt);
        Names& entry = columnNames[stmt];
        bool same = entry.names && entry.utf8.size() == static_cast<std::size_t>(columns);
        for (int i = 0; same && i < columns; ++i) same = entry.utf8[std::size_t(i)] == sqlite3_column_name(stmt, i);
        if (same) return entry.names;
        entry.utf8.clear();
        auto names = std::make_shared<std::vector<QString>>();
        names->reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            const char* name = sqlite3_column_name(stmt, i);
            entry.utf8.emplace_back(name);
            names->push_back(QString::fromUtf8(name));
        }
        entry.names = std::move(names);
        return entry.names;
    }
};

// Watches and their pending reruns. Shared with the subscriptions, which may outlive the
// database and must then do nothing.
struct SqlDatabase::WatchRegistry {
    struct Entry {
        QSet<QString> readSet;
        std::optional<RowScope> scope;
        std::function<void()> rerun;
        // A watch that follows changes row by row, and what changed since it last ran.
        std::function<void(const WatchChanges&)> rerunWithChanges;
        WatchChanges changes;
        bool dirty = false;
    };
    std::map<std::uint64_t, std::shared_ptr<Entry>> entries;
    std::uint64_t nextId = 1;
    bool flushPosted = false;
    QObject context;

    // Keeps the entry, due for its first run (which comes like a rerun after a change), until
    // the subscription ends; the entry's reruns are let go then, also after the database.
    static Subscription add(const std::shared_ptr<WatchRegistry>& registry, std::shared_ptr<Entry> entry) {
        const auto id = registry->nextId++;
        entry->dirty = true;
        registry->entries.emplace(id, entry);
        std::weak_ptr<WatchRegistry> weak = registry;
        return Subscription([weak, id, entry] {
            entry->rerun = nullptr;
            entry->rerunWithChanges = nullptr;
            if (auto held = weak.lock()) held->entries.erase(id);
        });
    }
};

sqlite3* SqlDatabase::openHandle(const QString& path, bool readOnly) {
    sqlite3* db = nullptr;
    const QByteArray name = readOnly ? QUrl::fromLocalFile(path).toEncoded() + "?mode=ro&immutable=1" : path.toUtf8();
    const int flags = readOnly ? SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX
                               : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(name.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        QString message = db ? lastError(db) : QStringLiteral("out of memory");
        sqlite3_close_v2(db);
        throw SqlException(QStringLiteral("Cannot open database %1: %2").arg(path, message), rc);
    }
    sqlite3_extended_result_codes(db, 1);
    return db;
}

std::unique_ptr<SqlDatabase> SqlDatabase::open(const QString& path) {
    return std::unique_ptr<SqlDatabase>(new SqlDatabase(openHandle(path), path));
}

std::unique_ptr<SqlDatabase> SqlDatabase::openReadOnly(const QString& path) {
    return std::unique_ptr<SqlDatabase>(new SqlDatabase(openHandle(path, true), path));
}

SqlDatabase::SqlDatabase(sqlite3* db, QString path)
    : db_(db), path_(std::move(path)), cache_(std::make_unique<Cache>()), watches_(std::make_shared<WatchRegistry>()) {}

bool SqlDatabase::isStorageFailure(int code) {
    switch (code & 0xff) {
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return true;
    default:
        return false;
    }
}

void SqlDatabase::noteFailure(int code) const {
    if (storageListener_ && isStorageFailure(code)) storageListener_(code);
}

void SqlDatabase::noteWritten() const {
    if (storageListener_) storageListener_(SQLITE_OK);
}

void SqlDatabase::noteCommitted() const {
    // Only a transaction that changed rows has shown that the file takes writes again.
    if (sqlite3_total_changes64(db_) != changesAtBegin_) noteWritten();
}

void SqlDatabase::fail(int rc, const QString& context) const {
    const int code = sqlite3_extended_errcode(db_) ? sqlite3_extended_errcode(db_) : rc;
    noteFailure(code);
    throw SqlException(QStringLiteral("%1: %2").arg(context, lastError(db_)), code);
}

bool SqlDatabase::isReadOnly() const { return sqlite3_db_readonly(db_, "main") == 1; }

void SqlDatabase::reopen() {
    if (depth_ > 0 || holder_ != Holder::none) {
        throw SqlException(QStringLiteral("Cannot open the database again while a transaction is open"));
    }
    // The old connection goes first: open beside it, the new one would share what SQLite keeps
    // of the file in this process, the shared-memory index of a file opened for reading only
    // among it, and could not write either.
    cache_ = std::make_unique<Cache>();
    for (auto* stmt : savepointStatements_) sqlite3_finalize(stmt);
    for (auto* stmt : releaseStatements_) sqlite3_finalize(stmt);
    savepointStatements_.clear();
    releaseStatements_.clear();
    sqlite3_close_v2(std::exchange(db_, nullptr));
    // SQLite opens lazily: the first statement is where a file that still cannot be opened fails.
    const auto usable = [](sqlite3* db, QString* message, int* code) {
        char* error = nullptr;
        if (sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, &error) == SQLITE_OK) return true;
        *message = error ? QString::fromUtf8(error) : lastError(db);
        *code = sqlite3_extended_errcode(db);
        sqlite3_free(error);
        return false;
    };
    QString message;
    int code = SQLITE_CANTOPEN;
    try {
        db_ = openHandle(path_);
        if (usable(db_, &message, &code)) return;
        sqlite3_close_v2(std::exchange(db_, nullptr));
    } catch (const SqlException& failed) {
        message = failed.message();
        code = failed.code();
    }
    // Still not writable: read it as it is again.
    try {
        db_ = openHandle(path_, true);
    } catch (const SqlException&) {
        db_ = nullptr;
    }
    if (!db_) sqlite3_open_v2(":memory:", &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_extended_result_codes(db_, 1);
    throw SqlException(QStringLiteral("Cannot open database %1 again: %2").arg(path_, message), code);
}

SqlDatabase::~SqlDatabase() {
    cache_.reset();
    for (auto* stmt : savepointStatements_) sqlite3_finalize(stmt);
    for (auto* stmt : releaseStatements_) sqlite3_finalize(stmt);
    watches_->entries.clear();
    sqlite3_close_v2(db_);
}

sqlite3_stmt* SqlDatabase::prepare(const QString& sql) {
    cache_->fresh = false;
    if (auto* same = cache_->last(sql)) return same;
    if (auto it = cache_->statements.constFind(sql); it != cache_->statements.cend()) {
        cache_->remember(sql, it.value());
        return it.value();
    }
    cache_->trim();
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_PREPARE_PERSISTENT, &stmt, &tail);
    if (rc != SQLITE_OK) fail(rc, QStringLiteral("Preparing \"%1\"").arg(sql));
    if (!stmt) throw SqlException(QStringLiteral("No statement in \"%1\"").arg(sql));
    cache_->statements.insert(sql, stmt);
    cache_->remember(sql, stmt);
    cache_->fresh = true;
    return stmt;
}

void SqlDatabase::checkWriteAllowed(sqlite3_stmt* stmt, const QString& sql) const {
    if (!writesAllowed() && !sqlite3_stmt_readonly(stmt)) {
        throw SqlException(QStringLiteral("Cannot run \"%1\" while a transaction that awaits holds the write lock; "
                                          "write through locked()").arg(sql));
    }
}

std::int64_t SqlDatabase::run(const QString& sql, const SqlParams& params) {
    if (statementLog_) statementLog_(sql);
    sqlite3_stmt* stmt = prepare(sql);
    const bool fresh = cache_->fresh;
    checkWriteAllowed(stmt, sql);
    bool wrote = false;
    qsizetype boundBytes = 0;
    {
        Utf8Texts utf8;
        StatementReset reset{stmt};
        boundBytes = bindAll(db_, stmt, params, utf8);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) fail(rc, QStringLiteral("Running \"%1\"").arg(sql));
        wrote = !sqlite3_stmt_readonly(stmt);
    }
    // Measuring a statement's memory walks all of it: a bulk write's small rows skip it.
    if (Cache::mayHaveGrown(fresh, boundBytes)) cache_->releaseIfLarge(sql, stmt);
    const std::int64_t changed = sqlite3_changes64(db_);
    if (depth_ == 0 && wrote && changed > 0) noteWritten();
    return changed;
}

std::int64_t SqlDatabase::execute(const QString& sql, const SqlParams& params) { return run(sql, params); }

std::int64_t SqlDatabase::write(const QString& sql, const SqlParams& params, const TableUpdates& updates) {
    const auto changed = run(sql, params);
    if (changed > 0) notify(updates);
    return changed;
}

std::vector<SqlRow> SqlDatabase::select(const QString& sql, const SqlParams& params) {
    if (statementLog_) statementLog_(sql);
    sqlite3_stmt* stmt = prepare(sql);
    checkWriteAllowed(stmt, sql);
    std::vector<SqlRow> rows;
    {
        Utf8Texts utf8;
        StatementReset reset{stmt};
        bindAll(db_, stmt, params, utf8);
        const int columns = sqlite3_column_count(stmt);
        const auto names = cache_->namesOf(stmt);
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            std::vector<SqlValue> values;
            values.reserve(static_cast<std::size_t>(columns));
            for (int i = 0; i < columns; ++i) values.push_back(columnValue(stmt, i));
            rows.emplace_back(names, std::move(values));
        }
        if (rc != SQLITE_DONE) fail(rc, QStringLiteral("Running \"%1\"").arg(sql));
    }
    cache_->releaseIfLarge(sql, stmt);
    return rows;
}

void SqlDatabase::executeScript(const QString& sql) {
    if (statementLog_) statementLog_(sql);
    if (!writesAllowed()) {
        throw SqlException(QStringLiteral("Cannot run a script while a transaction that awaits holds the write lock"));
    }
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        QString message = error ? QString::fromUtf8(error) : lastError(db_);
        sqlite3_free(error);
        noteFailure(sqlite3_extended_errcode(db_));
        throw SqlException(QStringLiteral("Running \"%1\": %2").arg(sql, message), sqlite3_extended_errcode(db_));
    }
}

std::int64_t SqlDatabase::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

int SqlDatabase::userVersion() {
    auto rows = select(QStringLiteral("PRAGMA user_version"));
    return rows.empty() ? 0 : static_cast<int>(rows.front().integer(rows.front().columnNames().front()));
}

void SqlDatabase::setUserVersion(int version) {
    execute(QStringLiteral("PRAGMA user_version = %1;").arg(version));
}

int SqlDatabase::hostParameterLimit() const { return sqlite3_limit(db_, SQLITE_LIMIT_VARIABLE_NUMBER, -1); }

void SqlDatabase::raw(const char* sql) {
    if (statementLog_) statementLog_(QString::fromUtf8(sql));
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        QString message = error ? QString::fromUtf8(error) : lastError(db_);
        sqlite3_free(error);
        noteFailure(sqlite3_extended_errcode(db_));
        throw SqlException(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), message), sqlite3_extended_errcode(db_));
    }
}

// Savepoints open and close with every nested transaction, most of them around a single write:
// their statements are prepared once per depth instead of parsed each time.
void SqlDatabase::savepointStep(int depth, bool release) {
    auto& statements = release ? releaseStatements_ : savepointStatements_;
    if (statements.size() <= std::size_t(depth)) statements.resize(std::size_t(depth) + 1, nullptr);
    sqlite3_stmt*& stmt = statements[std::size_t(depth)];
    const QByteArray sql = (release ? QByteArrayLiteral("RELEASE kit_sp_") : QByteArrayLiteral("SAVEPOINT kit_sp_")) + QByteArray::number(depth);
    if (statementLog_) statementLog_(QString::fromLatin1(sql));
    if (!stmt && sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        stmt = nullptr;
        throw SqlException(QStringLiteral("%1: %2").arg(QString::fromLatin1(sql), lastError(db_)), sqlite3_extended_errcode(db_));
    }
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    if (rc != SQLITE_DONE) {
        noteFailure(sqlite3_extended_errcode(db_));
        throw SqlException(QStringLiteral("%1: %2").arg(QString::fromLatin1(sql), lastError(db_)), sqlite3_extended_errcode(db_));
    }
}

void SqlDatabase::beginTransaction() {
    if (!writesAllowed()) {
        throw SqlException(QStringLiteral("Cannot begin a transaction while a transaction that awaits holds the write "
                                          "lock; use locked()"));
    }
    if (depth_ == 0) {
        raw("BEGIN IMMEDIATE");
        changesAtBegin_ = sqlite3_total_changes64(db_);
        if (holder_ == Holder::none) holder_ = Holder::sync;
    } else {
        savepointStep(depth_, false);
    }
    savepointMarks_.push_back(pending_.size());
    hookMarks_.push_back(hooks_.size());
    ++depth_;
}

void SqlDatabase::commitTransaction() {
    if (depth_ == 1) {
        raw("COMMIT");
        noteCommitted();
        --depth_;
        savepointMarks_.pop_back();
        hookMarks_.pop_back();
        auto committed = std::exchange(pending_, {});
        runCommitHooks();
        if (holder_ == Holder::sync) releaseLock();
        deliver(committed);
    } else {
        savepointStep(depth_ - 1, true);
        --depth_;
        savepointMarks_.pop_back();
        hookMarks_.pop_back();
    }
}

void SqlDatabase::rollbackTransaction() {
    if (depth_ == 0) return;
    const TableUpdates dropped(pending_.begin() + std::ptrdiff_t(savepointMarks_.back()), pending_.end());
    pending_.resize(savepointMarks_.back());
    deliverRolledBack(dropped);
    savepointMarks_.pop_back();
    // Undo in reverse order what the rolled-back part did outside the database.
    const std::size_t hookMark = hookMarks_.back();
    hookMarks_.pop_back();
    auto undone = std::vector<TransactionHook>(std::make_move_iterator(hooks_.begin() + std::ptrdiff_t(hookMark)),
                                               std::make_move_iterator(hooks_.end()));
    hooks_.resize(hookMark);
    for (auto it = undone.rbegin(); it != undone.rend(); ++it) {
        if (!it->onRollback) continue;
        try {
            it->onRollback();
        } catch (...) {
            reportError(std::current_exception());
        }
    }
    --depth_;
    // A failed COMMIT may already have ended the transaction; rolling back is then a no-op.
    if (depth_ == 0) {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        pending_.clear();
        hooks_.clear();
        if (holder_ == Holder::sync) releaseLock();
    } else {
        const auto name = QStringLiteral("kit_sp_%1").arg(depth_).toUtf8();
        sqlite3_exec(db_, ("ROLLBACK TO " + name + "; RELEASE " + name).constData(), nullptr, nullptr, nullptr);
    }
}

void SqlDatabase::releaseLock() {
    holder_ = Holder::none;
    if (!waiters_.empty()) {
        auto next = waiters_.front();
        waiters_.pop_front();
        next.resume();
    }
}

QCoro::Task<void> SqlDatabase::awaitingTransaction(std::function<QCoro::Task<void>()> body) {
    if (holder_ == Holder::sync) {
        throw SqlException(QStringLiteral("A transaction that awaits cannot start inside a synchronous transaction"));
    }
    if (holder_ == Holder::awaiting && writesAllowed()) {
        // Started from the running body of another one: a savepoint inside it.
        beginTransaction();
        try {
            co_await body();
        } catch (...) {
            rollbackTransaction();
            throw;
        }
        commitTransaction();
        co_return;
    }
    if (!writesAllowed()) co_await LockAwaiter{this};
    co_await ownAwaitingTransaction(std::move(body));
}

QCoro::Task<void> SqlDatabase::separateTransaction(std::function<QCoro::Task<void>()> body) {
    // Started from a synchronous transaction's body (in the background: that body cannot await
    // it), it waits for that one's commit as for any other holder. Resumed by releaseLock() with the lock free; a writer that came in meanwhile without
    // waiting (synchronously, so it has ended) leaves it free as well.
    while (holder_ != Holder::none) co_await FreeLockAwaiter{this};
    co_await ownAwaitingTransaction(std::move(body));
}

// Runs body as the outermost transaction, holding the lock (which is free) until it ends.
QCoro::Task<void> SqlDatabase::ownAwaitingTransaction(std::function<QCoro::Task<void>()> body) {
    holder_ = Holder::awaiting;
    suspendedDepth_ = 0;
    try {
        beginTransaction();
    } catch (...) {
        releaseLock();
        throw;
    }
    std::exception_ptr failure;
    try {
        co_await body();
    } catch (...) {
        failure = std::current_exception();
    }
    suspendedDepth_ = 0;
    if (failure) {
        rollbackTransaction();
        releaseLock();
        std::rethrow_exception(failure);
    }
    try {
        raw("COMMIT");
    } catch (...) {
        rollbackTransaction();
        releaseLock();
        throw;
    }
    noteCommitted();
    --depth_;
    savepointMarks_.pop_back();
    hookMarks_.pop_back();
    auto committed = std::exchange(pending_, {});
    runCommitHooks();
    releaseLock();
    deliver(committed);
}

void SqlDatabase::addTransactionHook(std::function<void()> onCommit, std::function<void()> onRollback) {
    if (depth_ == 0) {
        if (onCommit) onCommit();
        return;
    }
    hooks_.push_back({std::move(onCommit), std::move(onRollback)});
}

void SqlDatabase::runCommitHooks() {
    auto hooks = std::exchange(hooks_, {});
    for (auto& hook : hooks) {
        if (!hook.onCommit) continue;
        try {
            hook.onCommit();
        } catch (...) {
            reportError(std::current_exception());
        }
    }
}

void SqlDatabase::notify(const TableUpdates& updates) {
    if (updates.empty()) return;
    if (depth_ > 0) {
        for (const auto& u : updates) {
            // A run of writes to one table (a bulk insert) needs its notice once.
            if (pending_.size() > savepointMarks_.back() && pending_.back() == u) continue;
            pending_.push_back(u);
        }
    } else {
        deliver(updates);
    }
}

void SqlDatabase::deliver(const TableUpdates& updates) {
    if (updates.empty()) return;
    const auto tables = tablesOf(updates);
    bool any = false;
    for (auto& [_, entry] : watches_->entries) {
        if (!entry->readSet.intersects(tables)) continue;
        if (entry->scope && !entry->scope->touchedBy(updates, entry->readSet)) continue;
        if (entry->rerunWithChanges) entry->changes.add(updates, entry->readSet);
        entry->dirty = true;
        any = true;
    }
    if (any) scheduleFlush();
}

void SqlDatabase::deliverRolledBack(const TableUpdates& updates) {
    if (updates.empty()) return;
    const auto tables = tablesOf(updates);
    bool any = false;
    for (auto& [_, entry] : watches_->entries) {
        if (!entry->rerunWithChanges || !entry->readSet.intersects(tables)) continue;
        entry->changes.add(updates, entry->readSet);
        entry->dirty = true;
        any = true;
    }
    if (any) scheduleFlush();
}

void SqlDatabase::scheduleFlush() {
    if (watches_->flushPosted) return;
    watches_->flushPosted = true;
    std::weak_ptr<WatchRegistry> weak = watches_;
    QMetaObject::invokeMethod(&watches_->context, [this, weak] {
        if (weak.lock()) flushWatches();
    }, Qt::QueuedConnection);
}

void SqlDatabase::flushWatches() {
    watches_->flushPosted = false;
    std::vector<std::shared_ptr<WatchRegistry::Entry>> dirty;
    for (auto& [_, entry] : watches_->entries) {
        if (entry->dirty) {
            entry->dirty = false;
            dirty.push_back(entry);
        }
    }
    for (auto& entry : dirty) {
        // A rerun may cancel other watches; a cancelled one has no callback left.
        if (entry->rerun) {
            entry->rerun();
        } else if (entry->rerunWithChanges) {
            // Taken before the run: notices the run itself causes come to the next one.
            const WatchChanges changes = std::exchange(entry->changes, {});
            entry->rerunWithChanges(changes);
        }
    }
}

Subscription SqlDatabase::registerWatch(QSet<QString> readSet, std::function<void()> rerun, std::optional<RowScope> scope) {
    auto entry = std::make_shared<WatchRegistry::Entry>();
    entry->readSet = std::move(readSet);
    entry->scope = std::move(scope);
    entry->rerun = std::move(rerun);
    Subscription subscription = WatchRegistry::add(watches_, std::move(entry));
    scheduleFlush();
    return subscription;
}

Subscription SqlDatabase::registerChangeWatch(QSet<QString> readSet, std::function<void(const WatchChanges&)> rerun) {
    auto entry = std::make_shared<WatchRegistry::Entry>();
    entry->readSet = std::move(readSet);
    entry->rerunWithChanges = std::move(rerun);
    entry->changes.anything = true;
    Subscription subscription = WatchRegistry::add(watches_, std::move(entry));
    scheduleFlush();
    return subscription;
}

}  // namespace kit
