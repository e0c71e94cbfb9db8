// Applying incoming task-shaped events through the generic sync engine (gap checks, one
// transaction per 500-event window) against inserting the same rows with raw prepared sqlite3
// statements, in the same run and on the same kind of database file.
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

namespace {

using namespace quillane;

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

constexpr int kEvents = 10'000;
constexpr int kWindow = 500;

std::vector<BenchEvent> makeEvents() {
    std::vector<BenchEvent> events;
    for (int i = 0; i < kEvents; ++i) {
        const int task = i % 2000;
        events.push_back({QStringLiteral("task-%1").arg(task), i / 2000 + 1, QStringLiteral("Title %1").arg(i)});
    }
    return events;
}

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

const char* kCreate = "CREATE TABLE bench_tasks (id TEXT PRIMARY KEY, title TEXT NOT NULL, sequence_id INTEGER)";
const char* kUpsert = "INSERT OR REPLACE INTO bench_tasks (id, title, sequence_id) VALUES (?1, ?2, ?3)";

void BM_SyncEngineApply(benchmark::State& state) {
    const auto events = makeEvents();
    zyn::LoggerRegistry::current().root().setLevel(zyn::Level::OFF);
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        ZynDatabase database(dir.filePath(ZynDatabase::fileName));
        database.sql().execute(QString::fromLatin1(kCreate));
        SyncEngineParts<BenchEvent> parts;
        parts.database = &database;
        parts.errorReporting = std::make_shared<NoReporting>();
        parts.checker = std::make_shared<EventConsistencyChecker>();
        parts.defaultUpdater = [](const BenchEvent& e) { return e; };
        parts.eventHandler = [&database](const BenchEvent& e) -> QCoro::Task<> {
            database.sql().execute(QString::fromLatin1(kUpsert), {e.uuid, e.title, *e.seq});
            co_return;
        };
        parts.name = QStringLiteral("TaskEvent");
        parts.deleter = std::make_shared<ResourceDeleter>(parts.checker);
        parts.service = std::make_shared<QuietService>();
        ZynSyncEngine<BenchEvent> engine(std::move(parts));
        state.ResumeTiming();
        for (int start = 0; start < kEvents; start += kWindow) {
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
        sqlite3_prepare_v2(db, kUpsert, -1, &stmt, nullptr);
        state.ResumeTiming();
        for (int start = 0; start < kEvents; start += kWindow) {
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (int i = start; i < start + kWindow; ++i) {
                const auto id = events[i].uuid.toUtf8();
                const auto title = events[i].title.toUtf8();
                sqlite3_bind_text(stmt, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
                sqlite3_bind_text(stmt, 2, title.constData(), int(title.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int64(stmt, 3, *events[i].seq);
                sqlite3_step(stmt);
                sqlite3_reset(stmt);
            }
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        state.PauseTiming();
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kEvents);
}

BENCHMARK(BM_SyncEngineApply)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawSqliteInsert)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
