#pragma once

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"

#include <QString>
#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace kit {
class Timer;
}

namespace quillane {

class NoJobReviverRegisteredForJobException : public kit::Exception {
public:
    explicit NoJobReviverRegisteredForJobException(const PersistedJob& job)
        : Exception(QStringLiteral("No job reviver registered for job: ") + job.toString()) {}
    QString typeName() const override { return QStringLiteral("NoJobReviverRegisteredForJobException"); }
};

class JobThrewTooManyTimesException : public kit::Exception {
public:
    JobThrewTooManyTimesException(const QString& job, const QString& originalException)
        : Exception(QStringLiteral("A job failed. Job: %1, original exception: %2.").arg(job, originalException)) {}
    QString typeName() const override { return QStringLiteral("JobThrewTooManyTimesException"); }
};

// What every engine may ask of the server engine's job queue.
class PersistentJobQueue {
public:
    virtual ~PersistentJobQueue() = default;
    virtual QCoro::Task<> enqueue(std::shared_ptr<Job> job, JobRetryOptions retryOptions = {}) = 0;
    virtual void wakeUp() = 0;
    virtual void putToSleep() = 0;
    virtual QCoro::Task<bool> hasPendingJobs() = 0;
};

// Runs stored jobs one at a time, oldest first, while awake. A failing job is retried with a
// randomised exponential back-off, then every 22.5 to 37.5 s while the jobs behind it wait.
// All timers and draws go through the context's timer factory and random source.
class RecoveringPersistentJobQueue final : public PersistentJobQueue {
public:
    using ErrorCallback = std::function<void(std::exception_ptr error, QString stackTrace)>;
    static constexpr std::chrono::milliseconds baseDelay{200};
    static constexpr std::chrono::seconds maxDelay{30};
    static constexpr std::chrono::seconds reattemptDelay{30};

    RecoveringPersistentJobQueue(JobReviver reviver, std::shared_ptr<JobPersistence> persistence,
                                 ErrorCallback onError);
    ~RecoveringPersistentJobQueue() override;
    RecoveringPersistentJobQueue(const RecoveringPersistentJobQueue&) = delete;
    RecoveringPersistentJobQueue& operator=(const RecoveringPersistentJobQueue&) = delete;

    // Completes when the job is stored; fails at once (nothing stored) when no reviver serves
    // its name.
    QCoro::Task<> enqueue(std::shared_ptr<Job> job, JobRetryOptions retryOptions = {}) override;
    void wakeUp() override;
    // No new job starts until wakeUp. A job exhausted by its back-off is released, so that
    // after a wake-up the oldest job runs again in order, one at a time.
    void putToSleep() override;
    QCoro::Task<bool> hasPendingJobs() override;

    bool isSleeping() const { return sleeping_; }
    bool isExecuting() const { return executing_; }
    // The stored id of the job whose attempt is running now, if one is.
    std::optional<QString> jobInFlight() const { return attemptInFlight_ ? std::optional<QString>(jobInFlight_) : std::nullopt; }
    // That job itself (what its attempt has got to), if one is.
    const Job* runningJob() const { return attemptInFlight_ ? runningJob_.get() : nullptr; }
    const JobReviver& reviver() const { return reviver_; }
    // Where the jobs are stored (read by whoever must know which job carries what).
    const std::shared_ptr<JobPersistence>& storedJobs() const { return persistence_; }

private:
    QCoro::Task<> maybeExecuteNextJob(bool force = false, std::optional<int> maxAttempts = std::nullopt);
    QCoro::Task<> executeJob(PersistedJob job, std::optional<int> maxAttempts);
    void startNext();
    void startJobReattemptTimer(double jitter);

    JobReviver reviver_;
    std::shared_ptr<JobPersistence> persistence_;
    ErrorCallback onError_;
    std::shared_ptr<kit::Timer> reattemptTimer_;
    bool executing_ = false;
    bool sleeping_ = true;
    bool attemptInFlight_ = false;
    QString jobInFlight_;
    std::shared_ptr<Job> runningJob_;
    // Changes when the queue goes to sleep: a back-off of an older period stops at its next step.
    std::uint64_t period_ = 0;
    std::shared_ptr<bool> alive_;
};

// Waits for `delay` on the context's timers; the result tells whether `alive` still holds.
QCoro::Task<bool> delayWhileAlive(std::chrono::microseconds delay, std::weak_ptr<bool> alive);

}  // namespace quillane
