#include "kit/sql/sql_database.h"
#include "kit/sql/sql_watch.h"
#include "kit/sql/testing/fault_vfs.h"
#include "kit/sql/testing/gate.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <coroutine>
#include <functional>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

namespace {

using kit::SqlDatabase;
using kit::SqlException;
using kit::SqlParams;
using kit::TableChangeKind;

using kit::testing::Gate;

QCoro::Task<void> wait(Gate& gate) { return gate.wait(); }

// The failure a finished task ended with, or none.
QCoro::Task<void> catchInto(QCoro::Task<void>& task, std::exception_ptr& failure) {
    try {
        co_await task;
    } catch (...) {
        failure = std::current_exception();
    }
}

class SqlDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        db = SqlDatabase::open(dir.filePath("test.sqlite"));
        db->executeScript("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT, price REAL);"
                          "CREATE TABLE other (id INTEGER PRIMARY KEY)");
    }

    std::vector<QString> names() {
        std::vector<QString> out;
        for (const auto& row : db->select("SELECT name FROM items ORDER BY id")) out.push_back(row.text("name"));
        return out;
    }

    void insert(const QString& name) {
        db->write("INSERT INTO items (name) VALUES (?1)", {name}, {{"items", TableChangeKind::insert}});
    }

    static void drainEvents() { QCoreApplication::processEvents(); }

    QTemporaryDir dir;
    std::unique_ptr<SqlDatabase> db;
};

TEST_F(SqlDatabaseTest, BindsParametersAsDataAndReadsTypedColumnsByName) {
    const QString hostile = "x'); DROP TABLE items; --";
    db->execute("INSERT INTO items (id, name, price) VALUES (?1, ?2, ?3)", {std::int64_t{7}, hostile, 2.5});
    db->execute("INSERT INTO items (id, name, price) VALUES (?1, ?2, ?3)", {std::int64_t{8}, kit::sqlNull(), kit::sqlNull()});
    EXPECT_EQ(db->lastInsertRowId(), 8);

    auto rows = db->select("SELECT id, name, price, id * 2 AS twice FROM items ORDER BY id");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].integer("id"), 7);
    EXPECT_EQ(rows[0].text("name"), hostile);
    EXPECT_DOUBLE_EQ(rows[0].real("price"), 2.5);
    EXPECT_EQ(rows[0].integer("twice"), 14);
    EXPECT_TRUE(rows[0].boolean("id"));
    EXPECT_EQ(rows[1].textOrNull("name"), std::nullopt);
    EXPECT_EQ(rows[1].realOrNull("price"), std::nullopt);
    EXPECT_THROW(rows[1].text("name"), SqlException);
    EXPECT_THROW(rows[0].text("missing"), SqlException);

    // Non-BMP text round-trips through the UTF-16 binding.
    const QString emoji = QString::fromUtf8("list \xF0\x9F\x93\x9D");
    db->execute("UPDATE items SET name = ?1 WHERE id = 8", {emoji});
    EXPECT_EQ(db->select("SELECT name FROM items WHERE id = ?1", {std::int64_t{8}}).front().text("name"), emoji);
}

