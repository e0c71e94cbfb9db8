/*
 * Checks what opening a database file does to it: create it, upgrade it step by step to version
 * 127, or rebuild it when that cannot work. Most tests prepare a file over a raw connection, close
 * that connection, then call sql() on a ZynDatabase, since the file is opened and migrated at that
 * first call and not at construction. They then compare the schema, the rows and the breadcrumbs
 * the shared reporter recorded, which show the route taken. Later tests cover locked files, reset,
 * file permissions and opens killed midway in a child process.
 */
#include "ui/quillane/database/migrations.h"
#include "ui/quillane/database/schema.h"

#include "database_test_support.h"

#include "kit/sql/sql_exception.h"
#include "kit/sql/sql_watch.h"
#include "ui/zyn_logger/logger_registry.h"
#include "ui/zyn_logger/zyn_logger.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>

namespace quillane::testing {
namespace {

using Entry = std::tuple<QString, QString, QString>;  // type, name, table

// The parts of a stored schema that must agree whether a file was created or upgraded: the
// entities, the exact index and view texts, and every table's columns with their types,
// nullability, defaults and keys (an upgrade appends added columns, so their order differs).
struct SchemaShape {
    std::set<Entry> entries;
    // Indexes that SQLite makes for a constraint have no SQL text, so they are missing here but
    // still appear in entries.
    std::map<QString, QString> indexAndViewSql;
    // Sets, because upgraded and newly created tables may list the same columns in a different
    // order.
    std::map<QString, std::set<QString>> columns;
    std::map<QString, int> uniqueIndexes;

    bool operator==(const SchemaShape&) const = default;
};

SchemaShape shapeOf(kit::SqlDatabase& db) {
    SchemaShape shape;
    for (const auto& row : db.select("SELECT type, name, tbl_name, sql FROM sqlite_master")) {
        const auto type = row.text("type");
        const auto name = row.text("name");
        shape.entries.insert({type, name, row.text("tbl_name")});
        if (type == "table") {
            for (const auto& c : db.select(QStringLiteral("PRAGMA table_info(\"%1\")").arg(name))) {
                // One column becomes one text: a nullable TEXT column named title, with no default
                // and outside the key, gives "title TEXT 0 - 0".
                shape.columns[name].insert(QStringLiteral("%1 %2 %3 %4 %5")
                                               .arg(c.text("name"), c.text("type"))
                                               .arg(c.integer("notnull"))
                                               .arg(c.textOrNull("dflt_value").value_or("-"))
                                               .arg(c.integer("pk")));
            }
            // Counting unique indexes per table catches a lost or doubled UNIQUE constraint, which
            // the column texts would not show.
            for (const auto& i : db.select(QStringLiteral("PRAGMA index_list(\"%1\")").arg(name))) {
                if (i.integer("unique")) ++shape.uniqueIndexes[name];
            }
        } else if (auto sql = row.textOrNull("sql")) {
            shape.indexAndViewSql[name] = *sql;
        }
    }
    return shape;
}

// Adds the builders the tests share: a file at a chosen version, the shape of a newly created
// database, and the breadcrumbs a smooth upgrade leaves.
class MigrationsTest : public DatabaseFixture {
protected:
    // A file holding the schema of a version, as that version created it.
    void buildFixture(int version) {
        // The connection closes when this method returns, so the database under test later opens
        // the file with no other connection on it.
        auto db = raw();
        db->transaction([&] {
            for (const auto& entity : schema::entitiesAt(version)) db->execute(schema::createStatement(entity));
            db->setUserVersion(version);
        });
    }

    // Creates a database in a folder of its own and without the reporter, so neither the file
    // under test nor the recorded breadcrumbs change. The folder is declared before the database
    // and so is removed after the connection has closed.
    SchemaShape freshShape() {
        QTemporaryDir other;
        auto db = std::make_unique<ZynDatabase>(other.filePath(ZynDatabase::fileName));
        return shapeOf(db->sql());
    }

    // From 124 this gives four texts: the opening one, then one each for versions 125, 126 and
    // 127.
    QStringList expectedUpgradeBreadcrumbs(int from) {
        QStringList out{QStringLiteral("Upgrading database from version %1 to 127").arg(from)};
        for (int v = from + 1; v <= 127; ++v) out << QStringLiteral("Completed database migration to version %1").arg(v);
        return out;
    }

