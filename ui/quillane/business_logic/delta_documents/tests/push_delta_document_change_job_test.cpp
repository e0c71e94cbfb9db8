// The push job and the error-report job, on a real queue, persistence and database.
#include "kit/async/completer.h"
#include "kit/sql/testing/fault_vfs.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/persistent_delta_document_channel.h"
#include "ui/quillane/business_logic/delta_documents/push_delta_document_change_to_server_job.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"

namespace quillane::testing {
namespace {

using kit::Delta;

// The server side of the push, scripted.
class ScriptedChannel final : public PersistentDeltaDocumentChannel {
public:
    ScriptedChannel() : PersistentDeltaDocumentChannel(nullptr, [] { return QStringLiteral("u1"); }) {}
    PushDocumentChangeResponse reply = PushDocumentChangeResponseSuccess{};
    std::vector<std::pair<QString, std::int64_t>> pushes;  // job id, version
    // What happens on the device while the push waits for its reply.
    std::function<QCoro::Task<>()> meanwhile;
    // The reply to each push, when set (else `reply`).
    std::function<PushDocumentChangeResponse(const QString& jobId)> answer;
    QCoro::Task<PushDocumentChangeResponse> pushDocumentChange(Delta, DocumentIdentifier, QString jobId, std::int64_t version) override {
        pushes.emplace_back(jobId, version);
        if (meanwhile) co_await meanwhile();
        co_return answer ? answer(jobId) : reply;
    }
};

class ScriptedDocuments final : public RealtimeDocumentService {
public:
    ScriptedDocuments() : RealtimeDocumentService(nullptr) {}
    bool accept = true;
    std::vector<kit::Json> sent;
    QCoro::Task<bool> sendErrorContext(kit::Json attempted, kit::Json state, QString errorId) override {
        sent.push_back(kit::Json{{"attempted", attempted}, {"state", state}, {"errorId", errorId}});
        co_return accept;
    }
};

class Observer final : public DeltaDocumentObserver {
public:
    std::vector<Delta> rejected;
    void onDocumentReplaced(const Delta&) override {}
    void onDocumentChanged(const Delta&) override {}
    void onPushedDocumentChangeRejected(const Delta& reverting) override { rejected.push_back(reverting); }
};

class PushJobTest : public DeltaDocumentsFixture {
protected:
    PushJobTest() {
        services.errorReporting = errors;
        services.persistence = persistence;
        services.channel = channel;
        services.documents = documents;
        services.engine = engine;
        await(persistence->preload(kDoc));
    }

