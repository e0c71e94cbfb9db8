#pragma once

#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/zyn_database_tasks_repository.h"

namespace quillane::testing {

// The moment the deletion and lifecycle tests act at, and one a month before it.
inline const DateTime kAt = DateTime(zyn::UtcDateTime(2025, 4, 1, 12, 30));
inline const DateTime kEarlier = DateTime(zyn::UtcDateTime(2025, 3, 1));

// A real database file with the real rich-text sync engine over it (its pushes kept, never
// sent) and the lists' and tasks' repositories.
class ListBodiesFixture : public DeltaDocumentsFixture {
protected:
    void store(const DocumentIdentifier& identifier, const kit::Delta& contents) {
        await(persistence->preload(identifier));
        persistence->insert(identifier, contents, std::nullopt, 3);
        pump();
    }
    kit::Delta body(const DocumentIdentifier& identifier) {
        await(persistence->preload(identifier));
        return persistence->get(identifier)->contents;
    }
    // Rows titled by their ids, authored and owned by "me".
    void storeList(const QString& id) {
        Document list;
        list.id = list.title = id;
        list.authorId = list.ownerId = QStringLiteral("me");
        database->insert(Companion::of(QStringLiteral("documents"), list.toColumns()));
    }
    void storeTask(const QString& id) {
        Task task;
        task.id = task.title = id;
        task.authorId = task.ownerId = QStringLiteral("me");
        database->insert(Companion::of(QStringLiteral("tasks"), task.toColumns()));
    }
    void storeAttachment(const QString& id) {
        database->sql().execute(QStringLiteral("INSERT INTO attachments (id, author_id, file_name, mime_type, size, upload_state) "
                                               "VALUES (?1, 'me', 'a.png', 'image/png', 1, '{\"runtimeType\":\"success\"}')"),
                                {id});
    }
    // A link of a list ("documents_<items>") or of a task ("tasks_<items>") to one item.
    void link(const char* table, const char* column, const QString& owner, const QString& item) {
        const char* ownerColumn = QByteArray(table).startsWith("tasks_") ? "task_id" : "document_id";
        database->sql().execute(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?1, ?2)").arg(table, ownerColumn, column), {owner, item});
    }

    std::shared_ptr<DeltaDocumentPersistence> persistence = std::make_shared<DeltaDocumentPersistence>(repository, nullptr);
    std::shared_ptr<RecordingPushQueue> queue = std::make_shared<RecordingPushQueue>();
    std::shared_ptr<ZynRealtimeDocumentSyncEngine> realtime = std::make_shared<ZynRealtimeDocumentSyncEngine>(
        persistence, queue, [](DeltaDocumentPush push) { return std::make_shared<RecordedPush>(std::move(push)); }, nullptr);
    std::shared_ptr<ZynDatabaseTasksRepository> tasks = std::make_shared<ZynDatabaseTasksRepository>(database.get());
    std::shared_ptr<ZynDatabaseDocumentsRepository> documents = std::make_shared<ZynDatabaseDocumentsRepository>(database.get());
};

}  // namespace quillane::testing