    // Needs a jobs table, so the tests call it for files of version 97 or later.
    void insertJob(kit::SqlDatabase& db) {
        db.execute("INSERT INTO jobs (id, name, arguments, retry_options, persisted_at) VALUES ('j1', 'SendEvent', '{}', "
                   "'{\"maxAttempts\":8,\"jitter\":0.25}', '2024-01-01T00:00:00.000Z')");
    }
};

TEST_F(MigrationsTest, EveryEarlierVersionUpgradesStepByStepToTheCurrentSchema) {
    const auto fresh = freshShape();
    // Version 126 is left to its own test further down, which also checks the rows.
    for (int from = 96; from <= 125; ++from) {
        SCOPED_TRACE(from);
        QFile::remove(path());
        // A new reporter drops what the previous pass recorded, as the breadcrumbs are compared as
        // a whole list.
        reporter = RecordingReporter{};
        buildFixture(from);
        auto db = makeDatabase();
        auto& sql = db->sql();
        EXPECT_EQ(sql.userVersion(), 127);
        EXPECT_TRUE(shapeOf(sql) == fresh);
        EXPECT_EQ(reporter.breadcrumbs, expectedUpgradeBreadcrumbs(from));
        EXPECT_TRUE(reporter.warnings.isEmpty());
        // This resets the unique_ptr, not the database's contents: it closes the connection. That
        // has to come before the side files are removed, and those must not be left to be paired
        // with the next pass's file.
        db.reset();
        QFile::remove(path() + "-wal");
        QFile::remove(path() + "-shm");
    }
}

// Takes one file through all the steps from 96 with rows in it, to check the data changes and not
// just the schema. The rows are chosen so that a step has something to convert, to fill in or to
// clear.
TEST_F(MigrationsTest, DataStepsFromVersion96) {
    buildFixture(96);
    {
        auto db = raw();
        db->executeScript(
            "INSERT INTO tasks (id, author_id, title, inception_at, updated_at, due_date) VALUES "
            "('t1', 'u1', 'dated', '2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000', '2024-05-01T10:00:00.000Z'),"
            "('t2', 'u2', 'undated', '2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000', NULL);"
            "INSERT INTO documents (id, title, author_id, created_at, updated_at, emoji) VALUES "
            "('d1', 'List', 'u3', '2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000', 'x');"
            "INSERT INTO attachments (id, author_id, file_name, mime_type, size, upload_state) VALUES "
            "('a1', 'u4', 'f.png', 'image/png', 3, '{\"runtimeType\":\"success\"}');"
            "INSERT INTO users (id, email, display_name, photo_url, created_at, updated_at) VALUES "
            "('u1', 'a@b.c', 'A', '', '2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000');"
            "INSERT INTO teams (id, title, creator_id, created_at, updated_at, emoji) VALUES "
            "('team', 'T', 'u1', '2024-01-01T00:00:00.000', '2024-01-01T00:00:00.000', 'x');"
            "INSERT INTO boxes_tasks (id, box_id, task_id, reason_in_box) VALUES "
            "(5, 'inbox', 'ta', 'explicit_user_action'), (6, 'focus', 'tf', 'explicit_user_action'),"
            "(7, 'inbox', 'tb', 'explicit_user_action'), (9, 'inbox', 'tc', 'implicit_system_rule');"
            "INSERT INTO pending_events (id, event, persisted_at, status) VALUES ('e', '{}', 'x', 'pending'), "
            "('e', '{}', 'x', 'pending');");
    }
    auto db = makeDatabase();
    auto& sql = db->sql();

    auto tasks = sql.select("SELECT * FROM tasks ORDER BY id");
    ASSERT_EQ(tasks.size(), 2u);
    // The stored date-time 2024-05-01T10:00:00.000Z is cut to its date, and the time is not
    // carried over to due_date_with_time.
    EXPECT_EQ(tasks[0].text("due_date"), "2024-05-01");
    EXPECT_EQ(tasks[1].textOrNull("due_date"), std::nullopt);
    for (const auto& t : tasks) {
        // Owners are filled from the author, for tasks here and for documents and attachments
        // below.
        EXPECT_EQ(t.text("owner_id"), t.text("author_id"));
        EXPECT_EQ(t.text("owner_type"), "account");
        EXPECT_EQ(t.integer("has_complete_access_information"), 0);
        EXPECT_EQ(t.textOrNull("due_date_with_time"), std::nullopt);
        EXPECT_EQ(t.integerOrNull("reminder_offset_in_minutes"), std::nullopt);
    }
    auto document = sql.select("SELECT * FROM documents").front();
    EXPECT_EQ(document.text("owner_id"), "u3");
    EXPECT_EQ(document.textOrNull("share_link_token"), std::nullopt);
    EXPECT_EQ(sql.select("SELECT owner_id FROM attachments").front().text("owner_id"), "u4");
    // The fixture put one row in each of these two tables, so zero means the upgrade emptied them.
    EXPECT_EQ(count(sql, "users"), 0);
    EXPECT_EQ(count(sql, "teams"), 0);
    EXPECT_EQ(count(sql, "tasks_access"), 0);

    // The inbox keeps the order it had: newest link first.
    std::map<std::int64_t, double> positions;
    for (const auto& row : sql.select("SELECT id, position FROM boxes_tasks")) positions[row.integer("id")] = row.real("position");
    // Positions count from 0 within each box, by falling id: the inbox links 9, 7 and 5 get 0, 1
    // and 2, and 6 gets 0 because it is alone in focus. The reason of a link plays no part.
    EXPECT_EQ(positions, (std::map<std::int64_t, double>{{5, 2.0}, {6, 0.0}, {7, 1.0}, {9, 0.0}}));
    EXPECT_TRUE(sql.select("SELECT name FROM sqlite_master WHERE name = 'pending_events'").empty());
}

// The step from 124 drops one of two unique indexes over the same pair of columns. The test
// compares the rows before and after, then checks that the remaining index still does both jobs of
// the pair: refusing duplicates and serving lookups.
TEST_F(MigrationsTest, BoxLinksKeepEveryRowAndStayUniqueWithOneIndexOfTheirPair) {
    const QString allLinks = "SELECT id, box_id, task_id, reason_in_box, position FROM boxes_tasks ORDER BY id";
    const auto linkRows = [&](kit::SqlDatabase& db) {
        QStringList out;
        for (const auto& row : db.select(allLinks)) {
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(row.integer("id"))
                       .arg(row.text("box_id"), row.text("task_id"), row.text("reason_in_box"))
                       .arg(row.real("position"));
        }
        return out;
    };
    // The (box_id, task_id) indexes of the table, each with whether it is unique.
    const auto pairIndexes = [](kit::SqlDatabase& db) {
        QStringList out;
        for (const auto& i : db.select("PRAGMA index_list(boxes_tasks)")) {
            QStringList columns;
            for (const auto& c : db.select(QStringLiteral("PRAGMA index_info(\"%1\")").arg(i.text("name")))) {
                columns << c.text("name");
            }
            // The column list is compared in index order, so an index over the same two columns
            // the other way round would not count.
            if (columns == QStringList{"box_id", "task_id"}) out << QStringLiteral("%1 unique=%2").arg(i.text("name")).arg(i.integer("unique"));
        }
        return out;
    };

    buildFixture(124);
    QStringList before;
    {
        auto db = raw();
        // idx_boxes_tasks was created by name, while the sqlite_autoindex one belongs to the
        // table's own constraint and goes away only with that constraint.
        ASSERT_EQ(pairIndexes(*db), (QStringList{"idx_boxes_tasks unique=1", "sqlite_autoindex_boxes_tasks_1 unique=1"}));
        db->transaction([&] {
            // Several boxes holding overlapping tasks, with gaps in the ids from removed links.
            for (int i = 0; i < 300; ++i) {
                // Each task comes twice in a row, and neighbouring values of i fall in different
                // boxes, so no pair repeats. For i = 0 the link is id 1, inbox, t0 at -7.25, and
                // for i = 1 it is id 3, today, t0 at -6.75.
                const QString box = QStringList{"inbox", "today", "b3"}.at(i % 3);
                db->execute("INSERT INTO boxes_tasks (id, box_id, task_id, reason_in_box, position) VALUES (?1, ?2, ?3, ?4, ?5)",
                            {static_cast<std::int64_t>(i * 2 + 1), box, QStringLiteral("t%1").arg(i / 2),
                             i % 2 ? QStringLiteral("added") : QStringLiteral("due"), i * 0.5 - 7.25});
            }
        });
        before = linkRows(*db);
    }
    ASSERT_EQ(before.size(), 300);

    auto db = makeDatabase();
    auto& sql = db->sql();
    EXPECT_EQ(sql.userVersion(), 127);
    EXPECT_EQ(reporter.breadcrumbs, expectedUpgradeBreadcrumbs(124));
    EXPECT_EQ(linkRows(sql), before);
    EXPECT_EQ(pairIndexes(sql), QStringList{"sqlite_autoindex_boxes_tasks_1 unique=1"});
    EXPECT_TRUE(sql.select("SELECT name FROM sqlite_master WHERE name = 'idx_boxes_tasks'").empty());

    // The remaining index still refuses a second link of a task in a box, and takes a new pair.
    const QString link = "INSERT INTO boxes_tasks (box_id, task_id, reason_in_box) VALUES (?1, ?2, 'added')";
    // The pair today and t0 came from i = 1 above. The tasks stop at t149, so t1000 below is a new
    // pair.
    EXPECT_THROW(sql.execute(link, {QStringLiteral("today"), QStringLiteral("t0")}), kit::SqlException);
    EXPECT_EQ(linkRows(sql), before);
    sql.execute(link, {QStringLiteral("today"), QStringLiteral("t1000")});
    EXPECT_EQ(linkRows(sql).size(), 301);
    // Reads of a box's link by its pair still go through an index, not a scan of the table.
    QStringList plan;
    for (const auto& row : sql.select("EXPLAIN QUERY PLAN SELECT id FROM boxes_tasks WHERE box_id = 'inbox' AND task_id = 't3'")) {
        plan << row.text("detail");
    }
    // COVERING means the index entry already holds the id, so the table's row is not visited. The
    // wording comes from SQLite itself, so another SQLite version could phrase the plan
    // differently.
    EXPECT_EQ(plan, QStringList{"SEARCH boxes_tasks USING COVERING INDEX sqlite_autoindex_boxes_tasks_1 (box_id=? AND task_id=?)"});
}

// Compares one ordered read of a box before and after the step from 125, then checks by the query
// plan that it needs neither a sort nor the tasks' rows. The equal results matter as much as the
// plan, since an index in the wrong order would still answer.
TEST_F(MigrationsTest, ABoxsLinksInOrderWithTheirTasksStateAreReadFromIndexesAloneAfterTheStepTo126) {
    // A box's links in their order, each with whether its task is open (a link whose task has no
    // row counts as not open); `tasksBy` names the tasks' index the join takes.
    const auto boxRead = [](const QString& tasksBy) {
        // The test for t.id is needed because the LEFT JOIN fills a missing task with nulls.
        // Without it the three IS NULL checks would all hold and a link to no task would count as
        // open.
        return QStringLiteral("SELECT bt.task_id, bt.id, t.id IS NOT NULL AND t.deleted_at IS NULL AND t.archived_at IS NULL AND "
                              "t.completed_at IS NULL AS shown FROM boxes_tasks AS bt LEFT JOIN tasks AS t %1 ON t.id = bt.task_id "
                              "WHERE bt.box_id = 'inbox' ORDER BY bt.position ASC, bt.id DESC")
            .arg(tasksBy);
    };
    const auto readBox = [](kit::SqlDatabase& db, const QString& sql) {
        QStringList out;
        for (const auto& row : db.select(sql)) out << QStringLiteral("%1 %2 %3").arg(row.text("task_id")).arg(row.integer("id")).arg(row.integer("shown"));
        return out;
    };
    const auto planOf = [](kit::SqlDatabase& db, const QString& sql) {
        QStringList plan;
        for (const auto& row : db.select("EXPLAIN QUERY PLAN " + sql)) plan << row.text("detail");
        return plan;
    };
    // INDEXED BY makes SQLite reject the statement when it cannot use that index, rather than
    // quietly choosing another.
    const QString byStateIndex = QStringLiteral("INDEXED BY tasks_id_completed_archived_deleted_index");

    buildFixture(125);
    QStringList before;
    {
        auto db = raw();
        db->transaction([&] {
            for (int i = 0; i < 120; ++i) {
                // Every fourth task completed, every fifth archived, every seventh deleted.
                db->execute("INSERT INTO tasks (id, author_id, title, inception_at, updated_at, completed_at, archived_at, deleted_at) "
                            "VALUES (?1, 'u', 'a title', 'a', 'b', ?2, ?3, ?4)",
                            {QStringLiteral("t%1").arg(i), i % 4 == 0 ? kit::SqlValue(QStringLiteral("c")) : kit::SqlValue(),
                             i % 5 == 0 ? kit::SqlValue(QStringLiteral("r")) : kit::SqlValue(),
                             i % 7 == 0 ? kit::SqlValue(QStringLiteral("d")) : kit::SqlValue()});
            }
            // Links of two boxes, some at equal positions (newest first among them), and links to
            // tasks that have no row (a pair that comes again is skipped).
            for (int i = 0; i < 200; ++i) {
                // Tasks run from t0 to t129, while rows exist up to t119, which gives the links
                // without a task. Positions run from -10.5 to 38.5 and come again every 50 values
                // of i, which gives the ties that the id has to settle.
                db->execute("INSERT OR IGNORE INTO boxes_tasks (box_id, task_id, reason_in_box, position) VALUES (?1, ?2, 'added', ?3)",
                            {i % 3 ? QStringLiteral("inbox") : QStringLiteral("today"), QStringLiteral("t%1").arg(i * 7 % 130),
                             double((i * 37) % 50) - 10.5});
            }
        });
        // No index is named here, because INDEXED BY would fail on a file that lacks the index.
        before = readBox(*db, boxRead(QString()));
    }
    // Of the 200 inserts 133 aim at the inbox, and 23 of those repeat a pair from 130 rounds
    // earlier and are ignored, which leaves 110.
    ASSERT_GT(before.size(), 100);

    auto db = makeDatabase();
    auto& sql = db->sql();
    EXPECT_EQ(sql.userVersion(), 127);
    EXPECT_EQ(reporter.breadcrumbs, expectedUpgradeBreadcrumbs(125));
    EXPECT_TRUE(shapeOf(sql) == freshShape());
    // The same links in the same order with the same states, read from the two indexes alone:
    // no sort, no visit of a task's row.
    EXPECT_EQ(readBox(sql, boxRead(byStateIndex)), before);
    EXPECT_EQ(planOf(sql, boxRead(byStateIndex)),
              (QStringList{"SEARCH bt USING COVERING INDEX boxes_tasks_box_id_position_index (box_id=?)",
                           "SEARCH t USING COVERING INDEX tasks_id_completed_archived_deleted_index (id=?) LEFT-JOIN"}));

    // The indexes follow later writes: a task completed, one reopened, a link moved to the top.
    sql.execute("UPDATE tasks SET completed_at = 'c' WHERE id = 't3'");
    // t0 is divisible by 4, 5 and 7 and so was completed, archived and deleted at once. All three
    // columns have to be cleared before it counts as open.
    sql.execute("UPDATE tasks SET completed_at = NULL, archived_at = NULL, deleted_at = NULL WHERE id = 't0'");
    // The lowest position given above is -10.5, so -100 puts this link first.
    sql.execute("UPDATE boxes_tasks SET position = -100 WHERE box_id = 'inbox' AND task_id = 't14'");
    // NOT INDEXED makes the join read the tasks' rows themselves, which gives a second result to
    // hold the index against.
    EXPECT_EQ(readBox(sql, boxRead(byStateIndex)), readBox(sql, boxRead(QStringLiteral("NOT INDEXED"))));
    EXPECT_TRUE(readBox(sql, boxRead(byStateIndex)).front().startsWith("t14 "));
}

TEST_F(MigrationsTest, BodiesStoredBeforeTheStepTo127ReadAsTheyWereWithNoChangesAppended) {
    // Rows as the code before version 127 wrote them: a body with a change in flight and changes
    // queued behind it, and one with nothing pending.
    const auto readBodies = [](kit::SqlDatabase& db) {
        QStringList out;
        // Reading all columns means that one added, dropped or changed by the step would alter the
        // joined text and fail the comparison.
        for (const auto& row : db.select("SELECT * FROM delta_documents ORDER BY parent_id")) {
            QStringList columns;
            for (const auto& value : row.values()) columns << kit::describeSqlValue(value);
            out << columns.join(QLatin1Char('|'));
        }
        return out;
    };
    buildFixture(126);
    QStringList before;
    {
        auto db = raw();
        db->execute("INSERT INTO delta_documents (parent_id, parent_type, version, last_updated, contents, queued_changes, "
                    "queued_changes_origins, changes_being_currently_pushed) VALUES ('l1', 'document', 4, '2026-12-01T10:00:00.000Z', ?1, "
                    "?2, '[\"typing\"]', ?3)",
                    {QStringLiteral(R"([{"insert":"Milk and eggs"},{"insert":"\n","attributes":{"node_id":"n1"}}])"),
                     QStringLiteral(R"([{"retain":12},{"insert":"s"}])"), QStringLiteral(R"([{"retain":4},{"insert":" and eggs"}])")});
        db->execute("INSERT INTO delta_documents (parent_id, parent_type, version, contents) VALUES ('t1', 'task', 0, '[]')");
        before = readBodies(*db);
    }
    ASSERT_EQ(before.size(), 2);
    auto db = makeDatabase();
    auto& sql = db->sql();
    EXPECT_EQ(sql.userVersion(), 127);
    EXPECT_EQ(reporter.breadcrumbs, expectedUpgradeBreadcrumbs(126));
    EXPECT_TRUE(shapeOf(sql) == freshShape());
    EXPECT_EQ(readBodies(sql), before);
    // The step brings this table in empty: the pending changes of the older rows stay in their own
    // columns and are not copied over.
    EXPECT_EQ(count(sql, "delta_document_appended_changes"), 0);
}

TEST_F(MigrationsTest, UserUpdateTimesAreClearedAt108AndNothingElseChanges) {
    buildFixture(107);
    // The raw connection is a temporary and closes at the end of this statement, before the
    // upgrade starts.
    raw()->execute("INSERT INTO users (id, email, first_name, last_name, photo_url, status, updated_at) VALUES "
                   "('u', 'e', 'F', 'L', 'p', 1, '2024-01-01T00:00:00.000Z')");
    auto db = makeDatabase();
    auto user = db->sql().select("SELECT * FROM users").front();
    // A cleared time reads as null, and the name and status beside it show that the row was
    // updated in place, not replaced.
    EXPECT_EQ(user.textOrNull("updated_at"), std::nullopt);
    EXPECT_EQ(user.text("first_name"), "F");
    EXPECT_EQ(user.integer("status"), 1);
}

// Forces a step to fail partway and checks the fallback: the failure is reported once, the file is
// rebuilt at version 127, and of the old rows only jobs may survive, depending on the version.
TEST_F(MigrationsTest, FailedStepRebuildsKeepingJobsAboveVersion97) {
    struct Case {
        int from;
        const char* sabotage;  // makes one later step fail
        int failingAt;
        bool jobsKept;
    };
    // The first three add a column early that a later step adds itself, and the last takes the
    // name of a later index. SQLite refuses both, and index names are shared by the whole file, so
    // it does not matter that this one sits on tasks.
    const Case cases[] = {
        {110, "ALTER TABLE delta_documents ADD COLUMN queued_changes_origins TEXT", 115, true},
        {98, "ALTER TABLE attachments ADD COLUMN theme TEXT", 100, true},
        {97, "ALTER TABLE tasks ADD COLUMN repetition TEXT", 97, false},
        {96, "CREATE INDEX documents_sublists_document_id_index ON tasks (id)", 117, false},
    };
    const auto fresh = freshShape();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        QFile::remove(path());
        reporter = RecordingReporter{};
        buildFixture(c.from);
        {
            auto db = raw();
            db->execute(c.sabotage);
            // Version 96 gets no job, so its count is zero in any case. At 97 a job is inserted
            // and has to be gone afterwards.
            if (c.from >= 97) insertJob(*db);
            db->execute("INSERT INTO tasks (id, author_id, title, inception_at, updated_at) VALUES ('t', 'u', 'x', 'a', 'b')");
        }
        int versionAtFailure = -1;
        // Runs while the failure is being reported, before the rebuild. A separate connection sees
        // only committed work, so it reads the version of the last step that finished. It has to
        // be set after the reporter is replaced, which drops the old callback, and -1 remains if
        // no failure is reported.
        reporter.onException = [&] { versionAtFailure = raw()->userVersion(); };

        auto db = makeDatabase();
        auto& sql = db->sql();
        // Starting from 110, a result of 115 shows that the steps up to 115 were kept and the one
        // leaving 115 failed.
        EXPECT_EQ(versionAtFailure, c.failingAt);
        EXPECT_EQ(sql.userVersion(), 127);
        EXPECT_EQ(count(sql, "jobs"), c.jobsKept ? 1 : 0);
        EXPECT_EQ(count(sql, "tasks"), 0);
        const auto message = QStringLiteral("Failure migrating database (%1 \u2192 127)").arg(c.from);
        EXPECT_EQ(reporter.warnings, QStringList{message});
        // value(0) gives an empty list when nothing was recorded, so a missing warning fails the
        // comparison instead of reading past the end.
        EXPECT_EQ(reporter.fingerprints.value(0), (QStringList{"database", "migration", QStringLiteral("%1-127").arg(c.from)}));
        EXPECT_EQ(reporter.exceptions, 1);
        EXPECT_TRUE(reporter.breadcrumbs.contains(message));
        EXPECT_EQ(reporter.breadcrumbs.last(), QStringLiteral("Flip tables migration from %1 to 127").arg(c.from));
        db.reset();
        QFile::remove(path() + "-wal");
        QFile::remove(path() + "-shm");
    }
}

// Two versions with no upgrade path: 95 is older than the first step and is reported like a failed
// migration, while 128 is newer than the code and leaves just the downgrade breadcrumbs.
TEST_F(MigrationsTest, UnsupportedAndNewerVersionsAreRebuilt) {
    for (int version : {95, 128}) {
        SCOPED_TRACE(version);
        QFile::remove(path());
        reporter = RecordingReporter{};
        // The schema is the current one in both passes, and the version number alone sends the
        // file to the rebuild.
        buildFixture(127);
        {
            auto db = raw();
            insertJob(*db);
            db->setUserVersion(version);
        }
        auto db = makeDatabase();
        auto& sql = db->sql();
        EXPECT_EQ(sql.userVersion(), 127);
        // The job is lost for 128 as well, although that number is above 97: keeping jobs belongs
        // to failed upgrades, not to downgrades.
        EXPECT_EQ(count(sql, "jobs"), 0);
        EXPECT_TRUE(shapeOf(sql) == freshShape());
        if (version == 95) {
            EXPECT_EQ(reporter.fingerprints.value(0), (QStringList{"database", "migration", "95-127"}));
        } else {
            EXPECT_EQ(reporter.breadcrumbs, (QStringList{"Upgrading database from version 128 to 127",
                                                         "Downgrading database to version 127"}));
        }
        db.reset();
        QFile::remove(path() + "-wal");
        QFile::remove(path() + "-shm");
    }
}

// A step is named by the version it starts from, so 126 is the last one. The two values tried lie
// just outside the range on either side.
TEST_F(MigrationsTest, DispatchRefusesVersionsWithoutAStep) {
    auto db = kit::SqlDatabase::open(":memory:");
    for (int version : {95, 127}) {
        try {
            migrationStep(*db, version);
            FAIL() << version;
        } catch (const kit::ArgumentError& e) {
            EXPECT_EQ(e.invalidValue(), QStringLiteral("Unknown migration from %1").arg(version));
        }
    }
}

TEST_F(MigrationsTest, CurrentFileOpensWithoutCreateOrUpgradeButWithThePragmas) {
    // Creates the file and closes it again within the statement, so the next open meets a finished
    // one.
    makeDatabase()->sql();
    reporter = RecordingReporter{};
    auto db = makeDatabase();
    auto& sql = db->sql();
    EXPECT_TRUE(reporter.breadcrumbs.isEmpty());
    // The busy timeout and foreign_keys belong to a connection and are not stored in the file, so
    // they have to be set at each open even when nothing is created or upgraded.
    EXPECT_EQ(sql.select("PRAGMA busy_timeout").front().integer("timeout"), 2500);
    EXPECT_EQ(sql.select("PRAGMA journal_mode").front().text("journal_mode"), "wal");
    EXPECT_EQ(sql.select("PRAGMA foreign_keys").front().integer("foreign_keys"), 0);
}

TEST_F(MigrationsTest, StatementsAreLoggedOnlyWhenTheDatabaseLoggerIsActive) {
    zyn::LoggerRegistry registry;
    zyn::LoggerRegistryScope scope(registry);
    QStringList lines;
    makeDatabase()->sql();
    EXPECT_TRUE(lines.isEmpty());
    // With the file gone the second open creates it again, and so runs the statement that writes
    // the user_version.
    QFile::remove(path());
    QFile::remove(path() + "-wal");
    QFile::remove(path() + "-shm");

    zyn::ZynLogger::init({&registry.logger("quillane.database")}, [&](const zyn::LogRecord& r) { lines << r.message; },
                         zyn::Level::ALL);
    makeDatabase()->sql();
    EXPECT_TRUE(lines.contains("PRAGMA journal_mode = WAL;"));
    EXPECT_TRUE(lines.contains("PRAGMA user_version = 127;"));
}

TEST_F(MigrationsTest, AFailedOpenIsKeptForLaterStatements) {
    // A plain file stands where the path needs a folder, so the open cannot succeed however often
    // it is tried.
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ZynDatabase db(dir.filePath("not-a-folder/db.sqlite"));
    EXPECT_THROW(db.sql(), kit::SqlException);
    // The second call has to fail like the first. The test of a busy file below shows the
    // exception, where a later call does open the file.
    EXPECT_THROW(db.sql(), kit::SqlException);
    EXPECT_FALSE(db.isOpen());
}

// Another connection holding the file's exclusive lock, as a helper that is still ending holds
// it while its successor starts.
class LockHolder {
public:
    explicit LockHolder(const QString& path) {
        EXPECT_EQ(sqlite3_open(QFile::encodeName(path).constData(), &db_), SQLITE_OK);
        // The lock lasts as long as this transaction, which is not committed, so the scratch table
        // does not reach the file.
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN EXCLUSIVE; CREATE TABLE holder_scratch (a);", nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    ~LockHolder() { release(); }
    // Clearing db_ makes a second call do nothing, so a test can release early and the destructor
    // can still run.
    void release() {
        if (!db_) return;
        sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

TEST_F(MigrationsTest, AFileHeldByAnotherConnectionOpensOnceItIsFree) {
    {
        // Held past the busy timeout: the open fails as busy, and the next statement, once the
        // file is free, opens it instead of repeating the failure.
        LockHolder holder(path());
        auto db = makeDatabase();
        try {
            db->sql();
            FAIL() << "the open of a locked file succeeded";
        } catch (const kit::SqlException& e) {
            // SQLite may report an extended code, whose low byte is the primary one: 517, for
            // example, gives 5, which is SQLITE_BUSY.
            EXPECT_EQ(e.code() & 0xff, SQLITE_BUSY) << e.what();
        }
        EXPECT_FALSE(db->isOpen());
        holder.release();
        EXPECT_EQ(db->sql().userVersion(), 127);
        EXPECT_TRUE(db->isOpen());
    }
    QFile::remove(path());
    {
        // Held for a moment only: the very first read waits for it under the busy timeout.
        auto holder = std::make_unique<LockHolder>(path());
        std::thread releaser([&] {
            // 300 ms is well inside the 2500 ms busy timeout, so the open below should wait and
            // not fail.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            holder->release();
        });
        auto db = makeDatabase();
        // An EXPECT and not an ASSERT: returning here would destroy a thread that has not been
        // joined, and that ends the whole process.
        EXPECT_NO_THROW(db->sql());
        releaser.join();
        EXPECT_TRUE(db->isOpen());
        EXPECT_EQ(db->sql().userVersion(), 127);
    }
}

// Reset deletes rows but leaves the schema in place. A watch on tasks counts the notices, to show
// that the tables are emptied together and not one transaction at a time.
TEST_F(MigrationsTest, ResetEmptiesEveryTableButFeatureFlagsInOneTransaction) {
    auto db = makeDatabase();
    auto& sql = db->sql();
    sql.executeScript(
        "INSERT INTO feature_flags (key, name, description, value) VALUES ('k', 'n', 'd', 1);"
        "INSERT INTO tasks (id, author_id, title, inception_at, updated_at) VALUES ('t', 'u', 'x', 'a', 'b');"
        "INSERT INTO labels (title) VALUES ('l');"
        "INSERT INTO jobs (id, name, arguments, retry_options, persisted_at) VALUES ('j', 'n', '{}', '{}', 'x')");
    int taskNotices = 0;
    // The query reads no table. What makes it run again is the list of watched tables, here tasks.
    kit::SqlWatch<int> watch(sql, "SELECT 1 AS one", {}, {"tasks"}, [](const auto&) { return 1; });
    auto subscription = watch.listen([&](int) { ++taskNotices; });
    QCoreApplication::processEvents();
    db->reset();
    QCoreApplication::processEvents();
    // One notice for the watch's first value and one for the reset.
    EXPECT_EQ(taskNotices, 2);
    EXPECT_EQ(count(sql, "feature_flags"), 1);
    for (const auto& table : schema::currentTables()) {
        if (QLatin1String(table.name) != QLatin1String("feature_flags")) {
            EXPECT_EQ(count(sql, table.name), 0) << table.name;
        }
    }
    // Ten indexes and views with their own SQL are still there. Those SQLite makes for constraints
    // have no SQL and are left out of the count.
    EXPECT_EQ(sql.select("SELECT name FROM sqlite_master WHERE type IN ('index', 'view') AND sql IS NOT NULL").size(), 10u);
}

TEST_F(MigrationsTest, DefaultFileLivesInTheApplicationSupportFolder) {
    const auto previous = qgetenv("XDG_DATA_HOME");
    // The variable has to be set before the path is asked for, and it stays set until the database
    // has been created, so both find the same folder.
    qputenv("XDG_DATA_HOME", dir.filePath("xdg/data").toUtf8());
    const auto file = ZynDatabase::defaultFilePath();
    auto db = ZynDatabase::createDatabase(&reporter);
    EXPECT_FALSE(db->isOpen());  // nothing touches the file before the first statement
    EXPECT_EQ(db->filePath(), file);
    qputenv("XDG_DATA_HOME", previous);
    EXPECT_TRUE(file.endsWith("/db.sqlite"));
    EXPECT_TRUE(file.startsWith(dir.filePath("xdg/data")));
    // The folder exists by now although the file has not been opened.
    EXPECT_TRUE(QDir(QFileInfo(file).path()).exists());
}

TEST_F(MigrationsTest, AFileWithTablesButNoVersionGetsTheCleanSlate) {
    // What a start stopped between creating the schema and writing its version used to leave.
    {
        auto db = raw();
        // Run outside a transaction and without setting a version, so the file keeps user_version
        // 0, the same number a new file has.
        for (const auto& entity : schema::entitiesAt(127)) db->execute(schema::createStatement(entity));
        insertJob(*db);
        db->execute("INSERT INTO tasks (id, author_id, title, inception_at, updated_at) VALUES ('t', 'u', 'x', 'a', 'b')");
        ASSERT_EQ(db->userVersion(), 0);
    }
    auto db = makeDatabase();
    auto& sql = db->sql();
    EXPECT_EQ(sql.userVersion(), 127);
    EXPECT_TRUE(shapeOf(sql) == freshShape());
    // A file without a version keeps no jobs: the rules keep them only above version 97.
    EXPECT_EQ(count(sql, "jobs"), 0);
    EXPECT_EQ(count(sql, "tasks"), 0);
    // Version 0 first takes the route of a new file. The second breadcrumb shows that the tables
    // found there were then replaced.
    EXPECT_EQ(reporter.breadcrumbs, (QStringList{"Creating database at version 127", "Flip tables migration from 0 to 127"}));
    sql.execute("INSERT INTO tasks (id, author_id, title, inception_at, updated_at) VALUES ('t', 'u', 'x', 'a', 'b')");
    EXPECT_EQ(count(sql, "tasks"), 1);
}

// Where a forked open is stopped with SIGKILL: at the start of its n-th statement, or at its
// n-th step of SQLite's virtual machine. Every connection of the process reports to it.
struct KillPoint {
    long statements = 0;
    long steps = 0;
    // Zero turns a kill point off: the counters are raised before they are compared, so the first
    // value they can match is 1.
    long atStatement = 0;
    long atStep = 0;
};
// Global because the SQLite callbacks are registered without a context pointer. After a fork the
// child changes its own copy, so the parent's stays as it was.
KillPoint killPoint;

int countStep(void*) {
    // SIGKILL cannot be caught, so no destructor, rollback or SQLite cleanup runs, and the file
    // stays as it was at that moment.
    if (++killPoint.steps == killPoint.atStep) std::raise(SIGKILL);
    // Any other value would make SQLite interrupt the running statement.
    return 0;
}

int countStatement(unsigned, void*, void*, void*) {
    if (++killPoint.statements == killPoint.atStatement) std::raise(SIGKILL);
    return 0;
}

// Has the signature of a SQLite extension's entry point, so that SQLite can call it for each new
// connection. An interval of 1 asks for the step callback as often as SQLite can give it.
int watchConnection(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_progress_handler(db, 1, countStep, nullptr);
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, countStatement, nullptr);
    return SQLITE_OK;
}

// Runs the first open of the file in a child process stopped at the given point; returns how
// the child ended (killed, or exit status 0 when the open ran to its end before the point).
int openInChild(const QString& path, long atStatement, long atStep) {
    const pid_t child = ::fork();
    // The child leaves through _exit on both paths, which skips destructors and exit handlers.
    // Otherwise it could delete the temporary folder it shares with the parent or report test
    // results of its own. Status 2 marks an open that threw, which the caller does not accept.
    if (child == 0) {
        killPoint = KillPoint{0, 0, atStatement, atStep};
        ZynDatabase db(path);
        try {
            db.sql();
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return status;
}

// First measures a whole open in this process, then repeats it in child processes that are killed
// at chosen points. After each one a normal open has to give a complete, writable schema at
// version 127, whatever the child left behind.
TEST_F(MigrationsTest, AnOpenKilledAtAnyMomentLeavesAFileTheNextStartOpens) {
    struct Case {
        const char* name;
        bool newerBuild;  // else a new file
    };
    const Case cases[] = {{"new file", false}, {"file of a newer build", true}};
    // The entities of a complete schema, by name (the full shape is compared elsewhere).
    const auto entityNames = [](kit::SqlDatabase& db) {
        QStringList names;
        for (const auto& row : db.select("SELECT name FROM sqlite_master ORDER BY name")) names << row.text("name");
        return names;
    };
    QStringList fresh;
    {
        QTemporaryDir other;
        auto db = std::make_unique<ZynDatabase>(other.filePath(ZynDatabase::fileName));
        fresh = entityNames(db->sql());
    }
    // From here on SQLite runs watchConnection for connections opened in this process and in its
    // forked children. The cast is needed because the function takes a parameterless pointer.
    ASSERT_EQ(sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchConnection)), SQLITE_OK);
    // A fixed seed picks the same kill points again as long as an open takes the same number of
    // steps.
    std::mt19937 random(18);
    for (const auto& c : cases) {
        // How many statements and steps a whole open of this file takes.
        auto clear = [&] {
            // The rollback journal is removed as well, since an open killed before the switch to
            // WAL can leave one behind.
            for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(path() + suffix);
            if (!c.newerBuild) return;
            buildFixture(127);
            auto db = raw();
            insertJob(*db);
            db->setUserVersion(128);
        };
        clear();
        // Comes after clear(), whose raw connections are counted too and would make the open look
        // longer than it is.
        killPoint = KillPoint{};
        makeDatabase()->sql();
        const KillPoint whole = killPoint;
        // Also shows that the callbacks are really attached, as the count would stay at zero
        // without them.
        ASSERT_GT(whole.statements, 40);

        // For a new file every statement boundary (the moments between the schema's commit and
        // its version are among them), then fifteen steps anywhere in the open.
        std::vector<std::pair<long, long>> points;
        if (!c.newerBuild) {
            // Starts at 1 because 0 means no kill at a statement.
            for (long n = 1; n <= whole.statements; ++n) points.emplace_back(n, 0);
        }
        std::uniform_int_distribution<long> anyStep(1, whole.steps);
        for (int i = 0; i < 15; ++i) points.emplace_back(0, anyStep(random));

        for (const auto& [atStatement, atStep] : points) {
            SCOPED_TRACE(QStringLiteral("%1, killed at statement %2, step %3").arg(c.name).arg(atStatement).arg(atStep).toStdString());
            clear();
            const int status = openInChild(path(), atStatement, atStep);
            // Exit status 0 is accepted because an open can end before it reaches its point, for
            // example when it takes fewer steps than the measured one.
            ASSERT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
            killPoint = KillPoint{};
            auto db = makeDatabase();
            // A pointer, because the reference sql() returns has to be used after the
            // ASSERT_NO_THROW statement it is obtained in.
            kit::SqlDatabase* sql = nullptr;
            ASSERT_NO_THROW(sql = &db->sql());
            EXPECT_EQ(sql->userVersion(), 127);
            ASSERT_EQ(entityNames(*sql), fresh);
            sql->execute("INSERT INTO tasks (id, author_id, title, inception_at, updated_at) VALUES ('t', 'u', 'x', 'a', 'b')");
        }
    }
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(watchConnection));
}

// Returns the permission bits alone. A path that cannot be read gives 0, which equals neither of
// the expected modes, so it fails the check.
mode_t modeOf(const QString& path) {
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) return 0;
    return info.st_mode & 0777;
}

TEST_F(MigrationsTest, TheDatabaseAndItsFolderAreTheOwnersOnly) {
    const auto previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.filePath("xdg").toUtf8());
    const auto folder = QFileInfo(ZynDatabase::defaultFilePath()).path();
    // The second pass works on the file the first one made, after its permissions have been
    // loosened.
    for (bool earlierBuild : {false, true}) {
        SCOPED_TRACE(earlierBuild ? "tightened after an earlier build" : "created private");
        const auto file = ZynDatabase::defaultFilePath();
        if (earlierBuild) {
            // An earlier build left a 0755 folder and 0644 files.
            ::chmod(QFile::encodeName(folder).constData(), 0755);
            for (const char* suffix : {"", "-wal", "-shm"}) ::chmod(QFile::encodeName(file + suffix).constData(), 0644);
        }
        // Under this mask new folders would by default come out as 0755 and new files as 0644, so
        // the tighter modes can come only from the database code. The mask belongs to the whole
        // process and is put back afterwards.
        const mode_t previousMask = ::umask(0022);
        auto db = std::make_unique<ZynDatabase>(ZynDatabase::defaultFilePath());
        // A write is needed for the WAL files to exist. The connection stays open during the
        // checks, because closing the last one normally removes them.
        db->sql().execute(earlierBuild ? "INSERT INTO labels (title) VALUES ('second')" : "INSERT INTO labels (title) VALUES ('first')");
        ::umask(previousMask);
        EXPECT_EQ(modeOf(folder), 0700u);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            ASSERT_TRUE(QFileInfo::exists(file + suffix)) << suffix;
            EXPECT_EQ(modeOf(file + suffix), 0600u) << suffix;
        }
    }
    qputenv("XDG_DATA_HOME", previous);
}

}  // namespace
}  // namespace quillane::testing
