// The lists' use-case rows. Every row is a factory over what the container yields: in a window
// the documents sync engine, the rich-text sync engine and the repositories are the helper's
// proxies, so a body patch made here runs its patch function in the window.
#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/attachments/use_cases/attachment_use_cases.h"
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
    container.registerFactory<UseCase>([](DIContainer& c) {
        auto realtime = c.get<RealtimeDocumentSyncEngine>();
        auto getTask = std::make_shared<GetTaskByIdUseCase>(c.get<TasksRepository>());
        return std::make_shared<UseCase>(std::move(realtime), std::move(getTask));
    });
}

}  // namespace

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
    container.registerFactory<DisconnectTaskFromDocumentOrTaskUseCase>([](DIContainer& c) {
        auto removeSubtask = c.get<RemoveSubtaskFromTaskUseCase>();
        auto removeTask = c.get<RemoveTaskFromDocumentUseCase>();
        return std::make_shared<DisconnectTaskFromDocumentOrTaskUseCase>(std::move(removeSubtask), std::move(removeTask));
    });
    container.registerFactory<DisconnectSublistFromDocumentUseCase>([](DIContainer& c) {
        auto deleteNode = c.get<DeleteNodeFromDocumentUseCase>();
        auto removeSublist = c.get<RemoveSublistFromDocumentUseCase>();
        return std::make_shared<DisconnectSublistFromDocumentUseCase>(std::move(deleteNode), std::move(removeSublist));
    });
    container.registerFactory<MarkTasksInDocumentIncompleteUseCase>([](DIContainer& c) {
        auto completion = buildChangeTaskCompletedUseCase(c);
        auto tasks = c.get<TasksRepository>();
        auto documents = c.get<DocumentsRepository>();
        return std::make_shared<MarkTasksInDocumentIncompleteUseCase>(std::move(completion), std::move(documents), std::move(tasks));
    });
    container.registerFactory<UpdateTaskTitleInDocumentsUseCase>([](DIContainer& c) {
        auto documents = c.get<DocumentsRepository>();
        auto tasks = c.get<TasksRepository>();
        auto realtime = c.get<RealtimeDocumentSyncEngine>();
        return std::make_shared<UpdateTaskTitleInDocumentsUseCase>(std::move(documents), std::move(tasks), std::move(realtime));
    });
    container.registerFactory<ChangeTaskTitleUseCase>([](DIContainer& c) {
        auto tasks = c.get<TasksRepository>();
        auto engine = c.get<SyncEngine<TaskEvent>>();
        auto inDocuments = c.get<UpdateTaskTitleInDocumentsUseCase>();
        return std::make_shared<ChangeTaskTitleUseCase>(std::move(tasks), std::move(engine), std::move(inDocuments));
    });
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
    container.registerFactory<UndeleteTasksUseCase>([](DIContainer& c) {
        auto tasks = c.get<TasksRepository>();
        auto engine = c.get<SyncEngine<TaskEvent>>();
        auto documentsEngine = c.get<SyncEngine<DocumentEvent>>();
        auto dependencies = c.get<GetTasksDependenciesUseCase>();
        auto parents = c.get<GetTaskParentsUseCase>();
        return std::make_shared<UndeleteTasksUseCase>(std::move(tasks), std::move(engine), std::move(documentsEngine), std::move(dependencies),
                                                      std::move(parents));
    });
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
    container.registerFactory<UndeleteDocumentUseCase>([](DIContainer& c) {
        auto documents = c.get<DocumentsRepository>();
        auto engine = c.get<SyncEngine<DocumentEvent>>();
        auto undeleteAttachment = c.get<UndeleteAttachmentUseCase>();
        auto undeleteTasks = c.get<UndeleteTasksUseCase>();
        auto addSublist = c.get<AddSublistToDocumentUseCase>();
        return std::make_shared<UndeleteDocumentUseCase>(std::move(documents), std::move(engine), std::move(undeleteAttachment),
                                                         std::move(undeleteTasks), std::move(addSublist));
    });
    container.registerFactory<LeaveDocumentUseCase>([](DIContainer& c) {
        auto unstar = c.get<UnstarDocumentUseCase>();
        auto account = c.get<AccountRepository>();
        auto engine = c.get<SyncEngine<DocumentEvent>>();
        return std::make_shared<LeaveDocumentUseCase>(std::move(unstar), std::move(account), std::move(engine));
    });
}

}  // namespace quillane::registrations
