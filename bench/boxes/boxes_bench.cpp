// A first catch-up of a 100,000-task inbox (a snapshot, then 2,000 taskAdded/taskRearranged)
// through the batched box handler into a db.sqlite file, beside a reference that runs the same
// position steps on a plain std::vector (a list copy per event, one hash lookup per updated
// position) and writes the final rows with raw prepared sqlite3 in one transaction. And 1,000
// taskAdded at index 0 into a 10,000-task box one by one through the handler, beside raw sqlite3
// doing the same UPDATEs. The batched run reports its peak RSS growth.
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/boxes/box_event_handler.h"
#include "ui/quillane/database/zyn_database.h"

#include "bench/support/process_memory.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <random>

namespace {

using namespace quillane;

// Compares the box event handler with hand-written work of the same shape, in two pairs. The first
// pair replays one list of events from firstCatchUp: the handler takes it in a single call, the
// reference applies it in memory and stores only the final rows. The second pair starts from the
// box that seedSmallBox stores and adds tasks at index 0, one transaction per event on the raw
// side. Each pass works on a database in a fresh temporary directory, prepared while the timer is
// paused. Sequence ids start at 1 with the snapshot and rise by one per event.
constexpr int kInbox = 100'000;
constexpr int kLiveEvents = 2'000;
constexpr int kSmallBox = 10'000;
constexpr int kTopInserts = 1'000;

// Pads to six digits, so 42 becomes "task-000042". The highest number used, 101,998, still fits,
// which keeps all ids the same length.
QString taskId(int i) { return QStringLiteral("task-%1").arg(i, 6, 10, QLatin1Char('0')); }

// The snapshot, then taskAdded of new tasks and taskRearranged of existing ones at random
// indexes, in alternation; the same list for every run.
std::vector<BoxEvent> firstCatchUp() {
    std::vector<TaskInBox> tasks;
    tasks.reserve(kInbox);
    for (int i = 0; i < kInbox; ++i) tasks.push_back({taskId(i), QStringLiteral("implicit_system_rule"), double(i)});
    std::vector<BoxEvent> events;
    events.emplace_back(BoxEvent::Snapshot{std::move(tasks)}, QStringLiteral("inbox"), 1);
    // The fixed seed makes the indexes repeat from call to call, so both catch-up benchmarks get
    // the same work.
    std::mt19937 random(7);
    int size = kInbox;
    for (int i = 0; i < kLiveEvents; ++i) {
        // The snapshot holds sequence id 1, so live events run from 2 to 2,001.
        const std::int64_t sequence = i + 2;
        if (i % 2 == 0) {
            // The upper bound is inclusive: an index equal to size appends at the end. The new ids
            // start at kInbox and so never meet one from the snapshot.
            const auto index = std::uniform_int_distribution<int>(0, size)(random);
            events.emplace_back(BoxEvent::TaskAdded{taskId(kInbox + i), QStringLiteral("explicit_user_action"), index}, QStringLiteral("inbox"), sequence);
            ++size;
        } else {
            // Picks only among the snapshot's tasks, none of which is ever removed, so the task to
            // move is sure to exist. The index stops at size - 1 because a move does not lengthen
            // the list.
            const auto task = std::uniform_int_distribution<int>(0, kInbox - 1)(random);
            const auto index = std::uniform_int_distribution<int>(0, size - 1)(random);
            events.emplace_back(BoxEvent::TaskRearranged{taskId(task), index}, QStringLiteral("inbox"), sequence);
        }
    }
    return events;
}

// SQLITE_ROW and SQLITE_DONE are what a successful sqlite3_step returns, so they pass beside
// SQLITE_OK. Anything else throws with the connection's last message.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

void exec(sqlite3* db, const char* sql) { check(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), db); }

// A db.sqlite with the schema, closed again, for raw sqlite3 to open.
QString freshDatabaseFile(const QTemporaryDir& dir) {
    const QString path = dir.filePath(ZynDatabase::fileName);
    ZynDatabase(path).sql();
    return path;
}

