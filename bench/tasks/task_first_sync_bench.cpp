// The first sync of a device whose account holds 20,000, 50,000 or 100,000 tasks (the argument;
// seeded into the stand-in backend on 127.0.0.1 with three labels and their links). Run one size
// per process (--benchmark_filter=BM_FirstSync/100000): the peak memory is the process's.
//   FirstSync  the server engine's task sync over the helper's parts (the repository with its
//              row cache and events, the batched first-sync handler, the tasks service on a
//              real socket) connects, joins and syncs into an empty WAL db.sqlite. Beside it, in
//              the same run: a bare Phoenix client on a QWebSocket requesting the same
//              RequestTasksEvents stream and parsing each event into its protobuf message, and
//              raw prepared sqlite3 inserting the rows the sync produced into an empty file of
//              the same schema in one transaction (counters engine_ms, fetch_ms, raw_insert_ms
//              and ratio = engine / (fetch + raw insert); the goal is a ratio of at most 1.5).
//              The engine runs first in this process, so that the growth of its peak resident
//              memory (VmHWM) is the sync's own: hwm_bytes_per_task (goal: under 2 KiB).
#include "ui/quillane/business_logic/tasks/testing/stand_in_task_device.h"

#include "ui/zyn_proto/event_requests.h"
#include "ui/zyn_proto/proto/synchronizer/synchronizer.pb.h"
#include "ui/zyn_proto/proto/tasks/actions.pb.h"
#include "ui/zyn_proto/proto3_json.h"
#include "ui/zyn_proto/protobuf_event_deserializer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWebSocket>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace quillane;
using json = nlohmann::ordered_json;

constexpr int kLabels = 3;
constexpr int kTimeoutMs = 600000;

QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "task_first_sync_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// The process's peak resident set so far, in bytes.
std::int64_t peakResidentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    }
    return 0;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Requests the user's whole task history as a first sync does and parses every event of the
// stream; the number of events parsed, or -1 when the stream did not complete.
std::int64_t bareFetch(const QUrl& socketUrl, const QString& userId, std::string& why) {
    QWebSocket socket;
    QEventLoop loop;
    const std::string topic = "tasks:" + userId.toStdString();
    std::string refId;
    std::int64_t events = 0;
    int batches = 0;
    int expectedBatches = -1;
    bool failed = false;
    zyn::ProtobufEventDeserializer<synchronizer::StreamEvent> deserializer;
    const auto send = [&](const char* ref, const char* event, const json& payload) {
        socket.sendTextMessage(QString::fromStdString(json::array({"1", ref, topic, event, payload}).dump()));
    };
    QObject::connect(&socket, &QWebSocket::connected, [&] { send("1", "phx_join", json::object()); });
    QObject::connect(&socket, &QWebSocket::disconnected, [&] {
        why = "disconnected after " + std::to_string(batches) + " batches (close code " + std::to_string(int(socket.closeCode())) +
              ", " + socket.errorString().toStdString() + ")";
        failed = true;
        loop.quit();
    });
    QObject::connect(&socket, &QWebSocket::textMessageReceived, [&](const QString& text) {
        const json frame = json::parse(text.toStdString());
        const std::string event = frame[3].get<std::string>();
        const json& payload = frame[4];
        if (event == "phx_reply") {
            if (payload.value("status", std::string()) != "ok") {
                why = "refused: " + frame.dump().substr(0, 300);
                failed = true;
                loop.quit();
            } else if (frame[1] == "1") {
                send("2", "RequestTasksEvents", zyn::Proto3Json::write(zyn::requestTasksEvents({}, true)));
            } else if (frame[1] == "2") {
                refId = payload["response"].value("refId", std::string());
            }
            return;
        }
        if (event == "Batch") {
            for (const auto& e : payload["events"]) {
                if (deserializer(e).has_task_event()) ++events;
            }
            ++batches;
        } else if (event == "EndOfStream") {
            expectedBatches = payload.value("totalBatches", 0);
        }
        if (expectedBatches >= 0 && batches == expectedBatches) loop.quit();
    });
    QTimer::singleShot(kTimeoutMs, &loop, [&] {
        why = "timed out";
        failed = true;
        loop.quit();
    });
    socket.open(socketUrl);
    loop.exec();
    // The handlers hold this frame's locals: none may run for the close below or later.
    QObject::disconnect(&socket, nullptr, nullptr, nullptr);
    socket.close();
    return failed ? -1 : events;
}

// The rows of the tables a first sync of tasks fills, read from a database file.
struct TableRows {
    std::string table;
    int columns = 0;
    std::vector<std::vector<std::pair<int, std::string>>> rows;  // each value: its type and bytes
};

std::vector<TableRows> readRows(const QString& file) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::vector<TableRows> tables;
    for (const char* table : {"labels", "tasks", "tasks_labels", "tasks_subtasks"}) {
        TableRows rows{table};
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, ("SELECT * FROM " + rows.table).c_str(), -1, &s, nullptr);
        rows.columns = sqlite3_column_count(s);
        while (sqlite3_step(s) == SQLITE_ROW) {
            std::vector<std::pair<int, std::string>> row;
            for (int i = 0; i < rows.columns; ++i) {
                const int type = sqlite3_column_type(s, i);
                const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_blob(s, i));
                row.emplace_back(type, std::string(bytes ? bytes : "", std::size_t(sqlite3_column_bytes(s, i))));
            }
            rows.rows.push_back(std::move(row));
        }
        sqlite3_finalize(s);
        tables.push_back(std::move(rows));
    }
    sqlite3_close(db);
    return tables;
}

