#pragma once

#include "ui/quillane/business_logic/delta_documents/delta_document_persistence.h"
#include "ui/quillane/business_logic/delta_documents/tests/delta_documents_test_support.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/business_logic/tasks/repositories/zyn_database_tasks_repository.h"

namespace quillane::testing {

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

    std::shared_ptr<DeltaDocumentPersistence> persistence = std::make_shared<DeltaDocumentPersistence>(repository, nullptr);
    std::shared_ptr<RecordingPushQueue> queue = std::make_shared<RecordingPushQueue>();
    std::shared_ptr<ZynRealtimeDocumentSyncEngine> realtime = std::make_shared<ZynRealtimeDocumentSyncEngine>(
        persistence, queue, [](DeltaDocumentPush push) { return std::make_shared<RecordedPush>(std::move(push)); }, nullptr);
    std::shared_ptr<ZynDatabaseTasksRepository> tasks = std::make_shared<ZynDatabaseTasksRepository>(database.get());
    std::shared_ptr<ZynDatabaseDocumentsRepository> documents = std::make_shared<ZynDatabaseDocumentsRepository>(database.get());
};

}  // namespace quillane::testing
