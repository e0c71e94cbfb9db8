// The task model under load.
//   WriteToWindow  a server engine with 10,000 tasks in its db.sqlite file; a window engine on
//                  the in-process relay watches 500 of them through its live task list; each
//                  iteration is one `updateTask` in the server until the window's list shows
//                  the new title. Beside it, in the same run: the relay's bare round trip and a
//                  raw sqlite3 UPDATE of the same file (counters bare_us, raw_update_us and
//                  ratio = write / (bare + raw); the goal is a ratio of at most 3).
//   CacheMemory    the server's resident memory growth after reading 100,000 task rows by id
//                  (the repository's cache keeps every row), per task, beside the row's
//                  compact JSON (ratio; the goal is at most 2).
#include "bench/support/in_process_bare_relay.h"
#include "bench/support/relay_engine.h"
#include "kit/async/wait.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/delta_documents/ipc_delta_documents_repository.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/messages/messages_repository.h"
#include "ui/quillane/business_logic/source_apps/source_apps_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/ipc_tasks_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/task_repository_with_events.h"
#include "ui/quillane/business_logic/tasks/repositories/zyn_database_tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_item_models_by_ids_use_case.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/tests/in_process_relay.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <memory>

namespace {

using namespace quillane;

// The watched tasks are spread evenly over the stored ones, 10000 / 500 = every 20th. The count
// must divide evenly, and the step must stay above 1, because the raw update takes the row right
// after a watched one.
constexpr int kStoredTasks = 10000;
constexpr int kWatchedTasks = 500;
constexpr int kCachedTasks = 100000;
// Bounds two waits of an iteration separately: one for the write to finish in the server, one for
// the window to show it.
constexpr int kShowTimeoutMs = 5000;

// QCoreApplication keeps references to argc and argv, so both are static like the object itself.
// The first benchmark to call this builds the application, and later calls get the same one.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "task_model_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Pads the index to twelve digits, so 20 ends in 000000000020. Storing, watching and reading all
// derive ids here, so an index is enough to find a row again.
QString taskId(int i) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }

// The same index gives the same task each time, which lets the memory benchmark rebuild a stored
// row to size its JSON. Index 5 gets sequence id 6 and an inception time 5 ms after that of index
// 0.
Task makeTask(int i) {
    Task t;
    t.id = taskId(i);
    t.ownerId = QStringLiteral("7d3c1a52-0b8e-4d6f-9a41-2c5e8f1b3a90");
    t.authorId = t.ownerId;
    t.title = QStringLiteral("Task number %1").arg(i);
    t.inceptionAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000 + std::int64_t(i) * 1000);
    t.updatedAt = t.inceptionAt;
    t.sequenceId = i + 1;
    t.isSeen = true;
    t.subscribed = true;
    t.hasCompleteAccessInformation = true;
    return t;
}