    struct StoredJob {
        QString name;
        kit::Json arguments;
        QString id;
    };
    std::vector<StoredJob> storedJobs() {
        std::vector<StoredJob> out;
        for (const auto& row : database->sql().select("SELECT id, name, arguments FROM jobs ORDER BY persisted_at")) {
            out.push_back({row.text("name"), kit::parseJson(row.text("arguments")), row.text("id")});
        }
        return out;
    }
    JobResult run(DeltaDocumentPush push, const QString& jobId = QStringLiteral("job-1")) {
        PushDeltaDocumentChangeToServerJob job(std::move(push), services);
        const JobResult result = await(job.execute(*queue, jobId));
        pump();
        return result;
    }
    PersistedDeltaDocument row() { return *persistence->get(kDoc); }
    // Types "1" then "2" at the start of the body: the first goes out, the second waits queued.
    struct InFlight {
        QString jobId;
        DeltaDocumentPush push;
    };
    // The one stored job, a new one that follows the settled job.
    std::optional<DeltaDocumentPush> nextPushAfter(const QString& settledJobId) {
        const auto jobs = storedJobs();
        EXPECT_EQ(jobs.size(), 1u);
        if (jobs.size() != 1u) return std::nullopt;
        EXPECT_NE(jobs[0].id, settledJobId);
        return PushDeltaDocumentChangeToServerJob::pushFromArguments(jobs[0].arguments);
    }
    InFlight typeTwoChanges(const kit::DeltaAttributes& n) {
        engine->pushLocalChange(Delta().insert("1", n), kDoc, {"typing"});
        engine->pushLocalChange(Delta().retain(1).insert("2", n), kDoc, {"undo"});
        pump();
        const auto jobs = storedJobs();
        EXPECT_EQ(jobs.size(), 1u);
        if (jobs.empty()) return {};
        return {jobs[0].id, PushDeltaDocumentChangeToServerJob::pushFromArguments(jobs[0].arguments)};
    }

    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<DeltaDocumentPersistence> persistence = std::make_shared<DeltaDocumentPersistence>(repository, errors);
    std::shared_ptr<ScriptedChannel> channel = std::make_shared<ScriptedChannel>();
    std::shared_ptr<ScriptedDocuments> documents = std::make_shared<ScriptedDocuments>();
    DeltaDocumentPushServices services;
    std::shared_ptr<JobPersistence> jobStore = std::make_shared<ZynDatabaseJobPersistence>(*database);
    std::shared_ptr<RecoveringPersistentJobQueue> queue = std::make_shared<RecoveringPersistentJobQueue>(
        JobReviver({pushDeltaDocumentChangeJobReviver([this] { return services; }), sendDeltaErrorContextJobReviver([this] { return services; })}),
        jobStore, [](std::exception_ptr, QString) {});
    std::shared_ptr<ZynRealtimeDocumentSyncEngine> engine = std::make_shared<ZynRealtimeDocumentSyncEngine>(
        persistence, queue, [this](DeltaDocumentPush push) { return std::make_shared<PushDeltaDocumentChangeToServerJob>(std::move(push), services); },
        errors, jobStore, database.get());
};

TEST_F(PushJobTest, SuccessCountsFromTheStoredVersionAndHandsOnTheQueue) {
    persistence->insert(kDoc, DeltaDocumentNode::paragraph("n", "abc").delta(), std::nullopt, 3);
    engine->pushLocalChange(Delta().insert("1"), kDoc, {"typing"});
    engine->pushLocalChange(Delta().insert("2"), kDoc, {"undo"});
    pump();
    ASSERT_EQ(storedJobs().size(), 1u);
    DeltaDocumentPush first = PushDeltaDocumentChangeToServerJob::pushFromArguments(storedJobs()[0].arguments);
    EXPECT_EQ(first.version, 3);
    database->sql().execute("DELETE FROM jobs");
    // A remote update arrived while the push was in flight: the body is at 4 now.
    DeltaDocumentUpdate remote;
    remote.identifier = kDoc;
    remote.version = 3;
    remote.change = Delta().retain(3).insert("r", {{"node_id", "n"}});
    engine->applyRemoteChanges({remote});

    EXPECT_EQ(run(first), JobResult::success);
    EXPECT_EQ(row().version, 5);
    const auto jobs = storedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    const auto next = PushDeltaDocumentChangeToServerJob::pushFromArguments(jobs[0].arguments);
    EXPECT_EQ(next.version, 5);
    EXPECT_EQ(next.change, *row().changesBeingCurrentlyPushed);
    EXPECT_EQ(next.origins, QStringList{"undo"});
    EXPECT_FALSE(row().queuedChanges);
    EXPECT_EQ(channel->pushes.back().first, "job-1");

    // The next job succeeds with nothing queued: nothing is in flight afterwards.
    database->sql().execute("DELETE FROM jobs");
    EXPECT_EQ(run(next), JobResult::success);
    EXPECT_EQ(row().version, 6);
    EXPECT_FALSE(row().changesBeingCurrentlyPushed);
    EXPECT_TRUE(storedJobs().empty());
}

// A local change is answered only once the body with it and its job are stored, together: while
// another transaction holds the database (a catch-up waiting for the server, say), a helper killed
// finds the body as it was and no job, and nothing was answered.
TEST_F(PushJobTest, ALocalChangeIsAnsweredOnlyOnceItAndItsJobAreStored) {
    const Delta abc = DeltaDocumentNode::paragraph("n", "abc").delta();
    const Delta both = abc.compose(Delta().insert("1")).compose(Delta().insert("2"));
    persistence->insert(kDoc, abc, std::nullopt, 3);
    pump();
    // What a helper started over the file now would read: another connection sees what was committed.
    const auto file = kit::SqlDatabase::open(dir.filePath(ZynDatabase::fileName));
    const auto storedBody = [&] {
        const auto rows = file->select(QStringLiteral("SELECT contents, changes_being_currently_pushed, queued_changes FROM delta_documents "
                                                      "WHERE parent_id = ?1"),
                                       {kDoc.id()});
        QStringList columns;
        for (const auto& value : rows.at(0).values()) columns << (kit::isSqlNull(value) ? QStringLiteral("-") : kit::Delta::fromJson(kit::parseJson(std::get<QString>(value))).toString());
        return columns;
    };
    const auto storedJobCount = [&] { return file->select(QStringLiteral("SELECT id FROM jobs")).size(); };
    const QStringList before = storedBody();

    kit::Completer<void> server;
    auto catchUp = waitFor(database->sql().awaitingTransaction([&]() -> QCoro::Task<> { co_await database->sql().outside(server.future()); }));
    auto first = waitFor(engine->pushLocalChange(Delta().insert("1"), kDoc, {"typing"}));
    auto second = waitFor(engine->pushLocalChange(Delta().insert("2"), kDoc, {"typing"}));
    pump();
    EXPECT_FALSE(*first.done) << "answered before it was stored";
    EXPECT_FALSE(*second.done) << "answered before it was stored";
    EXPECT_EQ(storedBody(), before);
    EXPECT_EQ(storedJobCount(), 0u);
    // The cache has both at once, in the order they were made.
    EXPECT_EQ(row().contents, both);

    server.complete();
    pump();
    EXPECT_TRUE(*catchUp.done);
    ASSERT_TRUE(*first.done && *second.done);
    EXPECT_FALSE(*first.error);
    EXPECT_FALSE(*second.error);
    EXPECT_EQ(storedBody(), (QStringList{both.toString(), Delta().insert("1").toString(), Delta().insert("2").toString()}));
    ASSERT_EQ(storedJobCount(), 1u);
    EXPECT_EQ(PushDeltaDocumentChangeToServerJob::pushFromArguments(storedJobs().at(0).arguments).change, Delta().insert("1"));
}

TEST_F(PushJobTest, AlreadyProcessedNeverMovesTheVersionBack) {
    persistence->insert(kDoc, DeltaDocumentNode::paragraph("n", "abc").delta(), std::nullopt, 7);
    channel->reply = PushDocumentChangeResponseChangeAlreadyProcessed{};
    // Revived from arguments without a document before the change.
    const auto push = PushDeltaDocumentChangeToServerJob::pushFromArguments(
        kit::Json{{"identifier", kDoc.toJson()}, {"version", 7}, {"change", Delta().insert("x").toJson()}});
    EXPECT_FALSE(push.documentBeforeChange);
    EXPECT_EQ(run(push), JobResult::success);
    EXPECT_EQ(row().version, 8);
    // A body that applied remote updates since the job's base counts on from where it is.
    DeltaDocumentFields fields;
    fields.version = IpcOptional<std::int64_t>::of(10);
    persistence->update(kDoc, fields);
    EXPECT_EQ(run(push), JobResult::success);
    EXPECT_EQ(row().version, 11);
}

TEST_F(PushJobTest, AlreadyProcessedGoesBackToTheJobsVersionAfterAnUpdateThatNamedNoJob) {
    const kit::DeltaAttributes n{{"node_id", "n"}};
    persistence->insert(kDoc, DeltaDocumentNode::paragraph("n", "abc").delta(), std::nullopt, 7);
    engine->pushLocalChange(Delta().insert("x", n), kDoc, {"typing"});
    pump();
    const DeltaDocumentPush push = PushDeltaDocumentChangeToServerJob::pushFromArguments(storedJobs()[0].arguments);
    // A remote update without a job id may have been our own change: the body cannot count on.
    engine->applyRemoteChanges({updateOf(kDoc, 7, Delta().retain(3).insert("r", n))});
    ASSERT_EQ(row().version, 8);
    channel->reply = PushDocumentChangeResponseChangeAlreadyProcessed{};
    EXPECT_EQ(run(push), JobResult::success);
    EXPECT_EQ(row().version, 8);
    EXPECT_FALSE(row().changesBeingCurrentlyPushed);
    // Answered, the next change in flight starts with a clean record.
    EXPECT_TRUE(engine->appliedOnlyNamedUpdatesWhileInFlight(kDoc));
}

TEST_F(PushJobTest, OurOwnChangeBackSettlesTheJobInFlightAndIsNotAppliedAgain) {
    const kit::DeltaAttributes n{{"node_id", "n"}};
    persistence->insert(kDoc, DeltaDocumentNode::paragraph("n", "abc").delta(), std::nullopt, 3);
    auto observer = std::make_shared<RecordingObserver>();
    await(engine->attachObserver(kDoc, observer));
    const auto [inFlight, first] = typeTwoChanges(n);
    ASSERT_FALSE(inFlight.isEmpty());

    // The server took another change first (3), then ours rebased past it (4), then one more (5).
    const auto tagged = [](DeltaDocumentUpdate update, QString job) {
        update.jobUuid = std::move(job);
        return update;
    };
    engine->applyRemoteChanges({tagged(updateOf(kDoc, 3, Delta().retain(3).insert("r", n)), "other-1"),
                                tagged(updateOf(kDoc, 4, Delta().insert("1", n)), inFlight),
                                tagged(updateOf(kDoc, 5, Delta().insert("s", n)), "other-2")});
    pump();
    EXPECT_EQ(row().contents, DeltaDocumentNode::paragraph("n", "s12abcr").delta());
    EXPECT_EQ(row().version, 6);
    // The queued change is in flight now, rebased past the last remote change, in a new job.
    EXPECT_EQ(row().changesBeingCurrentlyPushed, Delta().retain(2).insert("2", n));
    EXPECT_FALSE(row().queuedChanges);
    EXPECT_FALSE(row().queuedChangesOrigins);
    const auto next = nextPushAfter(inFlight);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->version, 6);
    EXPECT_EQ(next->change, Delta().retain(2).insert("2", n));
    EXPECT_EQ(next->origins, QStringList{"undo"});
    // The editor saw the two remote changes only, in one notification.
    ASSERT_EQ(observer->calls.size(), 2);
    EXPECT_EQ(observer->calls[1], "changed " + Delta().insert("s", n).retain(5).insert("r", n).toString());

