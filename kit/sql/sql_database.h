#pragma once

#include "kit/sql/sql_exception.h"
#include "kit/sql/sql_row.h"
#include "kit/async/subscription.h"
#include "kit/sql/sql_value.h"
#include "kit/sql/table_update.h"

#include <QCoro/QCoroTask>
#include <QSet>
#include <QString>

#include <coroutine>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace kit {

// One SQLite connection, used on one thread.
//
// Statements are prepared once per SQL text and kept. Transactions nest as savepoints: the
// outermost one is BEGIN IMMEDIATE ... COMMIT, inner ones SAVEPOINT/RELEASE, and a failing inner
// body rolls back only its own savepoint.
//
// Table-change notices (write(), notify()) are buffered while a transaction is open, dropped
// with a rolled-back savepoint and delivered once the outermost transaction commits; watches
// whose read set meets the committed tables run again on the next turn of the event loop.
//
// The write lock: a transaction that awaits (awaitingTransaction) holds the connection until it
// ends. While its body is suspended in outside(), writers that use locked() wait in FIFO order,
// and a plain synchronous write fails instead of landing inside the foreign transaction.
class SqlDatabase {
public:
    // Opens (creating when missing) the file at path; ":memory:" opens a private in-memory one.
    static std::unique_ptr<SqlDatabase> open(const QString& path);
    // Opens the file at path for reading only, as a file nothing changes meanwhile (SQLite's
    // immutable files): what a folder that cannot be written still lets one read, also a
    // write-ahead-log database whose shared-memory index cannot be made there. reopen() opens it
    // again for writing.
    static std::unique_ptr<SqlDatabase> openReadOnly(const QString& path);
    ~SqlDatabase();
    SqlDatabase(const SqlDatabase&) = delete;
    SqlDatabase& operator=(const SqlDatabase&) = delete;

    // Runs one statement; returns the number of rows it changed.
    std::int64_t execute(const QString& sql, const SqlParams& params = {});
    // Runs one statement and records updates when it changed at least one row.
    std::int64_t write(const QString& sql, const SqlParams& params, const TableUpdates& updates);
    std::vector<SqlRow> select(const QString& sql, const SqlParams& params = {});
    // Runs statements without parameters, separated by ";" (not cached).
    void executeScript(const QString& sql);
    std::int64_t lastInsertRowId() const;

    int userVersion();
    void setUserVersion(int version);
    // The most host parameters one statement may carry.
    int hostParameterLimit() const;

    // Records table changes as a write does.
    void notify(const TableUpdates& updates);

    // Effects that must follow the fate of the open transaction, as change notices do: onCommit
    // runs when the outermost transaction commits (before the next writer gets the lock, in the
    // order the hooks were added), onRollback when the savepoint open now, or one around it,
    // rolls back (newest first, so undo steps restore what they saw). Outside a transaction
    // onCommit runs at once. A hook that throws is reported to the error hook.
    void addTransactionHook(std::function<void()> onCommit, std::function<void()> onRollback = {});

    template <typename F>
    auto transaction(F&& body) -> std::invoke_result_t<F> {
        beginTransaction();
        try {
            if constexpr (std::is_void_v<std::invoke_result_t<F>>) {
                body();
                commitTransaction();
            } else {
                auto result = body();
                commitTransaction();
                return result;
            }
        } catch (...) {
            rollbackTransaction();
            throw;
        }
    }
    bool inTransaction() const { return depth_ > 0; }

    // Waits for the write lock when a transaction that awaits holds it elsewhere, then runs
    // body in a transaction. Completes synchronously when the lock is free.
    template <typename F>
    QCoro::Task<std::invoke_result_t<F>> locked(F body) {
        if (!writesAllowed()) co_await LockAwaiter{this};
        co_return transaction(std::move(body));
    }

    // A transaction whose body awaits. Every await on something outside the database inside the
    // body must go through outside(), which lets other writers know to wait.
    QCoro::Task<void> awaitingTransaction(std::function<QCoro::Task<void>()> body);

    // A transaction of its own for a writer that starts outside every transaction (a request from
    // a window, a store started in the background): while a transaction that awaits holds the
    // lock, running or suspended, it waits for that one to end instead of becoming a savepoint of
    // it. A savepoint would be released at once, and its writes then rolled back with the other
    // transaction should that one fail, after the caller was told they were stored. Not to be
    // awaited from the body of a transaction that awaits: it would wait for itself. Started in the
    // background from a synchronous transaction, it waits for that one's commit.
    QCoro::Task<void> separateTransaction(std::function<QCoro::Task<void>()> body);

    template <typename T>
    QCoro::Task<T> outside(QCoro::Task<T> task) {
        ++suspendedDepth_;
        struct Resume {
            SqlDatabase* db;
            ~Resume() { --db->suspendedDepth_; }
        } resume{this};
        if constexpr (std::is_void_v<T>) {
            co_await std::move(task);
        } else {
            co_return co_await std::move(task);
        }
    }