void storeTasks(ZynDatabase& database, int count) {
    // One transaction around all the inserts; otherwise SQLite would commit each row on its own,
    // and setup would take far longer.
    database.sql().transaction([&] {
        for (int i = 0; i < count; ++i) database.insertRow(queries::upsertTask, makeTask(i).toColumns());
    });
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The server engine (database, repositories and their IPC handlers) and one window engine with
// the repositories a live task list reads, over the in-process relay.
struct ServerAndWindow {
    // Declared first and so destroyed last: the directory is removed only after the database
    // inside it is gone.
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    testing::InProcessRelay relay;
    kit::EngineInstance serverEngine, windowEngine;
    // The initialiser calls attach(), which uses the relay and the engine, so both must be
    // declared above this line.
    EngineContext& server = attach(serverEngine, true);
    EngineContext& window = attach(windowEngine, false);
    // The benchmark writes through this same object that tasksHandler hands to the window's
    // requests.
    std::shared_ptr<TaskRepositoryWithEvents> tasks =
        std::make_shared<TaskRepositoryWithEvents>(std::make_shared<ZynDatabaseTasksRepository>(&database));
    std::shared_ptr<DocumentsRepository> documents = std::make_shared<ZynDatabaseDocumentsRepository>(&database);
    std::shared_ptr<MessagesRepository> messages = std::make_shared<ZynDatabaseMessagesRepository>(&database);
    std::shared_ptr<SourceAppsRepository> sourceApps = std::make_shared<ZynDatabaseSourceAppsRepository>(&database);
    std::shared_ptr<DeltaDocumentsRepository> deltaDocuments = std::make_shared<ZynDatabaseDeltaDocumentsRepository>(&database);
    // The handlers' lambdas capture `this`, so the struct must stay where it was built. Declared
    // after the repositories, the handlers are destroyed before them.
    IpcTasksRepositoryHandler tasksHandler{server, [this] { return std::static_pointer_cast<TasksRepository>(tasks); }};
    // The four handlers have different types, and shared_ptr<void> keeps each alive with its own
    // deleter. Nothing reads the array; it only holds them.
    std::shared_ptr<void> handlers[4] = {std::make_shared<IpcDocumentsRepositoryHandler>(server, [this] { return documents; }),
                                         std::make_shared<IpcMessagesRepositoryHandler>(server, [this] { return messages; }),
                                         serveSourceAppsRepository(server, [this] { return sourceApps; }),
                                         serveDeltaDocumentsRepository(server, [this] { return deltaDocuments; })};

    EngineContext& attach(kit::EngineInstance& engine, bool isServer) { return bench::attachToRelay(relay, engine, isServer); }

    // Each repository is built on the window's context, so the list reads over IPC and not from
    // the database object directly.
    WatchTaskItemModelsByIdsUseCase windowModels() {
        return WatchTaskItemModelsByIdsUseCase(std::make_shared<IpcDocumentsRepository>(window), std::make_shared<IpcTasksRepository>(window),
                                               std::make_shared<IpcMessagesRepository>(window),
                                               std::make_shared<IpcSourceAppsRepository>(window),
                                               std::make_shared<IpcDeltaDocumentsRepository>(window));
    }
};

// Runs posted work and events until `done` holds; false when the time ran out.
template <class F>
bool runUntil(F done, int timeoutMs) {
    // The condition is tested before the clock, so one that already holds returns true without
    // running any events. The loop never sleeps, which keeps a sleep interval out of the measured
    // latency.
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (secondsSince(start) * 1000 > timeoutMs) return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

void BM_WriteToWindow(benchmark::State& state) {
    application();
    ServerAndWindow engines;
    storeTasks(engines.database, kStoredTasks);
    QStringList watched;
    for (int i = 0; i < kWatchedTasks; ++i) watched << taskId(i * (kStoredTasks / kWatchedTasks));
    std::vector<TaskItemModel> shown;
    // Each emission replaces the whole list, and the waits below poll that copy.
    auto subscription = engines.windowModels().call(watched).listen([&](const std::vector<TaskItemModel>& models) { shown = models; });
    if (!runUntil([&] { return int(shown.size()) == kWatchedTasks; }, 60000)) return state.SkipWithError("the window's list did not start");

    bench::InProcessBareRelay bare;
    sqlite3* raw = nullptr;
    // A second connection to the engine's file. Without SQLITE_OPEN_CREATE a missing file is an
    // error, not a new empty database.
    if (sqlite3_open_v2(engines.dir.filePath(ZynDatabase::fileName).toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        return state.SkipWithError("the database file did not open");
    }
    // Waits up to 5 s for a lock held by the engine's connection instead of failing at once with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(raw, "UPDATE tasks SET title = ?1 WHERE id = ?2", -1, &update, nullptr);

    double writeSeconds = 0, bareSeconds = 0, rawSeconds = 0;
    std::int64_t n = 0;
    for (auto _ : state) {
        const int slot = int(n % kWatchedTasks);
        // The number keeps growing while the slots wrap around: write 500 returns to slot 0 as
        // "Edited 500", so the earlier "Edited 0" can't satisfy the wait.
        const QString title = QStringLiteral("Edited %1").arg(n++);
        TaskRowUpdate change;
        change.title = title;
        const auto start = std::chrono::steady_clock::now();
        kit::runPostedUntilDone(engines.tasks->updateTask(watched[slot], change), kShowTimeoutMs);
        // The size is checked first because it guards the index. The comparison relies on the list
        // keeping the order of the watched ids.
        if (!runUntil([&] { return int(shown.size()) == kWatchedTasks && shown[slot].title == title; }, kShowTimeoutMs)) {
            return state.SkipWithError("the window did not show the write");
        }
        // Taken before the relay and raw measurements, so neither counts towards the iteration's
        // time.
        const double write = secondsSince(start);
        state.SetIterationTime(write);
        writeSeconds += write;

        const auto bareStart = std::chrono::steady_clock::now();
        bare.roundTrip();
        bareSeconds += secondsSince(bareStart);

        const QByteArray rawTitle = title.toUtf8() + " (raw)";
        // An unwatched row beside the watched one.
        const QByteArray rawId = taskId(slot * (kStoredTasks / kWatchedTasks) + 1).toUtf8();
        const auto rawStart = std::chrono::steady_clock::now();
        // SQLITE_STATIC makes SQLite use the buffers without copying, so both byte arrays must
        // outlive the step.
        sqlite3_bind_text(update, 1, rawTitle.constData(), int(rawTitle.size()), SQLITE_STATIC);
        sqlite3_bind_text(update, 2, rawId.constData(), int(rawId.size()), SQLITE_STATIC);
        if (sqlite3_step(update) != SQLITE_DONE) return state.SkipWithError(sqlite3_errmsg(raw));
        // The statement has to be reset before the next iteration can bind to it again.
        sqlite3_reset(update);
        rawSeconds += secondsSince(rawStart);
    }
    sqlite3_finalize(update);
    sqlite3_close(raw);
    subscription.cancel();
    const double trips = double(state.iterations());
    state.counters["write_us"] = writeSeconds / trips * 1e6;
    state.counters["bare_us"] = bareSeconds / trips * 1e6;
    state.counters["raw_update_us"] = rawSeconds / trips * 1e6;
    // Uses totals, since the iteration count cancels out. A write of 300 µs beside 50 µs bare and
    // 70 µs raw gives 2.5.
    state.counters["ratio"] = writeSeconds / (bareSeconds + rawSeconds);
}
BENCHMARK(BM_WriteToWindow)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Resident memory of this process, in bytes.
double residentBytes() {
    // The first two fields are total and resident size in pages, hence the page size factor. If
    // the file can't be read, the result is 0.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

void BM_CacheMemory(benchmark::State& state) {
    application();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        ZynDatabase database(dir.filePath(ZynDatabase::fileName));
        storeTasks(database, kCachedTasks);
        auto tasks = std::make_shared<TaskRepositoryWithEvents>(std::make_shared<ZynDatabaseTasksRepository>(&database));
        double jsonBytes = 0;
        for (int i = 0; i < kCachedTasks; ++i) jsonBytes += double(kit::dumpJsonText(makeTask(i).toJson()).toUtf8().size());
        // Reading warms SQLite's page cache too; a first pass over another repository takes that
        // share out of the growth measured below.
        {
            auto warm = std::make_shared<ZynDatabaseTasksRepository>(&database);
            for (int i = 0; i < kCachedTasks; ++i) benchmark::DoNotOptimize(kit::runPostedUntilDone(warm->getTaskById(taskId(i))));
        }
        // Read after the warm-up repository is released; whatever stays resident from here to the
        // second reading counts as growth.
        const double before = residentBytes();
        state.ResumeTiming();
        for (int i = 0; i < kCachedTasks; ++i) {
            auto row = kit::runPostedUntilDone(tasks->getTaskById(taskId(i)));
            // A missing row ends the run, since it would add nothing to the cache and make the
            // figure per task too low.
            if (!row) return state.SkipWithError("a stored task was not found");
        }
        state.PauseTiming();
        const double growth = residentBytes() - before;
        state.counters["bytes_per_task"] = growth / kCachedTasks;
        state.counters["json_bytes_per_task"] = jsonBytes / kCachedTasks;
        state.counters["ratio"] = growth / jsonBytes;
        // The library expects the timer to be running when an iteration ends.
        state.ResumeTiming();
    }
}
// A single iteration, because a second could reuse heap freed by the first and show less growth.
BENCHMARK(BM_CacheMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
