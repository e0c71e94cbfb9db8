// Applying incoming task-shaped events through the generic sync engine (gap checks, one
// transaction per 500-event window) against inserting the same rows with raw prepared sqlite3
// statements, in the same run and on the same kind of database file; and the send path: 1,000
// events queued through the engine into the persistent job queue and drained against the
// stand-in backend on 127.0.0.1, in events per second.
#include "devserver/testing/dev_server_process.h"
#include "kit/async/wait.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"
#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/tasks_channel_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace quillane;

// The smallest event the engine template accepts here. It has no timestamp, so the sequence number
// is the only ordering it carries. fromJson reads sequenceId as a plain integer, which fits
// because makeEvents gives each event a number.
struct BenchEvent {
    QString uuid;
    std::optional<std::int64_t> seq;
    QString title;

    QString id() const { return uuid; }
    std::optional<std::int64_t> sequenceId() const { return seq; }
    std::optional<zyn::UtcDateTime> timestamp() const { return std::nullopt; }
    static QString baseName() { return QStringLiteral("TaskEvent"); }
    kit::Json toJson() const { return kit::Json{{"id", uuid}, {"sequenceId", seq}, {"title", title}}; }
    static BenchEvent fromJson(const kit::Json& j) { return {j["id"].get<QString>(), j["sequenceId"].get<std::int64_t>(), j["title"].get<QString>()}; }
    QString toString() const { return uuid; }
    friend bool operator==(const BenchEvent&, const BenchEvent&) = default;
};

// Must stay a multiple of kWindow: both apply benchmarks take start + kWindow without clamping, so
// a remainder would read past the end of the events. 10,000 / 500 gives 20 windows.
constexpr int kEvents = 10'000;
constexpr int kWindow = 500;

// Five rounds over 2,000 tasks, so each task's sequence runs 1 to 5 without a gap or a duplicate.
// For example i = 4321 gives task-321 with sequence 4321 / 2000 + 1 = 3 and "Title 4321". A window
// of 500 never holds the same task twice.
std::vector<BenchEvent> makeEvents() {
    std::vector<BenchEvent> events;
    for (int i = 0; i < kEvents; ++i) {
        const int task = i % 2000;
        events.push_back({QStringLiteral("task-%1").arg(task), i / 2000 + 1, QStringLiteral("Title %1").arg(i)});
    }
    return events;
}

// Keeps the network out of the apply benchmark: the watch never emits and a request for events
// answers with an empty list, so events reach the engine only through handleEvents.
class QuietService final : public EventSourcingService<BenchEvent> {
public:
    QCoro::Task<> join() override { co_return; }
    QCoro::Task<> leave() override { co_return; }
    kit::Stream<BenchEvent> watchEvents() override { return kit::Stream<BenchEvent>::never(); }
    QCoro::Task<EventResponse> sendEvent(BenchEvent, QString, std::optional<std::chrono::milliseconds>) override {
        co_return EventResponse::success();
    }
    QCoro::Task<std::vector<BenchEvent>> requestEvents(std::vector<EventReference>, bool) override {
        co_return std::vector<BenchEvent>{};
    }
};

// Discards whatever is reported, so reporting costs next to nothing in the timings; an error that
// arrives only here leaves no trace in the results.
class NoReporting final : public ErrorReportingService {
public:
    QCoro::Task<> init() override { co_return; }
    QCoro::Task<> setUserIdentifier(QString) override { co_return; }
    QCoro::Task<> clearUserIdentifier() override { co_return; }
    QCoro::Task<> setContext(QString, kit::Json) override { co_return; }
    QCoro::Task<> addBreadcrumb(Breadcrumb) override { co_return; }
    QCoro::Task<> logException(std::exception_ptr, QString, QStringList) override { co_return; }
    QCoro::Task<> logWarning(QString, QStringList) override { co_return; }
};

// sequence_id may be null because the send path stores a row before the server has numbered it.
const char* kCreate = "CREATE TABLE bench_tasks (id TEXT PRIMARY KEY, title TEXT NOT NULL, sequence_id INTEGER)";
// A conflict on id replaces the whole row, so the five events of a task leave one row and 10,000
// events end as 2,000 rows. The engine's handlers and the raw statement both rely on the order id,
// title, sequence id.
const char* kUpsert = "INSERT OR REPLACE INTO bench_tasks (id, title, sequence_id) VALUES (?1, ?2, ?3)";

