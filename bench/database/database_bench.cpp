/*
 * Times writing 10,000 task rows and listing their ids through ZynDatabase, and the same work
 * through the plain SQLite C API for comparison. A third benchmark measures the column conversions
 * alone, and a fourth the delay from a write to a watch's listener. Both upsert benchmarks build a
 * fresh database in a temporary directory while the timer is paused, then write and list inside
 * one transaction. makeTask supplies the rows for all four.
 */
#include "ui/quillane/database/task.h"
#include "ui/quillane/database/zyn_database.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>
#include <string>

namespace {

constexpr int taskCount = 10000;

quillane::Task makeTask(int i) {
    quillane::Task t;
    t.id = QStringLiteral("task-%1").arg(i);
    t.ownerId = QStringLiteral("user-1");
    t.authorId = QStringLiteral("user-1");
    t.title = QStringLiteral("Task number %1").arg(i);
    // The unit is microseconds, so consecutive tasks lie one millisecond apart: i = 3 gives
    // 1'700'000'000'003'000.
    t.inceptionAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000 + i * 1000);
    t.updatedAt = t.inceptionAt;
    t.isSeen = true;
    return t;
}

void namedUpsertAndList(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        // Declared before the database so that it is destroyed after it: the directory must
        // outlive the open file.
        QTemporaryDir dir;
        quillane::ZynDatabase db(dir.filePath(quillane::ZynDatabase::fileName));
        // The result is dropped. The call is made here so that whatever the first access sets up
        // happens while the timer is paused.
        db.sql();
        std::vector<quillane::Task> tasks;
        for (int i = 0; i < taskCount; ++i) tasks.push_back(makeTask(i));
        state.ResumeTiming();
        // One transaction spans all inserts and the select, as BEGIN IMMEDIATE and COMMIT do in
        // rawUpsertAndList. A commit for each row would swamp the cost being compared.
        db.sql().transaction([&] {
            for (const auto& t : tasks) db.insertRow(quillane::queries::upsertTask, t.toColumns());
            auto rows = db.select(quillane::queries::idsOfAllTasks);
            benchmark::DoNotOptimize(rows.size());
        });
    }
}
BENCHMARK(namedUpsertAndList)->Unit(benchmark::kMillisecond);

// The share of the row's own conversions: its column values alone.
void taskColumns(benchmark::State& state) {
    std::vector<quillane::Task> tasks;
    for (int i = 0; i < taskCount; ++i) tasks.push_back(makeTask(i));
    for (auto _ : state) {
        for (const auto& t : tasks) benchmark::DoNotOptimize(t.toColumns());
    }
}
BENCHMARK(taskColumns)->Unit(benchmark::kMillisecond);

// The same rows through hand-written prepared statements on the plain C API.
void rawUpsertAndList(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        {
            // ZynDatabase prepares the file, since this function creates no table itself. The
            // inner scope destroys it before the plain connection opens the same file.
            quillane::ZynDatabase schema(dir.filePath(quillane::ZynDatabase::fileName));
            schema.sql();
        }
        sqlite3* db = nullptr;
        sqlite3_open(dir.filePath(quillane::ZynDatabase::fileName).toUtf8().constData(), &db);
        std::vector<quillane::Task> tasks;
        for (int i = 0; i < taskCount; ++i) tasks.push_back(makeTask(i));
        state.ResumeTiming();
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        // Prepared once, inside the timed part, and reused for every row.
        sqlite3_prepare_v2(db,
                           "INSERT OR REPLACE INTO tasks (id, owner_id, owner_type, author_id, title, inception_at, "
                           "updated_at, is_seen) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                           -1, &insert, nullptr);
        for (const auto& t : tasks) {
            const std::string id = t.id.toStdString(), owner = t.ownerId.toStdString(), title = t.title.toStdString();
            const std::string at = quillane::converters::dateTimeToSql(t.inceptionAt).toStdString();
            const std::string updated = quillane::converters::dateTimeToSql(t.updatedAt).toStdString();
            // SQLITE_TRANSIENT makes SQLite copy the text, because a binding outlasts
            // sqlite3_reset while these strings die at the end of the round. The literal bound to
            // ?3 lives for the whole program and needs no copy.
            sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, owner.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 3, "account", -1, SQLITE_STATIC);
            // The owner serves as author too, because makeTask gives both the same id.
            sqlite3_bind_text(insert, 4, owner.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 5, title.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 6, at.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 7, updated.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int(insert, 8, 1);
            sqlite3_step(insert);
            // A statement that has been stepped must be reset before it takes new bindings. The
            // old ones stay, but the next round overwrites all eight.
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_stmt* list = nullptr;
        // Runs before COMMIT on the same connection, so it sees the rows just written. Each id is
        // copied into a string because SQLite's column pointer is valid only until the next step.
        sqlite3_prepare_v2(db, quillane::queries::idsOfAllTasks.sql, -1, &list, nullptr);
        std::vector<std::string> ids;
        while (sqlite3_step(list) == SQLITE_ROW) ids.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
        sqlite3_finalize(list);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(ids.size());
        state.PauseTiming();
        // Both statements are finalized by now; sqlite3_close refuses to close a connection that
        // still has open ones.
        sqlite3_close(db);
        state.ResumeTiming();
    }
}
BENCHMARK(rawUpsertAndList)->Unit(benchmark::kMillisecond);

// From the commit of one task write to the watch's listener holding the new list.
void watchLatency(benchmark::State& state) {
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    // All are static because the library may call this function several times, and only one
    // application object may exist.
    static int argc = 1;
    static char name[] = "database_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    quillane::ZynDatabase db(dir.filePath(quillane::ZynDatabase::fileName));
    // Declared before the subscription, whose listener writes to it by reference.
    std::size_t seen = 0;
    auto watch = db.watch<std::size_t>(quillane::queries::idsOfAllTasks, {}, {},
                                       [](const std::vector<kit::SqlRow>& rows) { return rows.size(); });
    auto subscription = watch.listen([&](std::size_t n) { seen = n; });
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : state) {
        // Each round writes a new id, so the list grows by one: the first writes task-0, i becomes
        // 1, and the wait ends when the listener has seen 1. A repeated id would leave the count
        // unchanged and the wait would not end.
        db.insertRow(quillane::queries::upsertTask, makeTask(i++).toColumns());
        while (seen != static_cast<std::size_t>(i)) QCoreApplication::processEvents();
    }
}
BENCHMARK(watchLatency)->Unit(benchmark::kMicrosecond);

}  // namespace
