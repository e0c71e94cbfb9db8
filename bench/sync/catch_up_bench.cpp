// The connection's catch-up of a signed-in account, on the stand-in backend on 127.0.0.1 whose
// account holds seeded tasks (each created, then given one of three labels, and added to the
// account's Inbox, as the app adds a new task there).
//
//   CatchUp     the staged zynhelper (as this build stages it), started by this process as the
//               main program starts it, with a window engine here signed in through the helper
//               by the stand-in's e-mail link: from the moment the window hands the helper the
//               account (which starts its connection) to the helper's "Synced with server" line,
//               over an account of 10,000 tasks and a fresh data folder (timed by the helper's
//               own log records, from "Starting connection"). Beside it, in the same run and in
//               alternating rounds, the same domains' fetch and apply alone: a server engine of
//               this process with the helper's container over a fresh data folder,
//               signed in the same way, connects its socket, joins every domain's channel,
//               requests what each missed and hands it back in one transaction (the catch-up's
//               own use cases, without the monitor, the flags, the delays and the post-sync
//               steps around them). Counters: the medians of both sides and of each round's
//               ratio (goal: at most 1.3).
//   FirstCatchUp/<tasks>  a new device's first catch-up of an account of 10,000 or 100,000
//               tasks in its Inbox, as CatchUp runs it: the CPU seconds the helper and the
//               stand-in used from the hand-over to "Synced with server" (read from /proc), beside
//               sqlite3 inserting the same rows into a new file of the same schema and journal,
//               each table through one prepared statement in one transaction (the rows read from
//               the helper's caught-up file beforehand), in the same run. Three rounds; counters
//               are medians. Goals: the helper's CPU at most 2x sqlite3's, the stand-in's below
//               the helper's.
//   HelperRss   the helper's settled resident size after the catch-up of an account of 100,000
//               tasks, its window still open, beside a signed-out helper's with a window open
//               (goal: at most 64 MB apart).
#include "bench/support/await_on_loop.h"
#include "bench/support/database_rows.h"
#include "bench/support/mailed_sign_in_link.h"
#include "bench/support/process_cpu.h"
#include "bench/support/relay_engine.h"
#include "bench/support/settled_memory.h"
#include "bench/support/staged_helper.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/async/exception.h"
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/account/ipc_account_repository.h"
#include "ui/quillane/business_logic/app_state/application_state.h"
#include "ui/quillane/business_logic/app_state/catch_up_use_cases.h"
#include "ui/quillane/business_logic/auth/auth_service.h"
#include "ui/quillane/business_logic/auth/ipc_auth_service.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/catch_up_configuration.h"
#include "ui/quillane/di/di_container.h"
#include "ui/quillane/di/di_container_initializer.h"
#include "ui/quillane/di/ipc_di_configuration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace quillane;
using Clock = std::chrono::steady_clock;
using bench::rowsOf;

constexpr int kCatchUpTasks = 10'000;
constexpr int kLargeTasks = 100'000;
constexpr int kLabels = 3;
constexpr int kRounds = 5;
constexpr int kBoundMs = 10 * 60 * 1000;

double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The stand-in with the seeded accounts, started once for the program.
struct StandIn {
    devserver::testing::DevServerProcess server;
    std::string failure;
    QString catchUpUser;
    QString largeUser;

    static StandIn& get() {
        auto& standIn = instance();
        if (!standIn) standIn.reset(new StandIn);
        return *standIn;
    }
    // Stops the stand-in while the application object still lives.
    static void end() { instance().reset(); }
    static const QString& catchUpEmail() {
        static const QString email = QStringLiteral("catch-up@example.com");
        return email;
    }
    static const QString& largeEmail() {
        static const QString email = QStringLiteral("large@example.com");
        return email;
    }