    // The settled job's next attempt sends and writes nothing.
    const auto before = row();
    EXPECT_EQ(run(first, inFlight), JobResult::success);
    EXPECT_TRUE(channel->pushes.empty());
    EXPECT_EQ(row(), before);
    EXPECT_EQ(storedJobs().size(), 1u);
}

// Our own change coming back while its push waits for the reply settles the job; the job's end
// (the queue takes its row out) must never land before the settled body: a helper killed in
// between would find the change still in flight with no job to send it, and apply it a second
// time when the server passes it back again. The update comes back in a catch-up while the user
// types (the typed change's store holds the body's writes until it can run): outside any
// transaction, and inside a catch-up's transaction that waits on the server, outside it or
// unwrapped (a plain write then lands in that transaction). A trigger on the real file records
// the body at the moment each job's row goes.
TEST_F(PushJobTest, AJobSettledByItsOwnUpdateLeavesTheQueueOnlyWithItsSettledBody) {
    const kit::DeltaAttributes n{{"node_id", "n"}};
    database->sql().execute(QStringLiteral("CREATE TABLE body_at_job_removal (job TEXT, version INTEGER)"));
    database->sql().execute(QStringLiteral("CREATE TRIGGER body_at_job_removal_trigger BEFORE DELETE ON jobs BEGIN "
                                           "INSERT INTO body_at_job_removal SELECT old.id, version FROM delta_documents WHERE parent_id = '%1'; END")
                                .arg(kDoc.id()));
    enum class CatchUp { none, waitsOutside, waitsUnwrapped };
    struct Case {
        const char* name;
        CatchUp catchUp;
    };
    std::int64_t version = 3;
    for (const Case& c : {Case{"no transaction", CatchUp::none}, Case{"a transaction that waits outside it", CatchUp::waitsOutside},
                          Case{"a transaction whose wait runs unwrapped", CatchUp::waitsUnwrapped}}) {
        SCOPED_TRACE(c.name);
        database->sql().execute(QStringLiteral("DELETE FROM body_at_job_removal"));
        persistence->insert(kDoc, DeltaDocumentNode::paragraph("n", "abc").delta(), std::nullopt, version);
        pump();
        kit::Completer<void> server;
        std::optional<Waiting> catchUp;
        std::optional<QString> first;
        // The user types "2" behind "1" while the server passes "1" back under the id of the job
        // that sends it.
        const auto catchingUp = [&]() -> QCoro::Task<> {
            DeltaDocumentUpdate own = updateOf(kDoc, version, Delta().insert("1", n));
            own.jobUuid = *first;
            kit::startDetached(engine->pushLocalChange(Delta().retain(1).insert("2", n), kDoc, {"typing"}));
            engine->applyRemoteChanges({own});
            if (c.catchUp == CatchUp::waitsOutside) {
                co_await database->sql().outside(server.future());
            } else if (c.catchUp == CatchUp::waitsUnwrapped) {
                co_await server.future();
            }
        };
        channel->meanwhile = [&]() -> QCoro::Task<> {
            if (first) co_return;
            first = channel->pushes.back().first;
            if (c.catchUp == CatchUp::none) {
                co_await catchingUp();
            } else {
                catchUp = waitFor(database->sql().awaitingTransaction(catchingUp));
            }
        };
        channel->reply = PushDocumentChangeResponseSuccess{};
        engine->pushLocalChange(Delta().insert("1", n), kDoc, {"typing"});
        queue->wakeUp();
        pump();
        elapse(std::chrono::seconds(2));
        if (catchUp) {
            server.complete();
            pump();
            EXPECT_TRUE(*catchUp->done);
        }
        elapse(std::chrono::seconds(3));
        ASSERT_TRUE(first);
        // "1" was settled by its update, "2" went out after it.
        ASSERT_EQ(channel->pushes.size(), 2u);
        EXPECT_EQ(channel->pushes[1].second, version + 1);
        EXPECT_TRUE(storedJobs().empty());
        EXPECT_EQ(row().version, version + 2);
        EXPECT_EQ(row().contents, DeltaDocumentNode::paragraph("n", "12abc").delta());
        EXPECT_FALSE(row().changesBeingCurrentlyPushed);
        const auto seen = database->sql().select(QStringLiteral("SELECT job, version FROM body_at_job_removal"));
        bool firstRemoved = false;
        for (const auto& at : seen) {
            if (at.text("job") != *first) continue;
            firstRemoved = true;
            EXPECT_EQ(at.integer("version"), version + 1) << "the settled job's row went before its settled body";
        }
        EXPECT_TRUE(firstRemoved);
        channel->pushes.clear();
        channel->meanwhile = nullptr;
        version = row().version;
    }
}

// A change larger than the backend takes is never sent: the body keeps the text, the job leaves
// the queue, and the change waits with what was queued behind it for the body's next change,
// which carries them all on the same version.
TEST_F(PushJobTest, AChangeTooLargeToSendKeepsTheTextAndGoesOutWithTheNextChange) {
    const kit::DeltaAttributes n{{"node_id", "n"}};
    persistence->insert(kDoc, DeltaDocumentNode::paragraph("n", "abc").delta(), std::nullopt, 3);
    const auto [jobId, first] = typeTwoChanges(n);
    const Delta typed = row().contents;
    database->sql().execute("DELETE FROM jobs");
    channel->reply = PushDocumentChangeResponseTooLarge{};
    EXPECT_EQ(run(first, jobId), JobResult::failure);
    EXPECT_EQ(row().contents, typed) << "the text stays on the device";
    EXPECT_EQ(row().version, 3);
    EXPECT_FALSE(row().changesBeingCurrentlyPushed);
    const Delta waiting = Delta().insert("12", n);
    EXPECT_EQ(row().queuedChanges, waiting);
    EXPECT_EQ(row().queuedChangesOrigins, (std::vector<QString>{"typing", "undo"}));
    EXPECT_TRUE(storedJobs().empty());

    // Another device's change meanwhile lands past the waiting text, which stays based on it.
    DeltaDocumentUpdate remote;
    remote.identifier = kDoc;
    remote.version = 3;
    remote.change = Delta().retain(3).insert("r", n);
    engine->applyRemoteChanges({remote});
    EXPECT_EQ(row().version, 4);
    EXPECT_EQ(row().queuedChanges, waiting);
    const Delta withRemote = row().contents;
    EXPECT_EQ(withRemote, DeltaDocumentNode::paragraph("n", "12abcr").delta())
        << withRemote.toString().toStdString();

    // The next change carries all three; answered, nothing waits.
    channel->reply = PushDocumentChangeResponseSuccess{};
    engine->pushLocalChange(Delta().retain(2).insert("3", n), kDoc, {"typing"});
    pump();
    const auto jobs = storedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    const DeltaDocumentPush next = PushDeltaDocumentChangeToServerJob::pushFromArguments(jobs[0].arguments);
    EXPECT_EQ(next.version, 4);
    EXPECT_EQ(next.change, Delta().insert("123", n));
    EXPECT_EQ(next.origins, (QStringList{"typing", "undo"}));
    EXPECT_FALSE(row().queuedChanges);
    database->sql().execute("DELETE FROM jobs");
    EXPECT_EQ(run(next, jobs[0].id), JobResult::success);
    EXPECT_EQ(row().version, 5);
    EXPECT_EQ(row().contents, withRemote.compose(Delta().retain(2).insert("3", n)));
    EXPECT_FALSE(row().changesBeingCurrentlyPushed);
    EXPECT_FALSE(row().queuedChanges);
}

TEST_F(PushJobTest, ARejectionResetsTheBodyAndUploadsTheContext) {
    const Delta local = DeltaDocumentNode::paragraph("n", "local").delta();
    persistence->insert(kDoc, DeltaDocumentNode::paragraph("n", "loc").delta(), std::nullopt, 2);
    auto observer = std::make_shared<Observer>();
    await(engine->attachObserver(kDoc, observer));
    engine->pushLocalChange(Delta().retain(3).insert("al", {{"node_id", "n"}}), kDoc, {"typing"});
    engine->pushLocalChange(Delta().insert("Q", {{"node_id", "n"}}), kDoc, {"typing"});
    pump();
    const DeltaDocumentPush push = PushDeltaDocumentChangeToServerJob::pushFromArguments(storedJobs()[0].arguments);
    database->sql().execute("DELETE FROM jobs");

    PushDocumentChangeResponseChangeRejected rejected;
    rejected.errorId = "err-9";
    rejected.version = 4;
    rejected.timestamp = zyn::UtcDateTime::fromIso8601String(QStringLiteral("2024-06-01T00:00:00.000Z"));
    rejected.contents = DeltaDocumentNode::paragraph("n", "server").delta();
    channel->reply = rejected;
    EXPECT_EQ(run(push), JobResult::failure);

    const Delta before = Delta().insert("Q", {{"node_id", "n"}}).concat(local);
    ASSERT_EQ(observer->rejected.size(), 1u);
    EXPECT_EQ(before.compose(observer->rejected[0]), rejected.contents);
    EXPECT_EQ(row().contents, rejected.contents);
    EXPECT_EQ(row().version, 4);
    EXPECT_FALSE(row().changesBeingCurrentlyPushed);
    EXPECT_FALSE(row().queuedChanges);
    EXPECT_FALSE(row().queuedChangesOrigins);
    const auto jobs = storedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].name, kSendDeltaErrorContextToServerJob);
    EXPECT_EQ(jobs[0].arguments["errorId"], "err-9");
    EXPECT_EQ(jobs[0].arguments["clientAttemptedUpdate"]["topic"], "document:list-1");
    EXPECT_EQ(jobs[0].arguments["clientState"]["current_document"], before.toJson());

    // The upload retries until the server takes it, then reports a warning.
    auto errorJob = queue->reviver().revive(jobs[0].arguments, jobs[0].name);
    ASSERT_TRUE(errorJob);
    documents->accept = false;
    EXPECT_EQ(await(errorJob->execute(*queue, "e1")), JobResult::retry);
    documents->accept = true;
    EXPECT_EQ(await(errorJob->execute(*queue, "e1")), JobResult::success);
    ASSERT_FALSE(errors->warnings.empty());
    EXPECT_EQ(errors->warnings.back().first, "Server rejected the change. See error context err-9 for more details.");
}

