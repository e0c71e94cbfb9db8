// The lists' use-case rows. Every row is a factory over what the container yields: in a window
// the documents sync engine, the rich-text sync engine and the repositories are the helper's
// proxies, so a body patch made here runs its patch function in the window.
#include "ui/quillane/business_logic/delta_documents/realtime_document_sync_engine.h"
#include "ui/quillane/business_logic/document/use_cases/document_content_use_cases.h"
#include "ui/quillane/business_logic/document/use_cases/task_title_use_cases.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"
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
}

}  // namespace quillane::registrations