    // The e-mail link the stand-in sends for a sign-in of `email`.
    QString signInLink(const QString& email) { return ::bench::mailedSignInLink(server, email); }

private:
    static std::unique_ptr<StandIn>& instance() {
        static std::unique_ptr<StandIn> standIn;
        return standIn;
    }
    StandIn() {
        if (!server.start()) {
            failure = "the stand-in did not start: " + server.errorString().toStdString();
            return;
        }
        const auto small = server.seedTasks(catchUpEmail(), kCatchUpTasks, kLabels, true);
        const auto large = server.seedTasks(largeEmail(), kLargeTasks, kLabels, true);
        if (!small || !large) {
            failure = "the stand-in seeded no tasks: " + server.errorString().toStdString();
            return;
        }
        catchUpUser = QString::fromStdString(small->value("userId", std::string()));
        largeUser = QString::fromStdString(large->value("userId", std::string()));
        // The helper and this process's server engine reach the stand-in (both read these at
        // their start).
        const QString base = server.baseUrl();
        QString socket = base;
        socket.replace(QStringLiteral("http://"), QStringLiteral("ws://"));
        using Setting = std::pair<const char*, QString>;
        for (const Setting& setting : {Setting{"QUILLANE_BACKEND_URL", base}, Setting{"QUILLANE_APP_URL", base + QStringLiteral("/app")},
                                       Setting{"QUILLANE_INTEGRATIONS_URL", base + QStringLiteral("/integrations")},
                                       Setting{"QUILLANE_REALTIME_SOCKET_URL", socket + QStringLiteral("/socket/websocket")}}) {
            ::setenv(setting.first, setting.second.toUtf8().constData(), 1);
        }
        // The helper writes its connection's steps (the application-state logger's lines).
        ::setenv("QUILLANE_E2E_LOG_ALL_LOGGERS", "1", 1);
    }
};


// A window of this process: the application state as it shows it, the sign-in and the account
// over the helper's services.
struct SessionWindow {
    explicit SessionWindow(EngineContext& context)
        : appState(std::make_shared<IpcAppStateService>(context)),
          auth(std::make_shared<IpcAuthService>(context, std::set<SignInMethodType>{SignInMethodType::emailLink})),
          accounts(std::make_shared<IpcAccountRepository>(context)),
          watching(appState->watchState().listen([this](const ApplicationState& next) { state = serialize(next); })) {}
    std::shared_ptr<IpcAppStateService> appState;
    std::shared_ptr<IpcAuthService> auth;
    std::shared_ptr<IpcAccountRepository> accounts;
    QString state;
    kit::Subscription watching;
};

using Helper = ::bench::StagedHelper<SessionWindow>;

// The helper's log, read as it grows.
class HelperLog {
public:
    explicit HelperLog(QString file) : file_(std::move(file)) {}
    const QString& file() const { return file_; }
    // Whether a record of the helper's loggers so far holds the message `text`.
    bool logged(const QString& text) {
        QFile log(file_);
        if (log.open(QIODevice::ReadOnly) && log.seek(read_)) {
            const QByteArray more = log.readAll();
            read_ += more.size();
            seen_ += QString::fromUtf8(more);
        }
        return seen_.contains(QStringLiteral("INFO: ") + text);
    }
    // The second of the minute (with its milliseconds) at which the first such record was
    // written: the loggers' own time stamp, "(<second>.<millisecond>) <logger> > INFO: ...".
    std::optional<double> secondOf(const QString& text) {
        logged(text);
        const QRegularExpression record(QStringLiteral("\\((\\d+)\\.(\\d{3})\\) [^\\n]* > INFO: ") + QRegularExpression::escape(text));
        const auto found = record.match(seen_);
        if (!found.hasMatch()) return std::nullopt;
        return found.captured(1).toDouble() + found.captured(2).toDouble() / 1000;
    }
    std::string tail() {
        logged(QString());
        return seen_.right(3000).toStdString();
    }

private:
    QString file_;
    qint64 read_ = 0;
    QString seen_;
};

// Waits, serving the helper meanwhile, until `done` holds; false after `timeoutMs`.
template <class F>
bool until(F done, int timeoutMs = 60000) {
    return ::bench::pumpUntil(done, timeoutMs);
}

// A helper whose window shows the signed-out state; what failed, else empty.
std::string openSignedOut(Helper& helper) {
    if (std::string failure = helper.start(); !failure.empty()) return failure;
    if (!helper.openWindow()) return "the helper did not start";
    if (!until([&] { return helper.window().state == QLatin1String("unauthenticated"); }))
        return "the window never showed the signed-out state (it shows \"" + helper.window().state.toStdString() + "\")";
    return {};
}

// Signs the helper's window in as `email` with the stand-in's link, hands the helper the account
// and waits for its catch-up of `tasks` tasks: the milliseconds from the hand-over to "Synced
// with server", or -1 with `failure` set.
// The CPU seconds the helper and the stand-in used during a catch-up.
struct CatchUpCpu {
    double helper = 0;
    double standIn = 0;
};

