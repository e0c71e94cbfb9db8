/*
 * Tests the queue against a real database file, with time and randomness under the test's control.
 * Scripted jobs note the clock at each attempt, and moving the fake clock reaches back-offs and
 * re-attempts without real waiting. The queue posts its looks at the table to the event loop, so
 * tests pump it with settle before they check results. The cases cover order, back-off, sleep,
 * rows that cannot be revived, a full disk and the JSON form of the options.
 */
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"

#include "kit/async/completer.h"
#include "kit/async/fake_clock.h"
#include "kit/async/random.h"
#include "kit/async/wait.h"
#include "kit/sql/testing/fault_vfs.h"
#include "ui/quillane/database/zyn_database.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <map>

namespace quillane {
namespace {

using namespace std::chrono_literals;

// Draws exactly 0.5, so every jitter factor is 1.
class MiddleRandom final : public kit::Random {
public:
    // 2^63 is half of the 64-bit range, and at 0.5 the queue's formula 1 + jitter * (2 * 0.5 - 1)
    // gives 1 whatever the jitter.
    std::uint64_t nextUint64() override { return std::uint64_t{1} << 63; }
};

// Not among the types the queue takes for programming faults, so it is retried with back-off.
// typeName is not overridden, which is why reports read "Exception: offline".
class NetworkFailure : public kit::Exception {
public:
    using Exception::Exception;
};

// What the test jobs do, per key: a script of outcomes (the last one repeats), and a record of
// the clock at every attempt.
struct Script {
    // The first three return the matching JobResult, throwFailure raises a NetworkFailure, and
    // hold suspends the attempt until the test completes held[key].
    enum class Step { succeed, fail, retry, throwFailure, hold };
    std::map<QString, std::deque<Step>> steps;
    std::vector<std::pair<QString, std::int64_t>> attempts;
    std::map<QString, kit::Completer<JobResult>> held;
    int running = 0;
    int maxRunning = 0;
};

// Plays the script of its key. The state sits in the shared Script rather than in the job, because
// each run uses an object revived from the row, not the one the test enqueued.
class TestJob final : public Job {
public:
    TestJob(QString key, Script& script) : key_(std::move(key)), script_(script) {}
    QString name() const override { return QStringLiteral("TestJob"); }
    kit::Json serializedArguments() const override { return kit::Json{{"key", key_}}; }
    QString toString() const override { return QStringLiteral("TestJob(") + key_ + QLatin1Char(')'); }

    QCoro::Task<JobResult> execute(RecoveringPersistentJobQueue&, QString) override {
        auto& steps = script_.steps[key_];
        const auto step = steps.empty() ? Script::Step::succeed : steps.front();
        // The last step stays in place: {hold, succeed} holds once and then succeeds on later
        // attempts, while {retry} asks for another attempt each time. A key without steps
        // succeeds.
        if (steps.size() > 1) steps.pop_front();
        script_.attempts.emplace_back(key_, kit::currentClock().nowMicros());
        // Counts the attempts under way. As a local of the coroutine it is destroyed on return and
        // on throw, and it survives a hold, so maxRunning above 1 would reveal overlapping
        // attempts.
        struct Running {
            Script& s;
            explicit Running(Script& script) : s(script) { s.maxRunning = std::max(s.maxRunning, ++s.running); }
            ~Running() { --s.running; }
        } running(script_);
        switch (step) {
        case Script::Step::succeed: co_return JobResult::success;
        case Script::Step::fail: co_return JobResult::failure;
        case Script::Step::retry: co_return JobResult::retry;
        case Script::Step::throwFailure: throw NetworkFailure(QStringLiteral("offline"));
        case Script::Step::hold: {
            kit::Completer<JobResult> completer;
            // The copy in the map shares its state with the local one, so completing it from the
            // test resumes this attempt.
            script_.held[key_] = completer;
            co_return co_await completer.future();
        }
        }
        co_return JobResult::success;
    }

private:
    QString key_;
    Script& script_;
};

// The queue is declared last because its callbacks use script and reports and its timers come from
// the scoped clock. It is therefore destroyed first, and its destructor can still cancel a pending
// timer.
struct QueueFixture : ::testing::Test {
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    kit::FakeClock clock;
    kit::ClockScope clockScope{clock, clock};
    MiddleRandom random;
    kit::RandomScope randomScope{random};
    Script script;
    std::vector<QString> reports;
    bool reviverThrows = false;
    std::unique_ptr<RecoveringPersistentJobQueue> queue = makeQueue();