void BM_SyncEngineApply(benchmark::State& state) {
    const auto events = makeEvents();
    // Set on the root logger and not restored, so it also holds for the benchmarks that run later
    // in this process.
    zyn::LoggerRegistry::current().root().setLevel(zyn::Level::OFF);
    for (auto _ : state) {
        state.PauseTiming();
        // Each iteration gets a new directory, database and engine, because the same events would
        // otherwise meet rows and sequence numbers left by the last pass. Declared first, the
        // directory is removed last, after the engine and the database in it are gone.
        QTemporaryDir dir;
        ZynDatabase database(dir.filePath(ZynDatabase::fileName));
        database.sql().execute(QString::fromLatin1(kCreate));
        SyncEngineParts<BenchEvent> parts;
        parts.database = &database;
        parts.errorReporting = std::make_shared<NoReporting>();
        parts.checker = std::make_shared<EventConsistencyChecker>();
        parts.defaultUpdater = [](const BenchEvent& e) { return e; };
        // Dereferences seq without a check, which holds for events from makeEvents. The body never
        // suspends, so the reference to the event stays valid throughout.
        parts.eventHandler = [&database](const BenchEvent& e) -> QCoro::Task<> {
            database.sql().execute(QString::fromLatin1(kUpsert), {e.uuid, e.title, *e.seq});
            co_return;
        };
        parts.name = QStringLiteral("TaskEvent");
        // Copies parts.checker, so the checker has to be set before this line; the engine and the
        // deleter then share one.
        parts.deleter = std::make_shared<ResourceDeleter>(parts.checker);
        parts.service = std::make_shared<QuietService>();
        ZynSyncEngine<BenchEvent> engine(std::move(parts));
        state.ResumeTiming();
        for (int start = 0; start < kEvents; start += kWindow) {
            // Each window is run to its end before the next begins, which keeps a task's sequence
            // numbers in order. Copying the 500 events is part of the measured time.
            kit::runPostedUntilDone(engine.handleEvents(
                std::vector<BenchEvent>(events.begin() + start, events.begin() + start + kWindow)));
        }
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_RawSqliteInsert(benchmark::State& state) {
    const auto events = makeEvents();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        sqlite3* db = nullptr;
        sqlite3_open(dir.filePath(QStringLiteral("raw.sqlite")).toUtf8().constData(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db, kCreate, nullptr, nullptr, nullptr);
        sqlite3_stmt* stmt = nullptr;
        // The table must exist by now, since SQLite compiles the statement against the schema. It
        // is prepared once and reused for all 10,000 rows.
        sqlite3_prepare_v2(db, kUpsert, -1, &stmt, nullptr);
        state.ResumeTiming();
        for (int start = 0; start < kEvents; start += kWindow) {
            // Takes the write lock at the start; one commit then covers 500 rows, matching the
            // engine's window.
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (int i = start; i < start + kWindow; ++i) {
                const auto id = events[i].uuid.toUtf8();
                const auto title = events[i].title.toUtf8();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, as id and title die at the end of
                // this pass. The length is in UTF-8 bytes, not characters.
                sqlite3_bind_text(stmt, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(stmt, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(stmt, 3, *events[i].seq);
                sqlite3_step(stmt);
                // A stepped statement must be reset before it can be bound again. The old bindings
                // survive a reset, but all three are overwritten each time.
                sqlite3_reset(stmt);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        state.PauseTiming();
        // The statement goes first: sqlite3_close refuses to close a connection that still has
        // unfinalized statements.
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

constexpr int kSentEvents = 1'000;

// The send benchmark's measure of progress: it polls this count up to 1,000 while queuing and down
// to 0 while draining.
std::size_t storedJobs(ZynDatabase& database) {
    return database.sql().select(QStringLiteral("SELECT id FROM jobs")).size();
}

// Runs the event loop (the socket's traffic and the queue's work) until `done`, bounded.
template <class Pred>
bool runUntil(Pred done, std::chrono::seconds bound = std::chrono::seconds(120)) {
    QDeadlineTimer deadline(bound);
    while (!done() && !deadline.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked once more, so a condition met during the last pass counts even if the deadline has
    // expired.
    return done();
}

// Server, database, queue and engine are set up once and shared by all iterations, so rows
// accumulate while the jobs table returns to empty each time. An event goes from sendEvent to a
// stored job, then through the woken queue and the service's socket to the server, whose sequence
// id finally lands on the row.
void BM_SendPathAgainstStandIn(benchmark::State& state) {
    using quillane::testing::TestEvent;
    using quillane::testing::TasksTestService;
    zyn::LoggerRegistry::current().root().setLevel(zyn::Level::OFF);
    devserver::testing::DevServerProcess server;
    if (!server.start()) {
        state.SkipWithError(server.errorString().toStdString().c_str());
        return;
    }
    const auto user = server.mintToken(QStringLiteral("bench@example.com"));
    QTemporaryDir dir;
    ZynDatabase database(dir.filePath(ZynDatabase::fileName));
    database.sql().execute(QString::fromLatin1(kCreate));
    auto errors = std::make_shared<NoReporting>();
    QUrl endpoint(server.baseUrl());
    endpoint.setScheme(QStringLiteral("ws"));
    // The lambda reads user by reference whenever parameters are asked for, so user has to outlive
    // the socket.
    auto socket = std::make_shared<PhoenixQuillaneUserSocket>(endpoint, [&] {
        QuillaneUserSocketParams params;
        params.token = user->token;
        return params;
    }, errors);
    auto tasks = std::make_shared<TasksTestService>(*socket, user->userId, errors);
    kit::testing::awaitNetwork(socket->connect());

    SendEventJobReviver reviver;
    RecoveringPersistentJobQueue queue(JobReviver({reviver.asFunction()}), std::make_shared<ZynDatabaseJobPersistence>(database),
                                       [&state](std::exception_ptr e, QString) {
                                           state.SkipWithError(kit::describeException(e).toStdString().c_str());
                                       });
    auto debugLog = std::make_shared<AddDebugLogEntryUseCase>(std::make_shared<ZynDebugLogRepository>());
    SyncEngineParts<TestEvent> parts;
    parts.debugLog = debugLog;
    parts.database = &database;
    parts.errorReporting = errors;
    parts.checker = std::make_shared<EventConsistencyChecker>();
    parts.defaultUpdater = [](const TestEvent& e) { return e; };
    // An event is written in two steps: first the row with its title and a null sequence id, then,
    // when an event carrying only the sequence id arrives, an update that leaves the title alone.
    // Running the upsert after the update would wipe the number again.
    parts.eventHandler = [&database](const TestEvent& e) -> QCoro::Task<> {
        if (e.sequenceIdOnly) {
            database.sql().execute(QStringLiteral("UPDATE bench_tasks SET sequence_id = ?2 WHERE id = ?1"), {e.uuid, *e.seq});
        } else {
            database.sql().execute(QString::fromLatin1(kUpsert), {e.uuid, e.title, kit::sqlNull()});
        }
        co_return;
    };
    parts.jobQueue = &queue;
    parts.name = QStringLiteral("TestEvent");
    // Kept in a variable of its own because parts is moved into the engine, and the reviver below
    // needs the same deleter.
    auto deleter = std::make_shared<ResourceDeleter>(parts.checker);
    parts.deleter = deleter;
    parts.service = tasks;
    parts.socket = socket;
    ZynSyncEngine<TestEvent> engine(std::move(parts));
    // Comes after the engine, whose refetched handler it takes, and before the first wakeUp, so
    // the kind is known when stored jobs are run.
    reviver.registerKind<TestEvent>(deleter, tasks, SendEventJobDiagnostics{errors, debugLog},
                                    engine.refetchedHandler());
    kit::testing::awaitNetwork(engine.join());
    engine.resetSyncingStatus();

    for (auto _ : state) {
        // Queued while the queue sleeps (as while offline), then drained one job at a time.
        for (int i = 0; i < kSentEvents; ++i) {
            // A fresh id per event keeps upserts from replacing earlier rows, also across
            // iterations.
            const QString uuid = QUuid::createUuid().toString(QUuid::WithoutBraces);
            kit::testing::awaitNetwork(engine.sendEvent(quillane::testing::titled(uuid, std::nullopt, QStringLiteral("Title"))));
        }
        // An exact match, so it depends on the table starting empty and the queue staying asleep;
        // jobs drained meanwhile would keep the count below 1,000 until the bound of 120 seconds.
        if (!runUntil([&] { return storedJobs(database) == std::size_t(kSentEvents); })) {
            state.SkipWithError("the jobs were not stored");
            return;
        }
        queue.wakeUp();
        if (!runUntil([&] { return storedJobs(database) == 0; })) {
            state.SkipWithError("the queue did not drain");
            return;
        }
        // Asleep again, so the next iteration's jobs pile up instead of being sent at once.
        queue.putToSleep();
    }
    // Every event was accepted: the server's sequence ids came back onto the rows.
    const auto unconfirmed = [&] {
        // An empty jobs table does not by itself show that the numbers reached the rows, so this
        // is waited for separately, after the timed loop and over the rows of all iterations.
        return database.sql().select(QStringLiteral("SELECT id FROM bench_tasks WHERE sequence_id IS NULL")).size();
    };
    if (!runUntil([&] { return unconfirmed() == 0; })) state.SkipWithError("events went unconfirmed");
    state.SetItemsProcessed(state.iterations() * kSentEvents);
    state.counters["events_per_second"] =
        benchmark::Counter(double(state.iterations() * kSentEvents), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_SyncEngineApply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteInsert)->Unit(benchmark::kMillisecond);
// Wall time, because much of the work is waiting for the server, which this process's CPU time
// would miss; the rate counter is divided by it too. Three iterations make 3,000 events.
BENCHMARK(BM_SendPathAgainstStandIn)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
