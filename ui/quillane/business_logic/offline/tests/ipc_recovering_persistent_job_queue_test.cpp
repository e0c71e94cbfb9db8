// The server engine's job queue reached from client engines over the in-process relay.
#include "ui/quillane/business_logic/offline/ipc_recovering_persistent_job_queue.h"

#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/ipc_exceptions.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

namespace quillane::testing {
namespace {

// Notes its key when it runs.
class NotingJob final : public Job {
public:
    // The list is held by reference and must outlive the job. Client-side jobs and revived ones
    // get different lists, which shows on which side an attempt took place.
    NotingJob(QString key, std::vector<QString>& ran) : key_(std::move(key)), ran_(ran) {}
    QString name() const override { return QStringLiteral("NotingJob"); }
    kit::Json serializedArguments() const override { return kit::Json{{"key", key_}}; }
    QCoro::Task<JobResult> execute(RecoveringPersistentJobQueue&, QString) override {
        ran_.push_back(key_);
        co_return JobResult::success;
    }

private:
    QString key_;
    std::vector<QString>& ran_;
};

// Puts the real queue and a database file in a temporary folder on the server side, where clients
// reach it through the handler. Member order matters: the queue uses the database and its
// callbacks write to ran and errors, while the handler refers to the queue, so each is declared
// before its user and destroyed after it.
class IpcJobQueueTest : public IpcFixture {
protected:
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    std::vector<QString> ran;
    std::vector<QString> errors;
    RecoveringPersistentJobQueue queue{
        JobReviver({[this](const QString& name, const kit::Json& arguments) -> std::shared_ptr<Job> {
            // Null means the name is not served, which is what makes an unknown job unrevivable
            // here.
            if (name != QStringLiteral("NotingJob")) return nullptr;
            return std::make_shared<NotingJob>(arguments.at("key").get<QString>(), ran);
        }}),
        std::make_shared<ZynDatabaseJobPersistence>(database),
        [this](std::exception_ptr e, QString) { errors.push_back(kit::describeException(e)); }};
    IpcRecoveringPersistentJobQueueHandler handler{*server_, queue};

    // Reads the table directly and leaves out id and persisted_at, which differ from run to run,
    // so that a whole row can be compared with a literal.
    std::vector<kit::Json> storedRows() {
        std::vector<kit::Json> rows;
        for (const auto& row : database.sql().select(QStringLiteral("SELECT name, arguments, retry_options FROM jobs"))) {
            rows.push_back(kit::Json{{"name", row.text(QStringLiteral("name"))},
                                     {"arguments", kit::parseJson(row.text(QStringLiteral("arguments")))},
                                     {"retry_options", kit::parseJson(row.text(QStringLiteral("retry_options")))}});
        }
        return rows;
    }
};

// Follows one job from a client's enqueue to its run on the server side, then shows that a renewed
// sleep holds a second one back. A queue starts asleep, so the first job must stay stored until
// wakeUp.
TEST_F(IpcJobQueueTest, ClientEnginesStoreWakeAndAskTheServerEnginesQueue) {
    auto proxy = std::make_shared<IpcRecoveringPersistentJobQueue>(startClient());
    JobQueueHasPendingJobsUseCase hasPending(proxy);
    EXPECT_FALSE(await(hasPending.call()));

    // Stored by name and arguments in the server engine; nothing runs while it sleeps.
    std::vector<QString> clientSide;
    await(proxy->enqueue(std::make_shared<NotingJob>(QStringLiteral("a"), clientSide), JobRetryOptions{3, 0.5}));
    pump();
    ASSERT_EQ(storedRows().size(), 1u);
    EXPECT_EQ(storedRows()[0], (kit::Json{{"name", "NotingJob"}, {"arguments", {{"key", "a"}}},
                                          {"retry_options", {{"maxAttempts", 3}, {"jitter", 0.5}}}}));
    EXPECT_TRUE(await(hasPending.call()));
    EXPECT_TRUE(ran.empty());

    proxy->wakeUp();
    pump();
    EXPECT_EQ(ran, std::vector<QString>{QStringLiteral("a")});
    EXPECT_FALSE(await(hasPending.call()));
    // Had the client's own object run, its key would be in this list; only the job revived from
    // the row was executed.
    EXPECT_TRUE(clientSide.empty());

    proxy->putToSleep();
    // putToSleep returns no task to await, so the call is given time to arrive before the queue's
    // state is read.
    pump();
    EXPECT_TRUE(queue.isSleeping());
    await(proxy->enqueue(std::make_shared<NotingJob>(QStringLiteral("b"), clientSide)));
    pump();
    EXPECT_EQ(ran.size(), 1u);
    EXPECT_TRUE(await(hasPending.call()));
    EXPECT_TRUE(errors.empty());
}

// Errors raised on the server side must reach the client as a RemoteException that keeps the
// original class name. The raw channel can send a job name and a method for which the proxy offers
// no call.
TEST_F(IpcJobQueueTest, UnrevivableJobsAndUnknownMethodsFailTheCall) {
    ClientMethodChannel raw(startClient(), kRecoveringPersistentJobQueueChannel);
    const IpcValue retry = panecraft::ValueMap{{"maxAttempts", 8}, {"jitter", 0.25}};
    try {
        await(raw.invokeMethod(QStringLiteral("enqueue"),
                               panecraft::ValueMap{{"job", panecraft::ValueMap{{"name", "PushDeltaDocumentChangeToServerJob"},
                                                                               {"arguments", panecraft::ValueMap{}}}},
                                                   {"retryOptions", retry}}));
        // ADD_FAILURE does not leave the test, so the unknown method below is still checked if
        // this call wrongly succeeds.
        ADD_FAILURE() << "enqueue of an unserved job succeeded";
    } catch (const RemoteException& e) {
        EXPECT_EQ(e.originalExceptionClass(), QStringLiteral("StateError"));
        // This is not the text that the queue's own enqueue throws; it quotes the whole job,
        // arguments included.
        EXPECT_EQ(e.message(),
                  QStringLiteral(R"(Could not revive job: {"name":"PushDeltaDocumentChangeToServerJob","arguments":{}})"));
    }
    try {
        await(raw.invokeMethod(QStringLiteral("runEverything")));
        ADD_FAILURE() << "an unknown method succeeded";
    } catch (const RemoteException& e) {
        EXPECT_EQ(e.originalExceptionClass(), QStringLiteral("ArgumentError"));
    }
    // A refused call must leave no row behind, since a stored job that cannot be revived would
    // only be dropped later.
    EXPECT_TRUE(storedRows().empty());
}

}  // namespace
}  // namespace quillane::testing
