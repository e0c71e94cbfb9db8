// Task events arriving at a device.
//   IncomingEvents  10,000 events from the server (title, completion, label, subtask, team
//                   access, message and sequence-id cases) over 2,000 stored tasks, through the
//                   sync engine's regular path: `ZynSyncEngine::handleEvents` (gap check, one
//                   transaction) -> `TasksEventHandler` -> `TaskRepositoryWithEvents` -> a WAL
//                   db.sqlite file. Beside it, in the same run: raw prepared sqlite3 making the
//                   same row writes in one transaction on a copy of the stored file (counters
//                   engine_ms, raw_ms and ratio = engine / raw; the goal is a ratio of at most 3).
// The device is the helper's, signed in against the stand-in backend on 127.0.0.1 (no request
// is made while the events are consistent).
#include "ui/quillane/business_logic/tasks/testing/stand_in_task_device.h"

#include "kit/async/wait.h"
#include "ui/quillane/database/named_queries.h"

#include <QCoreApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <memory>

namespace {

using namespace quillane;

// kEvents must stay a multiple of kStoredTasks: each task then gets 10000 / 2000 = 5 events, which
// the count after the engine's run relies on.
constexpr int kStoredTasks = 2000;
constexpr int kEvents = 10000;
// 7 shares no factor with 2000, so a task meets a different kind at each of its five events: task
// 0 gets events 0, 2000, 4000, 6000 and 8000, of kinds 0, 5, 3, 1 and 6.
constexpr int kKinds = 7;

// Made on the first call and kept until the process exits. The arguments are static too, because
// QCoreApplication keeps a reference to argc and the argv pointer for its whole life.
QCoreApplication& application() {
    static int argc = 1;
    static char name[] = "task_events_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Pads the number to twelve decimal digits, so the id has the length of a UUID: 7 gives
// 00000000-0000-4000-8000-000000000007.
QString taskId(int i) { return QStringLiteral("00000000-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')); }

// One millisecond per step from a fixed base. Task 3 is stored at step 3 and its second event, n =
// 2003, comes two seconds later, so a task's events never predate its stored row.
DateTime at(int i) { return DateTime(zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000 + std::int64_t(i) * 1000)); }

// Fills both the device's database and the raw side's file, so that the two start from the same
// rows. The sequence id of 1 has to agree with incoming(), whose first event for a task carries 2.
void storeTasks(ZynDatabase& database, const QString& owner) {
    database.sql().transaction([&] {
        for (int i = 0; i < kStoredTasks; ++i) {
            Task t;
            t.id = taskId(i);
            t.ownerId = owner;
            t.authorId = owner;
            t.title = QStringLiteral("Task number %1").arg(i);
            t.inceptionAt = at(i);
            t.updatedAt = at(i);
            t.sequenceId = 1;
            t.isSeen = true;
            t.subscribed = true;
            t.hasCompleteAccessInformation = true;
            database.insertRow(queries::upsertTask, t.toColumns());
        }
    });
}

// Event n: task n % 2000, its sequence id one after the task's previous one, its kind n % 7.
struct Incoming {
    int task;
    std::int64_t sequenceId;
    int kind;
};

// Both eventOf and RawWrites::write take their numbers from here, which keeps the two sides on the
// same work. Event 4003 is task 3, sequence id 2 + 4003 / 2000 = 4, kind 4003 % 7 = 6.
Incoming incoming(int n) { return {n % kStoredTasks, 2 + n / kStoredTasks, n % kKinds}; }

TaskEvent eventOf(int n, const QString& actor) {
    const auto [task, sequenceId, kind] = incoming(n);
    const QString id = taskId(task);
    switch (kind) {
        case 0:
            return TaskEvent::titleChanged({.id = id, .sequenceId = sequenceId, .timestamp = at(n), .title = QStringLiteral("Title %1").arg(n)});
        case 1:
            return TaskEvent::completed({.id = id, .sequenceId = sequenceId, .timestamp = at(n)});
        case 2:
            return TaskEvent::labelAdded({.id = id, .sequenceId = sequenceId, .timestamp = at(n), .label = QStringLiteral("label %1").arg(n % 5)});
        case 3:
            // The subtask is the next stored task, wrapping from 1999 to 0, so the link always
            // names an existing row.
            return TaskEvent::subtaskAdded({.id = id, .sequenceId = sequenceId, .timestamp = at(n), .subtaskId = taskId((task + 1) % kStoredTasks)});
        case 4:
            // This kind carries no timestamp, and the raw side accordingly leaves updated_at alone
            // for it.
            return TaskEvent::teamAccessGranted({.id = id, .sequenceId = sequenceId, .teamUuid = QStringLiteral("team-%1").arg(n % 3)});
        case 5:
            return TaskEvent::messageCreated({.id = id,
                                              .sequenceId = sequenceId,
                                              .actorId = actor,
                                              .timestamp = at(n),
                                              .messageId = QStringLiteral("message-%1").arg(n),
                                              .text = QStringLiteral("Message %1").arg(n)});
        default:
            return TaskEvent::sequenceIdChanged({.id = id, .sequenceId = sequenceId});
    }
}

// The row writes of the events, with prepared statements in one transaction.
class RawWrites {
public:
    // The flags do not include creation, so the file and its tables must exist before this runs;
    // statements naming a missing table would fail to prepare.
    explicit RawWrites(const QString& file) {
        sqlite3_open_v2(file.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        prepare(title_, "UPDATE tasks SET title = ?3, sequence_id = ?2, updated_at = ?4 WHERE id = ?1");
        // ?3 is used twice, so one bound time fills both completed_at and updated_at.
        prepare(completed_, "UPDATE tasks SET completed_at = ?3, sequence_id = ?2, updated_at = ?3 WHERE id = ?1");
        prepare(touch_, "UPDATE tasks SET sequence_id = ?2, updated_at = ?3 WHERE id = ?1");
        prepare(sequence_, "UPDATE tasks SET sequence_id = ?2 WHERE id = ?1");
        prepare(labelId_, "SELECT id FROM labels WHERE title = ?1");
        prepare(label_, "INSERT INTO labels (title) VALUES (?1)");
        prepare(labelLink_, "INSERT OR IGNORE INTO tasks_labels (task_id, label_id) VALUES (?1, ?2)");
        prepare(subtask_, "INSERT OR IGNORE INTO tasks_subtasks (task_id, subtask_id) VALUES (?1, ?2)");
        prepare(access_, "INSERT OR REPLACE INTO tasks_access (task_id, accessor_id, accessor_type, ref_count) VALUES (?1, ?2, 'team', 1)");
        prepare(message_,
                "INSERT OR IGNORE INTO messages (uuid, task_id, author_id, is_author_current_user, content, created_at, read, message_type) "
                "VALUES (?1, ?2, ?3, 1, ?4, ?5, 1, 0)");
    }
    // Statements are finalized first because sqlite3_close refuses a connection that still has
    // any. Finalizing a null pointer does nothing, so a statement that failed to prepare needs no
    // special case.
    ~RawWrites() {
        for (auto* s : {title_, completed_, touch_, sequence_, labelId_, label_, labelLink_, subtask_, access_, message_}) sqlite3_finalize(s);
        sqlite3_close(db_);
    }
    // Asked twice by the benchmark: after construction for the prepares, and after run() for the
    // row writes. A recorded failure is never cleared, and a later one replaces its text.
    bool ok() const { return db_ && failed_.isEmpty(); }
    QString failure() const { return failed_; }

    void run(const QString& actor) {
        // Takes the write lock at once instead of at the first row write.
        sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int n = 0; n < kEvents; ++n) write(n, actor);
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }

private:
    void prepare(sqlite3_stmt*& statement, const char* sql) {
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) failed_ = QString::fromUtf8(sqlite3_errmsg(db_));
    }
    // SQLITE_TRANSIENT makes sqlite copy the bytes. Callers pass temporaries that are gone before
    // the statement is stepped, so a static binding would leave a dangling pointer. Parameter
    // numbers start at 1.
    void bind(sqlite3_stmt* s, int i, const QByteArray& text) { sqlite3_bind_text(s, i, text.constData(), int(text.size()), SQLITE_TRANSIENT); }
    // For statements whose result row is not needed. The reset makes the statement ready for its
    // next event; it keeps the old bindings, so callers bind every parameter again.
    void step(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW) failed_ = QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_reset(s);
    }
    // The task's own update for the label and subtask kinds, which also write a link row.
    void touch(const QByteArray& id, std::int64_t sequenceId, const QByteArray& when) {
        bind(touch_, 1, id);
        sqlite3_bind_int64(touch_, 2, sequenceId);
        bind(touch_, 3, when);
        step(touch_);
    }

    // Ids, texts and times are formatted here, inside the raw side's timed stretch, while the
    // engine's events are built before its clock starts. The time must stay the same formula as
    // at(n).
    void write(int n, const QString& actor) {
        const auto [task, sequenceId, kind] = incoming(n);
        const QByteArray id = taskId(task).toUtf8();
        const QByteArray when = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(1'700'000'000'000'000 + std::int64_t(n) * 1000).toIso8601String().toUtf8();
        switch (kind) {
            case 0:
                bind(title_, 1, id);
                sqlite3_bind_int64(title_, 2, sequenceId);
                bind(title_, 3, QStringLiteral("Title %1").arg(n).toUtf8());
                bind(title_, 4, when);
                step(title_);
                break;
            case 1:
                bind(completed_, 1, id);
                sqlite3_bind_int64(completed_, 2, sequenceId);
                bind(completed_, 3, when);
                step(completed_);
                break;
            case 2: {
                const QByteArray title = QStringLiteral("label %1").arg(n % 5).toUtf8();
                // Looks the label up by title and inserts it only when absent, with 0 standing for
                // not found. Event 2 inserts "label 2"; event 37, also kind 2 and 37 % 5 = 2,
                // finds it.
                bind(labelId_, 1, title);
                std::int64_t label = 0;
                // Stepped directly instead of through step(), since the column has to be read
                // before the reset.
                if (sqlite3_step(labelId_) == SQLITE_ROW) label = sqlite3_column_int64(labelId_, 0);
                sqlite3_reset(labelId_);
                if (label == 0) {
                    bind(label_, 1, title);
                    step(label_);
                    // Relies on labels.id being the table's rowid.
                    label = sqlite3_last_insert_rowid(db_);
                }
                bind(labelLink_, 1, id);
                sqlite3_bind_int64(labelLink_, 2, label);
                step(labelLink_);
                touch(id, sequenceId, when);
                break;
            }
            case 3:
                bind(subtask_, 1, id);
                bind(subtask_, 2, taskId((task + 1) % kStoredTasks).toUtf8());
                step(subtask_);
                touch(id, sequenceId, when);
                break;
            case 4:
                bind(access_, 1, id);
                bind(access_, 2, QStringLiteral("team-%1").arg(n % 3).toUtf8());
                step(access_);
                sqlite3_bind_int64(sequence_, 2, sequenceId);
                bind(sequence_, 1, id);
                step(sequence_);
                break;
            case 5:
                bind(message_, 1, QStringLiteral("message-%1").arg(n).toUtf8());
                bind(message_, 2, id);
                bind(message_, 3, actor.toUtf8());
                bind(message_, 4, QStringLiteral("Message %1").arg(n).toUtf8());
                bind(message_, 5, when);
                step(message_);
                sqlite3_bind_int64(sequence_, 2, sequenceId);
                bind(sequence_, 1, id);
                step(sequence_);
                break;
            default:
                bind(sequence_, 1, id);
                sqlite3_bind_int64(sequence_, 2, sequenceId);
                step(sequence_);
        }
    }

    sqlite3* db_ = nullptr;
    // Null until prepared, which the destructor depends on.
    sqlite3_stmt *title_ = nullptr, *completed_ = nullptr, *touch_ = nullptr, *sequence_ = nullptr, *labelId_ = nullptr, *label_ = nullptr,
                 *labelLink_ = nullptr, *subtask_ = nullptr, *access_ = nullptr, *message_ = nullptr;
    QString failed_;
};

// Elapsed time on a monotonic clock, so waiting counts as well as computing.
double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_IncomingEvents(benchmark::State& state) {
    // Qt needs the application object before the event processing below.
    application();
    devserver::testing::DevServerProcess server;
    if (!server.start()) return state.SkipWithError("the stand-in did not start");
    const auto token = server.mintToken(QStringLiteral("bench@example.com"));
    if (!token) return state.SkipWithError("no token from the stand-in");
    double engineSeconds = 0, rawSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // New folders for every iteration: the events start at sequence id 2 and so need tasks
        // still at 1. Declared before the device, they are removed only after it is destroyed.
        QTemporaryDir folder, rawFolder;
        quillane::testing::StandInTaskDevice device(server, *token, folder.path(), true);
        storeTasks(device.database, token->userId);
        std::vector<EventReference> stored;
        for (int i = 0; i < kStoredTasks; ++i) stored.push_back({taskId(i), 1});
        // Gives the checker the same ids and sequence id 1 that storeTasks wrote, so that each
        // task's first event follows on without a gap.
        device.checker->update(stored);
        std::vector<TaskEvent> events;
        events.reserve(kEvents);
        for (int n = 0; n < kEvents; ++n) events.push_back(eventOf(n, token->userId));
        const QString rawFile = rawFolder.filePath(ZynDatabase::fileName);
        {
            // The inner scope destroys this database object before RawWrites opens the same file.
            ZynDatabase copy(rawFile);
            storeTasks(copy, token->userId);
        }
        state.ResumeTiming();

        const auto start = std::chrono::steady_clock::now();
        kit::runPostedUntilDone(device.engine->handleEvents(std::move(events)), 600000);
        const double engine = secondsSince(start);

        state.PauseTiming();
        // Each task's last event carries 1 + 10000 / 2000 = 6, so all 2000 rows must have reached
        // 6. This runs outside both measured stretches.
        if (device.count(QStringLiteral("SELECT count(*) FROM tasks WHERE sequence_id = %1").arg(1 + kEvents / kStoredTasks)) != kStoredTasks) {
            return state.SkipWithError("the engine did not apply every event");
        }
        // Opening the file and preparing the statements come before rawStart and are not part of
        // raw_ms.
        RawWrites raw(rawFile);
        if (!raw.ok()) return state.SkipWithError(raw.failure().toUtf8().constData());
        const auto rawStart = std::chrono::steady_clock::now();
        raw.run(token->userId);
        const double rawTime = secondsSince(rawStart);
        if (!raw.ok()) return state.SkipWithError(raw.failure().toUtf8().constData());
        // The timer must be running again when the iteration ends, as the library stops it itself
        // after the last one.
        state.ResumeTiming();
        engineSeconds += engine;
        rawSeconds += rawTime;
    }
    const double runs = double(state.iterations());
    state.counters["engine_ms"] = engineSeconds / runs * 1e3;
    state.counters["raw_ms"] = rawSeconds / runs * 1e3;
    // A ratio of the sums, so longer iterations weigh more than in a mean of the separate ratios.
    state.counters["ratio"] = engineSeconds / rawSeconds;
    state.counters["events"] = kEvents;
}
// The library's own reported time covers just the engine's part, because the raw writes run while
// its timer is paused.
BENCHMARK(BM_IncomingEvents)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
