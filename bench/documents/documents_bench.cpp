// The first sync of 2,000 lists (each created, then given 50 tasks, 5 sublists and 5 shares:
// 100,000 task links, 10,000 sublist links and 10,000 share links) into an empty db.sqlite, three
// ways in one run: the batched handler of a first sync, the plain handler inside one
// transaction, and raw prepared sqlite3 inserts of the rows the batched side left in the file.
// The batched side also reports its peak resident growth beside the size of the file it wrote.
// Then, on such a file: a window engine's first value of the lists holding 500 tasks
// (watchParentDocumentsBySubtaskIds through the repository's proxy on the in-process relay),
// beside the relay's bare round trip of a frame as large as that value's JSON plus the same
// query in raw prepared sqlite3 (the file's schema as it is: no task_id index).
#include "bench/support/in_process_bare_relay.h"
#include "bench/support/relay_engine.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/document/event_sourcing/batched_document_event_handler.h"
#include "ui/quillane/business_logic/document/event_sourcing/documents_event_handler.h"
#include "ui/quillane/business_logic/settings/streaming_preferences.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/tests/in_process_relay.h"
#include "ui/zyn_logger/logger.h"
#include "ui/zyn_logger/logger_registry.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>

#include <chrono>
#include <stdexcept>

namespace {

using namespace quillane;
using E = DocumentEvent;

constexpr int kLists = 2'000;
constexpr int kTasksPerList = 50;
constexpr int kSublistsPerList = 5;
constexpr int kSharesPerList = 5;
// Ten minutes in milliseconds, the limit for each wait in Engine's batched and plain runs.
constexpr int kTimeoutMs = 600'000;

// The index is padded to five digits, so 7 gives "list-00007" and the ids sort as text in the
// order of their numbers.
QString listId(int i) { return QStringLiteral("list-%1").arg(i, 5, 10, QLatin1Char('0')); }

// The history as the server sends it, decoded from its stored JSON like a fetched batch.
std::vector<E> firstSyncHistory() {
    // Each list contributes one unbroken run of 61 events with sequence ids from 1: created is 1,
    // the tasks are 2 to 51, the sublists 52 to 56 and the shares 57 to 61. Over 2,000 lists that
    // makes 122,000 events.
    std::vector<E> events;
    const zyn::UtcDateTime at(2025, 3, 1);
    for (int i = 0; i < kLists; ++i) {
        std::int64_t sequence = 1;
        const QString id = listId(i);
        events.push_back(E::created({.id = id, .sequenceId = sequence++, .actorId = "me", .timestamp = at, .title = "List " + id}));
        for (int t = 0; t < kTasksPerList; ++t) {
            events.push_back(E::taskAdded({.id = id, .sequenceId = sequence++, .actorId = "me", .timestamp = at,
                                           .taskId = QStringLiteral("task-%1-%2").arg(i).arg(t)}));
        }
        // Starting at 1 keeps a list from being its own sublist, and the modulo wraps at the end:
        // list 1998 links to 1999, 0, 1, 2 and 3. Most links therefore name a list whose created
        // event comes later in the history.
        for (int s = 1; s <= kSublistsPerList; ++s) {
            events.push_back(E::sublistAdded({.id = id, .sequenceId = sequence++, .actorId = "me", .timestamp = at,
                                              .sublistId = listId((i + s) % kLists)}));
        }
        // The users repeat over 97 ids, and five consecutive ones are always distinct: list 96 is
        // shared with users 96, 0, 1, 2 and 3.
        for (int u = 0; u < kSharesPerList; ++u) {
            events.push_back(E::accessGranted({.id = id, .sequenceId = sequence++, .actorId = "me", .timestamp = at,
                                               .subscriberId = QStringLiteral("user-%1").arg((i + u) % 97)}));
        }
    }
    std::vector<E> decoded;
    decoded.reserve(events.size());
    for (const auto& event : events) decoded.push_back(E::fromJson(event.toJson()));
    return decoded;
}

// This is the high-water mark of the whole process and it never falls, so a difference of two
// readings shows only growth beyond the earlier peak. Linux reports it in kilobytes.
long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The handler's collaborators over one database file, as the server engine composes them.
struct Engine {
    explicit Engine(const QString& path) : database(path) {
        // The result is dropped because the call is made for its effect, ahead of the first event.
        // The benchmarks construct the Engine while the timer is paused.
        database.sql();
        account->setAccountId("me");
    }
    // The database comes first because the repositories below take its address in their
    // initializers. Members are destroyed in reverse order, so it also goes last. The later
    // members likewise depend on the ones above them, down to the handler.
    ZynDatabase database;
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<testing::MemoryPreferencesStore>())));
    std::shared_ptr<ZynDatabaseDocumentsRepository> documents = std::make_shared<ZynDatabaseDocumentsRepository>(&database);
    std::shared_ptr<UpdateDeleter> updates = std::make_shared<UpdateDeleter>(std::make_shared<EventConsistencyChecker>(), &database);
    std::shared_ptr<MeetingsRepository> meetings = std::make_shared<ZynDatabaseMeetingsRepository>(&database);
    std::shared_ptr<UnstarDocumentUseCase> unstar = std::make_shared<UnstarDocumentUseCase>(
        std::make_shared<ZynSidebarRepository>(
            std::make_shared<SidebarSharedPreferences>(std::make_shared<StreamingPreferences>(std::make_shared<testing::MemoryPreferencesStore>()), nullptr)),
        nullptr);
    std::shared_ptr<DocumentDeleter> deleter = std::make_shared<DocumentDeleter>(
        std::make_shared<EventConsistencyChecker>(), documents,
        std::make_shared<DeltaDocumentPersistence>(std::make_shared<ZynDatabaseDeltaDocumentsRepository>(&database), nullptr), unstar, updates);
    std::shared_ptr<DocumentsEventHandler> handler = std::make_shared<DocumentsEventHandler>(deleter, account, documents, meetings, updates);

    // Takes the events by value so a caller can move them in and they are handed on without a
    // copy. Both the creation of the batch and its run are waited for here, so the rows are
    // written when this returns.
    void batched(std::vector<E> events) {
        BatchedDocumentEventHandlerFactory factory{&database, deleter, account, meetings, updates};
        auto batch = kit::runPostedUntilDone(factory.create(), kTimeoutMs);
        // The factory gives no batch when the documents table already has rows, so this side needs
        // a fresh file for each run.
        if (!batch) throw std::runtime_error("the documents table is not empty");
        kit::runPostedUntilDone(batch->call(std::move(events)), kTimeoutMs);
    }
    void plain(const std::vector<E>& events) {
        // One transaction surrounds the whole history, so the plain side does not pay for a commit
        // per event. Each call is awaited before the next starts, which keeps a list's created
        // event ahead of its links. The lambda refers to events by reference, which holds because
        // the wait is part of the same expression.
        kit::runPostedUntilDone(database.sql().awaitingTransaction([this, &events]() -> QCoro::Task<> {
                                    for (const auto& event : events) co_await handler->call(event);
                                }),
                                kTimeoutMs);
    }
};

