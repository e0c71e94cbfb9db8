#pragma once

#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <memory>

namespace quillane {

inline const QString kRecoveringPersistentJobQueueChannel = QStringLiteral("RecoveringPersistentJobQueue");

// A client engine's view of the server engine's job queue. hasPendingJobs waits for the answer;
// wakeUp, putToSleep and enqueue send their call and do not wait for it (a failure of the call
// goes to the engine's error hook). enqueue sends the job's name and serialized arguments: the
// server engine revives the job by name.
class IpcRecoveringPersistentJobQueue final : public PersistentJobQueue {
public:
    explicit IpcRecoveringPersistentJobQueue(EngineContext& context);

    QCoro::Task<> enqueue(std::shared_ptr<Job> job, JobRetryOptions retryOptions = {}) override;
    void wakeUp() override;
    void putToSleep() override;
    QCoro::Task<bool> hasPendingJobs() override;

private:
    void send(QString method, IpcValue arguments = {});
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the queue on "RecoveringPersistentJobQueue": "hasPendingJobs", "wakeUp", "putToSleep",
// and "enqueue" of {"job": {"name", "arguments"}, "retryOptions"}, which revives the job by name
// (failing with "Could not revive job: <job>" when nothing does) and starts storing it without
// waiting. Other methods fail with "Cannot handle method call!".
class IpcRecoveringPersistentJobQueueHandler {
public:
    IpcRecoveringPersistentJobQueueHandler(EngineContext& context, RecoveringPersistentJobQueue& queue);

private:
    QCoro::Task<IpcValue> handle(IpcMethodCall call);

    RecoveringPersistentJobQueue& queue_;
    ServerMethodChannel channel_;
};

// Whether jobs wait in the queue: asked before a log-out, which then needs the user's consent.
class JobQueueHasPendingJobsUseCase {
public:
    explicit JobQueueHasPendingJobsUseCase(std::shared_ptr<PersistentJobQueue> queue) : queue_(std::move(queue)) {}
    QCoro::Task<bool> call() { return queue_->hasPendingJobs(); }

private:
    std::shared_ptr<PersistentJobQueue> queue_;
};

}  // namespace quillane