// Every text is stored as SQLite stores its UTF-16 form: the same type and bytes as a row bound
// by hand with sqlite3_bind_text16, also beside a text too long for a statement's inline room.
TEST_F(SqlDatabaseTest, TextsAreStoredAsTheirUtf16FormWouldBe) {
    db->executeScript("CREATE TABLE texts (id INTEGER PRIMARY KEY, a TEXT, b TEXT, c TEXT)");
    const QString longText = QString(5000, QChar(u'\u00e9')) + QStringLiteral("end");
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"empty", QStringLiteral("")},
        {"null string", QString()},
        {"ascii", QStringLiteral("plain")},
        {"accented", QString::fromUtf8("caf\xC3\xA9")},
        {"surrogate pair", QString::fromUtf8("list \xF0\x9F\x93\x9D")},
        {"embedded nul", QStringView(u"a\0b", 3).toString()},
        {"lone high surrogate", QStringView(u"x\xD800y", 3).toString()},
        {"lone low surrogate at the end", QStringView(u"xy\xDC00", 3).toString()},
        {"long", longText},
    };
    sqlite3_stmt* byHand = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db->handle(), "INSERT INTO texts (id, a, b, c) VALUES (?1, ?2, ?3, ?4)", -1, &byHand, nullptr), SQLITE_OK);
    std::int64_t id = 0;
    for (const auto& c : cases) {
        ++id;
        db->execute("INSERT INTO texts (id, a, b, c) VALUES (?1, ?2, ?3, ?4)", {id, c.text, longText, c.text});
        sqlite3_bind_int64(byHand, 1, id + 100);
        const QString texts[] = {c.text, longText, c.text};
        for (int i = 0; i < 3; ++i) {
            sqlite3_bind_text16(byHand, i + 2, texts[i].utf16(), static_cast<int>(texts[i].size() * 2), SQLITE_TRANSIENT);
        }
        ASSERT_EQ(sqlite3_step(byHand), SQLITE_DONE);
        sqlite3_reset(byHand);
        const QString stored = "SELECT typeof(a) || hex(a) || '|' || typeof(b) || hex(b) || '|' || typeof(c) || hex(c) AS h "
                               "FROM texts WHERE id = ?1";
        EXPECT_EQ(db->select(stored, {id}).front().text("h"), db->select(stored, {id + 100}).front().text("h")) << c.name;
        if (QStringView(c.text).isValidUtf16()) {
            const auto row = db->select("SELECT a, b, c FROM texts WHERE id = ?1", {id}).front();
            EXPECT_EQ(row.text("a"), c.text) << c.name;
            EXPECT_EQ(row.text("b"), longText) << c.name;
            EXPECT_EQ(row.text("c"), c.text) << c.name;
        }
    }
    sqlite3_finalize(byHand);
    // A bound text also finds its row.
    EXPECT_EQ(db->select("SELECT id FROM texts WHERE a = ?1 AND id < 100", {QString::fromUtf8("caf\xC3\xA9")}).front().integer("id"), 4);
}

TEST_F(SqlDatabaseTest, ReportsSqliteErrorsAndStaysUsable) {
    EXPECT_THROW(db->execute("INSERT INTO nowhere VALUES (1)"), SqlException);
    db->execute("INSERT INTO items (id, name) VALUES (1, 'a')");
    try {
        db->execute("INSERT INTO items (id, name) VALUES (1, 'b')");
        FAIL() << "duplicate key accepted";
    } catch (const SqlException& e) {
        EXPECT_NE(e.message().indexOf("UNIQUE constraint failed"), -1) << e.message().toStdString();
        EXPECT_NE(e.code(), 0);
    }
    EXPECT_THROW(db->execute("INSERT INTO items (id, name) VALUES (?1, ?2)", {std::int64_t{2}}), SqlException);
    EXPECT_EQ(names(), std::vector<QString>{"a"});
}