// A file holding the batched first sync's rows, for the sides that start from them.
void seedFirstSync(const QString& path) {
    // The Engine is local, so its database object is gone before a caller opens the file through
    // sqlite3.
    Engine engine(path);
    engine.batched(firstSyncHistory());
}

// Step results pass through here too, so ROW and DONE count as success beside OK. The message is
// read from the connection, so db has to be the one that returned rc.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// The rows a first sync leaves, table by table, as raw values with their column names.
struct TableRows {
    std::string table;
    std::vector<std::string> columns;
    // Each row runs parallel to columns, so row[c] belongs to columns[c]. An empty optional stands
    // for SQL NULL, which stays distinct from an empty string.
    std::vector<std::vector<std::optional<std::string>>> rows;
};

// The documents come before the tables that link to them, and insertRaw fills the tables in this
// order.
const char* const kTables[] = {"documents", "documents_tasks", "documents_sublists", "documents_subscribers"};

std::vector<TableRows> rowsOf(const QString& path) {
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    std::vector<TableRows> out;
    for (const char* table : kTables) {
        TableRows rows{table, {}, {}};
        sqlite3_stmt* select = nullptr;
        check(sqlite3_prepare_v2(db, ("SELECT * FROM " + rows.table).c_str(), -1, &select, nullptr), db);
        // The names come from the prepared statement, so the copy follows the file's schema
        // without a column list kept here.
        for (int c = 0; c < sqlite3_column_count(select); ++c) rows.columns.emplace_back(sqlite3_column_name(select, c));
        while (sqlite3_step(select) == SQLITE_ROW) {
            std::vector<std::optional<std::string>> row;
            for (int c = 0; c < sqlite3_column_count(select); ++c) {
                // SQLite converts any value to text here, so an integer 1 is read as "1", and
                // returns null for SQL NULL. The pointer is valid only until the next step, hence
                // the copy into a std::string.
                const auto* text = sqlite3_column_text(select, c);
                row.push_back(text ? std::optional<std::string>(reinterpret_cast<const char*>(text)) : std::nullopt);
            }
            rows.rows.push_back(std::move(row));
        }
        sqlite3_finalize(select);
        out.push_back(std::move(rows));
    }
    sqlite3_close(db);
    return out;
}

