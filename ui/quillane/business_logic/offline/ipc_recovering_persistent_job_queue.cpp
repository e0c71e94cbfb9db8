/*
 * Carries job queue calls from a client engine to the server engine, where the real queue lives.
 * The proxy turns each call into a method name and IPC values; the handler matches the name and
 * calls the queue. A job object cannot cross, so its name and serialized arguments do, and the
 * queue's reviver rebuilds it on the other side. Only hasPendingJobs brings back a result that the
 * proxy reads.
 */
#include "ui/quillane/business_logic/offline/ipc_recovering_persistent_job_queue.h"

#include "kit/async/detached.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {
using panecraft::ValueMap;
}

IpcRecoveringPersistentJobQueue::IpcRecoveringPersistentJobQueue(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kRecoveringPersistentJobQueueChannel)) {}

void IpcRecoveringPersistentJobQueue::send(QString method, IpcValue arguments) {
    // The channel stays alive for the call even when the proxy goes first.
    kit::startDetached([](std::shared_ptr<ClientMethodChannel> channel, QString m, IpcValue a) -> QCoro::Task<> {
        // Uses only parameters, which the coroutine's frame owns. Captures would belong to the
        // temporary lambda, which is gone by the time the call resumes.
        co_await channel->invokeMethod(std::move(m), std::move(a));
    }(channel_, std::move(method), std::move(arguments)));
}

QCoro::Task<> IpcRecoveringPersistentJobQueue::enqueue(std::shared_ptr<Job> job, JobRetryOptions retryOptions) {
    // The job is serialized here, before the call leaves, so nothing on the way holds on to the
    // job object.
    send(QStringLiteral("enqueue"),
         ValueMap{{"job", ValueMap{{"name", job->name().toStdString()}, {"arguments", jsonToIpcValue(job->serializedArguments())}}},
                  {"retryOptions", jsonToIpcValue(jobRetryOptionsToJson(retryOptions))}});
    // The task completes once the call is under way; it does not tell that the job was revived or
    // stored.
    co_return;
}

void IpcRecoveringPersistentJobQueue::wakeUp() { send(QStringLiteral("wakeUp")); }

void IpcRecoveringPersistentJobQueue::putToSleep() { send(QStringLiteral("putToSleep")); }

QCoro::Task<bool> IpcRecoveringPersistentJobQueue::hasPendingJobs() {
    const IpcValue result = co_await channel_->invokeMethod(QStringLiteral("hasPendingJobs"));
    const auto* flag = result.as_bool();
    // as_bool gives null for another kind of value. Throwing keeps such an answer from passing for
    // "no pending jobs", which a log-out relies on.
    if (!flag) throw kit::FormatException(QStringLiteral("hasPendingJobs did not answer a bool"), QString::fromStdString(result.debug()));
    co_return *flag;
}

// Keeps only a reference, so the queue must outlive this handler.
IpcRecoveringPersistentJobQueueHandler::IpcRecoveringPersistentJobQueueHandler(EngineContext& context,
                                                                               RecoveringPersistentJobQueue& queue)
    : queue_(queue), channel_(context, kRecoveringPersistentJobQueueChannel) {
    channel_.setMethodCallHandler(
        [this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> { return handle(std::move(call)); });
}

// Calls without a result fall through to the empty value at the end; an exception thrown on the
// way takes the place of that answer.
QCoro::Task<IpcValue> IpcRecoveringPersistentJobQueueHandler::handle(IpcMethodCall call) {
    if (call.method == QLatin1String("hasPendingJobs")) co_return IpcValue(co_await queue_.hasPendingJobs());
    if (call.method == QLatin1String("wakeUp")) {
        queue_.wakeUp();
    } else if (call.method == QLatin1String("putToSleep")) {
        queue_.putToSleep();
    } else if (call.method == QLatin1String("enqueue")) {
        const kit::Json job = ipcValueToJson(ipcArgument(call.arguments, "job"));
        // A job that is no object, or whose name is missing or not text, gets an empty name here
        // instead of failing on the lookup; the reviver then decides.
        const QString name = job.is_object() && job.contains("name") && job["name"].is_string() ? job["name"].get<QString>() : QString();
        // Missing arguments become JSON null.
        const kit::Json arguments = job.is_object() ? job.value("arguments", kit::Json()) : kit::Json();
        auto revived = queue_.reviver().revive(arguments, name);
        const auto retryOptions = jobRetryOptionsFromJson(ipcValueToJson(ipcArgument(call.arguments, "retryOptions")));
        // Checked before the enqueue, so the queue never receives a null job.
        if (!revived) throw kit::StateError(QStringLiteral("Could not revive job: ") + kit::dumpJsonText(job));
        // Storing runs detached: the reply does not wait for it and does not report its failure.
        kit::startDetached(queue_.enqueue(std::move(revived), retryOptions));
    } else {
        throw cannotHandleMethodCall(call.method);
    }
    co_return IpcValue();
}

}  // namespace quillane
