/*
 * Stores sent events in plain vectors, so a test can read afterwards what a use case sent. A set
 * exception is thrown before anything is stored, so a failed send leaves no trace. Joining,
 * leaving and the sync calls finish at once with no effect.
 */
#include "ui/quillane/business_logic/document/testing/recording_documents_sync_engine.h"

namespace quillane::testing {

kit::Stream<SyncingStatus> RecordingDocumentsSyncEngine::syncingStatus() { return status.stream(); }
QCoro::Task<> RecordingDocumentsSyncEngine::sendEvent(DocumentEvent event, std::optional<QString> ulid) {
    if (queuedFailure) std::rethrow_exception(queuedFailure);
    // Copied rather than moved, because `apply` still reads the event below.
    queued.push_back(event);
    queuedUlids.push_back(std::move(ulid));
    if (apply) co_await apply(event);
}
QCoro::Task<> RecordingDocumentsSyncEngine::sendSynchronousEvent(DocumentEvent event, std::optional<QString>) {
    if (failure) std::rethrow_exception(failure);
    synchronous.push_back(std::move(event));
    co_return;
}
QCoro::Task<> RecordingDocumentsSyncEngine::join() { co_return; }
QCoro::Task<> RecordingDocumentsSyncEngine::leave() { co_return; }
QCoro::Task<std::vector<DocumentEvent>> RecordingDocumentsSyncEngine::requestSyncEvents() { co_return std::vector<DocumentEvent>{}; }
QCoro::Task<> RecordingDocumentsSyncEngine::handleSyncEvents(std::vector<DocumentEvent>) { co_return; }
void RecordingDocumentsSyncEngine::resetSyncingStatus() {}

}  // namespace quillane::testing