void insertRaw(const QString& path, const std::vector<TableRows>& tables) {
    sqlite3* db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    // Without an explicit transaction SQLite would commit after each insert, and the commits would
    // dominate the time.
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    for (const auto& t : tables) {
        // For a table t with columns a and b this builds "INSERT INTO t (a, b) VALUES (?, ?)".
        // Naming the columns ties each value to its column by name.
        std::string sql = "INSERT INTO " + t.table + " (";
        std::string marks;
        for (std::size_t c = 0; c < t.columns.size(); ++c) {
            sql += (c ? ", " : "") + t.columns[c];
            marks += c ? ", ?" : "?";
        }
        sql += ") VALUES (" + marks + ")";
        sqlite3_stmt* insert = nullptr;
        check(sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr), db);
        for (const auto& row : t.rows) {
            for (std::size_t c = 0; c < row.size(); ++c) {
                if (row[c]) {
                    // Parameters count from 1 while the row counts from 0. SQLITE_STATIC makes
                    // SQLite use the bytes in place, which works because the caller's rows stay
                    // unchanged until the statement is finalized.
                    sqlite3_bind_text(insert, int(c) + 1, row[c]->data(), int(row[c]->size()), SQLITE_STATIC);
                } else {
                    // A reset keeps the old bindings, so a null has to be bound explicitly or the
                    // previous row's value would be inserted again.
                    sqlite3_bind_null(insert, int(c) + 1);
                }
            }
            check(sqlite3_step(insert), db);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
}

// Counts the rows of the three link tables by reading them in full, so it belongs outside the
// timed part.
std::size_t linkCount(const QString& path) {
    std::size_t n = 0;
    for (const auto& t : rowsOf(path)) {
        if (t.table != "documents") n += t.rows.size();
    }
    return n;
}

// Turns the root logger off so that writing log lines does not count in the timings.
void quiet() { zyn::LoggerRegistry::current().root().setLevel(zyn::Level::OFF); }

void BM_FirstSyncBatched(benchmark::State& state) {
    quiet();
    const auto events = firstSyncHistory();
    long growth = 0;
    qint64 fileBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(ZynDatabase::fileName);
        {
            // The inner scope destroys the Engine before the file's size is read and linkCount
            // opens it.
            Engine engine(path);
            auto copy = events;
            // Read after the copy is made, so the copy's own memory is not counted as growth of
            // the sync.
            const long before = peakRssKb();
            state.ResumeTiming();
            engine.batched(std::move(copy));
            state.PauseTiming();
            // The peak never falls, so a later iteration may show little or no growth; the largest
            // one is kept.
            growth = std::max(growth, peakRssKb() - before);
        }
        fileBytes = QFileInfo(path).size();
        // The expected number is 2,000 × (50 + 5 + 5) = 120,000 links.
        if (linkCount(path) != std::size_t(kLists) * (kTasksPerList + kSublistsPerList + kSharesPerList)) state.SkipWithError("links missing");
        state.ResumeTiming();
    }
    state.counters["events"] = double(events.size());
    state.counters["peakRssGrowthMB"] = double(growth) / 1024.0;
    state.counters["fileMB"] = double(fileBytes) / (1024.0 * 1024.0);
    // Growth is in kilobytes and the file in bytes, hence the factor: 20,480 KB beside a file of
    // 10,485,760 bytes gives 2.0.
    state.counters["growthPerFile"] = fileBytes ? double(growth) * 1024.0 / double(fileBytes) : 0.0;
}

