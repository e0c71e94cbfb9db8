// The lists' use-case rows. Every row is a factory over what the container yields: in a window
// the documents sync engine, the rich-text sync engine and the repositories are the helper's
// proxies, so a body patch made here runs its patch function in the window.
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/app_services/marketing_service.h"
#include "ui/quillane/business_logic/app_services/marketing_use_cases.h"
#include "ui/quillane/business_logic/app_services/url_handler.h"
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"
#include "ui/quillane/business_logic/backend/zyn_backend.h"
#include "ui/quillane/business_logic/boxes/box_use_cases.h"
#include "ui/quillane/business_logic/collaborators/collaborators_service.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/use_cases/document_read_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_sharing_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/sublist_use_cases.h"
#include "ui/quillane/business_logic/drag_and_drop/drag_and_drop_use_cases.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/business_logic/sidebar/sidebar_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/add_attachment_to_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_due_date_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_seen_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_attachment_from_task_use_case.h"
#include "ui/quillane/business_logic/users/users_repository.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/document_lifecycle_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/task_deletion_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/task_title_use_cases.h"
#include "ui/quillane/business_logic/sidebar/sidebar_use_cases.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/get_task_parents_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/get_tasks_dependencies_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/remove_subtask_from_task_use_case.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_by_id_use_case.h"
#include "ui/quillane/di/registration_rows.h"