// A new task's empty notes are on their way when the task is deleted for good, which deletes
// the notes: whatever the server answers, the job ends there and leaves the queue, so the jobs
// behind it run at once.
TEST_F(PushJobTest, ABodyDeletedWhileItsPushIsAnsweredEndsTheJob) {
    const DocumentIdentifier notes = DocumentIdentifier::task("t-gone");
    const std::vector<PushDocumentChangeResponse> replies{
        PushDocumentChangeResponseSuccess{}, PushDocumentChangeResponseChangeAlreadyProcessed{},
        PushDocumentChangeResponseChangeRejected{QStringLiteral("err-1"), zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0), 3, Delta()}};
    for (const auto& reply : replies) {
        engine->createInitialDocument(notes, {"CreateTaskUseCase"});
        pump();
        ASSERT_EQ(storedJobs().size(), 1u);
        channel->reply = reply;
        channel->meanwhile = [this, notes]() -> QCoro::Task<> { co_await persistence->deleteByIdentifier(notes); };
        queue->wakeUp();
        for (int i = 0; i < 20 && (!storedJobs().empty() || queue->isExecuting()); ++i) pump();
        EXPECT_TRUE(storedJobs().empty()) << storedJobs()[0].name.toStdString();
        EXPECT_FALSE(queue->isExecuting());
        EXPECT_TRUE(documents->sent.empty());
        queue->putToSleep();
        channel->meanwhile = nullptr;
    }
    EXPECT_EQ(channel->pushes.size(), replies.size());
}