TEST_F(SqlDatabaseTest, NestedTransactionsRollBackOnlyTheFailingSavepoint) {
    db->transaction([&] {
        insert("outer");
        EXPECT_THROW(db->transaction([&] {
            insert("inner");
            throw std::runtime_error("inner fails");
        }), std::runtime_error);
        db->transaction([&] { insert("second inner"); });
    });
    EXPECT_EQ(names(), (std::vector<QString>{"outer", "second inner"}));

    EXPECT_THROW(db->transaction([&] {
        insert("lost");
        db->transaction([&] { insert("lost too"); });
        throw std::runtime_error("outer fails");
    }), std::runtime_error);
    EXPECT_EQ(names(), (std::vector<QString>{"outer", "second inner"}));
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(SqlDatabaseTest, WatchEmitsOnListenAndAfterCommittedWritesToItsTables) {
    kit::SqlWatch<std::vector<QString>> watch(*db, "SELECT name FROM items ORDER BY id", {}, {"items"},
                                               [](const std::vector<kit::SqlRow>& rows) {
                                                   std::vector<QString> out;
                                                   for (const auto& r : rows) out.push_back(r.text("name"));
                                                   return out;
                                               });
    std::vector<std::vector<QString>> seen;
    auto subscription = watch.listen([&](const auto& value) { seen.push_back(value); });
    drainEvents();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].empty());

    // Writes to other tables, and rolled-back writes, notify nothing.
    db->write("INSERT INTO other (id) VALUES (1)", {}, {{"other", TableChangeKind::insert}});
    EXPECT_THROW(db->transaction([&] {
        insert("rolled back");
        throw std::runtime_error("no");
    }), std::runtime_error);
    drainEvents();
    EXPECT_EQ(seen.size(), 1u);

    // Notices inside a transaction wait for the outermost commit, and are coalesced.
    db->transaction([&] {
        insert("a");
        db->transaction([&] { insert("b"); });
        EXPECT_THROW(db->transaction([&] {
            insert("c");
            throw std::runtime_error("inner");
        }), std::runtime_error);
        drainEvents();
        EXPECT_EQ(seen.size(), 1u);
    });
    drainEvents();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1], (std::vector<QString>{"a", "b"}));

    // A write that changes nothing notifies nobody; a cancelled subscription hears nothing more.
    db->write("DELETE FROM items WHERE id = 999", {}, {{"items", TableChangeKind::remove}});
    drainEvents();
    EXPECT_EQ(seen.size(), 2u);
    subscription.cancel();
    insert("after cancel");
    drainEvents();
    EXPECT_EQ(seen.size(), 2u);
}

// A watch scoped to some rows of a table runs again for a change of one of them, for one that
// names no rows and for a change of its other tables, not for a change of other rows only; a
// transaction's changes count together at its commit, a rolled-back savepoint's not at all.
TEST_F(SqlDatabaseTest, AScopedWatchRunsAgainOnlyForChangesThatMayMeetItsRows) {
    int reruns = 0;
    auto watch = db->registerWatch({"items", "other"}, [&] { ++reruns; }, kit::RowScope{"items", {"a", "b"}});
    drainEvents();
    ASSERT_EQ(reruns, 1);
    const auto write = [&](const QString& table, QStringList rows) {
        db->write(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table), {}, {{table, TableChangeKind::insert, std::move(rows)}});
    };
    const struct {
        const char* what;
        std::function<void()> change;
        int reruns;
    } cases[] = {
        {"other rows", [&] { write("items", {"c", "d"}); }, 0},
        {"one of its rows among others", [&] { write("items", {"c", "b"}); }, 1},
        {"rows not named", [&] { write("items", {}); }, 1},
        {"its other table", [&] { write("other", {"z"}); }, 1},
        {"other rows in a transaction", [&] { db->transaction([&] { write("items", {"c"}); write("items", {"d"}); }); }, 0},
        {"its row later in a transaction", [&] { db->transaction([&] { write("items", {"c"}); write("items", {"a"}); }); }, 1},
        {"its row in a rolled-back savepoint",
         [&] {
             db->transaction([&] {
                 write("items", {"c"});
                 try {
                     db->transaction([&] {
                         write("items", {"a"});
                         throw std::runtime_error("undo");
                     });
                 } catch (const std::runtime_error&) {
                 }
             });
         },
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reruns = 0;
        c.change();
        drainEvents();
        EXPECT_EQ(reruns, c.reruns);
    }
}

