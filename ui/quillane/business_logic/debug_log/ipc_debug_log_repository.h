#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/ipc/client_method_channel.h"
#include "ui/quillane/ipc/server_method_channel.h"

#include <map>
#include <memory>

namespace quillane {

inline const QString kDebugLogRepositoryChannel = QStringLiteral("DebugLogRepository");

// A client engine's debug log: every operation goes to the server engine's repository over the
// channel "DebugLogRepository"; entries and job lists come back as their JSON.
class IpcDebugLogRepository final : public DebugLogRepository {
public:
    explicit IpcDebugLogRepository(EngineContext& context);

    QCoro::Task<> log(DebugLogEntry entry) override;
    kit::Stream<DebugLogEntry> watchLogEntries() override;
    kit::Stream<std::vector<PendingJob>> watchPendingJobs() override;
    QCoro::Task<std::optional<QString>> getLogDirectoryPath() override;
    QCoro::Task<> setFileLoggingEnabled(bool enabled) override;

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

// Serves the server engine's repository: the methods "log", "getLogDirectoryPath" and
// "setFileLoggingEnabled" and the streams "watchLogEntries" and "watchPendingJobs", one
// subscription per client stream. Other methods fail with "Cannot handle method call!", other
// streams with "Cannot register event sink handler!".
class IpcDebugLogRepositoryHandler {
public:
    IpcDebugLogRepositoryHandler(EngineContext& context, std::shared_ptr<DebugLogRepository> repository);

private:
    QCoro::Task<IpcValue> handle(IpcMethodCall call);
    void listen(const ServerEventSinkPtr& sink);

    std::shared_ptr<DebugLogRepository> repository_;
    std::map<QString, kit::Subscription> subscriptions_;
    ServerMethodChannel channel_;
};

}  // namespace quillane