// A body is started while another transaction holds the database (a catch-up waiting for the
// server, say): its first push is stored once that transaction ends, not lost, so the body does
// not stay with a change in flight that no job sends.
TEST_F(PushJobTest, ABodyStartedWhileATransactionWaitsGetsItsFirstPushStored) {
    const DocumentIdentifier notes = DocumentIdentifier::task("t-new");
    kit::Completer<void> server;
    auto catchUp = waitFor(database->sql().awaitingTransaction([&]() -> QCoro::Task<> { co_await database->sql().outside(server.future()); }));
    engine->createInitialDocument(notes, {"CreateTaskUseCase"});
    pump();
    EXPECT_EQ(persistence->get(notes)->changesBeingCurrentlyPushed, Delta());
    server.complete();
    pump();
    ASSERT_TRUE(*catchUp.done);
    EXPECT_FALSE(*catchUp.error);
    ASSERT_EQ(storedJobs().size(), 1u);
    const auto push = PushDeltaDocumentChangeToServerJob::pushFromArguments(storedJobs()[0].arguments);
    EXPECT_EQ(push.identifier, notes);
    EXPECT_EQ(push.version, 0);
    EXPECT_TRUE(push.change.isEmpty());
    EXPECT_TRUE(reported_.empty());

    queue->wakeUp();
    for (int i = 0; i < 20 && (!storedJobs().empty() || queue->isExecuting()); ++i) pump();
    EXPECT_TRUE(storedJobs().empty());
    EXPECT_EQ(channel->pushes.size(), 1u);
    EXPECT_EQ(persistence->get(notes)->version, 1);
    EXPECT_FALSE(persistence->get(notes)->changesBeingCurrentlyPushed);
}

// A body started while a catch-up's transaction waits on something other than outside() does
// not join that transaction: were it a savepoint of it, the catch-up failing (a sync timeout) would
// roll the body's row and first push job back while the cache keeps the change in flight, and
// nothing would ever send the body.
TEST_F(PushJobTest, ABodyStartedWhileACatchUpWaitsOutsideOutsideSurvivesItsRollback) {
    const DocumentIdentifier notes = DocumentIdentifier::task("t-rb");
    kit::Completer<void> server;
    auto catchUp = waitFor(database->sql().awaitingTransaction([&]() -> QCoro::Task<> {
        co_await server.future();
        throw kit::StateError(QStringLiteral("timed out"));
    }));
    engine->createInitialDocument(notes, {"CreateTaskUseCase"});
    pump();
    server.complete();
    pump();
    EXPECT_TRUE(*catchUp.error);
    EXPECT_EQ(storedJobs().size(), 1u);
    EXPECT_EQ(database->sql().select(QStringLiteral("SELECT * FROM delta_documents WHERE parent_id = 't-rb'")).size(), 1u);
}

