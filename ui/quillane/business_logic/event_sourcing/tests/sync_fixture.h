/*
 * Surrounds a real sync engine, job queue and database with collaborators that tests script and
 * inspect. Events enter through the engine's own calls or the service's incoming stream, and the
 * event handler writes them to test_items. Jobs stored by the queue come back through the send
 * reviver and reach the same service. Time moves only when a test advances the fake clock, and a
 * changed option takes effect at the next build().
 */
#pragma once

#include "kit/async/fake_clock.h"
#include "kit/async/publish_subject.h"
#include "kit/async/wait.h"
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"
#include "ui/quillane/business_logic/event_sourcing/tests/test_event.h"
#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>

// The test event's engine and send job are compiled once, in test_event_sync.cpp.
QUILLANE_EXTERN_SYNC_DOMAIN(quillane::testing::TestEvent);

namespace quillane::testing {

// A domain service whose replies the test scripts; what the engine asks of it is recorded.
class ScriptedService final : public EventSourcingService<TestEvent> {
public:
    // Events added here reach the engine through watchEvents(), as live events from the server
    // would.
    kit::PublishSubject<TestEvent> incoming;
    // One reply is taken from the front for each send; once none is left, sends succeed.
    std::deque<EventResponse> responses;
    // Each inner list answers one request, in order; a request beyond the last list gets no
    // events.
    std::vector<std::vector<TestEvent>> fetches;
    std::vector<std::vector<EventReference>> requests;
    std::vector<std::optional<std::chrono::milliseconds>> sendTimeouts;
    std::vector<TestEvent> sent;
    int joins = 0;
    bool failJoin = false;
    // While set, a join stays open until the test completes this, which lets other calls overlap
    // with it.
    std::optional<kit::Completer<void>> pendingJoin;
    // When set, requests for missing events wait for it.
    std::optional<kit::Completer<void>> pendingRequest;