// Inserts the rows with one prepared statement per table in one transaction; false on a failure.
bool rawInsert(const QString& file, const std::vector<TableRows>& tables) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return false;
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    bool ok = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    for (const auto& t : tables) {
        std::string sql = "INSERT INTO " + t.table + " VALUES (";
        for (int i = 0; i < t.columns; ++i) sql += i ? ",?" : "?";
        sql += ")";
        sqlite3_stmt* s = nullptr;
        ok = ok && sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK;
        for (const auto& row : t.rows) {
            if (!ok) break;
            for (int i = 0; i < t.columns; ++i) {
                const auto& [type, bytes] = row[std::size_t(i)];
                switch (type) {
                    case SQLITE_INTEGER:
                        sqlite3_bind_int64(s, i + 1, std::stoll(bytes));
                        break;
                    case SQLITE_NULL:
                        sqlite3_bind_null(s, i + 1);
                        break;
                    case SQLITE_BLOB:
                        sqlite3_bind_blob(s, i + 1, bytes.data(), int(bytes.size()), SQLITE_STATIC);
                        break;
                    default:
                        sqlite3_bind_text(s, i + 1, bytes.data(), int(bytes.size()), SQLITE_STATIC);
                }
            }
            ok = sqlite3_step(s) == SQLITE_DONE;
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
    }
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

std::int64_t countOf(const QString& file, const char* table) {
    ZynDatabase database(file);
    return std::get<std::int64_t>(database.sql().select(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).front().values().front());
}

void BM_FirstSync(benchmark::State& state) {
    const std::int64_t tasks = state.range(0);
    application();
    devserver::testing::DevServerProcess server;
    if (!server.start()) return state.SkipWithError("the stand-in did not start");
    const QString email = QStringLiteral("seeded@example.com");
    const auto seeded = server.seedTasks(email, tasks, kLabels);
    if (!seeded) return state.SkipWithError("the stand-in seeded no tasks");
    const std::int64_t seededEvents = seeded->value("events", std::int64_t(0));
    const auto token = server.mintToken(email);
    if (!token) return state.SkipWithError("no token from the stand-in");
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder, rawFolder;
        const std::int64_t peakBefore = peakResidentBytes();
        double engine = 0;
        int batchedLists = 0;
        state.ResumeTiming();
        try {
            quillane::testing::StandInTaskDevice device(server, *token, folder.path(), true);
            const std::chrono::milliseconds bound(kTimeoutMs);
            const auto start = std::chrono::steady_clock::now();
            kit::testing::awaitNetwork(device.socket->connect(), bound);
            kit::testing::awaitNetwork(device.engine->join(), bound);
            auto events = kit::testing::awaitNetwork(device.engine->requestSyncEvents(), bound);
            kit::testing::awaitNetwork(device.engine->handleSyncEvents(std::move(events)), bound);
            engine = secondsSince(start);
            batchedLists = device.batchedLists;
            if (!device.errors->reports.empty()) {
                return state.SkipWithError(device.errors->reports.front().exception.toUtf8().constData());
            }
        } catch (...) {
            return state.SkipWithError(kit::describeException(std::current_exception()).toUtf8().constData());
        }
        state.PauseTiming();
        const std::int64_t peakGrowth = peakResidentBytes() - peakBefore;
        const QString synced = folder.filePath(ZynDatabase::fileName);
        if (countOf(synced, "tasks") != tasks || batchedLists != 1) return state.SkipWithError("the engine did not sync every task in one batch");

        const auto fetchStart = std::chrono::steady_clock::now();
        std::string why;
        const std::int64_t fetched = bareFetch(server.socketUrl(token->token), token->userId, why);
        const double fetch = secondsSince(fetchStart);
        if (fetched != seededEvents) {
            const std::string error = "the bare client fetched " + std::to_string(fetched) + " of the " + std::to_string(seededEvents) + " seeded events: " + why;
            return state.SkipWithError(error.c_str());
        }

        const auto rows = readRows(synced);
        const QString rawFile = rawFolder.filePath(ZynDatabase::fileName);
        {
            // The schema is made on the first statement.
            ZynDatabase schema(rawFile);
            schema.sql();
        }
        const auto rawStart = std::chrono::steady_clock::now();
        const bool inserted = rawInsert(rawFile, rows);
        const double raw = secondsSince(rawStart);
        if (!inserted || countOf(rawFile, "tasks") != tasks) return state.SkipWithError("the raw insert failed");
        state.ResumeTiming();

        state.counters["engine_ms"] = engine * 1e3;
        state.counters["fetch_ms"] = fetch * 1e3;
        state.counters["raw_insert_ms"] = raw * 1e3;
        state.counters["ratio"] = engine / (fetch + raw);
        state.counters["hwm_bytes_per_task"] = double(peakGrowth) / double(tasks);
        state.counters["tasks"] = double(tasks);
        state.counters["events"] = double(seededEvents);
    }
}
// One run: the peak memory is the process's, so a second run would measure nothing new.
BENCHMARK(BM_FirstSync)->Arg(20000)->Arg(50000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
