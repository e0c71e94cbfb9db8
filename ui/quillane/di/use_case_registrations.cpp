// The two runs of use-case rows. Every row is a factory: each request builds a new use case over
// what the container yields for its collaborators, requested in the order given.
#include "ui/quillane/business_logic/account/account_repository.h"
#include "ui/quillane/business_logic/analytics/analytics_repository.h"
#include "ui/quillane/business_logic/analytics/analytics_service.h"
#include "ui/quillane/business_logic/analytics/device_info_service.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/debug_log/debug_log_repository.h"
#include "ui/quillane/business_logic/offline/ipc_recovering_persistent_job_queue.h"
#include "ui/quillane/business_logic/realtime/ipc_quillane_user_socket.h"
#include "ui/quillane/business_logic/app_services/review_use_cases.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/messages/messages_repository.h"
#include "ui/quillane/business_logic/settings/app_preference_repositories.h"
#include "ui/quillane/business_logic/source_apps/source_apps_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"
#include "ui/quillane/business_logic/tasks/use_cases/add_attachment_to_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_due_date_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_seen_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/create_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/get_task_parents_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/mark_subtasks_incomplete_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_attachment_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_subtask_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/get_tasks_dependencies_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/print_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/search_task_labels_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_notifiable_tasks_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_access_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_by_id_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_item_models_by_ids_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_parents_by_subtask_id_use_case.h"
#include "ui/quillane/di/navigation_service.h"
#include "ui/quillane/di/registration_rows.h"

