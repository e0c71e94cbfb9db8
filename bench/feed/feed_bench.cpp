// The activity feed and the collaborators channel on a db.sqlite file.
//
// Feed: 20,000 rows of all eight kinds over 3,000 tasks, 500 lists and 50 teams. One run times,
// in alternating rounds and in the thread's CPU time, raw prepared sqlite3 reading the rows the feed's query selects and
// parsing each type column with nlohmann; the first list of WatchUpdatesUseCase; and the list
// after one row changes (its read flag). The counters give the median round of each, the medians
// of each round's two ratios to that round's raw read (the goal: within 3x), the change's write on
// its own, and the process's peak RSS with the feed watched.
//
// The helper's memory: the staged zynhelper (this build's, or QUILLANE_STAGE_DIR's) over a
// db.sqlite holding that feed, started by this process as the main program starts it, with a
// window engine here watching the feed through WatchUpdatesUseCase over the IPC; the helper's
// resident and peak memory read from /proc once the window has its first list, beside the
// helper's own before any feed was stored.
//
// Collaborators: one "Updates" of 5,000 people and 200 teams decoded and upserted as the
// channel's service stores it, beside raw prepared sqlite3 upserting the same rows in one
// transaction (the goal: within 2x), alternating in one run, in the thread's CPU time: medians of
// the rounds and of each round's ratio.
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/collaborators/collaborator_teams_repository.h"
#include "ui/quillane/business_logic/collaborators/collaborators_update.h"
#include "ui/quillane/business_logic/tasks/repositories/ipc_tasks_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/zyn_database_tasks_repository.h"
#include "ui/quillane/business_logic/updates/feed_use_cases.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/zyn_database.h"

#include "bench/support/event_loop_pump.h"
#include "bench/support/process_memory.h"
#include "bench/support/staged_helper.h"
#include "ui/quillane/ipc/engine_context.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

using namespace quillane;
using Clock = std::chrono::steady_clock;

// This thread's CPU time in milliseconds: the machine is shared, and everything timed here (the
// database, the watches, the use case) runs on this one thread.
double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

constexpr int kFeedRows = 20'000;
constexpr int kTasks = 3'000;
constexpr int kLists = 500;
constexpr int kTeams = 50;
constexpr int kPeople = 5'000;
constexpr int kCollaboratorTeams = 200;

double cpuMsSince(double start) { return threadCpuMs() - start; }

// The middle value (the mean of the two middle ones for an even count).
double median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) throw std::runtime_error(sqlite3_errmsg(db));
}