    std::unique_ptr<RecoveringPersistentJobQueue> makeQueue() {
        JobReviver reviver({[this](const QString& name, const kit::Json& arguments) -> std::shared_ptr<Job> {
            if (name != QStringLiteral("TestJob")) return nullptr;
            // Plays a row whose name is known but whose arguments cannot be decoded.
            if (reviverThrows && arguments["key"] == "broken") throw NetworkFailure(QStringLiteral("cannot decode"));
            return std::make_shared<TestJob>(arguments["key"].get<QString>(), script);
        }});
        return std::make_unique<RecoveringPersistentJobQueue>(
            std::move(reviver), std::make_shared<ZynDatabaseJobPersistence>(database),
            [this](std::exception_ptr error, QString) { reports.push_back(kit::describeException(error)); });
    }

    void enqueue(const QString& key, std::deque<Script::Step> steps = {}) {
        // Set before the job is stored, since an awake queue may start the attempt while settle
        // runs. Empty steps leave an earlier script for the key as it is.
        if (!steps.empty()) script.steps[key] = std::move(steps);
        kit::runPostedUntilDone(queue->enqueue(std::make_shared<TestJob>(key, script)));
        settle();
    }
    void settle() {
        // Several rounds, because a finished job posts the look for its successor and that call
        // may run only in a later round.
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
        clock.flush();
    }
    std::vector<QString> attemptKeys() const {
        std::vector<QString> keys;
        for (const auto& [key, at] : script.attempts) keys.push_back(key);
        return keys;
    }
    // Counts raw rows, including those of finished jobs that could not be deleted, which
    // hasPendingJobs leaves out.
    std::size_t storedJobs() { return database.sql().select(QStringLiteral("SELECT id FROM jobs")).size(); }
};

TEST_F(QueueFixture, StoresWhileAsleepThenRunsInOrderOneAtATime) {
    // Held so that b and c would have the chance to overtake it; they may start only after it
    // completes.
    enqueue("a", {Script::Step::hold});
    enqueue("b");
    enqueue("c");
    settle();
    EXPECT_TRUE(script.attempts.empty());
    EXPECT_TRUE(kit::runPostedUntilDone(queue->hasPendingJobs()));

    queue->wakeUp();
    settle();
    EXPECT_EQ(attemptKeys(), std::vector<QString>{"a"});
    script.held["a"].complete(JobResult::success);
    settle();
    EXPECT_EQ(attemptKeys(), (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(script.maxRunning, 1);
    EXPECT_FALSE(kit::runPostedUntilDone(queue->hasPendingJobs()));
    EXPECT_TRUE(reports.empty());
}

TEST_F(QueueFixture, RetriesWithBackOffThenReattemptsEveryThirtySecondsAheadOfLaterJobs) {
    queue->wakeUp();
    const auto start = clock.nowMicros();
    enqueue("a", {Script::Step::retry});
    settle();
    // Stored while a waits between attempts. executing_ is set during that wait, so the look
    // posted by this enqueue returns without starting b.
    enqueue("b");
    clock.elapse(60s);
    std::vector<std::int64_t> offsets;
    for (const auto& [key, at] : script.attempts) offsets.push_back((at - start) / 1000);
    // 8 attempts 0.4, 0.8 ... 25.6 s apart, then one re-attempt 30 s after the last.
    const std::vector<std::int64_t> expected = {0, 400, 1200, 2800, 6000, 12400, 25200, 50800};
    ASSERT_GE(offsets.size(), 8u);
    EXPECT_EQ(std::vector<std::int64_t>(offsets.begin(), offsets.begin() + 8), expected);
    const auto keys = attemptKeys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), QStringLiteral("b")), 0);
    // Moves from 60 s to 90 s. The re-attempt due at 50.8 + 30 = 80.8 s falls inside, the
    // following one at 110.8 s does not.
    clock.elapse(30s);
    EXPECT_EQ(script.attempts.size(), 9u);
    EXPECT_EQ((script.attempts.back().second - start) / 1000, 80800);
    EXPECT_TRUE(reports.empty());