double helperCatchUp(Helper& helper, HelperLog& log, const QString& email, const QString& userId, std::int64_t tasks, std::string& failure,
                     CatchUpCpu* cpu = nullptr) {
    StandIn& standIn = StandIn::get();
    if ((failure = openSignedOut(helper)).empty()) {
        try {
            ::bench::awaitOnLoop(helper.window().auth->loginWithEmailLink(email, standIn.signInLink(email)), kBoundMs);
        } catch (...) {
            failure = "the sign-in failed: " + kit::describeException(std::current_exception()).toStdString();
        }
    }
    if (failure.empty() && !until([&] { return helper.window().state.startsWith(QLatin1String("onboarding")); }))
        failure = "the window never showed the onboarding state";
    if (!failure.empty()) return -1;
    const pid_t standInPid = pid_t(standIn.server.processId());
    const double helperBefore = ::bench::cpuSecondsOf(helper.pid());
    const double standInBefore = ::bench::cpuSecondsOf(standInPid);
    const auto start = Clock::now();
    helper.window().accounts->setAccountId(userId);
    if (!until([&] { return log.logged(QStringLiteral("Synced with server")); }, kBoundMs)) {
        failure = "the helper logged no \"Synced with server\":\n" + log.tail();
        return -1;
    }
    if (cpu) {
        cpu->helper = ::bench::cpuSecondsOf(helper.pid()) - helperBefore;
        cpu->standIn = ::bench::cpuSecondsOf(standInPid) - standInBefore;
    }
    // Timed by the helper's own records from the start of its connection, when the catch-up is
    // short enough for their second-of-the-minute stamps; else as seen from here.
    double ms = msSince(start);
    const auto from = log.secondOf(QStringLiteral("Starting connection"));
    const auto to = log.secondOf(QStringLiteral("Synced with server"));
    if (from && to && ms < 50000) ms = std::fmod(*to - *from + 60, 60) * 1000;
    if (const std::int64_t rows = rowsOf(helper.databaseFile(), "tasks"); rows != tasks) {
        failure = "the helper's file holds " + std::to_string(rows) + " tasks";
        return -1;
    }
    return ms;
}

// The same domains' fetch and apply in a server engine of this process over a fresh data folder,
// signed in as `email`: the milliseconds from the socket's connect to the end of the hand-back,
// or -1 with `failure` set.
double fetchAndApply(const QString& email, const QString& userId, std::int64_t tasks, std::string& failure) {
    QTemporaryDir data;
    ::bench::useHome(data);
    quillane::testing::InProcessRelay relay;
    auto engine = std::make_unique<kit::EngineInstance>();
    EngineContext& context = ::bench::attachToRelay(relay, *engine, true);
    double ms = -1;
    try {
        const ServerConfigurationPaths paths{data.filePath(ZynDatabase::fileName), data.filePath(QStringLiteral("error_reports.jsonl")),
                                             data.path(), data.filePath(QStringLiteral("preferences.json"))};
        DIConfiguration configuration = ::bench::awaitOnLoop(createIpcDIConfiguration(context, QString(), true, paths), kBoundMs);
        DIContainer& container = DIContainer::of(context);
        initializeDIContainer(container, std::move(configuration), false);
        ::bench::awaitOnLoop(container.get<AuthService>()->loginWithEmailLink(email, StandIn::get().signInLink(email)), kBoundMs);
        container.get<AccountRepository>()->setAccountId(userId);
        // The file's schema is made on its first statement: before the clock starts, as the
        // helper has made its own by the time it is handed the account.
        container.get<ZynDatabase>()->sql();

        const auto domains = catchUpDomainsOf(container);
        const CatchUpDomainsSource source = [domains] { return domains; };
        ZynJoinChannelsUseCase join(source);
        ZynSyncWithServerUseCase::Parts parts;
        parts.domains = source;
        EngineContext* server = &context;
        parts.transaction = [server](std::function<QCoro::Task<>()> steps) { return inCatchUpTransaction(*server, std::move(steps)); };
        parts.errorReporting = container.get<ErrorReportingService>();
        ZynSyncWithServerUseCase sync(std::move(parts));
        const auto socket = container.get<QuillaneUserSocket>();

        const auto start = Clock::now();
        ::bench::awaitOnLoop(socket->connect(), kBoundMs);
        ::bench::awaitOnLoop(join.call(), kBoundMs);
        ::bench::awaitOnLoop(sync.call(), kBoundMs);
        ms = msSince(start);

        ZynLeaveChannelsUseCase leave(source);
        ::bench::awaitOnLoop(leave.call(), kBoundMs);
        ::bench::awaitOnLoop(socket->disconnect(), kBoundMs);
        if (const std::int64_t rows = rowsOf(paths.databaseFile, "tasks"); rows != tasks) {
            failure = "the server engine's file holds " + std::to_string(rows) + " tasks";
            ms = -1;
        }
    } catch (...) {
        failure = "the fetch and apply failed: " + kit::describeException(std::current_exception()).toStdString();
        ms = -1;
    }
    engine.reset();
    return ms;
}