namespace quillane::registrations {

namespace {

// A node deletion over the rich-text engine, with a task reader built for it.
template <class UseCase>
void registerNodeDeletion(DIContainer& container) {
    // UseCase must be constructible from the rich-text engine and the task reader, in that order.
    // The reader is made directly over TasksRepository, so these rows need no registration of
    // GetTaskByIdUseCase.
    container.registerFactory<UseCase>([](DIContainer& c) {
        auto realtime = c.get<RealtimeDocumentSyncEngine>();
        auto getTask = std::make_shared<GetTaskByIdUseCase>(c.get<TasksRepository>());
        return std::make_shared<UseCase>(std::move(realtime), std::move(getTask));
    });
}

// The shared collaborators of the task moves, with the default id generator and a task reader
// built for them.
TaskMoveSteps taskMoveSteps(DIContainer& c) {
    // Called from inside the builders, so each build gets its own steps object. The moves that use
    // it add only what is particular to their source, such as the removal from a box. A
    // collaborator added here therefore reaches AddTaskToDocumentUseCase and the document and box
    // moves, but not MoveTaskFromQuillaneToDocumentUseCase, which fills its steps by hand.
    TaskMoveSteps steps;
    steps.getTask = std::make_shared<GetTaskByIdUseCase>(c.get<TasksRepository>());
    steps.addNode = c.get<AddNodeToDocumentUseCase>();
    steps.addTaskIds = c.get<AddTaskIdsToDocumentUseCase>();
    steps.addSubtaskIds = c.get<AddSubtaskIdsToTaskUseCase>();
    steps.contains = c.get<DocumentContainsTaskByIdUseCase>();
    steps.errors = c.get<ErrorReportingService>();
    return steps;
}

// Both conversion directions take this same bundle, three repositories and three engines, so a
// source added here is available to the two of them at once.
ConversionSources conversionSources(DIContainer& c) {
    ConversionSources sources;
    sources.deltaDocuments = c.get<DeltaDocumentsRepository>();
    sources.documents = c.get<DocumentsRepository>();
    sources.tasks = c.get<TasksRepository>();
    sources.documentsEngine = c.get<SyncEngine<DocumentEvent>>();
    sources.realtime = c.get<RealtimeDocumentSyncEngine>();
    sources.tasksEngine = c.get<SyncEngine<TaskEvent>>();
    return sources;
}

// The rows here ask for use cases that other functions register, for instance
// AddSublistToDocumentUseCase from registerDocumentContentUseCaseRows. Such a type has to be
// registered by the time the row is requested, not by the time this function runs.
void registerSublistRows(DIContainer& container) {
    container.registerFactory<MoveSublistNodeUseCase>([](DIContainer& c) {
        auto deltaDocuments = c.get<DeltaDocumentsRepository>();
        auto realtime = c.get<RealtimeDocumentSyncEngine>();
        return std::make_shared<MoveSublistNodeUseCase>(std::move(deltaDocuments), std::move(realtime));
    });
    // A sublist move touches two places. The add and remove use cases work through
    // SyncEngine<DocumentEvent>, while moveNode changes the rich text through
    // RealtimeDocumentSyncEngine. Both sides are passed so that the sublist entries and the body
    // can change together.
    container.registerFactory<MoveSublistUseCase>([](DIContainer& c) {
        auto documents = c.get<DocumentsRepository>();
        auto addSublist = c.get<AddSublistToDocumentUseCase>();
        auto removeSublist = c.get<RemoveSublistFromDocumentUseCase>();
        auto moveNode = c.get<MoveSublistNodeUseCase>();
        return std::make_shared<MoveSublistUseCase>(std::move(documents), std::move(addSublist), std::move(removeSublist), std::move(moveNode));
    });
    // The collaborators are assigned by name because there are too many for a readable argument
    // list. The price is that the compiler doesn't notice a forgotten assignment: a field added to
    // the struct must be given its value here as well.
    container.registerFactory<ConvertTaskToSublistUseCase>([](DIContainer& c) {
        ConvertTaskToSublistUseCase::Collaborators k;
        k.sources = conversionSources(c);
        k.addAttachment = c.get<AddAttachmentToDocumentUseCase>();
        k.addSublist = c.get<AddSublistToDocumentUseCase>();
        k.addTaskIds = c.get<AddTaskIdsToDocumentUseCase>();
        k.createDocument = c.get<CreateNewDocumentUseCase>();
        k.getTaskParents = c.get<GetTaskParentsUseCase>();
        k.removeAttachment = c.get<RemoveAttachmentFromDocumentUseCase>();
        k.removeSubtask = c.get<RemoveSubtaskFromTaskUseCase>();
        k.removeTask = c.get<RemoveTaskFromDocumentUseCase>();
        return std::make_shared<ConvertTaskToSublistUseCase>(std::move(k));
    });
    // The opposite conversion starts from the same sources. It is given an adder for either kind
    // of parent, addTaskIds for a document and addSubtaskIds for a task.
    container.registerFactory<ConvertSublistToTaskUseCase>([](DIContainer& c) {
        ConvertSublistToTaskUseCase::Collaborators k;
        k.sources = conversionSources(c);
        k.addAttachment = c.get<AddAttachmentToTaskUseCase>();
        k.addSubtaskIds = c.get<AddSubtaskIdsToTaskUseCase>();
        k.addTaskIds = c.get<AddTaskIdsToDocumentUseCase>();
        k.removeAttachment = c.get<RemoveAttachmentFromTaskUseCase>();
        k.removeSubtask = c.get<RemoveSubtaskFromTaskUseCase>();
        return std::make_shared<ConvertSublistToTaskUseCase>(std::move(k));
    });
}

void registerSharingAndReadRows(DIContainer& container) {
    // This row requests TrackMarketingShareEventsUseCase, which is registered only after it. That
    // works because the builder runs on request, when the whole sequence of rows is in place; the
    // order of registration within this function doesn't matter.
    container.registerFactory<ShareDocumentWithUserUseCase>([](DIContainer& c) {
        auto users = c.get<UsersRepository>();
        auto engine = c.get<SyncEngine<DocumentEvent>>();
        auto track = c.get<TrackMarketingShareEventsUseCase>();
        return std::make_shared<ShareDocumentWithUserUseCase>(std::move(users), std::move(engine), std::move(track));
    });
    container.registerFactory<TrackMarketingShareEventsUseCase>([](DIContainer& c) {
        auto marketing = c.get<MarketingService>();
        auto account = c.get<AccountRepository>();
        return std::make_shared<TrackMarketingShareEventsUseCase>(std::move(marketing), std::move(account));
    });
    // A use case with a single dependency is registered in the short form, with the use case first
    // and the type it is built over second. Once its constructor takes a second argument, the row
    // has to become a lambda like its neighbours.
    registerUseCaseOver<UnshareDocumentWithUserUseCase, SyncEngine<DocumentEvent>>(container);
    registerUseCaseOver<ShareDocumentWithTeamUseCase, SyncEngine<DocumentEvent>>(container);
    registerUseCaseOver<UnshareDocumentWithTeamUseCase, SyncEngine<DocumentEvent>>(container);
    container.registerFactory<ChangeDocumentOwnershipUseCase>([](DIContainer& c) {
        auto account = c.get<AccountRepository>();
        auto engine = c.get<SyncEngine<DocumentEvent>>();
        return std::make_shared<ChangeDocumentOwnershipUseCase>(std::move(account), std::move(engine));
    });
    registerUseCaseOver<EnableDocumentShareLinkUseCase, SyncEngine<DocumentEvent>>(container);
    registerUseCaseOver<DisableDocumentShareLinkUseCase, SyncEngine<DocumentEvent>>(container);
    registerUseCaseOver<UpdateDocumentTitleUseCase, SyncEngine<DocumentEvent>>(container);
    registerUseCaseOver<UpdateDocumentEmojiUseCase, SyncEngine<DocumentEvent>>(container);
    registerUseCaseOver<UpdateDocumentCoverImageUseCase, SyncEngine<DocumentEvent>>(container);
    registerUseCaseOver<UpdateDocumentShowCompletedTasksUseCase, SyncEngine<DocumentEvent>>(container);
    container.registerFactory<RequestDocumentAccessUseCase>([](DIContainer& c) {
        auto documents = c.get<DocumentsRepository>();
        auto engine = c.get<SyncEngine<DocumentEvent>>();
        auto errors = c.get<ErrorReportingService>();
        return std::make_shared<RequestDocumentAccessUseCase>(std::move(documents), std::move(engine), std::move(errors));
    });
// Turns one entry of the list of forwarding reads into one row. Only Name is used; the other three
// parameters are there because the list passes four values per entry. For an entry that begins
// with a name N, the result is registerUseCaseOver<N, DocumentsRepository>(container);. The
// semicolon is part of the macro, which is why the line that expands the list ends without one.
#define QUILLANE_REGISTER_FORWARDING_READ(Name, R, operation, Argument) registerUseCaseOver<Name, DocumentsRepository>(container);
    // A read added to that list gets its row here without further work. Reads outside the list
    // need a line of their own, like those that follow.
    QUILLANE_DOCUMENT_FORWARDING_READS(QUILLANE_REGISTER_FORWARDING_READ)
#undef QUILLANE_REGISTER_FORWARDING_READ
    registerUseCaseOver<WatchAllDocumentsUseCase, DocumentsRepository>(container);
    registerUseCaseOver<WatchAllShareableDocumentsUseCase, DocumentsRepository>(container);
    registerUseCaseOver<GetCoverImageByDocumentIdUseCase, DocumentsRepository>(container);
    registerUseCaseOver<WatchCoverImageByDocumentIdUseCase, DocumentsRepository>(container);
    // The state is drawn from three sync engines and the collaborators service. The constructor
    // takes documents before account, unlike the order of the requests above it. A mix-up wouldn't
    // go unnoticed, since engines for different event types are unrelated types and swapped
    // arguments don't compile.
    container.registerFactory<WatchDocumentLoadingStateUseCase>([](DIContainer& c) {
        auto tasks = c.get<SyncEngine<TaskEvent>>();
        auto account = c.get<SyncEngine<AccountEvent>>();
        auto collaborators = c.get<CollaboratorsService>();
        auto documents = c.get<SyncEngine<DocumentEvent>>();
        return std::make_shared<WatchDocumentLoadingStateUseCase>(std::move(tasks), std::move(documents), std::move(account),
                                                                  std::move(collaborators));
    });
    // The star state comes from the sidebar's repository and not from DocumentsRepository, so this
    // read follows the sidebar's data.
    registerUseCaseOver<WatchDocumentStarStateUseCase, SidebarRepository>(container);
    container.registerFactory<PrintDocumentUseCase>([](DIContainer& c) {
        auto backend = c.get<ZynBackend>();
        auto urls = c.get<UrlHandler>();
        return std::make_shared<PrintDocumentUseCase>(std::move(backend), std::move(urls));
    });
}

void registerDropRows(DIContainer& container) {
    // Needs both repositories, as a document and its tasks are read from different places.
    // taskMoveSteps hands this check to the moves as contains.
    container.registerFactory<DocumentContainsTaskByIdUseCase>([](DIContainer& c) {
        auto documents = c.get<DocumentsRepository>();
        auto tasks = c.get<TasksRepository>();
        return std::make_shared<DocumentContainsTaskByIdUseCase>(std::move(documents), std::move(tasks));
    });
    // Both collaborators act on the rich text through RealtimeDocumentSyncEngine. Nothing passed
    // here goes through SyncEngine<DocumentEvent>, so this move handles the body alone; moves that
    // must also change a document's task or attachment entries have rows of their own below.
    container.registerFactory<MoveNodeBetweenDocumentsUseCase>([](DIContainer& c) {
        auto addNode = c.get<AddNodeToDocumentUseCase>();
        auto deleteNode = c.get<DeleteNodeFromDocumentUseCase>();
        return std::make_shared<MoveNodeBetweenDocumentsUseCase>(std::move(addNode), std::move(deleteNode));
    });
    container.registerFactory<AddTaskToDocumentUseCase>([](DIContainer& c) { return std::make_shared<AddTaskToDocumentUseCase>(taskMoveSteps(c)); });
    // The steps serve the target document and the other three collaborators clear the source. For
    // a task going from document A to document B, addNode and addTaskIds belong to B,
    // deleteTaskNode to A's rich text and removeTask to A's task entries. removeSubtask is for a
    // task that hangs under another task.
    container.registerFactory<MoveTaskBetweenDocumentsUseCase>([](DIContainer& c) {
        auto steps = taskMoveSteps(c);
        auto deleteTaskNode = c.get<DeleteTaskNodeFromDocumentUseCase>();
        auto removeTask = c.get<RemoveTaskFromDocumentUseCase>();
        auto removeSubtask = c.get<RemoveSubtaskFromTaskUseCase>();
        return std::make_shared<MoveTaskBetweenDocumentsUseCase>(std::move(steps), std::move(deleteTaskNode), std::move(removeTask),
                                                                 std::move(removeSubtask));
    });
    // The source is a box, so one removal takes the place of the three that a move between
    // documents needs.
    container.registerFactory<MoveTaskFromBoxToDocumentUseCase>([](DIContainer& c) {
        auto steps = taskMoveSteps(c);
        auto removeFromBox = c.get<RemoveTaskFromBoxUseCase>();
        return std::make_shared<MoveTaskFromBoxToDocumentUseCase>(std::move(steps), std::move(removeFromBox));
    });
    // The steps are filled by hand and leave addSubtaskIds and contains unassigned, unlike those
    // from taskMoveSteps. If this use case comes to rely on either of them, it must first be
    // assigned here.
    container.registerFactory<MoveTaskFromQuillaneToDocumentUseCase>([](DIContainer& c) {
        TaskMoveSteps steps;
        steps.getTask = std::make_shared<GetTaskByIdUseCase>(c.get<TasksRepository>());
        steps.addNode = c.get<AddNodeToDocumentUseCase>();
        steps.addTaskIds = c.get<AddTaskIdsToDocumentUseCase>();
        steps.errors = c.get<ErrorReportingService>();
        auto documents = c.get<DocumentsRepository>();
        auto removeTask = c.get<RemoveTaskFromDocumentUseCase>();
        return std::make_shared<MoveTaskFromQuillaneToDocumentUseCase>(std::move(steps), std::move(documents), std::move(removeTask));
    });
    container.registerFactory<AddTaskToQuillaneUseCase>([](DIContainer& c) {
        auto tasks = c.get<TasksRepository>();
        auto engine = c.get<SyncEngine<TaskEvent>>();
        auto tracking = c.get<TrackEventUseCase>();
        auto reminders = c.get<ChangeTaskReminderUseCase>();
        // The due-date use case is built on the spot from the four parts above, so this row
        // doesn't depend on a registration for it. The locals are spent after this line, because
        // their pointers have been moved into it.
        auto changeDueDate = std::make_shared<ChangeTaskDueDateUseCase>(std::move(tasks), std::move(engine), std::move(tracking), std::move(reminders));
        // Requesting the error service beside the move is harmless: std::move is only a cast, and
        // the pointer is taken when the constructor runs, after the arguments have been evaluated.
        return std::make_shared<AddTaskToQuillaneUseCase>(std::move(changeDueDate), c.get<ErrorReportingService>());
    });
    // Reuses the row above for the first half of the move, so a change to how the due date is set
    // up there applies here too.
    container.registerFactory<MoveTaskFromBoxToQuillaneUseCase>([](DIContainer& c) {
        auto addToQuillane = c.get<AddTaskToQuillaneUseCase>();
        auto removeFromBox = c.get<RemoveTaskFromBoxUseCase>();
        auto errors = c.get<ErrorReportingService>();
        return std::make_shared<MoveTaskFromBoxToQuillaneUseCase>(std::move(addToQuillane), std::move(removeFromBox), std::move(errors));
    });
    // Holds an add and a remove for documents and for tasks, so either end of the move can be a
    // document or a task. The two node use cases cover the rich text, which the attachment use
    // cases don't reach through their own engine.
    container.registerFactory<MoveAttachmentBetweenDocumentsUseCase>([](DIContainer& c) {
        MoveAttachmentBetweenDocumentsUseCase::Collaborators k;
        k.addNode = c.get<AddNodeToDocumentUseCase>();
        k.addToDocument = c.get<AddAttachmentToDocumentUseCase>();
        k.addToTask = c.get<AddAttachmentToTaskUseCase>();
        k.deleteNode = c.get<DeleteNodeFromDocumentUseCase>();
        k.removeFromDocument = c.get<RemoveAttachmentFromDocumentUseCase>();
        k.removeFromTask = c.get<RemoveAttachmentFromTaskUseCase>();
        return std::make_shared<MoveAttachmentBetweenDocumentsUseCase>(std::move(k));
    });
}

}  // namespace

// A document is changed through two engines: SyncEngine<DocumentEvent> for its recorded tasks,
// sublists and attachments, and RealtimeDocumentSyncEngine for the nodes of its rich text. The
// small rows at the top each wrap a single kind of change, and the larger ones combine them. A new
// operation that affects both sides needs a collaborator from either group, or the entries and the
// body drift apart.
void registerDocumentContentUseCaseRows(DIContainer& container) {
    registerUseCaseOver<AddTaskIdsToDocumentUseCase, SyncEngine<DocumentEvent>>(container);
    registerUseCaseOver<RemoveTaskFromDocumentUseCase, SyncEngine<DocumentEvent>>(container);
    registerUseCaseOver<AddSublistToDocumentUseCase, SyncEngine<DocumentEvent>>(container);
    registerUseCaseOver<RemoveSublistFromDocumentUseCase, SyncEngine<DocumentEvent>>(container);
    registerUseCaseOver<AddAttachmentToDocumentUseCase, SyncEngine<DocumentEvent>>(container);
    registerUseCaseOver<RemoveAttachmentFromDocumentUseCase, SyncEngine<DocumentEvent>>(container);
    registerUseCaseOver<AddNodeToDocumentUseCase, RealtimeDocumentSyncEngine>(container);
    registerNodeDeletion<DeleteNodeFromDocumentUseCase>(container);
    registerNodeDeletion<DeleteTaskNodeFromDocumentUseCase>(container);
    // A task can hang under a document or under another task, hence the two removals. Neither of
    // them is a node deletion, so a caller that also wants the task's node gone from the rich text
    // has to use DeleteTaskNodeFromDocumentUseCase.
    container.registerFactory<DisconnectTaskFromDocumentOrTaskUseCase>([](DIContainer& c) {
        auto removeSubtask = c.get<RemoveSubtaskFromTaskUseCase>();
        auto removeTask = c.get<RemoveTaskFromDocumentUseCase>();
        return std::make_shared<DisconnectTaskFromDocumentOrTaskUseCase>(std::move(removeSubtask), std::move(removeTask));
    });
    // Pairs the two sides of a sublist: deleteNode for the rich text and removeSublist for the
    // document's entries.
    container.registerFactory<DisconnectSublistFromDocumentUseCase>([](DIContainer& c) {
        auto deleteNode = c.get<DeleteNodeFromDocumentUseCase>();
        auto removeSublist = c.get<RemoveSublistFromDocumentUseCase>();
        return std::make_shared<DisconnectSublistFromDocumentUseCase>(std::move(deleteNode), std::move(removeSublist));
    });
    // The completion use case comes from a shared build function instead of a container request,
    // so this row needs no registration for it.
    container.registerFactory<MarkTasksInDocumentIncompleteUseCase>([](DIContainer& c) {
        auto completion = buildChangeTaskCompletedUseCase(c);
        auto tasks = c.get<TasksRepository>();
        auto documents = c.get<DocumentsRepository>();
        return std::make_shared<MarkTasksInDocumentIncompleteUseCase>(std::move(completion), std::move(documents), std::move(tasks));
    });
    // Titles also appear in the rich text of documents. This use case reads documents and tasks
    // from their repositories and writes through the rich-text engine.
    container.registerFactory<UpdateTaskTitleInDocumentsUseCase>([](DIContainer& c) {
        auto documents = c.get<DocumentsRepository>();
        auto tasks = c.get<TasksRepository>();
        auto realtime = c.get<RealtimeDocumentSyncEngine>();
        return std::make_shared<UpdateTaskTitleInDocumentsUseCase>(std::move(documents), std::move(tasks), std::move(realtime));
    });
    container.registerFactory<ChangeTaskTitleUseCase>([](DIContainer& c) {
        auto tasks = c.get<TasksRepository>();
        auto engine = c.get<SyncEngine<TaskEvent>>();
        // Passing this in is what carries a new title beyond the task engine into the document
        // bodies; the task engine alone would change only the task.
        auto inDocuments = c.get<UpdateTaskTitleInDocumentsUseCase>();
        return std::make_shared<ChangeTaskTitleUseCase>(std::move(tasks), std::move(engine), std::move(inDocuments));
    });
    // Deleting tasks also means detaching them. The dependencies and parents lookups find what is
    // connected to a task, and there is a removal for either kind of parent, document or task.
    // Because DeleteDocumentUseCase requests this use case, a request for DeleteDocumentUseCase
    // from here would make the two builders call each other without end.
    container.registerFactory<DeleteTasksUseCase>([](DIContainer& c) {
        auto engine = c.get<SyncEngine<TaskEvent>>();
        auto tasks = c.get<TasksRepository>();
        auto dependencies = c.get<GetTasksDependenciesUseCase>();
        auto parents = c.get<GetTaskParentsUseCase>();
        auto realtime = c.get<RealtimeDocumentSyncEngine>();
        auto removeFromDocument = c.get<RemoveTaskFromDocumentUseCase>();
        auto removeSubtask = c.get<RemoveSubtaskFromTaskUseCase>();
        return std::make_shared<DeleteTasksUseCase>(std::move(engine), std::move(tasks), std::move(dependencies), std::move(parents),
                                                    std::move(realtime), std::move(removeFromDocument), std::move(removeSubtask));
    });
    // Takes the same two lookups as the deletion above, but works through the task and document
    // engines and receives no rich-text engine.
    container.registerFactory<UndeleteTasksUseCase>([](DIContainer& c) {
        auto tasks = c.get<TasksRepository>();
        auto engine = c.get<SyncEngine<TaskEvent>>();
        auto documentsEngine = c.get<SyncEngine<DocumentEvent>>();
        auto dependencies = c.get<GetTasksDependenciesUseCase>();
        auto parents = c.get<GetTaskParentsUseCase>();
        return std::make_shared<UndeleteTasksUseCase>(std::move(tasks), std::move(engine), std::move(documentsEngine), std::move(dependencies),
                                                      std::move(parents));
    });
    // Brings together what a document leaves behind elsewhere: its tasks, its attachments, its
    // star and its entry as a sublist in other documents. Building it also builds
    // DeleteTasksUseCase with that one's own collaborators, so one request here runs a whole chain
    // of builders, and a dependency that can't be built anywhere in the chain makes this request
    // fail.
    container.registerFactory<DeleteDocumentUseCase>([](DIContainer& c) {
        auto engine = c.get<SyncEngine<DocumentEvent>>();
        auto realtime = c.get<RealtimeDocumentSyncEngine>();
        auto deleteTasks = c.get<DeleteTasksUseCase>();
        auto deleteAttachments = c.get<DeleteAttachmentsUseCase>();
        auto documents = c.get<DocumentsRepository>();
        auto unstar = c.get<UnstarDocumentUseCase>();
        auto removeSublist = c.get<RemoveSublistFromDocumentUseCase>();
        return std::make_shared<DeleteDocumentUseCase>(std::move(engine), std::move(realtime), std::move(deleteTasks), std::move(deleteAttachments),
                                                       std::move(documents), std::move(unstar), std::move(removeSublist));
    });
    // Mirrors the deletion row: undeleteTasks answers deleteTasks, undeleteAttachment answers
    // deleteAttachments and addSublist answers removeSublist. The unstar step has no counterpart
    // among these collaborators.
    container.registerFactory<UndeleteDocumentUseCase>([](DIContainer& c) {
        auto documents = c.get<DocumentsRepository>();
        auto engine = c.get<SyncEngine<DocumentEvent>>();
        auto undeleteAttachment = c.get<UndeleteAttachmentUseCase>();
        auto undeleteTasks = c.get<UndeleteTasksUseCase>();
        auto addSublist = c.get<AddSublistToDocumentUseCase>();
        return std::make_shared<UndeleteDocumentUseCase>(std::move(documents), std::move(engine), std::move(undeleteAttachment),
                                                         std::move(undeleteTasks), std::move(addSublist));
    });
    // Leaving a document takes the same unstar use case as deleting one, so that a document the
    // user has left need not stay starred in the sidebar. The account repository supplies the user
    // who leaves.
    container.registerFactory<LeaveDocumentUseCase>([](DIContainer& c) {
        auto unstar = c.get<UnstarDocumentUseCase>();
        auto account = c.get<AccountRepository>();
        auto engine = c.get<SyncEngine<DocumentEvent>>();
        return std::make_shared<LeaveDocumentUseCase>(std::move(unstar), std::move(account), std::move(engine));
    });
    container.registerFactory<TrackMarketingListCreatedEventsUseCase>([](DIContainer& c) {
        auto documents = c.get<DocumentsRepository>();
        auto marketing = c.get<MarketingService>();
        auto account = c.get<AccountRepository>();
        return std::make_shared<TrackMarketingListCreatedEventsUseCase>(std::move(documents), std::move(marketing), std::move(account));
    });
    // The id generator is created in place with its defaults and isn't requested from the
    // container, so registering another generator there wouldn't change the ids made here. Both
    // engines are passed because a new document has recorded data as well as a body.
    container.registerFactory<CreateNewDocumentUseCase>([](DIContainer& c) {
        auto engine = c.get<SyncEngine<DocumentEvent>>();
        auto realtime = c.get<RealtimeDocumentSyncEngine>();
        auto account = c.get<AccountRepository>();
        auto track = c.get<TrackMarketingListCreatedEventsUseCase>();
        return std::make_shared<CreateNewDocumentUseCase>(IdGenerator(), std::move(engine), std::move(realtime), std::move(account), std::move(track));
    });
    // These three groups live in functions of their own only to keep this one readable. They take
    // the same container, and their rows and the ones above request each other freely, so leaving
    // out a call would show up as a failed request in another group and not here.
    registerSublistRows(container);
    registerSharingAndReadRows(container);
    registerDropRows(container);
}

}  // namespace quillane::registrations
