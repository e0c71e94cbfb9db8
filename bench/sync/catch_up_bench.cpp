// The connection's catch-up of a signed-in account, on the stand-in backend on 127.0.0.1 whose
// account holds seeded tasks (each created, then given one of three labels).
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
//   HelperRss   the helper's settled resident size after the catch-up of an account of 100,000
//               tasks, its window still open, beside a signed-out helper's with a window open
//               (goal: at most 64 MB apart).
#include "bench/support/await_on_loop.h"
#include "bench/support/database_rows.h"
#include "bench/support/mailed_sign_in_link.h"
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
        const auto small = server.seedTasks(catchUpEmail(), kCatchUpTasks, kLabels);
        const auto large = server.seedTasks(largeEmail(), kLargeTasks, kLabels);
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
double helperCatchUp(Helper& helper, HelperLog& log, const QString& email, const QString& userId, std::int64_t tasks, std::string& failure) {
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
    const auto start = Clock::now();
    helper.window().accounts->setAccountId(userId);
    if (!until([&] { return log.logged(QStringLiteral("Synced with server")); }, kBoundMs)) {
        failure = "the helper logged no \"Synced with server\":\n" + log.tail();
        return -1;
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