    QCoro::Task<> join() override {
        ++joins;
        if (pendingJoin) co_await pendingJoin->future();
        // Read after the wait, so a test can still decide whether a join already under way fails.
        // The attempt was counted before it, so failed joins show in the count too.
        if (failJoin) throw kit::Exception(QStringLiteral("join failed"));
    }
    QCoro::Task<> leave() override { co_return; }
    kit::Stream<TestEvent> watchEvents() override { return incoming.stream(); }
    QCoro::Task<EventResponse> sendEvent(TestEvent event, QString, std::optional<std::chrono::milliseconds> timeout) override {
        // Recorded before the reply is chosen, so events the server refuses or wants retried are
        // listed as well.
        sent.push_back(event);
        sendTimeouts.push_back(timeout);
        if (responses.empty()) co_return EventResponse::success();
        auto r = responses.front();
        responses.pop_front();
        co_return r;
    }
    QCoro::Task<std::vector<TestEvent>> requestEvents(std::vector<EventReference> refs, bool) override {
        // Recorded before the wait, so a test can check what was asked while the answer is still
        // held back.
        requests.push_back(refs);
        if (pendingRequest) co_await pendingRequest->future();
        if (fetches.empty()) co_return std::vector<TestEvent>{};
        auto f = fetches.front();
        fetches.erase(fetches.begin());
        co_return f;
    }
};

// Notes each deletion and then performs it for real, so tests see both the call and its effects.
class RecordingDeleter final : public ResourceDeleter {
public:
    using ResourceDeleter::ResourceDeleter;
    std::vector<QString> deleted;
    std::function<void(const QString&)> onDelete;
    QCoro::Task<> deletePermanently(QString uuid) override {
        deleted.push_back(uuid);
        // Lets the fixture remove its own table's row, before the base class does its part.
        if (onDelete) onDelete(uuid);
        co_await ResourceDeleter::deletePermanently(uuid);
    }
};

class FixedReferences final : public EventReferencesProvider {
public:
    std::vector<EventReference> references;
    QCoro::Task<std::vector<EventReference>> getReferences() override { co_return references; }
};

class Connection final : public SocketConnection {
public:
    // Looked up on each call, so a test can drop or restore the connection between two steps.
    bool connected = true;
    bool isConnectedNow() const override { return connected; }
};

// Keeps warnings, breadcrumbs and fingerprints in memory for tests to compare; the other calls do
// nothing.
class NullErrorReporting final : public ErrorReportingService {
public:
    std::vector<QString> breadcrumbs;
    std::vector<QStringList> exceptionFingerprints;
    QCoro::Task<> init() override { co_return; }
    QCoro::Task<> setUserIdentifier(QString) override { co_return; }
    QCoro::Task<> clearUserIdentifier() override { co_return; }
    QCoro::Task<> setContext(QString, kit::Json) override { co_return; }
    QCoro::Task<> addBreadcrumb(Breadcrumb b) override {
        // A breadcrumb without a message is kept as an empty string, so the list still has one
        // entry per call.
        breadcrumbs.push_back(b.message.value_or(QString()));
        co_return;
    }
    QCoro::Task<> logException(std::exception_ptr, QString, QStringList fingerprint) override {
        exceptionFingerprints.push_back(fingerprint);
        co_return;
    }
    std::vector<QString> warnings;
    QCoro::Task<> logWarning(QString message, QStringList) override {
        warnings.push_back(message);
        co_return;
    }
};

// A real database with a table of test items, a real job queue, and the engine over them.
struct SyncFixture : ::testing::Test {
    // Members are destroyed in reverse order: the engine goes before the queue it points to, and
    // both go before the database and its directory. Keep that order when adding members.
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    kit::FakeClock clock;
    kit::ClockScope clockScope{clock, clock};
    std::shared_ptr<ScriptedService> service = std::make_shared<ScriptedService>();
    std::shared_ptr<EventConsistencyChecker> checker = std::make_shared<EventConsistencyChecker>();
    // Shares its checker with the engine, so a sequence id forgotten on deletion is forgotten for
    // the engine too.
    std::shared_ptr<RecordingDeleter> deleter = std::make_shared<RecordingDeleter>(checker);
    std::shared_ptr<FixedReferences> references = std::make_shared<FixedReferences>();
    std::shared_ptr<Connection> connection = std::make_shared<Connection>();
    std::shared_ptr<NullErrorReporting> errors = std::make_shared<NullErrorReporting>();
    std::shared_ptr<ZynDebugLogRepository> debugLogRepository = std::make_shared<ZynDebugLogRepository>();
    std::shared_ptr<AddDebugLogEntryUseCase> debugLog = std::make_shared<AddDebugLogEntryUseCase>(debugLogRepository);
    SendEventJobReviver sendReviver;
    // When false, the queue is built without a reviver and refuses to store a send job, which
    // makes sendEvent() throw.
    bool registerReviver = true;
    std::vector<QString> queueErrors;
    // Whether each applied event ran inside a database transaction.
    std::vector<bool> appliedInTransaction;
    // This and the three options below are copied into the engine by buildWith(); changing one
    // later has no effect until build() runs again.
    BatchedEventHandlerFactory<TestEvent> batchedFactory;
    bool regularHandlerFallback = false;
    std::function<bool(const TestEvent&)> reappliedWhileWaiting;
    std::function<bool()> unwrittenElsewhere;
    std::unique_ptr<RecoveringPersistentJobQueue> queue;
    std::unique_ptr<ZynSyncEngine<TestEvent>> engine;

    // The table is created here and not in build(), because tests call build() repeatedly over the
    // same file and a second CREATE TABLE would fail.
    void SetUp() override {
        prepareTable();
        build();
    }

    void prepareTable() {
        database.sql().execute(QStringLiteral("CREATE TABLE test_items (id TEXT PRIMARY KEY, title TEXT, seq INTEGER)"));
        deleter->onDelete = [this](const QString& uuid) {
            database.sql().execute(QStringLiteral("DELETE FROM test_items WHERE id = ?1"), {uuid});
        };
    }

    void build() { buildWith(service); }

