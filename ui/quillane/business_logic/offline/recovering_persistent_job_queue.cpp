/*
 * Drives stored jobs through their attempts. enqueue stores a row, startNext posts a look at the
 * table, maybeExecuteNextJob picks the oldest row, and executeJob revives it, runs it and posts
 * the next look. executing_ stays set through back-off waits and while the re-attempt timer is
 * pending, which is what holds later jobs back; attemptInFlight_ covers only the time inside
 * execute. After a wait the queue may be gone, so executeJob tests its weak copy of alive_ before
 * it touches a member.
 */
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/random.h"
#include "kit/json/checked_from_json_exception.h"

#include <QCoreApplication>
#include <QUuid>

#include <algorithm>
#include <cmath>
#include <limits>

namespace quillane {

namespace {

// The internal signal that an attempt returned retry.
class JobNeedsToBeRetriedException : public kit::Exception {
public:
    QString typeName() const override { return QStringLiteral("_JobNeedsToBeRetriedException"); }
};

// Programming faults end the back-off at once instead of being retried.
bool isProgrammingFault(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const kit::StateError&) {
        return true;
    } catch (const kit::ArgumentError&) {
        return true;
    } catch (const kit::CheckedFromJsonException&) {
        return true;
    } catch (const std::bad_cast&) {
        return true;
    } catch (...) {
        return false;
    }
}

bool isRetrySignal(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const JobNeedsToBeRetriedException&) {
        return true;
    } catch (...) {
        return false;
    }
}

double jittered(double base, double jitter) { return base * (1 + jitter * (2 * kit::currentRandom().nextDouble() - 1)); }

}  // namespace

QCoro::Task<bool> delayWhileAlive(std::chrono::microseconds delay, std::weak_ptr<bool> alive) {
    kit::Completer<void> done;
    auto timer = kit::currentTimers().startTimer(delay, [done]() mutable { done.complete(); });
    co_await done.future();
    co_return !alive.expired();
}

RecoveringPersistentJobQueue::RecoveringPersistentJobQueue(JobReviver reviver, std::shared_ptr<JobPersistence> persistence,
                                                           ErrorCallback onError)
    : reviver_(std::move(reviver)),
      persistence_(std::move(persistence)),
      onError_(std::move(onError)),
      alive_(std::make_shared<bool>(true)) {}

RecoveringPersistentJobQueue::~RecoveringPersistentJobQueue() {
    // The timer's callback captures a bare this, so it must not fire once the queue is gone.
    if (reattemptTimer_) reattemptTimer_->cancel();
}

QCoro::Task<> RecoveringPersistentJobQueue::enqueue(std::shared_ptr<Job> job, JobRetryOptions retryOptions) {
    const auto name = job->name();
    const auto arguments = job->serializedArguments();
    // A trial revival, made before anything is stored; its result is thrown away. The job that
    // runs later is revived again from the row, so the object passed in only supplies name and
    // arguments.
    if (!reviver_.revive(arguments, name)) {
        throw kit::StateError(QStringLiteral("No job reviver registered for job name: ") + name);
    }
    persistence_->persist({QUuid::createUuid().toString(QUuid::WithoutBraces), name, arguments, retryOptions});
    startNext();
    co_return;
}

void RecoveringPersistentJobQueue::wakeUp() {
    sleeping_ = false;
    startNext();
}

void RecoveringPersistentJobQueue::putToSleep() {
    sleeping_ = true;
    // Marks earlier back-offs as stale even when wakeUp comes before their wait ends; by then
    // sleeping_ alone would be false again and would not show the sleep.
    ++period_;
    // An exhausted job no longer blocks the queue: its timer would fire into a sleeping queue,
    // and after a wake-up the regular run takes the oldest job again. A job whose attempt is
    // still running clears the flag itself when that attempt ends.
    if (reattemptTimer_) {
        reattemptTimer_->cancel();
        reattemptTimer_.reset();
    }
    if (!attemptInFlight_) executing_ = false;
}

QCoro::Task<bool> RecoveringPersistentJobQueue::hasPendingJobs() { co_return persistence_->getNextJob().has_value(); }

void RecoveringPersistentJobQueue::startNext() {
    // Posted, so that a long run of jobs that finish at once does not nest on the stack.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, alive = std::weak_ptr<bool>(alive_)] {
            // The posted call can run after the queue's destruction, so the weak pointer is tested
            // before this is used.
            if (!alive.expired()) kit::startDetached(maybeExecuteNextJob());
        },
        Qt::QueuedConnection);
}

