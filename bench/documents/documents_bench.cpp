// Lists under load.
//   FirstSync      2,000 lists with 100,000 task links, 4,000 sublist links and 6,000 share
//                  links (10,000 sublist and share links), as their events, applied into an
//                  empty db.sqlite by the batched first-sync handler; in the same run the plain
//                  handler in one transaction and raw prepared sqlite3 inserts of the final rows
//                  (counters batched_ms, plain_ms, raw_ms, batched_over_raw: goal at most 2,
//                  plain_over_batched). rss_growth_over_file: the peak resident growth while the
//                  batch is applied (the events already decoded) over the bytes of the file it
//                  writes (goal under 3).
//   ParentsWatch   a window engine's first value of watchParentDocumentsBySubtaskIds for 500
//                  tasks over the in-process relay on that file, beside the relay's bare round
//                  trip of the same number of bytes plus the raw prepared query (counters
//                  watch_us, bare_us, raw_us, ratio = watch / (bare + raw): goal at most 2).
#include "bench/support/in_process_bare_relay.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/document/event_sourcing/batched_document_event_handler.h"
#include "ui/quillane/business_logic/document/event_sourcing/documents_event_handler.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/sidebar/unstar_document_use_case.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/tests/in_process_relay.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

namespace {

using namespace quillane;
using E = DocumentEvent;

constexpr int kLists = 2000;
constexpr int kTasksPerList = 50;
constexpr int kSublistsPerList = 2;
constexpr int kSharesPerList = 3;
constexpr int kWatchedTasks = 500;
const QString kMe = QStringLiteral("7d3c1a52-0b8e-4d6f-9a41-2c5e8f1b3a90");

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "documents_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

QString listId(int i) { return QStringLiteral("10000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }
QString taskId(int i) { return QStringLiteral("20000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }
QString userId(int i) { return QStringLiteral("30000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }
zyn::UtcDateTime at(std::int64_t step) { return zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000 + step * 1000); }

std::vector<E> history() {
    std::vector<E> events;
    events.reserve(std::size_t(kLists) * (1 + kTasksPerList + kSublistsPerList + kSharesPerList));
    for (int l = 0; l < kLists; ++l) {
        const QString id = listId(l);
        std::int64_t seq = 1;
        events.push_back(E::created({.id = id, .sequenceId = seq, .actorId = kMe, .timestamp = at(l), .title = QStringLiteral("List %1").arg(l)}));
        for (int t = 0; t < kTasksPerList; ++t) {
            events.push_back(E::taskAdded({.id = id, .sequenceId = ++seq, .actorId = kMe, .timestamp = at(l), .taskId = taskId(l * kTasksPerList + t)}));
        }
        for (int s = 1; s <= kSublistsPerList; ++s) {
            events.push_back(E::sublistAdded({.id = id, .sequenceId = ++seq, .actorId = kMe, .timestamp = at(l), .sublistId = listId((l + s) % kLists)}));
        }
        for (int u = 0; u < kSharesPerList; ++u) {
            events.push_back(E::accessGranted({.id = id, .sequenceId = ++seq, .actorId = kMe, .timestamp = at(l), .subscriberId = userId(u)}));
        }
    }
    return events;
}

// What a first sync's handler works with, over one database file.
struct Handlers {
    explicit Handlers(ZynDatabase& database) : database(database) { account->setAccountId(kMe); }
    ZynDatabase& database;
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    std::shared_ptr<ZynDatabaseDocumentsRepository> documents = std::make_shared<ZynDatabaseDocumentsRepository>(&database);
    std::shared_ptr<EventConsistencyChecker> checker = std::make_shared<EventConsistencyChecker>();
    std::shared_ptr<UpdateDeleter> updates = std::make_shared<UpdateDeleter>(std::make_shared<EventConsistencyChecker>(), &database);
    std::shared_ptr<MeetingsRepository> meetings = std::make_shared<ZynDatabaseMeetingsRepository>(&database);
    std::shared_ptr<DocumentDeleter> deleter = std::make_shared<DocumentDeleter>(
        checker, documents,
        std::make_shared<DeltaDocumentPersistence>(std::make_shared<ZynDatabaseDeltaDocumentsRepository>(&database), nullptr),
        std::make_shared<UnstarDocumentUseCase>(), updates);
    std::shared_ptr<DocumentsEventHandler> plain = std::make_shared<DocumentsEventHandler>(deleter, account, documents, meetings, updates);

    void applyBatched(std::vector<E> events) {
        BatchedDocumentEventHandlerFactory factory(&database, deleter, account, meetings, updates);
        auto handler = kit::runPostedUntilDone(factory.create());
        if (!handler) throw std::runtime_error("the batched handler was not made for an empty file");
        kit::runPostedUntilDone(handler->call(std::move(events)), 600000);
    }
    void applyPlain(const std::vector<E>& events) {
        kit::runPostedUntilDone(database.sql().awaitingTransaction([&]() -> QCoro::Task<> {
            for (const auto& event : events) co_await plain->call(event);
        }), 600000);
    }
};

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A line of /proc/self/status in bytes ("VmHWM", "VmRSS").
double statusBytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key) + 1)) * 1024.0;
    }
    return 0;
}

double fileBytes(const QTemporaryDir& dir) {
    double bytes = 0;
    for (const char* suffix : {"", "-wal"}) bytes += double(QFileInfo(dir.filePath(ZynDatabase::fileName) + QLatin1String(suffix)).size());
    return bytes;
}

bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// The final rows of the history, inserted with prepared statements into the same schema.
double rawInsertSeconds(const QString& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    exec(db, "PRAGMA journal_mode=WAL");
    sqlite3_stmt* list = nullptr;
    sqlite3_stmt* task = nullptr;
    sqlite3_stmt* sublist = nullptr;
    sqlite3_stmt* share = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO documents (id, sequence_id, title, owner_id, owner_type, author_id, created_at, updated_at, emoji, is_seen) "
                       "VALUES (?1, ?2, ?3, ?4, 'account', ?4, ?5, ?5, '', 1)",
                       -1, &list, nullptr);
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO documents_tasks (document_id, task_id) VALUES (?1, ?2)", -1, &task, nullptr);
    sqlite3_prepare_v2(db, "INSERT OR IGNORE INTO documents_sublists (document_id, sublist_id) VALUES (?1, ?2)", -1, &sublist, nullptr);
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO documents_subscribers (document_id, user_id, inviter_id, invited_at) VALUES (?1, ?2, ?3, ?4)",
                       -1, &share, nullptr);
    const QByteArray me = kMe.toUtf8();
    const auto bindText = [](sqlite3_stmt* statement, int index, const QByteArray& text) {
        sqlite3_bind_text(statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    };
    const auto step = [](sqlite3_stmt* statement) {
        sqlite3_step(statement);
        sqlite3_reset(statement);
    };
    const auto start = std::chrono::steady_clock::now();
    exec(db, "BEGIN IMMEDIATE");
    for (int l = 0; l < kLists; ++l) {
        const QByteArray id = listId(l).toUtf8();
        const QByteArray time = converters::dateTimeToSql(at(l)).toUtf8();
        bindText(list, 1, id);
        sqlite3_bind_int64(list, 2, 1 + kTasksPerList + kSublistsPerList + kSharesPerList);
        bindText(list, 3, QStringLiteral("List %1").arg(l).toUtf8());
        bindText(list, 4, me);
        bindText(list, 5, time);
        step(list);
        for (int t = 0; t < kTasksPerList; ++t) {
            bindText(task, 1, id);
            bindText(task, 2, taskId(l * kTasksPerList + t).toUtf8());
            step(task);
        }
        for (int s = 1; s <= kSublistsPerList; ++s) {
            bindText(sublist, 1, id);
            bindText(sublist, 2, listId((l + s) % kLists).toUtf8());
            step(sublist);
        }
        for (int u = 0; u < kSharesPerList; ++u) {
            bindText(share, 1, id);
            bindText(share, 2, userId(u).toUtf8());
            bindText(share, 3, me);
            bindText(share, 4, time);
            step(share);
        }
    }
    exec(db, "COMMIT");
    const double seconds = secondsSince(start);
    for (auto* statement : {list, task, sublist, share}) sqlite3_finalize(statement);
    sqlite3_close(db);
    return seconds;
}