// Runs the event loop until `done` holds; fails after 20 s.
template <class Pred>
void pumpUntil(Pred done, const char* what) {
    const auto start = Clock::now();
    while (!done()) {
        if (Clock::now() - start > std::chrono::seconds(20)) throw std::runtime_error(std::string("the watch did not deliver: ") + what);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
}

// The type of feed row i: the eight kinds in turn, over the tasks, lists and teams.
kit::Json feedType(int i) {
    const std::string task = "task-" + std::to_string(i % kTasks);
    const std::string actor = "user-" + std::to_string(i % 97);
    switch (i % 8) {
    case 0: return {{"runtimeType", "UpdateNewMessage"}, {"taskId", task}, {"actorId", actor}, {"text", "Shall we?"}, {"messageId", "m-" + std::to_string(i)}};
    case 1: return {{"runtimeType", "UpdateNewMention"}, {"taskId", task}, {"text", "@you look"}, {"actorId", actor}, {"messageId", "m-" + std::to_string(i)}};
    case 2: return {{"runtimeType", "UpdateNewAssignment"}, {"taskId", task}, {"actorId", actor}};
    case 3: return {{"runtimeType", "UpdateTaskCompleted"}, {"taskId", task}, {"actorId", actor}};
    case 4: return {{"runtimeType", "UpdateTaskReminderChanged"}, {"taskId", task}, {"reminderOffset", {{"type", "minute"}, {"value", 10}}}};
    case 5: return {{"runtimeType", "UpdateNewListInvite"}, {"listId", "list-" + std::to_string(i % kLists)}, {"actorId", actor}};
    case 6: return {{"runtimeType", "UpdateJoinedList"}, {"listId", "list-" + std::to_string(i % kLists)}, {"actorId", actor}};
    default: return {{"runtimeType", "UpdateInvitedToTeam"}, {"teamId", "team-" + std::to_string(i % kTeams)}, {"actorId", actor}};
    }
}

QString feedId(int i) { return QStringLiteral("update-%1").arg(i, 5, 10, QLatin1Char('0')); }

// The feed's rows, one second apart, the newest last, in one transaction.
void seedFeed(ZynDatabase& database) {
    const auto start = zyn::UtcDateTime(2026, 12, 1).microsecondsSinceEpoch();
    database.sql().transaction([&] {
        for (int i = 0; i < kFeedRows; ++i) {
            Update row{feedId(i), i + 1, UpdateType::fromJson(feedType(i)), i % 3 == 0,
                       zyn::UtcDateTime::fromMicrosecondsSinceEpoch(start + std::int64_t(i) * 1'000'000), std::nullopt, false};
            database.insert(Companion::of(QStringLiteral("updates"), row.toColumns()), ZynDatabase::InsertMode::insertOrReplace);
        }
    });
}

// What the feed's query gives, as raw sqlite3 reads it.
struct RawUpdate {
    std::string id;
    sqlite3_int64 sequenceId = 0;
    nlohmann::json type;
    bool read = false;
    std::string timestamp;
    bool quickActionDone = false;
};

std::vector<RawUpdate> rawFeed(sqlite3* db) {
    sqlite3_stmt* select = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT * FROM updates WHERE deleted_at IS NULL ORDER BY timestamp DESC", -1, &select, nullptr), db);
    std::vector<RawUpdate> rows;
    while (sqlite3_step(select) == SQLITE_ROW) {
        RawUpdate row;
        row.id = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        row.sequenceId = sqlite3_column_int64(select, 1);
        const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
        row.type = nlohmann::json::parse(type, type + sqlite3_column_bytes(select, 2));
        row.read = sqlite3_column_int(select, 3) != 0;
        row.timestamp = reinterpret_cast<const char*>(sqlite3_column_text(select, 4));
        row.quickActionDone = sqlite3_column_int(select, 6) != 0;
        rows.push_back(std::move(row));
    }
    sqlite3_finalize(select);
    return rows;
}

void BM_FeedAgainstRawReads(benchmark::State& state) {
    QTemporaryDir dir;
    ZynDatabase database(dir.filePath(ZynDatabase::fileName));
    seedFeed(database);
    sqlite3* raw = nullptr;
    check(sqlite3_open(dir.filePath(ZynDatabase::fileName).toUtf8().constData(), &raw), raw);
    const auto tasks = std::make_shared<ZynDatabaseTasksRepository>(&database);
    const auto updates = std::make_shared<ZynDatabaseUpdatesRepository>(database);
    const long rssBefore = bench::peakRssKb();

    std::vector<double> raws, firsts, changes, writes, firstRatios, changeRatios;
    std::size_t shown = 0;
    // The newest row is stored unread (its index is not a multiple of 3); each round flips it.
    bool read = false;
    for (auto _ : state) {
        const double rawStart = threadCpuMs();
        const auto rows = rawFeed(raw);
        benchmark::DoNotOptimize(rows.data());
        raws.push_back(cpuMsSince(rawStart));

        const auto reminders = std::make_shared<TaskReminderUpdateWatcher>(tasks);
        reminders->initialize();
        const WatchUpdatesUseCase feed(updates, reminders);
        int lists = 0;
        const double firstStart = threadCpuMs();
        auto watching = feed.call().listen([&](const std::vector<UpdateModel>& entries) {
            shown = entries.size();
            ++lists;
        });
        pumpUntil([&] { return lists == 1; }, "the first list");
        firsts.push_back(cpuMsSince(firstStart));
        firstRatios.push_back(firsts.back() / raws.back());

        // The newest row stands for its team's entry: its read flag changes the list. Timed from
        // the committed write (the raw reference only reads), the write on its own.
        const double writeStart = threadCpuMs();
        kit::runPostedUntilDone(updates->update(feedId(kFeedRows - 1), std::nullopt, read = !read));
        writes.push_back(cpuMsSince(writeStart));
        const double changeStart = threadCpuMs();
        pumpUntil([&] { return lists == 2; }, "the list after the change");
        changes.push_back(cpuMsSince(changeStart));
        changeRatios.push_back(changes.back() / raws.back());
        reminders->dispose();
    }
    sqlite3_close(raw);
    state.counters["rawReadMs"] = median(raws);
    state.counters["firstListMs"] = median(firsts);
    state.counters["afterChangeMs"] = median(changes);
    state.counters["writeMs"] = median(writes);
    state.counters["firstListOverRaw"] = median(firstRatios);
    state.counters["afterChangeOverRaw"] = median(changeRatios);
    state.counters["entriesShown"] = double(shown);
    state.counters["peakRssMB"] = double(bench::peakRssKb()) / 1024.0;
    state.counters["peakRssGrowthMB"] = double(bench::peakRssKb() - rssBefore) / 1024.0;
}
BENCHMARK(BM_FeedAgainstRawReads)->Unit(benchmark::kMillisecond)->Iterations(12);

// A window of this process: the feed as a window shows it, over the helper's repositories.
struct FeedWindow {
    explicit FeedWindow(EngineContext& context)
        : updates(std::make_shared<IpcUpdatesRepository>(context)),
          reminders(std::make_shared<TaskReminderUpdateWatcher>(std::make_shared<IpcTasksRepository>(context))) {}
    void watch(std::size_t* rows, int* lists) {
        reminders->initialize();
        watching = WatchUpdatesUseCase(updates, reminders).call().listen([rows, lists](const std::vector<UpdateModel>& entries) {
            *rows = entries.size();
            ++*lists;
        });
    }
    ~FeedWindow() {
        watching.cancel();
        reminders->dispose();
    }
    std::shared_ptr<IpcUpdatesRepository> updates;
    std::shared_ptr<TaskReminderUpdateWatcher> reminders;
    kit::Subscription watching;
};

void BM_StagedHelperWithTheFeedWatched(benchmark::State& state) {
    bench::StagedHelper<FeedWindow> helper(bench::stagedHelperPath(), "feed-bench");
    if (const std::string failure = helper.start(); !failure.empty()) return state.SkipWithError(failure.c_str());
    double idleRss = 0;
    double rss = 0;
    double peak = 0;
    std::size_t rows = 0;
    for (auto _ : state) {
        // A first start makes the helper's data folder; its memory then is the helper's own.
        if (!helper.openWindow()) return state.SkipWithError("the helper did not start");
        if (!bench::pumpUntil([&] { return !helper.databaseFile().isEmpty(); }, 30000)) {
            return state.SkipWithError("the helper made no data folder");
        }
        bench::pumpUntil([] { return false; }, 2000);
        idleRss = bench::statusMib(helper.pid(), "VmRSS");
        const QString file = helper.databaseFile();
        helper.closeWindows();
        {
            ZynDatabase database(file);
            seedFeed(database);
        }
        // Started again over that feed, with a window watching it.
        if (!helper.openWindow()) return state.SkipWithError("the helper did not start again");
        int lists = 0;
        rows = 0;
        helper.window().watch(&rows, &lists);
        if (!bench::pumpUntil([&] { return rows > 0; }, 60000)) return state.SkipWithError("the window's feed did not arrive");
        // Settled: what the helper holds while the window keeps watching.
        bench::pumpUntil([] { return false; }, 2000);
        rss = bench::statusMib(helper.pid(), "VmRSS");
        peak = bench::statusMib(helper.pid(), "VmHWM");
        helper.closeWindows();
    }
    state.counters["helperIdleRssMB"] = idleRss;
    state.counters["helperRssMB"] = rss;
    state.counters["helperPeakRssMB"] = peak;
    state.counters["entriesShown"] = double(rows);
}
BENCHMARK(BM_StagedHelperWithTheFeedWatched)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// One "Updates" message of the collaborators channel, as proto3 JSON.
kit::Json collaboratorsPayload() {
    kit::Json people = kit::Json::array();
    for (int i = 0; i < kPeople; ++i) {
        const std::string n = std::to_string(i);
        people.push_back({{"uuid", "person-" + n},
                          {"email", "person" + n + "@example.com"},
                          {"lastName", "Last" + n},
                          {"firstName", "First" + n},
                          {"photoUrl", "https://example.com/p/" + n + ".png"},
                          {"status", i % 50 == 0 ? "PENDING" : "ACTIVE"},
                          {"labels", i % 100 == 0 ? kit::Json::array({"service_account"}) : kit::Json::array()}});
    }
    kit::Json teams = kit::Json::array();
    for (int i = 0; i < kCollaboratorTeams; ++i) {
        const std::string n = std::to_string(i);
        teams.push_back({{"uuid", "team-" + n}, {"name", "Team " + n}, {"avatarUrl", "https://example.com/t/" + n + ".png"}, {"status", "ACTIVE"}});
    }
    return {{"collaborators", people}, {"teams", teams}};
}

// The same rows as plain texts, for the raw upserts.
struct RawPerson {
    std::string id, email, firstName, lastName, photoUrl;
    int status = 1;
    int serviceAccount = 0;
};

void rawUpsert(sqlite3* db, const std::vector<RawPerson>& people, const std::string& updatedAt) {
    check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* user = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT OR REPLACE INTO users (id, email, first_name, last_name, photo_url, status, service_account, updated_at) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
                             -1, &user, nullptr),
          db);
    for (const auto& p : people) {
        sqlite3_bind_text(user, 1, p.id.c_str(), int(p.id.size()), SQLITE_STATIC);
        sqlite3_bind_text(user, 2, p.email.c_str(), int(p.email.size()), SQLITE_STATIC);
        sqlite3_bind_text(user, 3, p.firstName.c_str(), int(p.firstName.size()), SQLITE_STATIC);
        sqlite3_bind_text(user, 4, p.lastName.c_str(), int(p.lastName.size()), SQLITE_STATIC);
        sqlite3_bind_text(user, 5, p.photoUrl.c_str(), int(p.photoUrl.size()), SQLITE_STATIC);
        sqlite3_bind_int(user, 6, p.status);
        sqlite3_bind_int(user, 7, p.serviceAccount);
        sqlite3_bind_text(user, 8, updatedAt.c_str(), int(updatedAt.size()), SQLITE_STATIC);
        check(sqlite3_step(user), db);
        sqlite3_reset(user);
    }
    sqlite3_finalize(user);
    sqlite3_stmt* team = nullptr;
    check(sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO collaborator_teams (id, name, status, avatar_url) VALUES (?1, ?2, 'active', ?3)", -1,
                             &team, nullptr),
          db);
    for (int i = 0; i < kCollaboratorTeams; ++i) {
        const std::string id = "team-" + std::to_string(i);
        const std::string name = "Team " + std::to_string(i);
        const std::string avatar = "https://example.com/t/" + std::to_string(i) + ".png";
        sqlite3_bind_text(team, 1, id.c_str(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(team, 2, name.c_str(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(team, 3, avatar.c_str(), int(avatar.size()), SQLITE_TRANSIENT);
        check(sqlite3_step(team), db);
        sqlite3_reset(team);
    }
    sqlite3_finalize(team);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
}

void BM_CollaboratorsUpdateAgainstRawUpserts(benchmark::State& state) {
    const kit::Json payload = collaboratorsPayload();
    std::vector<RawPerson> people;
    for (const auto& p : payload["collaborators"]) {
        people.push_back({p["uuid"], p["email"], p["firstName"], p["lastName"], p["photoUrl"], p["status"] == "PENDING" ? 0 : 1,
                          p["labels"].empty() ? 0 : 1});
    }
    QTemporaryDir dir;
    ZynDatabase database(dir.filePath(ZynDatabase::fileName));
    database.sql();
    sqlite3* raw = nullptr;
    QTemporaryDir rawDir;
    {
        ZynDatabase(rawDir.filePath(ZynDatabase::fileName)).sql();
    }
    check(sqlite3_open(rawDir.filePath(ZynDatabase::fileName).toUtf8().constData(), &raw), raw);
    const auto users = std::make_shared<ZynDatabaseUsersRepository>(database);
    const auto teams = std::make_shared<ZynDatabaseCollaboratorTeamsRepository>(database);
    const std::string updatedAt = "2026-12-17T09:00:00.000Z";

    std::vector<double> raws, services, ratios;
    for (auto _ : state) {
        const double rawStart = threadCpuMs();
        rawUpsert(raw, people, updatedAt);
        raws.push_back(cpuMsSince(rawStart));

        const double serviceStart = threadCpuMs();
        CollaboratorsUpdate update = decodeCollaboratorsUpdate(payload);
        kit::runPostedUntilDone(users->upsertMultiple(std::move(update.users)));
        kit::runPostedUntilDone(teams->upsertCollaboratorTeams(std::move(update.collaboratorTeams)));
        services.push_back(cpuMsSince(serviceStart));
        ratios.push_back(services.back() / raws.back());
    }
    sqlite3_close(raw);
    state.counters["rawUpsertMs"] = median(raws);
    state.counters["decodeAndUpsertMs"] = median(services);
    state.counters["overRaw"] = median(ratios);
}
BENCHMARK(BM_CollaboratorsUpdateAgainstRawUpserts)->Unit(benchmark::kMillisecond)->Iterations(8);

}  // namespace
