#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace quillane {

class DebugLogRepository;
class ErrorReportingService;
class RecoveringPersistentJobQueue;
class SendEventJobReviver;
class ZynDatabase;

// What differs between the server engine and the client engines, gathered once per engine
// before its container is filled. A field is an object or a builder; an empty one leaves the
// container's default (or, where there is none, a row that reports the missing field). The
// domains add their fields (repositories, services, sync engines and their IPC proxies) here.
struct DIConfiguration {
    template <class T>
    using Builder = std::function<std::shared_ptr<T>()>;

    std::shared_ptr<RecoveringPersistentJobQueue> jobQueue;
    // The server: the opened database. Clients: fails with "Client must not create an instance
    // of ZynDatabase".
    Builder<ZynDatabase> databaseBuilder;
    std::shared_ptr<DebugLogRepository> debugLogRepository;
    Builder<ErrorReportingService> errorReportingServiceBuilder;
    QString webApiKey;

    // The server's reviver of stored send-event jobs; each domain registers its event kind.
    std::shared_ptr<SendEventJobReviver> sendEventJobReviver;
    // The role the configuration was made for.
    bool isServer = false;
};

}  // namespace quillane
