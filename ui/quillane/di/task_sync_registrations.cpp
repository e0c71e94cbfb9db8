// The rows of the task domain's sync: the deleters, the message writes, the event handler, the tasks channel service and the tasks sync engine. The server builds the
// engine from them; a client engine's SyncEngine<TaskEvent> is the configuration's proxy on
// "TasksSyncEngine", and the other rows, which need the database, are never asked for there.
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/messages/messages_store.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/batched_task_event_handler.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_service.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/tasks_sync_engine.h"
#include "ui/quillane/business_logic/updates/update_deleter.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/registration_rows.h"

namespace quillane::registrations {

namespace {

std::shared_ptr<SyncEngine<TaskEvent>> buildTasksSyncEngine(DIContainer& c, const State& state) {
    auto debugLog = c.get<AddDebugLogEntryUseCase>();
    auto database = c.get<ZynDatabase>();
    auto errors = c.get<ErrorReportingService>();
    auto account = c.get<AccountRepository>();
    auto handler = c.get<TasksEventHandler>();
    auto tasks = c.get<TasksRepository>();
    auto queue = std::dynamic_pointer_cast<RecoveringPersistentJobQueue>(c.get<PersistentJobQueue>());
    if (!queue) throw DependencyException(QStringLiteral("SyncEngine<TaskEvent> needs the server's RecoveringPersistentJobQueue"));
    auto deleter = c.get<TaskDeleter>();
    auto service = c.get<TasksService>();
    auto socket = std::dynamic_pointer_cast<SocketConnection>(c.get<QuillaneUserSocket>());
    if (!socket) throw DependencyException(QStringLiteral("SyncEngine<TaskEvent> needs the server's realtime socket"));
    auto updates = c.get<UpdateDeleter>();
    // The first sync writes around the repository: through it the rows reach watching windows.
    auto batched = std::make_shared<BatchedTaskEventHandlerFactory>(database.get(), errors, c.get<TaskDeleter>(), account, updates,
                                                                    std::dynamic_pointer_cast<TaskRepositoryWithEvents>(tasks));

    auto parts = tasksSyncEngineParts(account, handler, tasks, deleter, service, batched);
    parts.debugLog = debugLog;
    parts.database = database.get();
    parts.errorReporting = errors;
    parts.checker = state->checker(SyncDomain::task);
    parts.jobQueue = queue.get();
    parts.socket = socket;
    // The engine refers to the database and the queue by pointer: it keeps their owners.
    auto engine = std::shared_ptr<ZynSyncEngine<TaskEvent>>(
        new ZynSyncEngine<TaskEvent>(std::move(parts)), [database, queue](ZynSyncEngine<TaskEvent>* e) { delete e; });
    if (const auto& reviver = state->configuration.sendEventJobReviver) {
        reviver->registerKind<TaskEvent>(deleter, service, SendEventJobDiagnostics{errors, debugLog}, engine->refetchedHandler());
    }
    return engine;
}

}  // namespace

void registerTaskSyncRows(DIContainer& container, const State& state) {
    container.registerLazySingleton<UpdateDeleter>([state](DIContainer& c) {
        auto database = c.get<ZynDatabase>();
        return std::shared_ptr<UpdateDeleter>(new UpdateDeleter(state->checker(SyncDomain::update), database.get()),
                                              [database](UpdateDeleter* d) { delete d; });
    });
    container.registerLazySingleton<DeltaDocumentPersistence>([](DIContainer& c) {
        return std::make_shared<DeltaDocumentPersistence>(c.get<DeltaDocumentsRepository>(), c.get<ErrorReportingService>());
    });
    container.registerLazySingleton<MessagesStore>([](DIContainer& c) {
        auto database = c.get<ZynDatabase>();
        return std::shared_ptr<MessagesStore>(new ZynDatabaseMessagesStore(database.get()), [database](MessagesStore* s) { delete s; });
    });
    container.registerFactory<TaskDeleter>([state](DIContainer& c) {
        auto tasks = c.get<TasksRepository>();
        auto documents = c.get<DeltaDocumentPersistence>();
        auto updates = c.get<UpdateDeleter>();
        return std::make_shared<TaskDeleter>(state->checker(SyncDomain::task), std::move(tasks), std::move(documents), std::move(updates));
    });
    container.registerLazySingleton<TasksEventHandler>([](DIContainer& c) {
        auto deleter = c.get<TaskDeleter>();
        auto account = c.get<AccountRepository>();
        auto tasks = c.get<TasksRepository>();
        auto messages = c.get<MessagesStore>();
        auto updates = c.get<UpdateDeleter>();
        return std::make_shared<TasksEventHandler>(std::move(deleter), std::move(account), std::move(tasks), std::move(messages),
                                                   std::move(updates));
    });
    container.registerLazySingleton<TasksService>([](DIContainer& c) {
        auto socket = c.get<QuillaneUserSocket>();
        auto deleter = c.get<TaskDeleter>();
        auto account = c.get<AccountRepository>();
        auto errors = c.get<ErrorReportingService>();
        auto logger = c.get<WebsocketErrorLogger>();
        return std::make_shared<TasksService>(std::move(socket), std::move(deleter), [account] { return account->accountId(); },
                                              std::move(errors), std::move(logger));
    });
    container.registerLazySingleton<SyncEngine<TaskEvent>>([state](DIContainer& c) -> std::shared_ptr<SyncEngine<TaskEvent>> {
        if (const auto& builder = state->configuration.tasksSyncEngineBuilder) {
            if (auto engine = builder()) return engine;
        }
        return buildTasksSyncEngine(c, state);
    });
}

}  // namespace quillane::registrations