    // Whether a write issued now may run: the lock is free or its holder is running.
    bool writesAllowed() const { return holder_ != Holder::awaiting || suspendedDepth_ == 0; }

    // Runs rerun after every committed change to a table of readSet (with a scope, of the rows it
    // reads there), and once soon after registration; reruns are coalesced and posted to the
    // event loop.
    Subscription registerWatch(QSet<QString> readSet, std::function<void()> rerun, std::optional<RowScope> scope = {});
    // A watch that keeps what it read and reads again only the rows that changed: rerun is told
    // which rows of its tables the committed notices named since it last ran (see WatchChanges).
    // The notices of a rolled-back transaction or savepoint are told too: a run in between may
    // have read what the rollback undid.
    Subscription registerChangeWatch(QSet<QString> readSet, std::function<void(const WatchChanges&)> rerun);

    // Called with every statement's SQL text before it runs.
    void setStatementLog(std::function<void(const QString&)> log) { statementLog_ = std::move(log); }

    sqlite3* handle() const { return db_; }

    // Whether a failure code means the file refused to take a write: the disk is full, the file
    // or its folder can only be read, or writing it failed (an I/O error).
    static bool isStorageFailure(int code);
    // Told, with its code, of each statement or commit that failed because the file refused a
    // write, and with SQLITE_OK of each write that reached the file since (a commit, or a write
    // outside a transaction). Called where it happens: it must not use the connection.
    void setStorageListener(std::function<void(int code)> listener) { storageListener_ = std::move(listener); }
    // Whether SQLite could open the file for reading only (a read-only folder or mount).
    bool isReadOnly() const;
    // Closes the connection and opens the same file again, as a new connection would see it now
    // (a folder that has become writable, a file put back where it was): prepared statements are
    // made again, watches stay. Only between transactions; fails with an SqlException otherwise
    // and when the open fails, and the old connection then stays.
    void reopen();

    // Delivers every posted watch rerun now (also done by the event loop).
    void flushWatches();

private:
    enum class Holder { none, sync, awaiting };
    struct Cache;
    struct WatchRegistry;

    struct LockAwaiter {
        SqlDatabase* db;
        bool await_ready() const noexcept { return db->writesAllowed(); }
        void await_suspend(std::coroutine_handle<> waiter) { db->waiters_.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    // Waits until no transaction holds the lock, whether its body runs or waits.
    struct FreeLockAwaiter {
        SqlDatabase* db;
        bool await_ready() const noexcept { return db->holder_ == Holder::none; }
        void await_suspend(std::coroutine_handle<> waiter) { db->waiters_.push_back(waiter); }
        void await_resume() const noexcept {}
    };

    SqlDatabase(sqlite3* db, QString path);
    static sqlite3* openHandle(const QString& path, bool readOnly = false);
    // A statement failed with `code`; tells the storage listener when the file refused a write.
    void noteFailure(int code) const;
    void noteWritten() const;
    void noteCommitted() const;
    [[noreturn]] void fail(int rc, const QString& context) const;
    QCoro::Task<void> ownAwaitingTransaction(std::function<QCoro::Task<void>()> body);

    sqlite3_stmt* prepare(const QString& sql);
    std::int64_t run(const QString& sql, const SqlParams& params);
    void checkWriteAllowed(sqlite3_stmt* stmt, const QString& sql) const;
    void raw(const char* sql);
    // Runs "SAVEPOINT kit_sp_<depth>" or "RELEASE kit_sp_<depth>" from a statement kept per depth.
    void savepointStep(int depth, bool release);
    void beginTransaction();
    void commitTransaction();
    void rollbackTransaction();
    void releaseLock();
    void deliver(const TableUpdates& updates);
    // Tells the watches that follow changes row by row of notices a rollback dropped.
    void deliverRolledBack(const TableUpdates& updates);
    void scheduleFlush();

    sqlite3* db_;
    QString path_;
    std::function<void(int)> storageListener_;
    std::unique_ptr<Cache> cache_;
    std::shared_ptr<WatchRegistry> watches_;
    std::function<void(const QString&)> statementLog_;
    std::vector<sqlite3_stmt*> savepointStatements_;
    std::vector<sqlite3_stmt*> releaseStatements_;

    int depth_ = 0;
    // sqlite3_total_changes64 when the outermost transaction began.
    std::int64_t changesAtBegin_ = 0;
    // Notices of the open transaction, and where each open savepoint's own notices begin.
    TableUpdates pending_;
    std::vector<std::size_t> savepointMarks_;
    struct TransactionHook {
        std::function<void()> onCommit;
        std::function<void()> onRollback;
    };
    // The hooks of the open transaction, and where each open savepoint's own hooks begin.
    std::vector<TransactionHook> hooks_;
    std::vector<std::size_t> hookMarks_;
    void runCommitHooks();

    Holder holder_ = Holder::none;
    int suspendedDepth_ = 0;
    std::deque<std::coroutine_handle<>> waiters_;
};

}  // namespace kit