    // Takes effect at the re-attempt due at 110.8 s; its success removes the row and lets b run.
    script.steps["a"] = {Script::Step::succeed};
    clock.elapse(30s);
    settle();
    EXPECT_EQ(attemptKeys().back(), QStringLiteral("b"));
    EXPECT_EQ(storedJobs(), 0u);
}

TEST_F(QueueFixture, ReportsAJobThatThrowsOnEveryAttemptAndRemovesFailedOnes) {
    queue->wakeUp();
    enqueue("bad", {Script::Step::throwFailure});
    // Passes the eighth attempt at 50.8 s but not the re-attempt at 80.8 s, so eight exceptions
    // lead to a single report and the row is still stored.
    clock.elapse(52s);
    EXPECT_EQ(script.attempts.size(), 8u);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0], QStringLiteral("JobThrewTooManyTimesException: A job failed. Job: TestJob(bad), original "
                                         "exception: Exception: offline."));
    EXPECT_EQ(storedJobs(), 1u);

    // The re-attempt at 80.8 s falls before 52 + 40 = 92 s. A failure result is final, so the row
    // goes just as after a success.
    script.steps["bad"] = {Script::Step::fail};
    clock.elapse(40s);
    settle();
    EXPECT_EQ(storedJobs(), 0u);
}

TEST_F(QueueFixture, SleepDuringAFailingAttemptKeepsTheJobAndStartsNoTimer) {
    queue->wakeUp();
    enqueue("a", {Script::Step::hold, Script::Step::succeed});
    settle();
    // Sleep does not interrupt a running attempt; executeJob notices it when the attempt ends, and
    // returns before it would start a back-off.
    queue->putToSleep();
    script.held["a"].completeError(std::make_exception_ptr(NetworkFailure(QStringLiteral("dropped"))));
    settle();
    EXPECT_EQ(clock.pendingTimers(), 0u);
    EXPECT_EQ(storedJobs(), 1u);
    EXPECT_FALSE(queue->isExecuting());
    queue->wakeUp();
    settle();
    // The held attempt and one after the wake-up, which took the second step of the script.
    EXPECT_EQ(script.attempts.size(), 2u);
    EXPECT_EQ(storedJobs(), 0u);
}

TEST_F(QueueFixture, AnExhaustedJobRunsAgainAfterSleepAndWakeUpOneAtATime) {
    queue->wakeUp();
    enqueue("a", {Script::Step::retry});
    enqueue("b");
    clock.elapse(52s);
    ASSERT_EQ(script.attempts.size(), 8u);
    // All attempts are spent, yet the flag stays set while the re-attempt timer is pending, which
    // keeps b waiting.
    ASSERT_TRUE(queue->isExecuting());

    queue->putToSleep();
    // The clock now stands at 112 s, past the 80.8 s at which the cancelled re-attempt was due.
    clock.elapse(60s);
    EXPECT_EQ(script.attempts.size(), 8u);
    script.steps["a"] = {Script::Step::succeed};
    queue->wakeUp();
    settle();
    // Eight attempts before the sleep and one after it, then b: waking up starts from the oldest
    // row.
    auto expected = std::vector<QString>(9, "a");
    expected.push_back("b");
    EXPECT_EQ(attemptKeys(), expected);
    EXPECT_EQ(script.maxRunning, 1);
    EXPECT_EQ(storedJobs(), 0u);
}

// Puts two dead rows before a good one: a name that no reviver serves, and arguments on which the
// reviver throws. They are written by SQL because enqueue revives first and would refuse both.
TEST_F(QueueFixture, RowsNobodyCanReviveAreDroppedReportedAndSkipped) {
    database.sql().execute(QStringLiteral("INSERT INTO jobs (id, name, arguments, retry_options, persisted_at) VALUES "
                                          "('old', 'RetiredJob', '{}', '{\"maxAttempts\":8,\"jitter\":0.25}', 'x')"));
    reviverThrows = true;
    database.sql().execute(QStringLiteral("INSERT INTO jobs (id, name, arguments, retry_options, persisted_at) VALUES "
                                          "('br', 'TestJob', '{\"key\":\"broken\"}', '{\"maxAttempts\":8,\"jitter\":0.25}', 'y')"));
    enqueue("c");
    queue->wakeUp();
    settle();
    EXPECT_EQ(attemptKeys(), std::vector<QString>{"c"});
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].startsWith(QStringLiteral("NoJobReviverRegisteredForJobException: No job reviver registered for "
                                                     "job: PersistedJob{id: old, name: RetiredJob")));
    // The reviver's own exception is handed on as it is, not replaced by the one for an unserved
    // name.
    EXPECT_EQ(reports[1], QStringLiteral("Exception: cannot decode"));
    EXPECT_EQ(storedJobs(), 0u);
}

