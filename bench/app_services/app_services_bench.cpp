// The app services across two processes: this program plays the main process with a window's
// proxies, the helper (app_services_bench_helper, launched by the host's IPC client on the first
// connect, in a private runtime folder) serves the settings, the users and the local
// notifications over files in a data folder this program fills first. Measured on one helper in
// the same run, each beside the round trips it must stay near:
//   SettingsInitialize  IpcSettingsRepository.initialize() (seven watch streams, each to its
//                       first value) beside seven bare relay round trips taken in turn with it;
//                       goal: ratio <= 1.5;
//   GetAllUsers         getAllUsers() of 5,000 users over the IPC beside a raw sqlite3 select of
//                       the same rows plus one bare round trip of a frame as long as the
//                       answer's bytes; goal: ratio <= 2;
//   HelperRss           the settled resident size of a helper that re-armed 10,000 scheduled
//                       reminders at initialize(), beside that of a helper with no data.
#include "bench/app_services/app_services_bench_protocol.h"
#include "bench/support/bare_frames.h"
#include "bench/support/cross_process_ipc.h"
#include "bench/support/event_loop_pump.h"
#include "bench/support/helper_process.h"
#include "bench/support/process_memory.h"
#include "bench/support/settled_memory.h"

#include "kit/async/wait.h"
#include "kit/codec/standard_codec.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/auth/secret_store.h"
#include "ui/quillane/business_logic/notifications/ipc_local_notifications_service.h"
#include "ui/quillane/business_logic/notifications/notification_scheduler.h"
#include "ui/quillane/business_logic/settings/settings_repository.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/engine_context.h"
#include "ui/quillane/ipc/ipc_message.h"
#include "ui/quillane/ipc/ipc_values.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

namespace {

using quillane::bench::CrossProcessIpc;
using quillane::bench::finishTask;
using Payload = std::vector<std::uint8_t>;

constexpr int kUsers = 5000;
constexpr int kReminders = 10000;
constexpr int kBareTripsPerInitialize = 7;
constexpr int kWarmUpTrips = 100;
constexpr int kTimeoutMs = 20000;

QCoreApplication& application() { return quillane::bench::benchmarkApplication("app_services_bench"); }

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void writeUsers(const QString& file) {
    quillane::ZynDatabase database(file);
    std::vector<quillane::User> users;
    users.reserve(kUsers);
    for (int i = 0; i < kUsers; ++i) {
        quillane::User user;
        user.id = QStringLiteral("user-%1").arg(i, 5, 10, QLatin1Char('0'));
        user.email = user.id + QStringLiteral("@example.com");
        user.firstName = QStringLiteral("First%1").arg(i % 97);
        user.lastName = QStringLiteral("Last%1").arg(i);
        user.photoUrl = QStringLiteral("https://images.example.com/avatars/") + user.id + QStringLiteral(".png");
        user.serviceAccount = false;
        user.updatedAt = quillane::converters::dateTimeFromSql(QStringLiteral("2024-03-01T10:00:00.000Z"));
        users.push_back(std::move(user));
    }
    quillane::ZynDatabaseUsersRepository repository(database);
    kit::runPostedUntilDone(repository.upsertMultiple(std::move(users)), 600000);
}

// Pending reminders as the helper's scheduler keeps them, all a day ahead and more.
void writeReminders(const QString& file, int count) {
    kit::Json list = kit::Json::array();
    const std::int64_t base = QDateTime::currentDateTimeUtc().addDays(1).toMSecsSinceEpoch() * 1000;
    for (int i = 0; i < count; ++i) {
        quillane::ScheduledNotification n;
        n.id = i;
        n.title = QStringLiteral("Task %1 is due").arg(i);
        n.body = QStringLiteral("Reminder for the task due in a while");
        n.notifyAtMicros = base + std::int64_t(i) * 60'000'000;
        n.payload = QStringLiteral(R"({"path":"/tasks/%1"})").arg(i);
        list.push_back(n.toJson());
    }
    quillane::FileSecretStore store(file);
    kit::runPostedUntilDone(store.write(quillane::NotificationScheduler::kStoreKey, kit::dumpJsonText(list)), 600000);
}

// A window's proxies on one engine, destroyed with the engine.
struct WindowProxies {
    explicit WindowProxies(quillane::EngineContext& context)
        : context(context),
          users(std::make_shared<quillane::IpcUsersRepository>(context)),
          notifications(std::make_shared<quillane::IpcLocalNotificationsService>(context)),
          settings(std::make_shared<quillane::IpcSettingsRepository>(context)) {}
    quillane::EngineContext& context;
    std::shared_ptr<quillane::IpcUsersRepository> users;
    std::shared_ptr<quillane::IpcLocalNotificationsService> notifications;
    // An engine has one client channel of a name for its whole life, so the one repository is
    // initialised again by each round: each time seven new streams to their first values.
    std::shared_ptr<quillane::IpcSettingsRepository> settings;
};

// One helper over its own data folder. One runs at a time: asking for another kind ends the
// running one first.
class Helper {
public:
    // 5,000 users and no reminders; 10,000 reminders; nothing.
    enum class Kind { users, reminders, empty };