QCoro::Task<> RecoveringPersistentJobQueue::maybeExecuteNextJob(bool force, std::optional<int> maxAttempts) {
    if (sleeping_) co_return;
    auto next = persistence_->getNextJob();
    if (!next) co_return;
    // The re-attempt timer passes force because the exhausted job still has executing_ set. That
    // job's row was not removed, so the oldest row is the same job again.
    if (!force && executing_) co_return;
    co_await executeJob(std::move(*next), maxAttempts);
}

QCoro::Task<> RecoveringPersistentJobQueue::executeJob(PersistedJob persisted, std::optional<int> maxAttempts) {
    // Kept in the coroutine's own frame, because alive_ is destroyed together with the queue while
    // an attempt may still be suspended.
    std::weak_ptr<bool> alive = alive_;
    std::shared_ptr<Job> job;
    std::exception_ptr reviveFailure;
    try {
        job = reviver_.revive(persisted.arguments, persisted.name);
    } catch (...) {
        // Held back rather than let out, so that a reviver that throws and one that returns
        // nothing end in the same clean-up.
        reviveFailure = std::current_exception();
    }
    if (!job) {
        // A row nobody can rebuild (unknown name, or arguments its reviver rejects) must not keep
        // the jobs behind it waiting: drop it, report it and go on.
        persistence_->remove(persisted.id);
        if (onError_) {
            onError_(reviveFailure ? reviveFailure
                                   : std::make_exception_ptr(NoJobReviverRegisteredForJobException(persisted)),
                     {});
        }
        startNext();
        co_return;
    }

    executing_ = true;
    const auto period = period_;
    // A given maxAttempts wins over the stored one. The stored 64-bit count is capped before the
    // cast to int, and zero or a negative count still yields one attempt.
    const int attempts = std::max(1, maxAttempts.value_or(int(std::min<std::int64_t>(persisted.retryOptions.maxAttempts, std::numeric_limits<int>::max()))));
    const double jitter = persisted.retryOptions.jitter;
    std::exception_ptr failure;
    for (int n = 1; n <= attempts; ++n) {
        failure = nullptr;
        JobResult result = JobResult::retry;
        attemptInFlight_ = true;
        jobInFlight_ = persisted.id;
        runningJob_ = job;
        try {
            result = co_await job->execute(*this, persisted.id);
            if (alive.expired()) co_return;
            attemptInFlight_ = false;
            runningJob_.reset();
            // Thrown so that a retry result shares the back-off path of real exceptions. success
            // and failure are both final and remove the row.
            if (result == JobResult::retry) throw JobNeedsToBeRetriedException();
            persistence_->remove(persisted.id);
            executing_ = false;
            startNext();
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (alive.expired()) co_return;
        attemptInFlight_ = false;
        runningJob_.reset();
        if (sleeping_ || period != period_) {
            // Put to sleep meanwhile: the job stays stored and runs again after a wake-up.
            executing_ = false;
            if (!sleeping_) startNext();
            co_return;
        }
        // Neither case removes the row: both go on to the re-attempt timer with executing_ still
        // set.
        if (isProgrammingFault(failure) || n == attempts) break;
        // The wait doubles: 200 ms * 2^1 = 0.4 s after attempt 1, 25.6 s after attempt 7, and 51.2
        // s after attempt 8, cut to 30 s. The cut comes after the jitter, so no wait exceeds 30 s.
        const double nominal = double(std::chrono::microseconds(baseDelay).count()) * std::pow(2.0, std::min(n, 31));
        const auto wait = std::min(jittered(nominal, jitter), double(std::chrono::microseconds(maxDelay).count()));
        if (!co_await delayWhileAlive(std::chrono::microseconds(std::llround(wait)), alive)) co_return;
        if (sleeping_ || period != period_) {
            executing_ = false;
            if (!sleeping_) startNext();
            co_return;
        }
    }
    // failure belongs to the last attempt alone: if that one merely asked for a retry, nothing is
    // reported, even when earlier attempts threw.
    if (!isRetrySignal(failure) && onError_) {
        onError_(std::make_exception_ptr(JobThrewTooManyTimesException(job->toString(), kit::describeException(failure))),
                 {});
    }
    startJobReattemptTimer(jitter);
}

void RecoveringPersistentJobQueue::startJobReattemptTimer(double jitter) {
    const auto delay = jittered(double(std::chrono::microseconds(reattemptDelay).count()), jitter);
    if (reattemptTimer_) return;
    reattemptTimer_ = kit::currentTimers().startTimer(std::chrono::microseconds(std::llround(delay)), [this] {
        // Cleared first, so that a re-attempt that fails again can start the next timer. With a
        // single attempt the loop ends without a back-off wait.
        reattemptTimer_.reset();
        kit::startDetached(maybeExecuteNextJob(true, 1));
    });
}

}  // namespace quillane
