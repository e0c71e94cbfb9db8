// The debug log's pending jobs, its IPC channel and the log-record bridge.
#include "ui/quillane/business_logic/debug_log/accumulating_debug_log_reporter.h"
#include "ui/quillane/business_logic/debug_log/ipc_debug_log_repository.h"
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"

#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

namespace quillane::testing {
namespace {

// Puts a server-side repository with a real database behind the IPC handler, so tests can compare
// what a client engine sees with the local view. The member order matters: the database file lies
// in dir, the repository holds a pointer to the database, and the handler uses the repository, so
// each is built after and destroyed before what it depends on.
class DebugLogIpcTest : public IpcFixture {
protected:
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::shared_ptr<ZynDebugLogRepository> repository = std::make_shared<ZynDebugLogRepository>(&database, dir.path());
    IpcDebugLogRepositoryHandler handler{*server_, repository};

    // Inserts a row as the queue would hold it, with arguments as JSON text, so the watch has to
    // parse it back into an object. The caller chooses persistedAt because it decides the order of
    // the list.
    void storeJob(const QString& id, const QString& persistedAt) {
        database.insertRow(queries::insertJob, {{QStringLiteral("id"), id},
                                                {QStringLiteral("name"), QStringLiteral("SendEventToServerJob")},
                                                {QStringLiteral("arguments"), QStringLiteral(R"({"kind":"TaskEvent"})")},
                                                {QStringLiteral("retry_options"), QStringLiteral(R"({"maxAttempts":8,"jitter":0.25})")},
                                                {QStringLiteral("persisted_at"), persistedAt}});
    }
    // The timestamp is fixed, so two entries with the same title compare equal even after one has
    // crossed the channel.
    static DebugLogEntry entry(QString title) {
        return DebugLogEntry{QStringLiteral("g"), std::move(title), zyn::LocalDateTime(2026, 12, 17, 1, 2, 3),
                             kit::Json{{"n", 1}}, DebugLogEntryCategory::queue(), DebugLogEntrySeverity::warning};
    }
    static std::vector<QString> ids(const std::vector<PendingJob>& jobs) {
        std::vector<QString> out;
        for (const auto& job : jobs) out.push_back(job.id);
        return out;
    }
};

TEST_F(DebugLogIpcTest, PendingJobsComeNewestFirstAfterEveryChangeInEveryEngine) {
    storeJob(QStringLiteral("old"), QStringLiteral("2026-12-17T01:00:00.000"));
    std::vector<std::vector<PendingJob>> here;
    auto local = repository->watchPendingJobs().listen([&](const std::vector<PendingJob>& jobs) { here.push_back(jobs); });
    IpcDebugLogRepository client(startClient());
    std::vector<std::vector<PendingJob>> there;
    // The use case and its repository are temporaries that are gone after this statement, so the
    // stream has to keep delivering without them.
    auto remote = WatchPendingJobsUseCase(std::make_shared<IpcDebugLogRepository>(startClient()))
                      .call()
                      .listen([&](const std::vector<PendingJob>& jobs) { there.push_back(jobs); });
    pump();
    // The first event is the state at the time of listening, with no change to the table needed.
    ASSERT_EQ(here.size(), 1u);
    EXPECT_EQ(ids(here[0]), std::vector<QString>{QStringLiteral("old")});
    EXPECT_EQ(here[0][0].arguments, (kit::Json{{"kind", "TaskEvent"}}));
    EXPECT_EQ(here[0][0].name, QStringLiteral("SendEventToServerJob"));

    // Stored five minutes after "old", so it must come first in the next list.
    storeJob(QStringLiteral("new"), QStringLiteral("2026-12-17T01:05:00.000"));
    pump();
    // Pumping between the two writes gives each its own event, which makes three lists in all:
    // old, then new and old, then new alone.
    database.write(queries::deleteJobById, {QStringLiteral("old")});
    pump();
    ASSERT_EQ(here.size(), 3u);
    EXPECT_EQ(ids(here[1]), (std::vector<QString>{QStringLiteral("new"), QStringLiteral("old")}));
    EXPECT_EQ(ids(here[2]), std::vector<QString>{QStringLiteral("new")});
    ASSERT_EQ(there.size(), 3u);
    // The remote lists were encoded and decoded on the way, so this equality also checks the JSON
    // form of every field.
    EXPECT_EQ(there, here);
    EXPECT_EQ(PendingJob::fromJson(here[1][0].toJson()), here[1][0]);
    EXPECT_EQ(here[1][0].toString(), QStringLiteral(R"(PendingJob{id: new, name: SendEventToServerJob, arguments: {"kind":"TaskEvent"}, persistedAt: 2026-12-17T01:05:00.000})"));
    // Only persistedAt is missing here, which is enough to fail.
    EXPECT_THROW(PendingJob::fromJson(kit::Json{{"id", "x"}, {"name", "n"}, {"arguments", kit::Json::object()}}), kit::FormatException);
}

TEST_F(DebugLogIpcTest, ClientEnginesLogWatchAndSwitchFileLoggingOfTheServerEngine) {
    auto client = std::make_shared<IpcDebugLogRepository>(startClient());
    // Logged before anyone watches, to show that a client's new stream begins with the entries
    // already kept.
    await(repository->log(entry(QStringLiteral("before"))));
    std::vector<DebugLogEntry> seen;
    auto watch = WatchDebugLogEntriesUseCase(client).call().listen([&](const DebugLogEntry& e) { seen.push_back(e); });
    pump();
    // This entry makes the full round trip: from the client to the server's log, and back through
    // the stream the client is watching.
    await(client->log(entry(QStringLiteral("from a window"))));
    pump();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], entry(QStringLiteral("before")));
    EXPECT_EQ(seen[1], entry(QStringLiteral("from a window")));