// The queued changes become the next push when the change in flight settles, by the job's success
// or by the change coming back among remote updates. While a catch-up holds the database, waiting
// in outside() (a job written then is refused) or on something unwrapped and then failing (a job
// written then rolls back with it), the promoted body and its job are stored once it ends.
TEST_F(PushJobTest, AChangePromotedWhileACatchUpHoldsTheDatabaseGetsItsPushStored) {
    const kit::DeltaAttributes n{{"node_id", "n"}};
    const auto file = kit::SqlDatabase::open(dir.filePath(ZynDatabase::fileName));
    const auto storedInFlight = [&] {
        const auto rows = file->select(QStringLiteral("SELECT changes_being_currently_pushed FROM delta_documents WHERE parent_id = ?1"), {kDoc.id()});
        const auto value = rows.at(0).values().at(0);
        return kit::isSqlNull(value) ? QStringLiteral("-") : Delta::fromJson(kit::parseJson(std::get<QString>(value))).toString();
    };
    for (const bool bySuccess : {true, false}) {
        for (const bool wrapped : {true, false}) {
            SCOPED_TRACE(QStringLiteral("%1, %2").arg(bySuccess ? "answered" : "came back", wrapped ? "outside()" : "unwrapped").toStdString());
            database->sql().execute("DELETE FROM jobs");
            persistence->insert(kDoc, DeltaDocumentNode::paragraph("n", "abc").delta(), std::nullopt, 3);
            const auto [inFlight, first] = typeTwoChanges(n);
            ASSERT_FALSE(inFlight.isEmpty());
            // The queue removes a job that ran; one that came back is removed by the engine.
            if (bySuccess) database->sql().execute("DELETE FROM jobs");

            kit::Completer<void> server;
            auto catchUp = waitFor(database->sql().awaitingTransaction([&, wrapped]() -> QCoro::Task<> {
                if (wrapped) {
                    co_await database->sql().outside(server.future());
                } else {
                    co_await server.future();
                    throw kit::StateError(QStringLiteral("timed out"));
                }
            }));
            // The answer is stored once the catch-up has ended: the job ends then.
            std::optional<Waiting> ran;
            if (bySuccess) {
                channel->reply = PushDocumentChangeResponseSuccess{};
                auto job = std::make_shared<PushDeltaDocumentChangeToServerJob>(first, services);
                ran = waitFor([](std::shared_ptr<PushDeltaDocumentChangeToServerJob> job, std::shared_ptr<RecoveringPersistentJobQueue> queue,
                                 QString id) -> QCoro::Task<> { EXPECT_EQ(co_await job->execute(*queue, id), JobResult::success); }(
                    job, queue, inFlight));
                pump();
                EXPECT_FALSE(*ran->done);
            } else {
                DeltaDocumentUpdate own = updateOf(kDoc, 3, Delta().insert("1", n));
                own.jobUuid = inFlight;
                engine->applyRemoteChanges({own});
                pump();
            }
            server.complete();
            pump();
            ASSERT_TRUE(*catchUp.done);
            EXPECT_EQ(bool(*catchUp.error), !wrapped);
            if (ran) {
                EXPECT_TRUE(*ran->done && !*ran->error);
            }
            const auto next = nextPushAfter(inFlight);
            ASSERT_TRUE(next);
            EXPECT_EQ(next->version, 4);
            EXPECT_EQ(next->change, Delta().retain(1).insert("2", n));
            EXPECT_EQ(storedInFlight(), next->change.toString());
            EXPECT_FALSE(row().queuedChanges);
        }
    }
}

// A push answered while a catch-up holds the database, through the real queue: the job is sent
// once, and what the file holds is at every moment either the job with the body it was sent
// from, or the answered body with the next push and without the job. (A job whose removal failed
// or was lost to a kill ran again: "already processed", it moved the body one version past the
// server, whose next push then refused it and took back everything typed since.)
TEST_F(PushJobTest, AJobAnsweredWhileACatchUpHoldsTheDatabaseIsSentOnceAndItsAnswerLandsWithItsRemoval) {
    const kit::DeltaAttributes n{{"node_id", "n"}};
    const auto file = kit::SqlDatabase::open(dir.filePath(ZynDatabase::fileName));
    // What a helper started over the file now would find: the body's version and change in
    // flight, and the versions of the push jobs.
    const auto onFile = [&] {
        const auto rows = file->select(QStringLiteral("SELECT version, changes_being_currently_pushed FROM delta_documents WHERE parent_id = ?1"),
                                       {kDoc.id()});
        const auto inFlight = rows.at(0).values().at(1);
        QStringList jobs;
        for (const auto& job : file->select(QStringLiteral("SELECT arguments FROM jobs WHERE name = ?1"), {kPushDeltaDocumentChangeToServerJob}))
            jobs << QString::number(PushDeltaDocumentChangeToServerJob::pushFromArguments(kit::parseJson(job.text("arguments"))).version);
        return QStringLiteral("v%1 %2 jobs [%3]")
            .arg(rows.at(0).integer("version"))
            .arg(kit::isSqlNull(inFlight) ? QStringLiteral("-") : Delta::fromJson(kit::parseJson(std::get<QString>(inFlight))).toString())
            .arg(jobs.join(QStringLiteral(", ")))
            .toStdString();
    };
    persistence->insert(kDoc, DeltaDocumentNode::paragraph("n", "abc").delta(), std::nullopt, 3);
    const auto [first, push] = typeTwoChanges(n);
    ASSERT_FALSE(first.isEmpty());
    const std::string sent = onFile();
    EXPECT_EQ(sent, "v3 " + Delta().insert("1", n).toString().toStdString() + " jobs [3]");
    // The server answers a push it took before "already processed".
    QSet<QString> taken;
    channel->answer = [&](const QString& jobId) -> PushDocumentChangeResponse {
        if (taken.contains(jobId)) return PushDocumentChangeResponseChangeAlreadyProcessed{};
        taken.insert(jobId);
        return PushDocumentChangeResponseSuccess{};
    };
    std::vector<std::string> fileAtPush;
    channel->meanwhile = [&]() -> QCoro::Task<> {
        fileAtPush.push_back(onFile());
        co_return;
    };

    kit::Completer<void> server;
    auto catchUp = waitFor(database->sql().awaitingTransaction([&]() -> QCoro::Task<> { co_await database->sql().outside(server.future()); }));
    queue->wakeUp();
    pump();
    // Long enough for the queue's retries of a job it could not take out.
    elapse(std::chrono::seconds(3));
    EXPECT_EQ(channel->pushes.size(), 1u) << "sent again while the catch-up held the database";
    EXPECT_EQ(onFile(), sent) << "a part of the answer landed without the rest";

    server.complete();
    pump();
    elapse(std::chrono::seconds(3));
    EXPECT_TRUE(*catchUp.done);
    ASSERT_EQ(channel->pushes.size(), 2u);
    EXPECT_EQ(channel->pushes[0], std::make_pair(first, std::int64_t(3)));
    EXPECT_NE(channel->pushes[1].first, first);
    EXPECT_EQ(channel->pushes[1].second, 4);
    ASSERT_EQ(fileAtPush.size(), 2u);
    EXPECT_EQ(fileAtPush[1], "v4 " + Delta().retain(1).insert("2", n).toString().toStdString() + " jobs [4]");
    EXPECT_EQ(row().version, 5);
    EXPECT_FALSE(row().changesBeingCurrentlyPushed);
    EXPECT_EQ(onFile(), "v5 - jobs []");
}