void BM_FirstSync(benchmark::State& state) {
    application();
    for (auto _ : state) {
        const auto events = history();
        double batched = 0, plain = 0, raw = 0, growth = 0, written = 0;
        {
            QTemporaryDir dir;
            ZynDatabase database(dir.filePath(ZynDatabase::fileName));
            Handlers handlers(database);
            const double peakBefore = statusBytes("VmHWM:");
            const double residentBefore = statusBytes("VmRSS:");
            const auto start = std::chrono::steady_clock::now();
            handlers.applyBatched(events);
            batched = secondsSince(start);
            growth = std::max(statusBytes("VmHWM:"), peakBefore) - std::max(residentBefore, 0.0);
            written = fileBytes(dir);
            if (database.sql().select(QStringLiteral("SELECT task_id FROM documents_tasks")).size() != std::size_t(kLists * kTasksPerList)) {
                return state.SkipWithError("the batched first sync did not write every task link");
            }
        }
        {
            QTemporaryDir dir;
            ZynDatabase database(dir.filePath(ZynDatabase::fileName));
            Handlers handlers(database);
            const auto start = std::chrono::steady_clock::now();
            handlers.applyPlain(events);
            plain = secondsSince(start);
        }
        {
            QTemporaryDir dir;
            { ZynDatabase schema(dir.filePath(ZynDatabase::fileName)); }
            raw = rawInsertSeconds(dir.filePath(ZynDatabase::fileName));
        }
        state.SetIterationTime(batched);
        state.counters["batched_ms"] = batched * 1e3;
        state.counters["plain_ms"] = plain * 1e3;
        state.counters["raw_ms"] = raw * 1e3;
        state.counters["batched_over_raw"] = batched / raw;
        state.counters["plain_over_batched"] = plain / batched;
        state.counters["rss_growth_over_file"] = growth / written;
    }
}
BENCHMARK(BM_FirstSync)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