    FetchDebugLogDirectoryUseCase fetch(client);
    // File logging is still off, so this checks that the null reply turns back into an empty
    // optional.
    EXPECT_EQ(await(fetch.call()), std::nullopt);
    await(client->setFileLoggingEnabled(true));
    const auto path = await(fetch.call());
    ASSERT_TRUE(path.has_value());
    // Client and server name the same directory because there is one file logger, the server's,
    // and the client merely switches it.
    EXPECT_EQ(path, await(repository->getLogDirectoryPath()));
    EXPECT_TRUE(path->startsWith(dir.path()));
    await(client->setFileLoggingEnabled(false));
    EXPECT_EQ(await(fetch.call()), std::nullopt);
}

TEST_F(DebugLogIpcTest, UnknownMethodsStreamsAndUnreadableEntriesFail) {
    // A raw channel can send what IpcDebugLogRepository never would: unknown methods and arguments
    // of the wrong type.
    ClientMethodChannel raw(startClient(), kDebugLogRepositoryChannel);
    const struct {
        const char* method;
        IpcValue arguments;
        // Null means that the call must fail, whatever class the original exception had.
        const char* type;
    } bad[] = {{"clear", IpcValue(), "ArgumentError"},
               {"setFileLoggingEnabled", IpcValue(std::string("yes")), "ArgumentError"},
               {"log", panecraft::ValueMap{{"title", "t"}, {"timestamp", "2026-12-17T01:02:03"},
                                           {"category", panecraft::ValueMap{{"runtimeType", "other"}}}}, nullptr}};
    for (const auto& call : bad) {
        try {
            await(raw.invokeMethod(QString::fromLatin1(call.method), call.arguments));
            // Reached only if the server accepted the call.
            ADD_FAILURE() << call.method;
        } catch (const RemoteException& e) {
            if (call.type) {
                EXPECT_EQ(e.originalExceptionClass(), QString::fromLatin1(call.type)) << call.method;
            }
        }
    }
    // A refused stream gives exactly one error and then ends, with no value before it, so a client
    // is not left waiting.
    std::vector<QString> errors;
    bool done = false;
    auto refused = raw.receiveBroadcastStream(QStringLiteral("watchEverything"))
                       .listen([](const IpcValue&) { ADD_FAILURE() << "a value on a refused stream"; },
                               [&](std::exception_ptr e) { errors.push_back(messageOf<RemoteException>(e)); }, [&] { done = true; });
    pump();
    EXPECT_EQ(errors, std::vector<QString>{QStringLiteral("Cannot register event sink handler!")});
    EXPECT_TRUE(done);
}

