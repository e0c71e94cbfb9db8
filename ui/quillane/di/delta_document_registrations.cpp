// The rows of the rich-text bodies' sync. The server builds the sync engine over the body cache
// and the job queue, with its delta-documents channel, error-context service and synchronizer;
// a client's RealtimeDocumentSyncEngine is the configuration's proxy on
// "RealtimeDocumentSyncEngine", and the other rows, which need the server's socket and queue,
// are never asked for there. The body read use cases go through the engine's own repository.
// Every editor gets a ForegroundDeltaDocument of its own.
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_read_use_cases.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/delta_documents/delta_document_synchronizer.h"
#include "ui/quillane/business_logic/delta_documents/foreground_delta_document.h"
#include "ui/quillane/business_logic/delta_documents/persistent_delta_document_channel.h"
#include "ui/quillane/business_logic/delta_documents/push_delta_document_change_to_server_job.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_service.h"
#include "ui/quillane/business_logic/delta_documents/watch_present_users_in_document_use_case.h"
#include "ui/quillane/business_logic/delta_documents/zyn_realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/delta_document_registrations.h"
#include "ui/quillane/di/registration_rows.h"

namespace quillane::registrations {

namespace {

// The server's queue: a push job is run and revived there only.
std::shared_ptr<RecoveringPersistentJobQueue> serverQueue(DIContainer& c, const char* row) {
    auto queue = std::dynamic_pointer_cast<RecoveringPersistentJobQueue>(c.get<PersistentJobQueue>());
    if (!queue) throw DependencyException(QString::fromLatin1(row) + QStringLiteral(" needs the server's RecoveringPersistentJobQueue"));
    return queue;
}

}  // namespace

void registerDeltaDocumentRows(DIContainer& container, const State&) {
    container.registerLazySingleton<PersistentDeltaDocumentChannel>([](DIContainer& c) {
        auto socket = c.get<QuillaneUserSocket>();
        auto account = c.get<AccountRepository>();
        return std::make_shared<PersistentDeltaDocumentChannel>(socket, [account] { return account->accountId(); },
                                                                c.get<ErrorReportingService>());
    });
    container.registerLazySingleton<RealtimeDocumentService>([](DIContainer& c) {
        // A window has the socket's proxy and never sends an error context, so the REST client
        // is looked up only when one is sent.
        DIContainer* rows = &c;
        return std::make_shared<RealtimeDocumentService>(c.get<QuillaneUserSocket>(), [rows] { return rows->get<ZynBackend>(); });
    });
    container.registerLazySingleton<ZynRealtimeDocumentSyncEngine>([](DIContainer& c) {
        auto persistence = c.get<DeltaDocumentPersistence>();
        auto queue = serverQueue(c, "ZynRealtimeDocumentSyncEngine");
        auto errors = c.get<ErrorReportingService>();
        // A local change and its job are stored in one transaction of the database; the engine
        // refers to it by pointer and keeps its owner.
        auto database = c.get<ZynDatabase>();
        // The job's services are looked up when a push is made: the engine is one of them.
        DIContainer* rows = &c;
        return std::shared_ptr<ZynRealtimeDocumentSyncEngine>(
            new ZynRealtimeDocumentSyncEngine(
                persistence, queue,
                [rows](DeltaDocumentPush push) -> std::shared_ptr<Job> {
                    return std::make_shared<PushDeltaDocumentChangeToServerJob>(std::move(push), deltaDocumentPushServices(*rows));
                },
                errors, queue->storedJobs(), database.get()),
            [database](ZynRealtimeDocumentSyncEngine* engine) { delete engine; });
    });
    container.registerLazySingleton<DeltaDocumentSynchronizer>([](DIContainer& c) {
        serverQueue(c, "DeltaDocumentSynchronizer");
        auto channel = c.get<PersistentDeltaDocumentChannel>();
        return std::make_shared<DeltaDocumentSynchronizer>(c.get<DeltaDocumentPersistence>(), [channel] { return channel; },
                                                           c.get<ZynRealtimeDocumentSyncEngine>(), c.get<AddDebugLogEntryUseCase>(),
                                                           c.get<ErrorReportingService>());
    });
    container.registerFactory<WatchPresentUsersInDocumentUseCase>(
        [](DIContainer& c) { return std::make_shared<WatchPresentUsersInDocumentUseCase>(c.get<UsersRepository>()); });
    container.registerFactory<GetPersistedDeltaDocumentUseCase>(
        [](DIContainer& c) { return std::make_shared<GetPersistedDeltaDocumentUseCase>(c.get<DeltaDocumentsRepository>()); });
    container.registerFactory<WatchDocumentsForestUseCase>(
        [](DIContainer& c) { return std::make_shared<WatchDocumentsForestUseCase>(c.get<DeltaDocumentsRepository>()); });
    // One per open editor.
    container.registerFactory<ForegroundDeltaDocument>([](DIContainer& c) {
        return std::make_shared<ForegroundDeltaDocument>(c.get<RealtimeDocumentSyncEngine>(), c.get<RealtimeDocumentService>(),
                                                         c.get<DeltaDocumentPersistence>(), c.get<WatchPresentUsersInDocumentUseCase>());
    });
}

DeltaDocumentPushServices deltaDocumentPushServices(DIContainer& c) {
    DeltaDocumentPushServices services;
    services.errorReporting = c.get<ErrorReportingService>();
    services.persistence = c.get<DeltaDocumentPersistence>();
    services.channel = c.get<PersistentDeltaDocumentChannel>();
    services.engine = c.get<ZynRealtimeDocumentSyncEngine>();
    services.documents = c.get<RealtimeDocumentService>();
    return services;
}

}  // namespace quillane::registrations