void BM_FirstSyncPlainInOneTransaction(benchmark::State& state) {
    quiet();
    const auto events = firstSyncHistory();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        Engine engine(dir.filePath(ZynDatabase::fileName));
        state.ResumeTiming();
        engine.plain(events);
    }
}

void BM_FirstSyncRawInserts(benchmark::State& state) {
    quiet();
    QTemporaryDir source;
    const QString sourcePath = source.filePath(ZynDatabase::fileName);
    seedFirstSync(sourcePath);
    // The rows are held in memory before the loop, so the timed part only writes.
    const auto rows = rowsOf(sourcePath);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString path = dir.filePath(ZynDatabase::fileName);
        // insertRaw needs the tables to exist, so the app's database class prepares the file
        // first. The temporary is destroyed at the end of this statement, before the raw
        // connection opens.
        ZynDatabase(path).sql();
        state.ResumeTiming();
        insertRaw(path, rows);
    }
}

constexpr int kWatchedTasks = 500;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A server engine serving the documents repository of one file, and a window engine, on the
// in-process relay.
struct ServerAndWindow {
    explicit ServerAndWindow(const QString& path) : database(path) {}
    ZynDatabase database;
    // The relay and both engine instances are declared before the contexts, because attach uses
    // them while the members are being initialized.
    testing::InProcessRelay relay;
    kit::EngineInstance serverEngine, windowEngine;
    EngineContext& server = attach(serverEngine, true);
    EngineContext& window = attach(windowEngine, false);
    std::shared_ptr<DocumentsRepository> documents = std::make_shared<ZynDatabaseDocumentsRepository>(&database);
    // The lambda captures this, so the struct has to stay where it was built. Being declared last,
    // the handler is destroyed first, while the context and repository it uses still exist.
    std::shared_ptr<void> handler = std::make_shared<IpcDocumentsRepositoryHandler>(server, [this] { return documents; });

    EngineContext& attach(kit::EngineInstance& engine, bool isServer) { return bench::attachToRelay(relay, engine, isServer); }
};