// A watch that follows changes row by row hears, at each run, the rows named since its last run
// (by table, together for a transaction's writes), that anything changed at its first run and for
// a notice naming no rows, and nothing of tables it does not read. A rollback's rows are told too:
// a run in between, while a transaction that awaits was suspended, may have read what it undid.
TEST_F(SqlDatabaseTest, AWatchThatFollowsChangesHearsTheRowsNamedSinceItLastRan) {
    std::vector<kit::WatchChanges> heard;
    auto watch = db->registerChangeWatch({"items", "other"}, [&](const kit::WatchChanges& changes) { heard.push_back(changes); });
    drainEvents();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_TRUE(heard[0].anything);
    const auto write = [&](const QString& table, QStringList rows) {
        db->write(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table), {}, {{table, TableChangeKind::insert, std::move(rows)}});
    };
    using Rows = QSet<QString>;
    const struct {
        const char* what;
        std::function<void()> change;
        int runs;
        bool anything;
        Rows items;
        Rows other;
    } cases[] = {
        {"rows of one table", [&] { write("items", {"a", "b"}); }, 1, false, {"a", "b"}, {}},
        {"rows of both, two writes before the run", [&] { write("items", {"a"}); write("other", {"z"}); }, 1, false, {"a"}, {"z"}},
        {"rows not named", [&] { write("items", {}); }, 1, true, {}, {}},
        {"a table it does not read", [&] { db->notify({{"unrelated", TableChangeKind::insert, {"q"}}}); }, 0, false, {}, {}},
        {"a transaction's writes together", [&] { db->transaction([&] { write("items", {"c"}); write("items", {"d"}); }); }, 1, false, {"c", "d"}, {}},
        {"a rolled-back savepoint's rows beside the committed ones",
         [&] {
             db->transaction([&] {
                 write("items", {"c"});
                 try {
                     db->transaction([&] {
                         write("items", {"e"});
                         throw std::runtime_error("undo");
                     });
                 } catch (const std::runtime_error&) {
                 }
             });
         },
         1, false, {"c", "e"}, {}},
        {"a rolled-back transaction's rows",
         [&] {
             EXPECT_THROW(db->transaction([&] {
                 write("other", {"y"});
                 throw std::runtime_error("undo");
             }), std::runtime_error);
         },
         1, false, {}, {"y"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        heard.clear();
        c.change();
        drainEvents();
        ASSERT_EQ(int(heard.size()), c.runs);
        if (c.runs == 0) continue;
        EXPECT_EQ(heard[0].anything, c.anything);
        EXPECT_EQ(heard[0].rowsOf("items"), c.items);
        EXPECT_EQ(heard[0].rowsOf("other"), c.other);
    }
    watch.cancel();
    heard.clear();
    write("items", {"a"});
    drainEvents();
    EXPECT_TRUE(heard.empty());
}

TEST_F(SqlDatabaseTest, WatchDeliversQueryFailuresToItsErrorHandler) {
    kit::SqlWatch<std::int64_t> watch(*db, "SELECT price FROM items WHERE id = 1", {}, {"items"},
                                      [](const std::vector<kit::SqlRow>& rows) {
                                          if (rows.size() != 1) throw SqlException("expected exactly one row");
                                          return rows.front().integer("price");
                                      });
    std::vector<std::int64_t> values;
    int errors = 0;
    auto subscription = watch.listen([&](std::int64_t v) { values.push_back(v); },
                                     [&](std::exception_ptr) { ++errors; });
    drainEvents();
    EXPECT_EQ(errors, 1);
    db->write("INSERT INTO items (id, price) VALUES (1, 3)", {}, {{"items", TableChangeKind::insert}});
    drainEvents();
    EXPECT_EQ(values, std::vector<std::int64_t>{3});
}

TEST_F(SqlDatabaseTest, WatchAsStreamStopsWhenCancelled) {
    kit::SqlWatch<std::size_t> watch(*db, "SELECT id FROM items", {}, {"items"},
                                     [](const std::vector<kit::SqlRow>& rows) { return rows.size(); });
    std::vector<std::size_t> counts;
    auto subscription = watch.stream().listen([&](std::size_t n) { counts.push_back(n); });
    drainEvents();
    insert("one");
    drainEvents();
    subscription.cancel();
    insert("two");
    drainEvents();
    EXPECT_EQ(counts, (std::vector<std::size_t>{0, 1}));
}

TEST_F(SqlDatabaseTest, SubscriptionOutlivingTheDatabaseIsHarmless) {
    kit::SqlWatch<std::size_t> watch(*db, "SELECT id FROM items", {}, {"items"},
                                     [](const std::vector<kit::SqlRow>& rows) { return rows.size(); });
    int calls = 0;
    auto subscription = watch.listen([&](std::size_t) { ++calls; });
    db.reset();
    drainEvents();
    subscription.cancel();
    EXPECT_EQ(calls, 0);
}

TEST_F(SqlDatabaseTest, AwaitingTransactionKeepsOtherWritersOutUntilItEnds) {
    Gate network;
    std::vector<QString> order;

    auto sync = db->awaitingTransaction([&]() -> QCoro::Task<void> {
        insert("sync start");
        co_await db->outside(wait(network));
        // Resumed: writes of the body, also through nested transactions, are its own.
        db->transaction([&] { insert("sync end"); });
        order.push_back("sync");
    });
    EXPECT_FALSE(sync.isReady());
    EXPECT_FALSE(db->writesAllowed());

    // A plain write from elsewhere fails instead of landing in the open transaction.
    EXPECT_THROW(insert("foreign"), SqlException);
    // Reads still run.
    EXPECT_NO_THROW(db->select("SELECT COUNT(*) AS n FROM items"));

    // Writers through the lock wait in arrival order.
    auto first = db->locked([&] {
        insert("first waiter");
        order.push_back("first");
    });
    auto second = db->locked([&] {
        insert("second waiter");
        order.push_back("second");
        return 2;
    });
    EXPECT_FALSE(first.isReady());
    EXPECT_FALSE(second.isReady());

    network.open();
    EXPECT_TRUE(sync.isReady());
    EXPECT_TRUE(first.isReady());
    EXPECT_TRUE(second.isReady());
    EXPECT_EQ(order, (std::vector<QString>{"sync", "first", "second"}));
    EXPECT_EQ(names(), (std::vector<QString>{"sync start", "sync end", "first waiter", "second waiter"}));
    EXPECT_TRUE(db->writesAllowed());
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(SqlDatabaseTest, FailingAwaitingTransactionRollsBackAndReleasesTheLock) {
    Gate network;
    int notices = 0;
    kit::SqlWatch<int> watch(*db, "SELECT 1 AS one", {}, {"items"}, [](const auto&) { return 1; });
    auto subscription = watch.listen([&](int) { ++notices; });
    drainEvents();
    notices = 0;

    auto failing = db->awaitingTransaction([&]() -> QCoro::Task<void> {
        insert("doomed");
        co_await db->outside(wait(network));
        throw std::runtime_error("server said no");
    });
    auto waiter = db->locked([&] { insert("after"); });
    network.open();
    ASSERT_TRUE(failing.isReady());
    std::exception_ptr failure;
    auto check = catchInto(failing, failure);
    ASSERT_TRUE(check.isReady());
    EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
    EXPECT_TRUE(waiter.isReady());
    EXPECT_EQ(names(), std::vector<QString>{"after"});
    drainEvents();
    EXPECT_EQ(notices, 1);  // the waiter's insert only; the rolled-back one is dropped
}

// A separate transaction never becomes a savepoint of one that awaits, whether that one waits in
// outside() or on something it did not wrap: it waits for it to end and is not rolled back with
// it. Started from a synchronous transaction's body, it runs after that one commits.
TEST_F(SqlDatabaseTest, SeparateTransactionWaitsForATransactionThatAwaitsInsteadOfJoiningIt) {
    for (const bool wrapped : {true, false}) {
        SCOPED_TRACE(wrapped ? "waiting in outside()" : "waiting unwrapped");
        db->execute("DELETE FROM items");
        Gate network;
        auto failing = db->awaitingTransaction([&]() -> QCoro::Task<void> {
            insert("doomed");
            if (wrapped) {
                co_await db->outside(wait(network));
            } else {
                co_await wait(network);
            }
            throw std::runtime_error("timed out");
        });
        Gate reply;
        auto separate = db->separateTransaction([&]() -> QCoro::Task<void> {
            insert("kept");
            co_await db->outside(wait(reply));
            insert("kept too");
        });
        EXPECT_FALSE(separate.isReady());
        network.open();
        ASSERT_TRUE(failing.isReady());
        std::exception_ptr failure;
        auto check = catchInto(failing, failure);
        EXPECT_TRUE(failure);
        // The separate one holds the lock now, waiting in its own outside().
        EXPECT_FALSE(db->writesAllowed());
        reply.open();
        ASSERT_TRUE(separate.isReady());
        EXPECT_EQ(names(), (std::vector<QString>{"kept", "kept too"}));
        EXPECT_TRUE(db->writesAllowed());
        EXPECT_FALSE(db->inTransaction());
    }

    db->execute("DELETE FROM items");
    std::optional<QCoro::Task<void>> background;
    db->transaction([&] {
        insert("outer");
        background.emplace(db->separateTransaction([&]() -> QCoro::Task<void> {
            insert("after the outer one");
            co_return;
        }));
        EXPECT_FALSE(background->isReady());
    });
    ASSERT_TRUE(background->isReady());
    EXPECT_EQ(names(), (std::vector<QString>{"outer", "after the outer one"}));
}

TEST_F(SqlDatabaseTest, TransactionHooksFollowTheFateOfTheirSavepoint) {
    std::vector<QString> log;
    const auto hook = [&](const QString& name) {
        db->addTransactionHook([&log, name] { log.push_back("commit " + name); }, [&log, name] { log.push_back("undo " + name); });
    };
    hook("outside");
    EXPECT_EQ(log, std::vector<QString>{"commit outside"});
    log.clear();

    db->transaction([&] {
        hook("a");
        try {
            db->transaction([&] {
                hook("b");
                hook("c");
                throw std::runtime_error("inner fails");
            });
        } catch (const std::runtime_error&) {
        }
        db->transaction([&] { hook("d"); });
        // Nothing has committed yet.
        EXPECT_EQ(log, (std::vector<QString>{"undo c", "undo b"}));
    });
    EXPECT_EQ(log, (std::vector<QString>{"undo c", "undo b", "commit a", "commit d"}));
    log.clear();

    EXPECT_THROW(db->transaction([&] {
        hook("e");
        db->transaction([&] { hook("f"); });
        throw std::runtime_error("outer fails");
    }), std::runtime_error);
    EXPECT_EQ(log, (std::vector<QString>{"undo f", "undo e"}));
    log.clear();

    // An awaiting transaction commits its hooks before the waiting writer runs.
    Gate network;
    auto sync = db->awaitingTransaction([&]() -> QCoro::Task<void> {
        hook("sync");
        co_await db->outside(wait(network));
    });
    auto waiter = db->locked([&] { log.push_back("waiter runs"); });
    network.open();
    EXPECT_TRUE(sync.isReady());
    EXPECT_TRUE(waiter.isReady());
    EXPECT_EQ(log, (std::vector<QString>{"commit sync", "waiter runs"}));
}

TEST_F(SqlDatabaseTest, LockedRunsAtOnceWhenTheLockIsFree) {
    auto task = db->locked([&] {
        insert("now");
        return 5;
    });
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(QCoro::waitFor(task), 5);
    EXPECT_EQ(names(), std::vector<QString>{"now"});
}

TEST_F(SqlDatabaseTest, UserVersionAndHostParameterLimit) {
    EXPECT_EQ(db->userVersion(), 0);
    db->setUserVersion(123);
    EXPECT_EQ(db->userVersion(), 123);
    EXPECT_GT(db->hostParameterLimit(), 900);
}

// A statement over a list of thousands of ids runs, answers and writes as any other, and is not
// kept prepared after its run: the connection's memory comes back to what it was, while a short
// statement stays prepared for the next run.
TEST_F(SqlDatabaseTest, AStatementOverThousandsOfIdsIsNotKeptPreparedAfterItsRun) {
    constexpr int kIds = 5000;
    QStringList marks;
    SqlParams ids;
    for (int i = 1; i <= kIds; ++i) {
        marks << QStringLiteral("(?%1)").arg(i);
        ids.push_back(std::int64_t(i));
    }
    const QString insertAll = QStringLiteral("INSERT INTO other (id) VALUES ") + marks.join(u',');
    QStringList inMarks;
    for (int i = 1; i <= kIds; ++i) inMarks << QStringLiteral("?%1").arg(i);
    const QString countIn = QStringLiteral("SELECT COUNT(*) AS n FROM other WHERE id IN (") + inMarks.join(u',') + u')';

    std::vector<std::size_t> heard;
    kit::SqlWatch<std::int64_t> watch(*db, "SELECT COUNT(*) AS n FROM other", {}, {"other"},
                                      [](const std::vector<kit::SqlRow>& rows) { return rows.front().integer("n"); });
    auto subscription = watch.listen([&](std::int64_t n) { heard.push_back(std::size_t(n)); });
    drainEvents();
    // The short statements of the check below are prepared before it starts counting.
    EXPECT_EQ(db->select("SELECT COUNT(*) AS n FROM other").front().integer("n"), 0);
    const sqlite3_int64 before = sqlite3_memory_used();

    EXPECT_EQ(db->write(insertAll, ids, {{"other", TableChangeKind::insert}}), kIds);
    drainEvents();
    EXPECT_EQ(heard, (std::vector<std::size_t>{0, std::size_t(kIds)}));
    for (int round = 0; round < 2; ++round) {
        ids.front() = std::int64_t(round == 0 ? 1 : kIds + 1);
        EXPECT_EQ(db->select(countIn, ids).front().integer("n"), round == 0 ? kIds : kIds - 1) << round;
    }
    // The table's pages are in the page cache now; what is left beyond them is not a megabyte of
    // prepared statements.
    const sqlite3_int64 pages = [&] {
        int used = 0, highest = 0;
        sqlite3_db_status(db->handle(), SQLITE_DBSTATUS_CACHE_USED, &used, &highest, 0);
        return sqlite3_int64(used);
    }();
    EXPECT_LT(sqlite3_memory_used() - before, pages + 256 * 1024) << "pages " << pages;

    // A short statement is still kept: its second run allocates nothing.
    EXPECT_EQ(db->select("SELECT COUNT(*) AS n FROM other WHERE id > ?1", {std::int64_t(10)}).front().integer("n"), kIds - 10);
    const sqlite3_int64 kept = sqlite3_memory_used();
    EXPECT_EQ(db->select("SELECT COUNT(*) AS n FROM other WHERE id > ?1", {std::int64_t(20)}).front().integer("n"), kIds - 20);
    EXPECT_EQ(sqlite3_memory_used(), kept);
}

// One text run row after row (a bulk write's), with other statements between, a long write's
// statement let go after each run, and the cache emptied by hundreds of texts: each run is of
// its own statement and writes what it was given.
TEST_F(SqlDatabaseTest, AStatementRunAgainByTheSameTextAfterTheCacheLetItGoIsPreparedAgain) {
    const QString insertOne = QStringLiteral("INSERT INTO items (name, price) VALUES (?1, ?2)");
    QStringList marks;
    SqlParams ids;
    for (int i = 1; i <= 3000; ++i) {
        marks << QStringLiteral("?%1").arg(i);
        ids.push_back(std::int64_t(i));
    }
    const QString deleteIn = QStringLiteral("DELETE FROM items WHERE id IN (") + marks.join(u',') + u')';
    const QString bigText(64 * 1024, QLatin1Char('x'));
    std::vector<QString> expected;
    const auto write = [&](const QString& name) {
        db->write(insertOne, {name, 1.5}, {{"items", TableChangeKind::insert}});
        expected.push_back(name);
    };
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        write(QStringLiteral("a%1").arg(round));
        write(QStringLiteral("b%1").arg(round));
        // Another statement between two runs of the first.
        EXPECT_EQ(db->select("SELECT COUNT(*) AS n FROM other").front().integer("n"), 0);
        write(QStringLiteral("c%1").arg(round));
        // A long statement (let go after its run) by one text, twice.
        for (int again = 0; again < 2; ++again) EXPECT_EQ(db->write(deleteIn, ids, {{"items", TableChangeKind::remove}}), again == 0 ? 3 : 0);
        expected.clear();
        write(QStringLiteral("d%1").arg(round));
        // A large value bound to the short statement.
        write(bigText);
        // Hundreds of other texts, past what the cache keeps.
        for (int i = 0; i < 300; ++i) db->select(QStringLiteral("SELECT %1 AS n").arg(i));
        write(QStringLiteral("e%1").arg(round));
        EXPECT_EQ(names(), expected);
        EXPECT_EQ(db->write("DELETE FROM items", {}, {{"items", TableChangeKind::remove}}), 3);
        expected.clear();
    }
}

// A file that refuses writes (a full disk, an I/O error): the statement or the commit that meets it
// fails with the file's code, rolls back whole and tells the storage listener; the connection
// stays usable, and the first write that reaches the file afterwards says so. A transaction that
// only read says nothing either way.
TEST(SqlDatabaseStorageTest, AFileThatRefusesWritesFailsTheWriteTellsTheListenerAndTheNextWriteThatLandsSaysSo) {
    kit::testing::FaultVfs vfs;
    QTemporaryDir dir;
    auto db = SqlDatabase::open(dir.filePath("full.sqlite"));
    db->executeScript("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)");
    std::vector<int> told;
    db->setStorageListener([&](int code) { told.push_back(code); });
    const auto count = [&] { return db->select("SELECT count(*) AS n FROM items").front().integer("n"); };
    const auto insert = [&](const QString& name) {
        db->write("INSERT INTO items (name) VALUES (?1)", {name}, {{"items", TableChangeKind::insert}});
    };

    struct Case {
        int code;
        bool inTransaction;
    };
    for (const Case& c : {Case{SQLITE_FULL, true}, Case{SQLITE_FULL, false}, Case{SQLITE_IOERR_WRITE, true}}) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << (c.inTransaction ? " in a transaction" : " on its own"));
        told.clear();
        vfs.failWrites(c.code);
        try {
            if (c.inTransaction) {
                db->transaction([&] {
                    insert("a");
                    insert("b");
                });
            } else {
                insert("a");
            }
            ADD_FAILURE() << "the write was taken";
        } catch (const SqlException& failed) {
            EXPECT_EQ(failed.code() & 0xff, c.code & 0xff) << failed.what();
            EXPECT_TRUE(SqlDatabase::isStorageFailure(failed.code()));
        }
        EXPECT_GT(vfs.refused(), 0);
        EXPECT_FALSE(db->inTransaction());
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back() & 0xff, c.code & 0xff);
        EXPECT_EQ(count(), 0);
        // Reading goes on; a transaction that only reads tells nothing.
        db->transaction([&] { (void)count(); });
        EXPECT_NE(told.back(), SQLITE_OK);

        vfs.allowWrites();
        db->transaction([&] { insert("kept"); });
        EXPECT_EQ(told.back(), SQLITE_OK);
        EXPECT_EQ(count(), 1);
        db->execute("DELETE FROM items");
    }
    EXPECT_FALSE(SqlDatabase::isStorageFailure(SQLITE_CONSTRAINT_UNIQUE));
    EXPECT_FALSE(SqlDatabase::isStorageFailure(SQLITE_BUSY));
}

// Opened again between transactions, the connection sees the file as a new one would and keeps
// its watches; inside a transaction it refuses.
TEST(SqlDatabaseStorageTest, ReopenKeepsWatchesAndRefusesInsideATransaction) {
    QTemporaryDir dir;
    auto db = SqlDatabase::open(dir.filePath("again.sqlite"));
    db->executeScript("CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT)");
    int reruns = 0;
    auto watch = db->registerWatch({"items"}, [&] { ++reruns; });
    db->flushWatches();
    EXPECT_EQ(reruns, 1);
    db->execute("INSERT INTO items (name) VALUES ('before')");
    db->transaction([&] { EXPECT_THROW(db->reopen(), SqlException); });
    db->reopen();
    EXPECT_FALSE(db->isReadOnly());
    db->transaction([&] {
        db->write("INSERT INTO items (name) VALUES ('after')", {}, {{"items", TableChangeKind::insert}});
        db->transaction([&] { db->execute("INSERT INTO items (name) VALUES ('nested')"); });
    });
    db->flushWatches();
    EXPECT_EQ(reruns, 2);
    EXPECT_EQ(db->select("SELECT count(*) AS n FROM items").front().integer("n"), 3);
}

}  // namespace
