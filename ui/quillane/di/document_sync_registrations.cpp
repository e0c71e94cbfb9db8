// The rows of the lists' sync: the meetings' writes, the list deleter, the
// event handler, the lists channel service and the documents sync engine. The server builds
// the engine from them; a client engine's SyncEngine<DocumentEvent> is the configuration's
// proxy on "DocumentsSyncEngine", and the other rows, which need the database, are never asked
// for there.
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/document/event_sourcing/documents_sync_engine.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/meetings/meetings_repository.h"
#include "ui/quillane/business_logic/offline/recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/quillane_user_socket.h"
#include "ui/quillane/business_logic/realtime/websocket_error_logger.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/di/registration_rows.h"

namespace quillane::registrations {

namespace {

// Runs when the configuration supplies no engine. It asks the container for the collaborators
// first, fills a parts struct, creates the engine and then, if there is a reviver, connects the
// engine to it. A collaborator of the wrong kind stops the build with an exception before the
// engine exists.
std::shared_ptr<SyncEngine<DocumentEvent>> buildDocumentsSyncEngine(DIContainer& c, const State& state) {
    auto debugLog = c.get<AddDebugLogEntryUseCase>();
    auto database = c.get<ZynDatabase>();
    auto errors = c.get<ErrorReportingService>();
    auto account = c.get<AccountRepository>();
    auto handler = c.get<DocumentsEventHandler>();
    auto documents = c.get<DocumentsRepository>();
    // The engine needs the concrete queue type. The cast gives null for any other implementation,
    // and the test below turns that into a DependencyException here rather than a null pointer
    // inside the engine.
    auto queue = std::dynamic_pointer_cast<RecoveringPersistentJobQueue>(c.get<PersistentJobQueue>());
    if (!queue) throw DependencyException(QStringLiteral("SyncEngine<DocumentEvent> needs the server's RecoveringPersistentJobQueue"));
    auto deleter = c.get<DocumentDeleter>();
    auto service = c.get<DocumentsService>();
    auto socket = std::dynamic_pointer_cast<SocketConnection>(c.get<QuillaneUserSocket>());
    if (!socket) throw DependencyException(QStringLiteral("SyncEngine<DocumentEvent> needs the server's realtime socket"));
    auto batched = std::make_shared<BatchedDocumentEventHandlerFactory>(database.get(), deleter, account, c.get<MeetingsRepository>(),
                                                                        c.get<UpdateDeleter>());

    auto parts = documentsSyncEngineParts(account, handler, documents, deleter, service, batched);
    parts.debugLog = debugLog;
    parts.database = database.get();
    parts.errorReporting = errors;
    // This is the instance the DocumentDeleter row uses as well: document is the fourth
    // enumerator, so both read checkers[3]. Engine and deleter must keep sharing it.
    parts.checker = state->checker(SyncDomain::document);
    // Queue and database go into the parts as raw pointers, which keep nothing alive. The engine's
    // own deleter below makes up for that.
    parts.jobQueue = queue.get();
    parts.socket = socket;
    // The deleter captures database and queue, so both outlive the engine: they are released only
    // after delete e has run, and the engine's destructor may still use them. Dropping a capture
    // would leave its raw pointer dependent on other owners.
    auto engine = std::shared_ptr<ZynSyncEngine<DocumentEvent>>(new ZynSyncEngine<DocumentEvent>(std::move(parts)),
                                                                [database, queue](ZynSyncEngine<DocumentEvent>* e) { delete e; });
    // The reviver is optional, and without one this step is skipped. It has to follow construction
    // because registerKind takes the handler that the finished engine returns.
    if (const auto& reviver = state->configuration.sendEventJobReviver) {
        reviver->registerKind<DocumentEvent>(deleter, service, SendEventJobDiagnostics{errors, debugLog}, engine->refetchedHandler());
    }
    return engine;
}

}  // namespace

void registerDocumentSyncRows(DIContainer& container, const State& state) {
    // The lambda copies state instead of referring to it, because it runs after this function has
    // returned and a captured reference could dangle.
    container.registerLazySingleton<MeetingsRepository>([state](DIContainer& c) {
        // A configured repository is returned before the database is requested, so a container
        // without a database can still serve this row.
        if (const auto& configured = state->configuration.meetingsRepository) return configured;
        auto database = c.get<ZynDatabase>();
        return std::shared_ptr<MeetingsRepository>(new ZynDatabaseMeetingsRepository(database.get()),
                                                   [database](MeetingsRepository* m) { delete m; });
    });
    container.registerFactory<GetMeetingUseCase>([](DIContainer& c) { return std::make_shared<GetMeetingUseCase>(c.get<MeetingsRepository>()); });
    container.registerFactory<WatchDocumentMeetingUseCase>(
        [](DIContainer& c) { return std::make_shared<WatchDocumentMeetingUseCase>(c.get<MeetingsRepository>()); });
    container.registerFactory<WatchMeetingUtterancesUseCase>(
        [](DIContainer& c) { return std::make_shared<WatchMeetingUtterancesUseCase>(c.get<MeetingsRepository>()); });
    container.registerFactory<AddMeetingRecordingUseCase>(
        [](DIContainer& c) { return std::make_shared<AddMeetingRecordingUseCase>(c.get<MeetingsRepository>()); });
    container.registerFactory<MarkMeetingRecordingAcknowledgedUseCase>(
        [](DIContainer& c) { return std::make_shared<MarkMeetingRecordingAcknowledgedUseCase>(c.get<MeetingsRepository>()); });
    container.registerFactory<WatchUnacknowledgedMeetingRecordingsUseCase>(
        [](DIContainer& c) { return std::make_shared<WatchUnacknowledgedMeetingRecordingsUseCase>(c.get<MeetingsRepository>()); });
    // One deleter, with the lists' checker: the service, the handler and the engine share it.
    container.registerLazySingleton<DocumentDeleter>([state](DIContainer& c) {
        // The dependencies are fetched in separate statements, which fixes the order of the
        // requests; C++ leaves the order of function arguments open. Don't request
        // SyncEngine<DocumentEvent> here: its builder asks for this deleter, so the two would wait
        // on each other in a circle.
        auto documents = c.get<DocumentsRepository>();
        auto bodies = c.get<DeltaDocumentPersistence>();
        auto unstar = c.get<UnstarDocumentUseCase>();
        auto updates = c.get<UpdateDeleter>();
        return std::make_shared<DocumentDeleter>(state->checker(SyncDomain::document), std::move(documents), std::move(bodies),
                                                 std::move(unstar), std::move(updates));
    });
    container.registerLazySingleton<DocumentsEventHandler>([](DIContainer& c) {
        auto deleter = c.get<DocumentDeleter>();
        auto account = c.get<AccountRepository>();
        auto documents = c.get<DocumentsRepository>();
        auto meetings = c.get<MeetingsRepository>();
        auto updates = c.get<UpdateDeleter>();
        return std::make_shared<DocumentsEventHandler>(std::move(deleter), std::move(account), std::move(documents), std::move(meetings),
                                                       std::move(updates));
    });
    container.registerLazySingleton<DocumentsService>([](DIContainer& c) {
        auto socket = c.get<QuillaneUserSocket>();
        auto deleter = c.get<DocumentDeleter>();
        auto account = c.get<AccountRepository>();
        auto errors = c.get<ErrorReportingService>();
        auto logger = c.get<WebsocketErrorLogger>();
        // The service gets a function instead of an id, so the account id is read at the time of
        // each call and not frozen when the service is built. The captured pointer keeps the
        // repository alive for as long as the function exists.
        return std::make_shared<DocumentsService>(std::move(socket), std::move(deleter), [account] { return account->accountId(); },
                                                  std::move(errors), std::move(logger));
    });
    container.registerLazySingleton<SyncEngine<DocumentEvent>>([state](DIContainer& c) -> std::shared_ptr<SyncEngine<DocumentEvent>> {
        // Two cases fall through to the local build: no builder is configured, or the builder
        // returns null. With a queue of another type, the local build then ends in a
        // DependencyException.
        if (const auto& builder = state->configuration.documentsSyncEngineBuilder) {
            if (auto engine = builder()) return engine;
        }
        return buildDocumentsSyncEngine(c, state);
    });
}

}  // namespace quillane::registrations
