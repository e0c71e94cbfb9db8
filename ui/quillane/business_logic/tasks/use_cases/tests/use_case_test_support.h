/*
 * Sets up one server engine with a database file in a temporary directory, repositories over that
 * database, and handlers that serve those same repositories to windows. A test writes through the
 * repositories or with raw SQL, then reads either directly or through a window, whose calls cross
 * the IPC channels to the handlers. Member order matters: directory, database, repositories,
 * handlers, each built on the ones before it and torn down in reverse.
 */
#pragma once

#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"
#include "ui/quillane/business_logic/delta_documents/ipc_delta_documents_repository.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/messages/messages_repository.h"
#include "ui/quillane/business_logic/source_apps/source_apps_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/ipc_tasks_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/task_repository_with_events.h"
#include "ui/quillane/business_logic/tasks/repositories/tests/tasks_repository_test_support.h"
#include "ui/quillane/business_logic/tasks/repositories/zyn_database_tasks_repository.h"
#include "ui/quillane/database/zyn_database.h"
#include "ui/quillane/ipc/tests/ipc_test_support.h"

#include <QTemporaryDir>

namespace quillane::testing {

// A server engine with the database and the repositories of the task views, served to any
// number of windows.
class TaskViewsFixture : public IpcFixture {
protected:
    QTemporaryDir dir;
    ZynDatabase database{dir.filePath(ZynDatabase::fileName)};
    // Kept as the concrete type, with the event layer around the database repository. Writes have
    // to go through this wrapper for it to announce them to watches.
    std::shared_ptr<TaskRepositoryWithEvents> tasks =
        std::make_shared<TaskRepositoryWithEvents>(std::make_shared<ZynDatabaseTasksRepository>(&database));
    std::shared_ptr<DocumentsRepository> documents = std::make_shared<ZynDatabaseDocumentsRepository>(&database);
    std::shared_ptr<MessagesRepository> messages = std::make_shared<ZynDatabaseMessagesRepository>(&database);
    std::shared_ptr<SourceAppsRepository> sourceApps = std::make_shared<ZynDatabaseSourceAppsRepository>(&database);
    std::shared_ptr<DeltaDocumentsRepository> deltaDocuments = std::make_shared<ZynDatabaseDeltaDocumentsRepository>(&database);
    // The handlers take functions, so the repository is looked up when it is asked for.
    IpcTasksRepositoryHandler tasksHandler{*server_, [this] { return std::static_pointer_cast<TasksRepository>(tasks); }};
    // The handlers differ in type; shared_ptr<void> holds them together and still destroys each
    // correctly.
    std::shared_ptr<void> handlers[4] = {std::make_shared<IpcDocumentsRepositoryHandler>(*server_, [this] { return documents; }),
                                         std::make_shared<IpcMessagesRepositoryHandler>(*server_, [this] { return messages; }),
                                         serveSourceAppsRepository(*server_, [this] { return sourceApps; }),
                                         serveDeltaDocumentsRepository(*server_, [this] { return deltaDocuments; })};

    // Goes straight to the database, so `tasks` raises no event for it.
    void exec(const QString& sql) { database.sql().execute(sql); }

    // A window engine's five repositories, in the order the watches take them.
    struct Window {
        std::shared_ptr<DocumentsRepository> documents;
        std::shared_ptr<TasksRepository> tasks;
        std::shared_ptr<MessagesRepository> messages;
        std::shared_ptr<SourceAppsRepository> sourceApps;
        std::shared_ptr<DeltaDocumentsRepository> deltaDocuments;
    };
    // Each call starts another client engine, and all five repositories of the result share it.
    Window window() {
        EngineContext& context = startClient();
        return {std::make_shared<IpcDocumentsRepository>(context), std::make_shared<IpcTasksRepository>(context),
                std::make_shared<IpcMessagesRepository>(context), std::make_shared<IpcSourceAppsRepository>(context),
                std::make_shared<IpcDeltaDocumentsRepository>(context)};
    }
};

}  // namespace quillane::testing
