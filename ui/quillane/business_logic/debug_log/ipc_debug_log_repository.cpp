/*
 * Carries the debug log across engines: the client half turns each operation into a channel call
 * with JSON values, and the handler half decodes it, runs it on the real repository and encodes
 * the answer. Both halves must agree on the channel name, the method names and the value shapes,
 * because nothing but these strings ties them together. Streams take a separate path through
 * listen(), which keeps one subscription per sink until the client cancels.
 */
#include "ui/quillane/business_logic/debug_log/ipc_debug_log_repository.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/error_reporting/ipc_stream_serving.h"
#include "ui/quillane/ipc/ipc_values.h"

namespace quillane {

namespace {

kit::Json pendingJobsJson(const std::vector<PendingJob>& jobs) {
    // Starting from an explicit array keeps an empty job list an array on the wire, which
    // pendingJobsOf() insists on.
    kit::Json list = kit::Json::array();
    for (const auto& job : jobs) list.push_back(job.toJson());
    return list;
}

std::vector<PendingJob> pendingJobsOf(const IpcValue& value) {
    const kit::Json list = ipcValueToJson(value);
    // The received value goes into the exception, so the failure shows what came in place of a
    // list. A single malformed job also fails the whole list, since PendingJob::fromJson() throws
    // out of the loop.
    if (!list.is_array()) throw kit::FormatException(QStringLiteral("Expected a list of pending jobs"), kit::dumpJsonText(list));
    std::vector<PendingJob> jobs;
    jobs.reserve(list.size());
    for (const auto& job : list) jobs.push_back(PendingJob::fromJson(job));
    return jobs;
}

}  // namespace

IpcDebugLogRepository::IpcDebugLogRepository(EngineContext& context)
    : channel_(std::make_shared<ClientMethodChannel>(context, kDebugLogRepositoryChannel)) {}

QCoro::Task<> IpcDebugLogRepository::log(DebugLogEntry entry) {
    co_await channel_->invokeMethod(QStringLiteral("log"), jsonToIpcValue(entry.toJson()));
}

kit::Stream<DebugLogEntry> IpcDebugLogRepository::watchLogEntries() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchLogEntries")),
                    [](const IpcValue& value) { return DebugLogEntry::fromJson(ipcValueToJson(value)); });
}

kit::Stream<std::vector<PendingJob>> IpcDebugLogRepository::watchPendingJobs() {
    return kit::map(channel_->receiveBroadcastStream(QStringLiteral("watchPendingJobs")), pendingJobsOf);
}

QCoro::Task<std::optional<QString>> IpcDebugLogRepository::getLogDirectoryPath() {
    const IpcValue result = co_await channel_->invokeMethod(QStringLiteral("getLogDirectoryPath"));
    // Null is how the handler says that file logging is off, so it is told apart from a value of
    // the wrong type, which throws below.
    if (result.is_null()) co_return std::nullopt;
    const auto* path = result.as_string();
    if (!path) throw kit::FormatException(QStringLiteral("The log directory is not text"), QString::fromStdString(result.debug()));
    co_return QString::fromStdString(*path);
}

QCoro::Task<> IpcDebugLogRepository::setFileLoggingEnabled(bool enabled) {
    co_await channel_->invokeMethod(QStringLiteral("setFileLoggingEnabled"), IpcValue(enabled));
}

IpcDebugLogRepositoryHandler::IpcDebugLogRepositoryHandler(EngineContext& context, std::shared_ptr<DebugLogRepository> repository)
    : repository_(std::move(repository)), channel_(context, kDebugLogRepositoryChannel) {
    // These callbacks capture this, so the handler has to stay at one address for as long as the
    // channel can call it.
    channel_.setMethodCallHandler(
        [this](const QString&, IpcMethodCall call) -> QCoro::Task<IpcValue> { return handle(std::move(call)); });
    channel_.setEventSinkHandlers([this](const ServerEventSinkPtr& sink) { listen(sink); },
                                  [this](const ServerEventSinkPtr& sink) { subscriptions_.erase(sink->id()); });
}

// Branches without a result fall through to the null value at the end. Exceptions are not caught
// here, so they leave through the task and reach the client as a failed call.
QCoro::Task<IpcValue> IpcDebugLogRepositoryHandler::handle(IpcMethodCall call) {
    if (call.method == QLatin1String("log")) {
        co_await repository_->log(DebugLogEntry::fromJson(ipcValueToJson(call.arguments)));
    } else if (call.method == QLatin1String("getLogDirectoryPath")) {
        const auto path = co_await repository_->getLogDirectoryPath();
        co_return path ? IpcValue(path->toStdString()) : IpcValue();
    } else if (call.method == QLatin1String("setFileLoggingEnabled")) {
        // There is no conversion from other types: the text "yes" gives a null pointer here and is
        // refused with an ArgumentError.
        const auto* enabled = call.arguments.as_bool();
        if (!enabled) {
            throw kit::ArgumentError(QString::fromStdString(call.arguments.debug()), QStringLiteral("enabled"),
                                     QStringLiteral("Expected a bool"));
        }
        co_await repository_->setFileLoggingEnabled(*enabled);
    } else {
        throw cannotHandleMethodCall(call.method);
    }
    co_return IpcValue();
}

void IpcDebugLogRepositoryHandler::listen(const ServerEventSinkPtr& sink) {
    // Both streams are mapped to IpcValue first, so that one serveStream() call below can serve
    // either of them.
    kit::Stream<IpcValue> source;
    if (sink->method() == QLatin1String("watchLogEntries")) {
        source = kit::map(repository_->watchLogEntries(), [](const DebugLogEntry& e) { return jsonToIpcValue(e.toJson()); });
    } else if (sink->method() == QLatin1String("watchPendingJobs")) {
        source = kit::map(repository_->watchPendingJobs(),
                          [](const std::vector<PendingJob>& jobs) { return jsonToIpcValue(pendingJobsJson(jobs)); });
    } else {
        // The error goes out before the close, so the client sees why its stream ended and then
        // sees it end.
        sink->addError(std::make_exception_ptr(
            kit::ArgumentError(sink->method(), QStringLiteral("sink.method"), QStringLiteral("Cannot register event sink handler!"))));
        sink->close();
        return;
    }
    // Stored under the sink's id because the cancel callback has only the sink to find the
    // subscription by. The values are already encoded, hence the identity mapping.
    subscriptions_[sink->id()] = serveStream(source, sink, [](const IpcValue& value) { return value; });
}

}  // namespace quillane