TEST_F(DebugLogIpcTest, RecordsOfOneBurstOfOneLoggerShareAGroup) {
    std::vector<DebugLogEntry> seen;
    auto watch = repository->watchLogEntries().listen([&](const DebugLogEntry& e) { seen.push_back(e); });
    // The counter makes the generated group names predictable, so the test can expect "group-1"
    // for the first burst.
    int ids = 0;
    AccumulatingDebugLogReporter reporter(repository, [&] { return QStringLiteral("group-%1").arg(++ids); });
    const auto record = [](const char* logger, zyn::Level level, const char* message) {
        return zyn::LogRecord{level, QString::fromLatin1(message), QString::fromLatin1(logger), QDateTime::currentDateTime(), {}, {}};
    };
    // Three records from one logger form the burst. The third stays held back, since nothing has
    // yet shown whether it is the last.
    reporter.call(record("quillane.http", zyn::Level::INFO, "one"));
    reporter.call(record("quillane.http", zyn::Level::WARNING, "two"));
    reporter.call(record("quillane.http", zyn::Level::INFO, "three"));
    // Each entry is logged once the next record shows whether it belongs to a burst.
    EXPECT_EQ(seen.size(), 2u);
    // Another logger ends the burst and releases "three". The next record, from a different logger
    // again, releases "four", which makes four entries seen.
    auto withError = record("quillane.sync", zyn::Level::SEVERE, "four");
    withError.error = QStringLiteral("StateError: broken");
    reporter.call(withError);
    reporter.call(record("quillane.http", zyn::Level::FINE, "five"));
    // The last one follows once the current work is done.
    EXPECT_EQ(seen.size(), 4u);
    // Runs the work that lets go of "five", which no later record would release.
    clock_.flush();
    ASSERT_EQ(seen.size(), 5u);

    const std::optional<QString> g1 = QStringLiteral("group-1");
    EXPECT_EQ(seen[0].groupId, g1);
    EXPECT_EQ(seen[1].groupId, g1);
    EXPECT_EQ(seen[2].groupId, g1);
    // A record with no neighbour from the same logger gets no group, even though "five" shares its
    // logger with the earlier burst.
    EXPECT_EQ(seen[3].groupId, std::nullopt);
    EXPECT_EQ(seen[4].groupId, std::nullopt);
    EXPECT_EQ(seen[1].severity, DebugLogEntrySeverity::warning);
    EXPECT_EQ(seen[3].category, DebugLogEntryCategory::auxiliary(QStringLiteral("quillane.sync")));
    EXPECT_EQ(seen[3].severity, DebugLogEntrySeverity::error);
    // The record's error text ends up in the payload, while a record without an error has no
    // payload at all.
    EXPECT_EQ(seen[3].payload, (kit::Json{{"error", "StateError: broken"}}));
    EXPECT_EQ(seen[0].payload, std::nullopt);
    EXPECT_EQ(seen[4].severity, DebugLogEntrySeverity::debug);
    // Checks both sides of the warning limit: 899 is still info and 900 is already a warning.
    // Errors include 1000 itself.
    EXPECT_EQ(AccumulatingDebugLogReporter::severityOf(899), DebugLogEntrySeverity::info);
    EXPECT_EQ(AccumulatingDebugLogReporter::severityOf(900), DebugLogEntrySeverity::warning);
    EXPECT_EQ(AccumulatingDebugLogReporter::severityOf(1000), DebugLogEntrySeverity::error);
}

}  // namespace
}  // namespace quillane::testing