void BM_CatchUp(benchmark::State& state) {
    StandIn& standIn = StandIn::get();
    if (!standIn.failure.empty()) return state.SkipWithError(standIn.failure.c_str());
    std::vector<double> helperMs, aloneMs, ratios;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            std::string failure;
            double helper = 0;
            double alone = 0;
            // Alternating which side goes first, so that neither always meets a warmer stand-in.
            for (int side = 0; side < 2; ++side) {
                if ((side == 0) == (round % 2 == 0)) {
                    QTemporaryDir logs;
                    HelperLog log(logs.filePath(QStringLiteral("helper.log")));
                    Helper running(::bench::stagedHelperPath(), "catch-up-bench", log.file());
                    helper = helperCatchUp(running, log, StandIn::catchUpEmail(), standIn.catchUpUser, kCatchUpTasks, failure);
                } else {
                    alone = fetchAndApply(StandIn::catchUpEmail(), standIn.catchUpUser, kCatchUpTasks, failure);
                }
                if (!failure.empty()) return state.SkipWithError(failure.c_str());
            }
            helperMs.push_back(helper);
            aloneMs.push_back(alone);
            ratios.push_back(helper / alone);
        }
    }
    state.counters["helper_ms"] = median(helperMs);
    state.counters["fetch_apply_ms"] = median(aloneMs);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_max"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["tasks"] = kCatchUpTasks;
}
BENCHMARK(BM_CatchUp)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A database file's rows, read into memory, and sqlite3 writing them again into a new file of the
// same schema.
class SqliteReference {
public:
    // Reads the schema, the journal mode and every table's rows; what failed, else empty.
    std::string read(const QString& file) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return "cannot open " + file.toStdString();
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
        sqlite3_busy_timeout(db, 5000);
        const auto each = [&](const std::string& sql, const std::function<void(sqlite3_stmt*)>& row) {
            sqlite3_stmt* statement = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) return false;
            while (sqlite3_step(statement) == SQLITE_ROW) row(statement);
            return sqlite3_finalize(statement) == SQLITE_OK;
        };
        const auto text = [](sqlite3_stmt* statement, int column) {
            const auto* bytes = sqlite3_column_text(statement, column);
            return std::string(bytes ? reinterpret_cast<const char*>(bytes) : "", std::size_t(sqlite3_column_bytes(statement, column)));
        };
        each("PRAGMA journal_mode", [&](sqlite3_stmt* statement) { journal_ = text(statement, 0); });
        // Tables before their indexes.
        if (!each("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite_%' "
                  "ORDER BY type = 'table' DESC, rowid",
                  [&](sqlite3_stmt* statement) {
                      schema_.push_back(text(statement, 2));
                      if (text(statement, 0) == "table") tables_.push_back({text(statement, 1), {}, 0});
                  }))
            return "cannot read the schema of " + file.toStdString();
        for (Table& table : tables_) {
            each("SELECT * FROM \"" + table.name + "\"", [&](sqlite3_stmt* statement) {
                table.columns = sqlite3_column_count(statement);
                for (int c = 0; c < table.columns; ++c) {
                    sqlite3_value* value = sqlite3_value_dup(sqlite3_column_value(statement, c));
                    table.values.emplace_back(value, sqlite3_value_free);
                }
            });
        }
        return {};
    }
    std::int64_t rows() const {
        std::int64_t rows = 0;
        for (const Table& table : tables_) rows += table.columns ? std::int64_t(table.values.size()) / table.columns : 0;
        return rows;
    }
    // Writes the rows into a new file in `folder`: the CPU seconds of this thread it took, or -1.
    double write(const QString& folder) const {
        const QString file = folder + QStringLiteral("/reference.sqlite");
        QFile::remove(file);
        sqlite3* db = nullptr;
        if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) return -1;
        const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
        bool ok = sqlite3_exec(db, ("PRAGMA journal_mode = " + journal_).c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const std::string& create : schema_) ok = ok && sqlite3_exec(db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        if (!ok) return -1;
        const double start = threadCpuSeconds();
        ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
        for (const Table& table : tables_) {
            if (!ok || table.columns == 0) continue;
            std::string sql = "INSERT INTO \"" + table.name + "\" VALUES (?";
            for (int c = 1; c < table.columns; ++c) sql += ",?";
            sql += ")";
            sqlite3_stmt* insert = nullptr;
            ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr) == SQLITE_OK;
            for (std::size_t at = 0; ok && at < table.values.size(); at += std::size_t(table.columns)) {
                for (int c = 0; c < table.columns; ++c) sqlite3_bind_value(insert, c + 1, table.values[at + std::size_t(c)].get());
                ok = sqlite3_step(insert) == SQLITE_DONE && sqlite3_reset(insert) == SQLITE_OK;
            }
            sqlite3_finalize(insert);
        }
        ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        const double seconds = threadCpuSeconds() - start;
        return ok ? seconds : -1;
    }