void BM_BatchedFirstCatchUp(benchmark::State& state) {
    const auto events = firstCatchUp();
    long growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        ZynDatabase database(dir.filePath(ZynDatabase::fileName));
        database.sql();
        // The handler consumes its events, so each pass gets a copy, made while the timer is
        // paused and before the first memory reading.
        auto copy = events;
        const long before = bench::peakRssKb();
        state.ResumeTiming();
        // Making the handler is timed along with its run. It receives the whole list in one call,
        // which lets it treat the catch-up as a batch.
        auto handler = kit::runPostedUntilDone(batchedBoxEventHandlerFactory(&database)(), 600'000);
        kit::runPostedUntilDone(handler->call(std::move(copy)), 600'000);
        state.PauseTiming();
        growth = std::max(growth, bench::peakRssKb() - before);
        state.ResumeTiming();
    }
    state.counters["peakRssGrowthMB"] = double(growth) / 1024.0;
}

// The handler's position steps on a plain vector, then the final rows in one raw transaction.
void BM_ReferenceFirstCatchUp(benchmark::State& state) {
    const auto events = firstCatchUp();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = freshDatabaseFile(dir);
        state.ResumeTiming();
        std::vector<QString> order;
        QHash<QString, double> positions;
        QHash<QString, QString> reasons;
        std::int64_t sequence = 0;
        for (const auto& event : events) {
            // Dereferenced without a test: firstCatchUp gives each event a sequence id. After the
            // loop the variable holds the last one, 2,001.
            sequence = *event.sequenceId();
            if (const auto* snapshot = event.as<BoxEvent::Snapshot>()) {
                order.clear();
                positions.clear();
                reasons.clear();
                for (const auto& t : snapshot->tasks) {
                    order.push_back(t.taskId);
                    positions.insert(t.taskId, t.position);
                    reasons.insert(t.taskId, t.reasonInBox);
                }
                continue;
            }
            // The copy per event is part of the work being compared; editing order in place would
            // make the reference cheaper than the steps it mirrors.
            std::vector<QString> list = order;
            QString moved;
            std::int64_t target = 0;
            if (const auto* added = event.as<BoxEvent::TaskAdded>()) {
                moved = added->taskId;
                target = added->position;
                // A task already known keeps its first reason; only a new one gets the reason from
                // the event.
                if (!reasons.contains(moved)) reasons.insert(moved, added->reasonInBox);
            } else if (const auto* rearranged = event.as<BoxEvent::TaskRearranged>()) {
                moved = rearranged->taskId;
                target = rearranged->position;
            }
            const auto at = std::find(list.begin(), list.end(), moved);
            // A task not in the list counts as coming from just past the end, so the renumbering
            // below reaches to the last element.
            std::size_t from = list.size();
            if (at != list.end()) {
                from = std::size_t(at - list.begin());
                list.erase(at);
            }
            // Taken after the erase and capped at the list's length, so a target past the end
            // appends.
            const auto to = std::size_t(std::min<std::int64_t>(target, std::int64_t(list.size())));
            list.insert(list.begin() + std::ptrdiff_t(to), moved);
            // Only positions between the old and the new place change. Moving D to index 1 in A B
            // C D gives A D B C, with from 3 and to 1, so 1 to 3 are rewritten and A keeps 0. A
            // new task at index 0 renumbers the whole list.
            const std::size_t lo = std::min(from, to);
            const std::size_t hi = std::min(std::max(from, to), list.size() - 1);
            for (std::size_t k = lo; k <= hi; ++k) positions[list[k]] = double(k);
            order = std::move(list);
        }
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db);
        // One transaction around all rows; otherwise SQLite would commit each INSERT by itself,
        // and about 101,000 commits would drown the rest.
        exec(db, "BEGIN");
        sqlite3_stmt* box = nullptr;
        check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO boxes (id, sequence_id) VALUES ('inbox', ?1)", -1, &box, nullptr), db);
        sqlite3_bind_int64(box, 1, sequence);
        check(sqlite3_step(box), db);
        sqlite3_finalize(box);
        sqlite3_stmt* link = nullptr;
        check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO boxes_tasks (box_id, task_id, reason_in_box, position) VALUES ('inbox', ?1, ?2, ?3)",
                                 -1, &link, nullptr),
              db);
        for (const auto& id : order) {
            const QByteArray task = id.toUtf8();
            const QByteArray reason = reasons.value(id).toUtf8();
            // SQLITE_TRANSIENT makes SQLite copy the text, so the binding does not depend on the
            // byte arrays of this loop pass.
            sqlite3_bind_text(link, 1, task.constData(), int(task.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(link, 2, reason.constData(), int(reason.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(link, 3, positions.value(id));
            check(sqlite3_step(link), db);
            // A statement that has been stepped must be reset before it takes new bindings for the
            // next row.
            sqlite3_reset(link);
        }
        // Statements have to be finalized before sqlite3_close, which refuses to close a
        // connection that still has some.
        sqlite3_finalize(link);
        exec(db, "COMMIT");
        sqlite3_close(db);
    }
}

// A stored box of 10,000 tasks at sequence id 1.
void seedSmallBox(ZynDatabase& database) {
    BoxEventHandler handler(std::make_shared<ZynDatabaseBoxesRepository>(database));
    std::vector<TaskInBox> tasks;
    for (int i = 0; i < kSmallBox; ++i) tasks.push_back({taskId(i), QStringLiteral("implicit_system_rule"), double(i)});
    kit::runPostedUntilDone(handler.call(BoxEvent(BoxEvent::Snapshot{std::move(tasks)}, QStringLiteral("inbox"), 1)), 600'000);
}

void BM_HandlerAddsAtTheTopOneByOne(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        ZynDatabase database(dir.filePath(ZynDatabase::fileName));
        seedSmallBox(database);
        BoxEventHandler handler(std::make_shared<ZynDatabaseBoxesRepository>(database));
        state.ResumeTiming();
        // Each call is waited for before the next starts, so nothing can be batched across events.
        // Index 0 is the costliest place, as every stored task moves down by one. The ids continue
        // after the seeded ones, and the sequence ids run from 2 to 1,001.
        for (int i = 0; i < kTopInserts; ++i) {
            BoxEvent event(BoxEvent::TaskAdded{taskId(kSmallBox + i), QStringLiteral("explicit_user_action"), 0}, QStringLiteral("inbox"), i + 2);
            kit::runPostedUntilDone(handler.call(std::move(event)), 600'000);
        }
    }
}

// What the handler writes per event, as raw statements: every shifted position, the new link
// and the box's sequence id, in one transaction per event.
void BM_RawAddsAtTheTopOneByOne(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(ZynDatabase::fileName);
        {
            ZynDatabase database(path);
            seedSmallBox(database);
        }
        sqlite3* db = nullptr;
        check(sqlite3_open(path.toUtf8().constData(), &db), db);
        sqlite3_stmt *read = nullptr, *shift = nullptr, *insert = nullptr, *box = nullptr;
        // The four statements are prepared once, outside the timed part, and reused for all
        // inserts, so the loop pays for running them and not for parsing SQL.
        check(sqlite3_prepare_v2(db, "SELECT task_id, position FROM boxes_tasks WHERE box_id = 'inbox' ORDER BY position", -1, &read, nullptr), db);
        check(sqlite3_prepare_v2(db, "UPDATE boxes_tasks SET position = ?1 WHERE box_id = 'inbox' AND task_id = ?2", -1, &shift, nullptr), db);
        check(sqlite3_prepare_v2(db, "INSERT INTO boxes_tasks (box_id, task_id, reason_in_box, position) VALUES ('inbox', ?1, 'explicit_user_action', 0)",
                                 -1, &insert, nullptr),
              db);
        check(sqlite3_prepare_v2(db, "UPDATE boxes SET sequence_id = ?1 WHERE id = 'inbox'", -1, &box, nullptr), db);
        state.ResumeTiming();
        for (int i = 0; i < kTopInserts; ++i) {
            // All rows are read and the SELECT reset before the first UPDATE, so no row changes
            // under an open cursor on the same table. The list grows from 10,000 rows to 10,999,
            // about 10.5 million updates in all.
            std::vector<std::pair<std::string, double>> rows;
            while (sqlite3_step(read) == SQLITE_ROW) {
                // The copy into a std::string is needed: the pointer from sqlite3_column_text is
                // valid only until the next step or reset.
                rows.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(read, 0)), sqlite3_column_double(read, 1));
            }
            sqlite3_reset(read);
            exec(db, "BEGIN");
            for (const auto& [task, position] : rows) {
                // Moves each task down by one, 0 to 1 and 9,999 to 10,000, which leaves position 0
                // free for the INSERT, where that position is written into the SQL.
                sqlite3_bind_double(shift, 1, position + 1);
                // SQLITE_STATIC makes no copy; that holds because rows, and id below, outlive the
                // step that reads them.
                sqlite3_bind_text(shift, 2, task.c_str(), int(task.size()), SQLITE_STATIC);
                check(sqlite3_step(shift), db);
                sqlite3_reset(shift);
            }
            const QByteArray id = taskId(kSmallBox + i).toUtf8();
            sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_STATIC);
            check(sqlite3_step(insert), db);
            sqlite3_reset(insert);
            // Follows the numbering of the handler's run: the first insert stores 2, the last
            // 1,001.
            sqlite3_bind_int64(box, 1, i + 2);
            check(sqlite3_step(box), db);
            sqlite3_reset(box);
            exec(db, "COMMIT");
        }
        state.PauseTiming();
        sqlite3_finalize(read);
        sqlite3_finalize(shift);
        sqlite3_finalize(insert);
        sqlite3_finalize(box);
        sqlite3_close(db);
        state.ResumeTiming();
    }
}

// A single iteration each, since one pass already covers thousands of events or inserts and needs
// a database of its own.
BENCHMARK(BM_BatchedFirstCatchUp)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReferenceFirstCatchUp)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HandlerAddsAtTheTopOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RawAddsAtTheTopOneByOne)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