// A patch made inside a catch-up's transaction is stored as a savepoint of it; when the catch-up
// fails afterwards, its rollback takes the patched row and its push job with it while the cache
// keeps the patch in flight. They are stored again at once, not only at the body's next change:
// a helper killed in between must find the patch and the job that sends it in the file.
TEST_F(PushJobTest, APatchRolledBackWithTheCallersTransactionIsStoredAgainWithItsJob) {
    persistence->insert(kDoc, DeltaDocumentNode::paragraph("n", "abc").delta(), std::nullopt, 3);
    pump();
    const auto file = kit::SqlDatabase::open(dir.filePath(ZynDatabase::fileName));
    const auto storedRow = [&] {
        const auto rows = file->select(QStringLiteral("SELECT contents, changes_being_currently_pushed FROM delta_documents WHERE parent_id = ?1"),
                                       {kDoc.id()});
        QStringList columns;
        for (const auto& value : rows.at(0).values())
            columns << (kit::isSqlNull(value) ? QStringLiteral("-") : Delta::fromJson(kit::parseJson(std::get<QString>(value))).toString());
        return columns;
    };
    const auto storedPushes = [&] {
        std::vector<DeltaDocumentPush> pushes;
        for (const auto& row : file->select(QStringLiteral("SELECT arguments FROM jobs")))
            pushes.push_back(PushDeltaDocumentChangeToServerJob::pushFromArguments(kit::parseJson(row.text("arguments"))));
        return pushes;
    };
    kit::Completer<void> server;
    auto catchUp = waitFor(database->sql().awaitingTransaction([&]() -> QCoro::Task<> {
        auto patching = engine->patchDocument(kDoc, {"catch-up"}, [](Delta old) -> QCoro::Task<Delta> { co_return old.compose(Delta().insert("X")); });
        co_await std::move(patching);
        co_await server.future();
        throw kit::StateError(QStringLiteral("timed out"));
    }));
    pump();
    server.complete();
    pump();
    ASSERT_TRUE(*catchUp.done);
    ASSERT_TRUE(*catchUp.error);
    const Delta patched = DeltaDocumentNode::paragraph("n", "abc").delta().compose(Delta().insert("X"));
    EXPECT_EQ(row().contents, patched);
    EXPECT_EQ(storedRow(), (QStringList{patched.toString(), Delta().insert("X").toString()}));
    const auto pushes = storedPushes();
    ASSERT_EQ(pushes.size(), 1u) << "the patch in flight has no stored job to send it";
    EXPECT_EQ(pushes[0].change, Delta().insert("X"));
    EXPECT_EQ(pushes[0].version, 3);
}

// The file behind a fault-injecting file system, registered before the fixture opens it.
struct FaultyFileSystem {
    kit::testing::FaultVfs vfs;
};
class FullDiskPushJobTest : public FaultyFileSystem, public PushJobTest {};