    // A new queue and engine over `domain` on the same database file (as after a restart).
    void buildWith(std::shared_ptr<EventSourcingService<TestEvent>> domain) {
        // Starts empty, since the kind registered last time carries the previous engine's
        // refetched handler.
        sendReviver = SendEventJobReviver();
        std::vector<JobReviver::Function> revivers;
        // The queue needs this function before the kind can be registered: registration takes a
        // handler from the engine, and the engine needs the queue.
        if (registerReviver) revivers.push_back(sendReviver.asFunction());
        queue = std::make_unique<RecoveringPersistentJobQueue>(
            JobReviver(revivers), std::make_shared<ZynDatabaseJobPersistence>(database),
            [this](std::exception_ptr e, QString) { queueErrors.push_back(kit::describeException(e)); });
        SyncEngineParts<TestEvent> parts;
        parts.debugLog = debugLog;
        parts.database = &database;
        parts.errorReporting = errors;
        parts.checker = checker;
        // Fills in only what is missing, so events from titled(), which have an actor and a time,
        // pass through unchanged.
        parts.defaultUpdater = [](const TestEvent& e) {
            auto copy = e;
            if (!copy.actorId) copy.actorId = QStringLiteral("me");
            if (!copy.at) copy.at = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(kit::currentClock().nowMicros());
            return copy;
        };
        parts.eventHandler = [this](const TestEvent& e) -> QCoro::Task<> {
            // Noted before the failure below, so events whose handler throws are counted too.
            appliedInTransaction.push_back(database.sql().inTransaction());
            // The title "fail" lets a test make the handler throw before it has written anything.
            if (e.title == QStringLiteral("fail")) throw kit::Exception(QStringLiteral("handler failed"));
            // Changes the sequence id and leaves the title alone; for an item without a row it
            // does nothing.
            if (e.sequenceIdOnly) {
                database.sql().execute(QStringLiteral("UPDATE test_items SET seq = ?2 WHERE id = ?1"),
                                       {e.uuid, e.seq ? kit::SqlValue(*e.seq) : kit::sqlNull()});
            } else {
                // Replaces the whole row, so a local event without a sequence id also sets the
                // stored seq to NULL.
                database.sql().execute(QStringLiteral("INSERT OR REPLACE INTO test_items (id, title, seq) VALUES (?1, ?2, ?3)"),
                                       {e.uuid, e.title, e.seq ? kit::SqlValue(*e.seq) : kit::sqlNull()});
            }
            co_return;
        };
        parts.referencesProvider = references;
        parts.jobQueue = queue.get();
        parts.name = QStringLiteral("TestEvent");
        parts.deleter = deleter;
        parts.service = domain;
        parts.socket = connection;
        parts.batchedHandlerFactory = batchedFactory;
        parts.regularHandlerFallback = regularHandlerFallback;
        parts.reappliedWhileWaiting = reappliedWhileWaiting;
        parts.unwrittenElsewhere = unwrittenElsewhere;
        engine = std::make_unique<ZynSyncEngine<TestEvent>>(std::move(parts));
        sendReviver.registerKind<TestEvent>(deleter, domain, SendEventJobDiagnostics{errors, debugLog},
                                            engine->refetchedHandler());
    }

    // One posted step may post the next, hence several rounds. Longer chains, such as the queue
    // sending several jobs, need this called in a loop until the expected state is reached.
    void settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        clock.flush();
    }

    // Sorted by id, so comparisons do not depend on row order; seq is left out.
    std::map<QString, QString> items() {
        std::map<QString, QString> out;
        for (const auto& row : database.sql().select(QStringLiteral("SELECT id, title FROM test_items"))) {
            out[row.text(QStringLiteral("id"))] = row.text(QStringLiteral("title"));
        }
        return out;
    }
    // Counts rows in the database rather than asking the queue, so jobs stored before a rebuild
    // are included.
    std::size_t storedJobs() { return database.sql().select(QStringLiteral("SELECT id FROM jobs")).size(); }

    // Drives the task to its end and returns its value; an exception thrown in it comes out here,
    // which the tests expecting failures rely on.
    template <class T>
    T run(QCoro::Task<T> task) {
        return kit::runPostedUntilDone(std::move(task));
    }
};

}  // namespace quillane::testing