namespace quillane::registrations {

namespace {

// A use case over the five repositories of the task model watches.
template <class UseCase>
void registerTaskModelWatch(DIContainer& container) {
    // UseCase must have a constructor that takes these five collaborators in exactly this order. A
    // type that doesn't match fails to compile where registerSecondUseCaseRows names it, not when
    // the row is first requested.
    container.registerFactory<UseCase>([](DIContainer& c) {
        // Separate statements fix the order of the requests; written as arguments of make_shared,
        // the calls could run in any order.
        auto documents = c.get<DocumentsRepository>();
        auto tasks = c.get<TasksRepository>();
        auto messages = c.get<MessagesRepository>();
        auto sourceApps = c.get<SourceAppsRepository>();
        auto deltaDocuments = c.get<DeltaDocumentsRepository>();
        return std::make_shared<UseCase>(std::move(documents), std::move(tasks), std::move(messages), std::move(sourceApps),
                                         std::move(deltaDocuments));
    });
}

}  // namespace

// Builds the use case directly from the container, for the row of MarkSubtasksIncompleteUseCase
// below. The engine and the task repository are requested first, the other four only after both.
// TrackEventUseCase is registered in the first run and the two review use cases in the second, so
// both runs must be complete before this is called. Those three rows are factories, so each result
// gets instances of its own.
std::shared_ptr<ChangeTaskCompletedUseCase> buildChangeTaskCompletedUseCase(DIContainer& c) {
    auto engine = c.get<SyncEngine<TaskEvent>>();
    auto tasks = c.get<TasksRepository>();
    return std::make_shared<ChangeTaskCompletedUseCase>(std::move(engine), std::move(tasks), c.get<UserNotificationService>(),
                                                        c.get<TrackEventUseCase>(), c.get<CanRequestReviewUseCase>(),
                                                        c.get<RequestReviewUseCase>());
}

// Adds the rows of the first run: whole groups through their own functions, then single rows.
// Registering only stores the lambdas; collaborators are looked up when a use case is requested,
// so a row here may depend on one that the second run adds. Only the two navigation rows need
// state.
void registerFirstUseCaseRows(DIContainer& container, const State& state) {
    registerAccountUseCaseRows(container);
    registerTeamUseCaseRows(container);
    registerAttachmentUseCaseRows(container);
    registerFeatureFlagRows(container);
    registerNotificationAndWidgetRows(container);
    registerMessageUseCaseRows(container);
    registerTalkRows(container);
    // Sign-in, connection, settings and app services. The two navigation rows read the role
    // configuration's navigation service instead of the container.
    registerUseCaseOver<JobQueueHasPendingJobsUseCase, PersistentJobQueue>(container);
    // The version name and the operating system's name are the use case's own defaults.
    container.registerFactory<TrackEventUseCase>([](DIContainer& c) {
        // All three are looked up again for each TrackEventUseCase, since the row is a factory;
        // whether they are shared depends on how their own rows were registered.
        auto repository = c.get<AnalyticsRepository>();
        auto service = c.get<AnalyticsService>();
        auto deviceInfo = c.get<DeviceInfoService>();
        return std::make_shared<TrackEventUseCase>(std::move(repository), std::move(service), std::move(deviceInfo));
    });
    // Captures state by value, as the lambda runs on each later request, when the reference passed
    // to this function may be gone.
    container.registerFactory<WatchDeepLinksUseCase>([state](DIContainer&) {
        // The check belongs to the request and not to the registration: a role whose configuration
        // has no navigation service can still register this row, and the gap matters only once
        // someone asks for the use case.
        if (!state->configuration.navigationService) fieldNotSet(*state, "navigationService");
        // Passed without a move, because the configuration has to keep its service for later
        // requests and for the other navigation rows.
        return std::make_shared<WatchDeepLinksUseCase>(state->configuration.navigationService);
    });
    container.registerFactory<GetInitialUriUseCase>([state](DIContainer&) {
        if (!state->configuration.navigationService) fieldNotSet(*state, "navigationService");
        return std::make_shared<GetInitialUriUseCase>(state->configuration.navigationService);
    });
    // The first type is the use case, the second the single collaborator it is built over. Rows
    // with more collaborators, or with one from the configuration, are written out by hand.
    registerUseCaseOver<WatchConnectionStateForUiUseCase, QuillaneUserSocket>(container);
    registerUseCaseOver<AddDebugLogEntryUseCase, DebugLogRepository>(container);
    registerUseCaseOver<WatchDebugLogEntriesUseCase, DebugLogRepository>(container);
    // Watches pending jobs through the debug log's repository, while JobQueueHasPendingJobsUseCase
    // above asks the job queue itself.
    registerUseCaseOver<WatchPendingJobsUseCase, DebugLogRepository>(container);
}

// Adds the rest of the use cases: task reads, task edits, the review rules and, last, the document
// content group. Only GetInitialPathUseCase needs state; the other rows written out here draw on
// the container alone.
void registerSecondUseCaseRows(DIContainer& container, const State& state) {
    registerUseCaseOver<FetchDebugLogDirectoryUseCase, DebugLogRepository>(container);
    // The third navigation row follows the two of the first run: state is captured by value and
    // the service is checked on each request.
    container.registerFactory<GetInitialPathUseCase>([state](DIContainer&) {
        if (!state->configuration.navigationService) fieldNotSet(*state, "navigationService");
        return std::make_shared<GetInitialPathUseCase>(state->configuration.navigationService);
    });

    // Task reads and watches.
    registerUseCaseOver<GetTaskByIdUseCase, TasksRepository>(container);
    registerUseCaseOver<WatchTaskByIdUseCase, TasksRepository>(container);
    registerUseCaseOver<WatchTaskAccessUseCase, TasksRepository>(container);
    registerUseCaseOver<WatchAttachmentsByTaskIdUseCase, TasksRepository>(container);
    registerUseCaseOver<WatchAvailableTaskLabelsUseCase, TasksRepository>(container);
    registerUseCaseOver<SearchTaskLabelsUseCase, TasksRepository>(container);
    registerUseCaseOver<WatchNotifiableTasksUseCase, TasksRepository>(container);
    registerUseCaseOver<GetTasksDependenciesUseCase, TasksRepository>(container);
    // Both rows share one template because their constructors take the same five repositories;
    // only the type built differs.
    registerTaskModelWatch<WatchTaskItemModelsByIdsUseCase>(container);
    registerTaskModelWatch<WatchTaskItemModelByIdUseCase>(container);
    // Asks for tasks before documents, the reverse of registerTaskModelWatch. The order has to
    // match the constructor, so keep both lines in step with it.
    container.registerFactory<WatchTaskParentsBySubtaskIdUseCase>([](DIContainer& c) {
        auto tasks = c.get<TasksRepository>();
        auto documents = c.get<DocumentsRepository>();
        return std::make_shared<WatchTaskParentsBySubtaskIdUseCase>(std::move(tasks), std::move(documents));
    });
    container.registerFactory<GetTaskParentsUseCase>([](DIContainer& c) {
        auto tasks = c.get<TasksRepository>();
        auto documents = c.get<DocumentsRepository>();
        return std::make_shared<GetTaskParentsUseCase>(std::move(tasks), std::move(documents));
    });
    // Printing needs neither a repository nor the sync engine: it works through the backend and
    // the URL handler.
    container.registerFactory<PrintTaskUseCase>([](DIContainer& c) {
        auto backend = c.get<ZynBackend>();
        auto urls = c.get<UrlHandler>();
        return std::make_shared<PrintTaskUseCase>(std::move(backend), std::move(urls));
    });
    // Task creation and edits, over the task sync engine.
    container.registerFactory<CreateTaskUseCase>([](DIContainer& c) {
        // Creation needs two engines, the one for task events and the one for realtime documents,
        // so it can't use registerUseCaseOver as the edits below do.
        auto engine = c.get<SyncEngine<TaskEvent>>();
        auto documents = c.get<RealtimeDocumentSyncEngine>();
        return std::make_shared<CreateTaskUseCase>(std::move(engine), std::move(documents));
    });
    // These five edits receive the task sync engine and nothing else, so whatever they change has
    // to go through it as task events.
    registerUseCaseOver<ChangeTaskReminderUseCase, SyncEngine<TaskEvent>>(container);
    registerUseCaseOver<AddSubtaskIdsToTaskUseCase, SyncEngine<TaskEvent>>(container);
    registerUseCaseOver<RemoveSubtaskFromTaskUseCase, SyncEngine<TaskEvent>>(container);
    registerUseCaseOver<AddAttachmentToTaskUseCase, SyncEngine<TaskEvent>>(container);
    registerUseCaseOver<RemoveAttachmentFromTaskUseCase, SyncEngine<TaskEvent>>(container);
    container.registerFactory<MarkSubtasksIncompleteUseCase>([](DIContainer& c) {
        // The order of requests differs from that of the constructor: the repository is fetched
        // first but passed second, after the completion use case.
        auto tasks = c.get<TasksRepository>();
        // A plain call and not a get(), so this row doesn't depend on a row for
        // ChangeTaskCompletedUseCase. The result is new each time and belongs to this use case
        // alone.
        auto completion = buildChangeTaskCompletedUseCase(c);
        auto dependencies = c.get<GetTasksDependenciesUseCase>();
        return std::make_shared<MarkSubtasksIncompleteUseCase>(std::move(completion), std::move(tasks), std::move(dependencies));
    });
    // This platform has no store prompt: the rules still run after each completion change.
    container.registerSingleton<InAppReviewService>(std::make_shared<NoopInAppReviewService>());
    // Decides over the same InAppReviewService instance that RequestReviewUseCase acts on: it was
    // registered just above as a ready singleton, so both get the no-op service.
    container.registerFactory<CanRequestReviewUseCase>([](DIContainer& c) {
        auto reviews = c.get<InAppReviewRepository>();
        auto tasks = c.get<TasksRepository>();
        auto account = c.get<AccountRepository>();
        auto service = c.get<InAppReviewService>();
        return std::make_shared<CanRequestReviewUseCase>(std::move(reviews), std::move(tasks), std::move(account), std::move(service));
    });
    // The service comes first and the repository second, the other way round from
    // CanRequestReviewUseCase.
    container.registerFactory<RequestReviewUseCase>([](DIContainer& c) {
        auto service = c.get<InAppReviewService>();
        auto reviews = c.get<InAppReviewRepository>();
        return std::make_shared<RequestReviewUseCase>(std::move(service), std::move(reviews));
    });
    registerDocumentContentUseCaseRows(container);
}

// No screen's view model exists yet; each screen adds its row here, in the screens' order.
void registerViewModelRows(DIContainer&, const State&) {}

}  // namespace quillane::registrations