template <class F>
bool runUntil(F done, int timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    while (!done()) {
        if (secondsSince(start) * 1000 > timeoutMs) return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

void BM_ParentsWatch(benchmark::State& state) {
    application();
    QTemporaryDir dir;
    ZynDatabase database(dir.filePath(ZynDatabase::fileName));
    {
        Handlers handlers(database);
        handlers.applyBatched(history());
    }
    testing::InProcessRelay relay;
    kit::EngineInstance serverEngine, windowEngine;
    relay.attachServer(serverEngine);
    EngineContext& server = EngineContext::attach(serverEngine);
    server.setIsolateInfo(IsolateInfo{Module::zynhelper, false, 1, true});
    relay.attachClient(windowEngine);
    EngineContext& window = EngineContext::attach(windowEngine);
    window.setIsolateInfo(IsolateInfo{Module::quillane, false, 2, false});
    std::shared_ptr<DocumentsRepository> documents = std::make_shared<ZynDatabaseDocumentsRepository>(&database);
    auto handler = serveDocumentsRepository(server, [documents] { return documents; });
    IpcDocumentsRepository proxy(window);

    QStringList watched;
    for (int i = 0; i < kWatchedTasks; ++i) watched << taskId(i * (kLists * kTasksPerList / kWatchedTasks));
    // The bytes one value carries, for the bare round trip.
    std::size_t valueBytes = 0;
    {
        std::optional<BulkTaskData<std::vector<TaskParentModel>>> first;
        auto subscription = documents->watchParentDocumentsBySubtaskIds(watched).listen([&](const auto& value) { first = value; });
        if (!runUntil([&] { return first.has_value(); }, 60000)) return state.SkipWithError("the server's watch gave nothing");
        valueBytes = std::size_t(kit::dumpJsonText(first->toJson([](const std::vector<TaskParentModel>& parents) {
                                                           kit::Json list = kit::Json::array();
                                                           for (const auto& parent : parents) list.push_back(parent.toJson());
                                                           return list;
                                                       }))
                                     .toUtf8()
                                     .size());
    }
    bench::InProcessBareRelay bare(valueBytes);

    sqlite3* raw = nullptr;
    sqlite3_open_v2(dir.filePath(ZynDatabase::fileName).toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_busy_timeout(raw, 5000);
    sqlite3_stmt* query = nullptr;
    const QByteArray text = ZynDatabase::statementText(queries::listParentDocumentsBySubtaskIds, std::size_t(kWatchedTasks)).toUtf8();
    if (sqlite3_prepare_v2(raw, text.constData(), -1, &query, nullptr) != SQLITE_OK) return state.SkipWithError(sqlite3_errmsg(raw));
    std::vector<QByteArray> ids;
    for (const auto& id : watched) ids.push_back(id.toUtf8());

    double watchSeconds = 0, bareSeconds = 0, rawSeconds = 0;
    for (auto _ : state) {
        std::optional<BulkTaskData<std::vector<TaskParentModel>>> value;
        const auto start = std::chrono::steady_clock::now();
        auto subscription = proxy.watchParentDocumentsBySubtaskIds(watched).listen([&](const auto& v) { value = v; });
        if (!runUntil([&] { return value.has_value(); }, 60000)) return state.SkipWithError("the window's watch gave nothing");
        const double seconds = secondsSince(start);
        subscription.cancel();
        if (value->dataByTaskId.size() != std::size_t(kWatchedTasks)) return state.SkipWithError("the watch lost tasks");
        state.SetIterationTime(seconds);
        watchSeconds += seconds;

        const auto bareStart = std::chrono::steady_clock::now();
        bare.roundTrip();
        bareSeconds += secondsSince(bareStart);

        const auto rawStart = std::chrono::steady_clock::now();
        for (int i = 0; i < kWatchedTasks; ++i) sqlite3_bind_text(query, i + 1, ids[i].constData(), int(ids[i].size()), SQLITE_STATIC);
        int rows = 0;
        while (sqlite3_step(query) == SQLITE_ROW) ++rows;
        sqlite3_reset(query);
        rawSeconds += secondsSince(rawStart);
        benchmark::DoNotOptimize(rows);
        runUntil([] { return true; }, 0);
    }
    sqlite3_finalize(query);
    sqlite3_close(raw);
    const double n = double(state.iterations());
    state.counters["watch_us"] = watchSeconds / n * 1e6;
    state.counters["bare_us"] = bareSeconds / n * 1e6;
    state.counters["raw_us"] = rawSeconds / n * 1e6;
    state.counters["ratio"] = watchSeconds / (bareSeconds + rawSeconds);
}
BENCHMARK(BM_ParentsWatch)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