    static Helper* get(Kind kind) {
        auto& slot = instance();
        if (slot && slot->kind_ != kind) slot.reset();
        if (!slot && failure().empty()) {
            auto started = std::make_unique<Helper>(kind);
            if (started->start()) slot = std::move(started);
        }
        return slot.get();
    }
    static std::string& failure() {
        static std::string text;
        return text;
    }
    static void end() { instance().reset(); }

    explicit Helper(Kind kind)
        : kind_(kind),
          process_({QUILLANE_APP_SERVICES_BENCH_HELPER, quillane::bench::kAppServicesHelperPidFile,
                    "app-services-bench-" + std::to_string(int(kind)), kTimeoutMs, kTimeoutMs}) {}
    ~Helper() {
        window_ = nullptr;
        process_.stop();
    }

    bool bareRoundTrip(const Payload& frame) { return process_.bareRoundTrip(frame); }
    WindowProxies& window() { return *window_; }
    pid_t pid() const { return process_.helperPid(); }
    const QString& databaseFile() const { return databaseFile_; }

private:
    static std::unique_ptr<Helper>& instance() {
        static std::unique_ptr<Helper> helper;
        return helper;
    }

    bool start() {
        application();
        databaseFile_ = data_.filePath(QStringLiteral("db.sqlite"));
        if (kind_ == Kind::users) writeUsers(databaseFile_);
        writeReminders(data_.filePath(QStringLiteral("notifications.json")), kind_ == Kind::reminders ? kReminders : 0);
        ::setenv(quillane::bench::kAppServicesDataVariable, data_.path().toLocal8Bit().constData(), 1);
        const auto attach = [this](quillane::EngineContext& context) {
            window_ = &context.object<WindowProxies>([&context] { return std::make_shared<WindowProxies>(context); });
        };
        // The first call re-arms the stored reminders.
        if (!process_.start(attach, [this] { return finishTask(window_->notifications->initialize(), kTimeoutMs); })) {
            failure() = process_.failure();
            return false;
        }
        return true;
    }

    Kind kind_;
    QTemporaryDir data_;
    QString databaseFile_;
    CrossProcessIpc process_;
    WindowProxies* window_ = nullptr;
};

// A bare frame of `bytes` bytes.
Payload bareFrame(std::size_t bytes) {
    Payload frame(std::max<std::size_t>(bytes, quillane::bench::kBareFrameMagic.size()), 0x2a);
    quillane::bench::markBareFrame(frame);
    return frame;
}

// Stream registrations are about this long on the wire.
const Payload& smallFrame() {
    static const Payload frame = bareFrame(96);
    return frame;
}

bool warmUp(Helper& helper) {
    for (int i = 0; i < kWarmUpTrips; ++i) {
        if (!helper.bareRoundTrip(smallFrame())) return false;
    }
    return true;
}

void BM_SettingsInitialize(benchmark::State& state) {
    Helper* helper = Helper::get(Helper::Kind::users);
    if (!helper) return state.SkipWithError(Helper::failure().c_str());
    if (!warmUp(*helper)) return state.SkipWithError("the warm-up round trips did not come back");
    double initSeconds = 0;
    double bareSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!finishTask(helper->window().settings->initialize(), kTimeoutMs)) return state.SkipWithError("initialize() did not complete");
        const double init = secondsSince(start);
        state.SetIterationTime(init);
        initSeconds += init;
        const auto bareStart = std::chrono::steady_clock::now();
        for (int i = 0; i < kBareTripsPerInitialize; ++i) {
            if (!helper->bareRoundTrip(smallFrame())) return state.SkipWithError("a bare frame did not come back");
        }
        bareSeconds += secondsSince(bareStart);
    }
    const double n = double(state.iterations());
    state.counters["init_us"] = initSeconds / n * 1e6;
    state.counters["bare7_us"] = bareSeconds / n * 1e6;
    state.counters["ratio"] = initSeconds / bareSeconds;
}
// A fixed number of rounds: every round leaves its seven streams open.
BENCHMARK(BM_SettingsInitialize)->UseManualTime()->Iterations(300)->Unit(benchmark::kMicrosecond);

