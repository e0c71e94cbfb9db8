#pragma once

// One device of a domain's road test against the stand-in backend: its own database, error
// reports, debug log, consistency checker, user socket, and job queue whose reviver knows the
// domain's send jobs; the domain's sync engine over them once the test's device has made its
// own parts (rows, handler, deleter, service) and calls startEngine.
#include "devserver/testing/dev_server_process.h"
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/event_sourcing/event_consistency_checker.h"
#include "ui/quillane/business_logic/event_sourcing/zyn_sync_engine.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/database/zyn_database.h"

#include <QTemporaryDir>

#include <cstdint>
#include <memory>

namespace quillane::testing {

template <class Event>
struct SyncRoadDevice {
    SyncRoadDevice(const devserver::testing::DevServerProcess& server, devserver::testing::DevServerToken token)
        : user(token), database(dir.filePath(ZynDatabase::fileName)) {
        socket = devServerSocket(server, user.token, errors);
        queue = std::make_unique<RecoveringPersistentJobQueue>(
            JobReviver({reviver.asFunction()}), std::make_shared<ZynDatabaseJobPersistence>(database),
            [this](std::exception_ptr e, QString) { errors->reports.push_back({kit::describeException(e), {}, {}}); });
    }

    // The engine over the domain's parts with the device's own (debug log, database, reports,
    // checker, queue, socket) filled in; its send jobs revive from the queue.
    void startEngine(SyncEngineParts<Event> parts, std::shared_ptr<ResourceDeleter> deleter,
                     std::shared_ptr<EventSourcingService<Event>> service) {
        parts.debugLog = debugLog;
        parts.database = &database;
        parts.errorReporting = errors;
        parts.checker = checker;
        parts.jobQueue = queue.get();
        parts.name = Event::baseName();
        parts.deleter = deleter;
        parts.service = service;
        parts.socket = socket;
        engine = std::make_shared<ZynSyncEngine<Event>>(std::move(parts));
        reviver.registerKind<Event>(deleter, service, SendEventJobDiagnostics{errors, debugLog}, engine->refetchedHandler());
    }

    // The one integer a query answers ("SELECT count(*) ...").
    std::int64_t count(const QString& sql) { return std::get<std::int64_t>(database.sql().select(sql).front().values().front()); }
    std::int64_t jobs() { return count(QStringLiteral("SELECT count(*) FROM jobs")); }

    devserver::testing::DevServerToken user;
    QTemporaryDir dir;
    ZynDatabase database;
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<EventConsistencyChecker> checker = std::make_shared<EventConsistencyChecker>();
    std::shared_ptr<AddDebugLogEntryUseCase> debugLog = std::make_shared<AddDebugLogEntryUseCase>(std::make_shared<ZynDebugLogRepository>());
    std::shared_ptr<PhoenixQuillaneUserSocket> socket;
    SendEventJobReviver reviver;
    std::unique_ptr<RecoveringPersistentJobQueue> queue;
    std::shared_ptr<ZynSyncEngine<Event>> engine;
};

}  // namespace quillane::testing
