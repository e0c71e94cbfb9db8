#pragma once

// A device of the task sync for tests against the stand-in backend on 127.0.0.1: the sync
// engine over the real database, handler, tasks service, socket and job queue, as the helper
// builds it.
#include "ui/quillane/business_logic/realtime/phoenix_quillane_user_socket.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/batched_task_event_handler.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_service.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_sync_engine.h"

#include "devserver/testing/dev_server_process.h"
#include "kit/http/testing/await_network.h"
#include "ui/quillane/business_logic/debug_log/zyn_debug_log_repository.h"
#include "ui/quillane/business_logic/error_reporting/testing/recording_error_reporting_service.h"
#include "ui/quillane/business_logic/offline/job_persistence.h"
#include "ui/quillane/business_logic/realtime/testing/dev_server_endpoint.h"
#include "ui/quillane/business_logic/realtime/testing/stand_in_road.h"

#include "ui/quillane/business_logic/account/zyn_account_repository.h"
#include "ui/quillane/business_logic/settings/testing/memory_preferences_store.h"
#include "ui/quillane/business_logic/tasks/repositories/task_repository_with_events.h"
#include "ui/quillane/business_logic/tasks/repositories/zyn_database_tasks_repository.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_event_handler.h"
#include "ui/quillane/database/zyn_database.h"

#include <QTemporaryDir>

namespace quillane::testing {

// One device: its own database file, stores, socket, service, queue and engine, signed in as
// the token's user.
struct StandInTaskDevice {
    // folder: where the database file lives (a new temporary one when empty), so a second device
    // over the same folder is the same device after a restart. withEvents: the tasks repository
    // is the helper's own form, the database form with its row cache and change events.
    StandInTaskDevice(const devserver::testing::DevServerProcess& server, devserver::testing::DevServerToken token, QString folder = {},
                      bool withEvents = false)
        : user(token), database((folder.isEmpty() ? dir.path() : folder) + QStringLiteral("/") + ZynDatabase::fileName),
          tasks(withEvents ? std::shared_ptr<TasksRepository>(std::make_shared<TaskRepositoryWithEvents>(
                                 std::make_shared<ZynDatabaseTasksRepository>(&database)))
                           : std::make_shared<ZynDatabaseTasksRepository>(&database)) {
        account->setAccountId(user.userId);
        socket = std::make_shared<PhoenixQuillaneUserSocket>(realtimeEndpointOf(server), [this] {
            QuillaneUserSocketParams params;
            params.token = user.token;
            return params;
        }, errors);
        service = std::make_shared<TasksService>(socket, deleter, [this] { return account->accountId(); }, errors, nullptr);
        queue = std::make_unique<RecoveringPersistentJobQueue>(
            JobReviver({reviver.asFunction()}), std::make_shared<ZynDatabaseJobPersistence>(database),
            [this](std::exception_ptr e, QString) { errors->reports.push_back({kit::describeException(e), {}, {}}); });
        auto factory = std::make_shared<BatchedTaskEventHandlerFactory>(&database, errors, deleter, account, updates,
                                                                        std::dynamic_pointer_cast<TaskRepositoryWithEvents>(tasks));
        auto parts = tasksSyncEngineParts(account, handler, tasks, deleter, service, factory);
        parts.debugLog = debugLog;
        parts.database = &database;
        parts.errorReporting = errors;
        parts.checker = checker;
        parts.jobQueue = queue.get();
        parts.socket = socket;
        // Counts the lists that took the batched way.
        parts.batchedHandlerFactory = [this, batched = parts.batchedHandlerFactory]()
            -> QCoro::Task<std::shared_ptr<BatchedEventHandler<TaskEvent>>> {
            auto handler = co_await batched();
            if (handler) ++batchedLists;
            co_return handler;
        };
        engine = std::make_unique<ZynSyncEngine<TaskEvent>>(std::move(parts));
        reviver.registerKind<TaskEvent>(deleter, service, SendEventJobDiagnostics{errors, debugLog}, engine->refetchedHandler());
    }

    std::optional<Task> task(const QString& id) { return kit::testing::awaitNetwork(tasks->getTaskById(id)); }
    std::int64_t count(const QString& sql) { return std::get<std::int64_t>(database.sql().select(sql).front().values().front()); }

    devserver::testing::DevServerToken user;
    QTemporaryDir dir;
    ZynDatabase database;
    std::shared_ptr<RecordingErrorReportingService> errors = std::make_shared<RecordingErrorReportingService>();
    std::shared_ptr<ZynAccountRepository> account = std::make_shared<ZynAccountRepository>(
        AccountSharedPreferences(std::make_shared<StreamingPreferences>(std::make_shared<MemoryPreferencesStore>())));
    std::shared_ptr<TasksRepository> tasks;
    std::shared_ptr<EventConsistencyChecker> checker = std::make_shared<EventConsistencyChecker>();
    std::shared_ptr<UpdateDeleter> updates = std::make_shared<UpdateDeleter>(std::make_shared<EventConsistencyChecker>(), &database);
    std::shared_ptr<TaskDeleter> deleter =
        std::make_shared<TaskDeleter>(checker, tasks, std::make_shared<DeltaDocumentPersistence>(std::make_shared<ZynDatabaseDeltaDocumentsRepository>(&database), nullptr), updates);
    std::shared_ptr<TasksEventHandler> handler =
        std::make_shared<TasksEventHandler>(deleter, account, tasks, std::make_shared<ZynDatabaseMessagesStore>(&database), updates);
    std::shared_ptr<PhoenixQuillaneUserSocket> socket;
    std::shared_ptr<TasksService> service;
    SendEventJobReviver reviver;
    std::unique_ptr<RecoveringPersistentJobQueue> queue;
    std::unique_ptr<ZynSyncEngine<TaskEvent>> engine;
    std::shared_ptr<AddDebugLogEntryUseCase> debugLog = std::make_shared<AddDebugLogEntryUseCase>(std::make_shared<ZynDebugLogRepository>());
    int batchedLists = 0;
};

// The device's engine as the container hands it to the use cases: shared, but kept by the device.
inline std::shared_ptr<SyncEngine<TaskEvent>> engineOf(StandInTaskDevice& d) {
    return std::shared_ptr<SyncEngine<TaskEvent>>(std::shared_ptr<void>(), d.engine.get());
}

// A road test of task devices against the stand-in.
using StandInTaskRoad = StandInRoad<StandInTaskDevice>;

}  // namespace quillane::testing