// The raw read of the same rows the repository answers with, every column copied out.
std::size_t rawSelect(sqlite3* db) {
    static const char* sql = "SELECT * FROM users WHERE service_account = 0 AND status != 2 ORDER BY first_name, last_name";
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return 0;
    std::size_t rows = 0;
    std::string sink;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
            if (text) sink.assign(text, std::size_t(sqlite3_column_bytes(statement, c)));
        }
        benchmark::DoNotOptimize(sink);
        ++rows;
    }
    sqlite3_finalize(statement);
    return rows;
}

void BM_GetAllUsers(benchmark::State& state) {
    Helper* helper = Helper::get(Helper::Kind::users);
    if (!helper) return state.SkipWithError(Helper::failure().c_str());
    if (!warmUp(*helper)) return state.SkipWithError("the warm-up round trips did not come back");
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(helper->databaseFile().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return state.SkipWithError("the users' database does not open");
    // The answer's bytes: the list of user maps as the codec writes it.
    std::vector<quillane::User> users;
    if (!finishTask([](std::shared_ptr<quillane::IpcUsersRepository> r, std::vector<quillane::User>& out) -> QCoro::Task<> {
            out = co_await r->getAllUsers();
        }(helper->window().users, users), kTimeoutMs) || users.size() != std::size_t(kUsers)) {
        sqlite3_close(db);
        return state.SkipWithError("getAllUsers() did not answer every user");
    }
    kit::Json list = kit::Json::array();
    for (const auto& user : users) list.push_back(user.toJson());
    const Payload answerFrame = bareFrame(panecraft::StandardMethodCodec::encode_message(quillane::jsonToIpcValue(list)).size());

    double ipcSeconds = 0;
    double rawSeconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!finishTask(helper->window().users->getAllUsers(), kTimeoutMs)) {
            sqlite3_close(db);
            return state.SkipWithError("getAllUsers() did not answer");
        }
        const double ipc = secondsSince(start);
        state.SetIterationTime(ipc);
        ipcSeconds += ipc;
        const auto rawStart = std::chrono::steady_clock::now();
        const std::size_t rows = rawSelect(db);
        if (rows != std::size_t(kUsers) || !helper->bareRoundTrip(answerFrame)) {
            sqlite3_close(db);
            return state.SkipWithError("the raw select or its round trip failed");
        }
        rawSeconds += secondsSince(rawStart);
    }
    sqlite3_close(db);
    const double n = double(state.iterations());
    state.counters["ipc_ms"] = ipcSeconds / n * 1e3;
    state.counters["raw_ms"] = rawSeconds / n * 1e3;
    state.counters["ratio"] = ipcSeconds / rawSeconds;
    state.counters["answer_bytes"] = double(answerFrame.size());
}
BENCHMARK(BM_GetAllUsers)->UseManualTime()->Unit(benchmark::kMillisecond);

// The helper's resident size once it settled, in bytes (0 when it cannot be read).
double settledResidentBytes(pid_t pid) { return std::max(0.0, bench::settledRssMib(pid)) * 1024.0 * 1024.0; }

void BM_HelperRss(benchmark::State& state) {
    double rss = 0;
    double baseRss = 0;
    for (auto _ : state) {
        Helper* loaded = Helper::get(Helper::Kind::reminders);
        if (!loaded) return state.SkipWithError(Helper::failure().c_str());
        rss = settledResidentBytes(loaded->pid());
        Helper* empty = Helper::get(Helper::Kind::empty);
        if (!empty) return state.SkipWithError(Helper::failure().c_str());
        baseRss = settledResidentBytes(empty->pid());
    }
    if (rss == 0 || baseRss == 0) return state.SkipWithError("no resident size");
    state.counters["rss_mb"] = rss / (1024.0 * 1024.0);
    state.counters["baseline_rss_mb"] = baseRss / (1024.0 * 1024.0);
    state.counters["reminders_mb"] = (rss - baseRss) / (1024.0 * 1024.0);
}
BENCHMARK(BM_HelperRss)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

// Google Benchmark's main, with the helper ended after the last benchmark.
int main(int argc, char** argv) {
    application();
    return quillane::bench::runBenchmarksThenEnd(argc, argv, [] { Helper::end(); });
}