void BM_ParentListsOfTasksInAWindow(benchmark::State& state) {
    quiet();
    QTemporaryDir dir;
    const QString path = dir.filePath(ZynDatabase::fileName);
    seedFirstSync(path);
    QStringList watched;
    // The step is 2000 / 500 = 4, so the ids run task-0-0, task-4-1 and so on to task-1996-49:
    // each belongs to a different list, and each exists in the seeded history.
    for (int i = 0; i < kWatchedTasks; ++i) watched << QStringLiteral("task-%1-%2").arg(i * (kLists / kWatchedTasks)).arg(i % kTasksPerList);
    ServerAndWindow engines(path);
    IpcDocumentsRepository windowDocuments(engines.window);

    // The raw side: the same query with the 500 ids bound.
    sqlite3* raw = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), raw);
    std::string sql = "SELECT dt.task_id, dt.document_id, d.title, d.emoji FROM documents AS d LEFT JOIN documents_tasks AS dt "
                      "ON dt.document_id = d.id WHERE dt.task_id IN (";
    for (int i = 0; i < kWatchedTasks; ++i) sql += i ? ", ?" : "?";
    sql += ") AND deleted_at IS NULL AND archived_at IS NULL";
    sqlite3_stmt* select = nullptr;
    // Prepared once before the loop, so raw_query_ms covers binding and stepping but not compiling
    // the SQL.
    check(sqlite3_prepare_v2(raw, sql.c_str(), -1, &select, nullptr), raw);
    // Keeps the UTF-8 bytes alive for the whole loop, since the binds below do not copy them.
    std::vector<QByteArray> boundIds;
    for (const auto& id : watched) boundIds.push_back(id.toUtf8());

    double watchSeconds = 0, bareSeconds = 0, rawSeconds = 0;
    std::size_t valueBytes = 0;
    std::unique_ptr<bench::InProcessBareRelay> bare;
    for (auto _ : state) {
        std::optional<BulkTaskData<std::vector<TaskParentModel>>> first;
        const auto start = std::chrono::steady_clock::now();
        auto subscription = windowDocuments.watchParentDocumentsBySubtaskIds(watched).listen(
            [&](const BulkTaskData<std::vector<TaskParentModel>>& value) {
                // Only the first value is kept; a later one arriving before the cancel is ignored.
                if (!first) first = value;
            });
        // Both engines live on this thread, so the loop has to deliver their events itself for the
        // value to arrive. It gives up after 60 seconds.
        while (!first) {
            if (secondsSince(start) > 60) return state.SkipWithError("no first value in the window");
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        const double watch = secondsSince(start);
        subscription.cancel();
        // The time reported for the benchmark is the watch alone; the bare and raw sides appear
        // only in the counters.
        state.SetIterationTime(watch);
        watchSeconds += watch;
        if (first->dataByTaskId.size() != std::size_t(kWatchedTasks)) return state.SkipWithError("a watched task is missing");

        // The frame's size is known only once a value has arrived, so the bare relay is built in
        // the first iteration, outside the measured spans, and reused afterwards.
        if (!bare) {
            const kit::Json json = first->toJson([](const std::vector<TaskParentModel>& parents) {
                kit::Json list = kit::Json::array();
                for (const auto& parent : parents) list.push_back(parent.toJson());
                return list;
            });
            valueBytes = std::size_t(kit::dumpJsonText(json).toUtf8().size());
            bare = std::make_unique<bench::InProcessBareRelay>(valueBytes);
        }
        const auto bareStart = std::chrono::steady_clock::now();
        bare->roundTrip();
        bareSeconds += secondsSince(bareStart);

        const auto rawStart = std::chrono::steady_clock::now();
        for (int i = 0; i < kWatchedTasks; ++i) {
            sqlite3_bind_text(select, i + 1, boundIds[std::size_t(i)].constData(), int(boundIds[std::size_t(i)].size()), SQLITE_STATIC);
        }
        int rows = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            benchmark::DoNotOptimize(sqlite3_column_text(select, 2));
            ++rows;
        }
        // The statement has to be reset before the next iteration can bind to it again.
        sqlite3_reset(select);
        rawSeconds += secondsSince(rawStart);
        benchmark::DoNotOptimize(rows);
    }
    sqlite3_finalize(select);
    sqlite3_close(raw);
    const double n = double(state.iterations());
    state.counters["watch_ms"] = watchSeconds / n * 1e3;
    state.counters["bare_ms"] = bareSeconds / n * 1e3;
    state.counters["raw_query_ms"] = rawSeconds / n * 1e3;
    state.counters["value_bytes"] = double(valueBytes);
    // Compares the watch with the sum of its two floors: 30 ms against 5 ms bare and 10 ms raw
    // gives 2.0.
    state.counters["ratio"] = watchSeconds / (bareSeconds + rawSeconds);
}

}  // namespace

// Registered first, so the other benchmarks have not yet raised the process's peak memory when its
// growth is measured.
BENCHMARK(BM_FirstSyncBatched)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstSyncPlainInOneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FirstSyncRawInserts)->Unit(benchmark::kMillisecond)->Iterations(3);
// Manual time is needed for the SetIterationTime calls in the loop to be what is reported.
BENCHMARK(BM_ParentListsOfTasksInAWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