// Text typed while the disk is full is not a failed change: the caller (the window that shows
// it) is answered, the body keeps it, and once there is room the body and the job that sends it
// land together, the change in flight first and what was typed after it queued behind it.
TEST_F(FullDiskPushJobTest, TextTypedWhileTheDiskIsFullIsKeptAndStoredWithItsJobOnceThereIsRoom) {
    const Delta abc = DeltaDocumentNode::paragraph("n", "abc").delta();
    persistence->insert(kDoc, abc, std::nullopt, 3);
    pump();
    const auto storedContents = [&] {
        const auto rows = database->sql().select(QStringLiteral("SELECT contents, queued_changes FROM delta_documents WHERE parent_id = ?1"), {kDoc.id()});
        QStringList columns;
        for (const auto& value : rows.at(0).values())
            columns << (kit::isSqlNull(value) ? QStringLiteral("-") : Delta::fromJson(kit::parseJson(std::get<QString>(value))).toString());
        return columns;
    };
    vfs.failWrites(SQLITE_FULL);
    EXPECT_NO_THROW(await(engine->pushLocalChange(Delta().insert("1"), kDoc, {"typing"})));
    EXPECT_NO_THROW(await(engine->pushLocalChange(Delta().retain(1).insert("2"), kDoc, {"typing"})));
    const Delta typed = abc.compose(Delta().insert("12"));
    EXPECT_EQ(row().contents, typed);
    elapse(std::chrono::seconds(3));
    EXPECT_TRUE(storedJobs().empty());
    EXPECT_EQ(storedContents(), (QStringList{abc.toString(), QStringLiteral("-")}));

    vfs.allowWrites();
    elapse(std::chrono::milliseconds(1500));
    const auto jobs = storedJobs();
    ASSERT_EQ(jobs.size(), 1u);
    const auto push = PushDeltaDocumentChangeToServerJob::pushFromArguments(jobs[0].arguments);
    EXPECT_EQ(push.change, Delta().insert("1"));
    EXPECT_EQ(push.version, 3);
    EXPECT_EQ(storedContents(), (QStringList{typed.toString(), Delta().retain(1).insert("2").toString()}));
    EXPECT_EQ(row().contents, typed);
}

// What a window types goes to the helper keystroke by keystroke; its push waits out a second
// before it sends, and what is typed meanwhile queues behind it: the server gets a second's
// typing in two pushes at most, and a refusal of the first takes all of it back, so the server
// and the body stay at the version before it. The queued push waits a second of its own; a
// change not named by a window goes at once.
TEST_F(PushJobTest, WhatAWindowTypesWithinASecondWaitsBehindItsFirstChangeAndARefusalTakesItAllBack) {
    using namespace std::chrono_literals;
    const kit::DeltaAttributes n{{"node_id", "n"}};
    const Delta before = DeltaDocumentNode::paragraph("n", "before").delta();
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "accepted");
        database->sql().execute("DELETE FROM jobs");
        channel->pushes.clear();
        persistence->insert(kDoc, before, std::nullopt, 8);
        pump();
        await(engine->pushNamedLocalChange(Delta().retain(6).insert(" ", n), kDoc, {"onLocalDocumentChanged"}, refused ? "c1" : "c3"));
        ASSERT_EQ(storedJobs().size(), 1u);
        const auto stored = storedJobs()[0];
        const DeltaDocumentPush first = PushDeltaDocumentChangeToServerJob::pushFromArguments(stored.arguments);
        ASSERT_TRUE(first.sendAfterMicros) << "stored with the job";
        EXPECT_EQ(*first.sendAfterMicros - kit::currentClock().nowMicros(), 1'000'000);

        // The queue runs the job as it was stored.
        queue->wakeUp();
        elapse(500ms);
        await(engine->pushNamedLocalChange(Delta().retain(7).insert("after", n), kDoc, {"onLocalDocumentChanged"}, refused ? "c2" : "c4"));
        elapse(490ms);
        EXPECT_TRUE(channel->pushes.empty()) << "sent before its second was out";
        EXPECT_EQ(storedJobs().size(), 1u) << "the second keystroke waits behind the first";
        EXPECT_EQ(row().queuedChanges, Delta().retain(7).insert("after", n));

        if (refused) {
            PushDocumentChangeResponseChangeRejected rejected;
            rejected.errorId = "err-1";
            rejected.version = 8;
            rejected.timestamp = zyn::UtcDateTime::fromIso8601String(QStringLiteral("2024-06-01T00:00:00.000Z"));
            rejected.contents = before;
            channel->reply = rejected;
        } else {
            channel->reply = PushDocumentChangeResponseSuccess{};
        }
        elapse(10ms);
        queue->putToSleep();
        ASSERT_EQ(channel->pushes.size(), 1u);
        EXPECT_EQ(channel->pushes[0], (std::pair<QString, std::int64_t>{stored.id, 8}));
        if (refused) {
            EXPECT_EQ(row().contents, before) << "nothing of the second's typing is left";
            EXPECT_EQ(row().version, 8);
            EXPECT_FALSE(row().changesBeingCurrentlyPushed);
            EXPECT_FALSE(row().queuedChanges);
            for (const auto& left : storedJobs()) EXPECT_NE(left.name, kPushDeltaDocumentChangeToServerJob) << "nothing left to push";
            continue;
        }
        const auto next = nextPushAfter(stored.id);
        ASSERT_TRUE(next);
        EXPECT_EQ(next->change, Delta().retain(7).insert("after", n));
        EXPECT_EQ(next->version, 9);
        ASSERT_TRUE(next->sendAfterMicros) << "the queued keystrokes wait a second of their own";
        EXPECT_EQ(*next->sendAfterMicros - kit::currentClock().nowMicros(), 1'000'000);
    }
    // A change no window named (a patch, a probe's push) goes at once.
    database->sql().execute("DELETE FROM jobs");
    persistence->insert(kDoc, before, std::nullopt, 8);
    pump();
    await(engine->pushLocalChange(Delta().insert("x", n), kDoc, {"patch"}));
    ASSERT_EQ(storedJobs().size(), 1u);
    EXPECT_FALSE(PushDeltaDocumentChangeToServerJob::pushFromArguments(storedJobs()[0].arguments).sendAfterMicros);
    EXPECT_FALSE(storedJobs()[0].arguments.contains("send_after"));
}

TEST_F(PushJobTest, AMissingBodyFails) {
    DeltaDocumentPush push;
    push.identifier = DocumentIdentifier::task("gone");
    EXPECT_EQ(run(push), JobResult::failure);
    ASSERT_EQ(errors->warnings.size(), 1u);
    EXPECT_EQ(errors->warnings[0].first, "Pushing delta change for DocumentIdentifier.task(id: gone) failed. Document is not available.");
}

}  // namespace
}  // namespace quillane::testing