private:
    static double threadCpuSeconds() {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
    }
    struct Table {
        std::string name;
        std::vector<std::unique_ptr<sqlite3_value, void (*)(sqlite3_value*)>> values;  // row after row
        int columns = 0;
    };
    std::string journal_ = "delete";
    std::vector<std::string> schema_;
    std::vector<Table> tables_;
};

void BM_FirstCatchUp(benchmark::State& state) {
    StandIn& standIn = StandIn::get();
    if (!standIn.failure.empty()) return state.SkipWithError(standIn.failure.c_str());
    const std::int64_t tasks = state.range(0);
    const bool large = tasks == kLargeTasks;
    std::vector<double> helperCpu, standInCpu, sqliteCpu, wallMs, ratios;
    std::int64_t rows = 0;
    for (auto _ : state) {
        for (int round = 0; round < 3; ++round) {
            QTemporaryDir logs;
            HelperLog log(logs.filePath(QStringLiteral("helper.log")));
            Helper running(::bench::stagedHelperPath(), "first-catch-up-bench", log.file());
            std::string failure;
            CatchUpCpu cpu;
            const double ms = helperCatchUp(running, log, large ? StandIn::largeEmail() : StandIn::catchUpEmail(),
                                            large ? standIn.largeUser : standIn.catchUpUser, tasks, failure, &cpu);
            if (!failure.empty()) return state.SkipWithError(failure.c_str());
            if (const std::int64_t inInbox = rowsOf(running.databaseFile(), "boxes_tasks"); inInbox != tasks) {
                const std::string wrong = "the helper's file holds " + std::to_string(inInbox) + " tasks in boxes";
                return state.SkipWithError(wrong.c_str());
            }
            SqliteReference reference;
            if (const std::string unread = reference.read(running.databaseFile()); !unread.empty()) return state.SkipWithError(unread.c_str());
            const double sqlite = reference.write(logs.path());
            if (sqlite <= 0) return state.SkipWithError("sqlite3 could not write the rows again");
            rows = reference.rows();
            helperCpu.push_back(cpu.helper);
            standInCpu.push_back(cpu.standIn);
            sqliteCpu.push_back(sqlite);
            wallMs.push_back(ms);
            ratios.push_back(cpu.helper / sqlite);
        }
    }
    state.counters["helper_cpu_s"] = median(helperCpu);
    state.counters["stand_in_cpu_s"] = median(standInCpu);
    state.counters["sqlite3_cpu_s"] = median(sqliteCpu);
    state.counters["helper_per_sqlite3"] = median(ratios);
    state.counters["stand_in_per_helper"] = median(standInCpu) / median(helperCpu);
    state.counters["catch_up_ms"] = median(wallMs);
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_FirstCatchUp)->Arg(kCatchUpTasks)->Arg(kLargeTasks)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HelperRss(benchmark::State& state) {
    StandIn& standIn = StandIn::get();
    if (!standIn.failure.empty()) return state.SkipWithError(standIn.failure.c_str());
    double signedOut = 0;
    double signedIn = 0;
    double catchUpMs = 0;
    for (auto _ : state) {
        {
            Helper helper(::bench::stagedHelperPath(), "catch-up-bench-out");
            if (const std::string failure = openSignedOut(helper); !failure.empty()) return state.SkipWithError(failure.c_str());
            signedOut = ::bench::settledRssMib(helper.pid());
        }
        QTemporaryDir logs;
        HelperLog log(logs.filePath(QStringLiteral("helper.log")));
        Helper helper(::bench::stagedHelperPath(), "catch-up-bench-in", log.file());
        std::string failure;
        catchUpMs = helperCatchUp(helper, log, StandIn::largeEmail(), standIn.largeUser, kLargeTasks, failure);
        if (!failure.empty()) return state.SkipWithError(failure.c_str());
        // Settled with its window still open, as after a sign-in.
        signedIn = ::bench::settledRssMib(helper.pid());
    }
    state.counters["signed_out_rss_mb"] = signedOut;
    state.counters["signed_in_rss_mb"] = signedIn;
    state.counters["difference_mb"] = signedIn - signedOut;
    state.counters["catch_up_ms"] = catchUpMs;
    state.counters["tasks"] = kLargeTasks;
}
// One run: each helper is measured once, fresh.
BENCHMARK(BM_HelperRss)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    StandIn::end();
    benchmark::Shutdown();
    return 0;
}