TEST_F(QueueFixture, EnqueueOfAnUnservedNameFailsAndStoresNothing) {
    class Other final : public Job {
        QString name() const override { return QStringLiteral("Unknown"); }
        kit::Json serializedArguments() const override { return kit::Json::object(); }
        QCoro::Task<JobResult> execute(RecoveringPersistentJobQueue&, QString) override { co_return JobResult::success; }
    };
    try {
        kit::runPostedUntilDone(queue->enqueue(std::make_shared<Other>()));
        FAIL();
    } catch (const kit::StateError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("No job reviver registered for job name: Unknown"));
    }
    EXPECT_EQ(storedJobs(), 0u);
}

struct FullDiskQueueFixture : QueueFixture {
    kit::testing::FaultVfs vfs;
};

// A job that ran while the file refuses to delete its row (a full disk) is done: it is not run
// again, however often the queue looks, the jobs behind it go on, and its row goes once the
// file takes writes again.
TEST_F(FullDiskQueueFixture, AJobThatRanIsNotRunAgainWhenItsRowCannotBeDeleted) {
    // Held until writes fail, so that storing the row works and only its deletion meets the full
    // disk.
    enqueue("sent", {Script::Step::hold});
    enqueue("next");
    queue->wakeUp();
    settle();
    ASSERT_EQ(attemptKeys(), std::vector<QString>{"sent"});
    vfs.failWrites(SQLITE_FULL);
    script.held["sent"].complete(JobResult::success);
    settle();
    // Three re-attempt delays, 90 s: enough for another run to show if the job had been taken for
    // a failed one.
    clock.elapse(RecoveringPersistentJobQueue::reattemptDelay * 3);
    settle();
    queue->wakeUp();
    settle();
    EXPECT_EQ(attemptKeys(), (std::vector<QString>{"sent", "next"}));
    EXPECT_EQ(storedJobs(), 2u) << "the rows stay while the file refuses";
    // Two rows remain but nothing is pending, because both ids are in the in-memory set that
    // getNextJob skips.
    EXPECT_FALSE(kit::runPostedUntilDone(queue->hasPendingJobs()));

    vfs.allowWrites();
    // persist first deletes the rows held back and then inserts the new one, which is removed in
    // turn once it has run.
    enqueue("after");
    queue->wakeUp();
    settle();
    EXPECT_EQ(attemptKeys(), (std::vector<QString>{"sent", "next", "after"}));
    EXPECT_EQ(storedJobs(), 0u);
    EXPECT_TRUE(reports.empty());
}

TEST(JobRetryOptions, MapFormAndChecks) {
    EXPECT_EQ(kit::dumpJson(jobRetryOptionsToJson(JobRetryOptions{})), R"({"maxAttempts":8,"jitter":0.25})");
    EXPECT_EQ(jobRetryOptionsFromJson(kit::parseJson(std::string_view(R"({"maxAttempts":3,"jitter":0.5})"))),
              (JobRetryOptions{3, 0.5}));
    // 3.0 parses as a real number, and the integer check refuses it instead of converting.
    EXPECT_ANY_THROW(jobRetryOptionsFromJson(kit::parseJson(std::string_view(R"({"maxAttempts":3.0,"jitter":0.5})"))));
    EXPECT_EQ(JobRetryOptions{}.toString(), QStringLiteral("JobRetryOptions{maxAttempts: 8, jitter: 0.25}"));
}

// Registers one function twice; the second hit raises the error even though both would build the
// same kind of job.
TEST(JobReviver, TwoRevivorsForOneNameFail) {
    auto any = [](const QString&, const kit::Json&) -> std::shared_ptr<Job> {
        class J final : public Job {
            QString name() const override { return QStringLiteral("X"); }
            kit::Json serializedArguments() const override { return {}; }
            QCoro::Task<JobResult> execute(RecoveringPersistentJobQueue&, QString) override { co_return JobResult::success; }
        };
        return std::make_shared<J>();
    };
    JobReviver reviver({any, any});
    EXPECT_THROW(reviver.revive(kit::Json::object(), QStringLiteral("X")), kit::StateError);
}

}  // namespace
}  // namespace quillane
