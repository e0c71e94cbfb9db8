/*
 * Wraps another repository and turns writes to document bodies into events for watchers of the
 * list tree. knownSublists_ holds the sublist ids last seen for a document id, so that an update
 * is announced only when they differ. insert, update, deleteByIdentifier and clear bring that
 * table up to date, broadcast, and then await the inner repository. createInitialDeltaDocuments
 * has to await first, because its events come from the rows it gets back.
 */
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository_with_events.h"

#include "ui/quillane/business_logic/document/utils/delta_document.h"

namespace quillane {

DeltaDocumentsRepositoryWithEvents::DeltaDocumentsRepositoryWithEvents(std::shared_ptr<DeltaDocumentsRepository> inner)
    : inner_(std::move(inner)) {}

void DeltaDocumentsRepositoryWithEvents::broadcast(std::vector<DeltaDocumentsRepositoryEvent> batch) {
    // An empty batch is dropped here, so callers may pass on what they gathered without checking
    // it.
    if (!batch.empty()) batches_.add(std::move(batch));
}

// The checks and announcements run before the first suspension, so an invalid body fails the
// call before anything is announced or written.
QCoro::Task<> DeltaDocumentsRepositoryWithEvents::insert(DocumentIdentifier identifier, kit::Delta contents,
                                                         std::optional<DateTime> lastUpdated, std::int64_t version,
                                                         std::optional<kit::Delta> changesBeingCurrentlyPushed,
                                                         std::optional<kit::Delta> queuedChanges,
                                                         std::optional<std::vector<QString>> queuedChangesOrigins) {
    if (identifier.isDocument()) {
        const QString id = identifier.id();
        // Reset even when the id was known, so the sublists of an earlier body do not linger when
        // the new one has none.
        knownSublists_[id] = {};
        std::vector<DeltaDocumentsRepositoryEvent> batch{DeltaDocumentsRepositoryEventDocumentCreated{id}};
        // Must stay ahead of the inner call, which moves contents away. A body with sublists a and
        // b gives one batch of two events, created and then changed with [a, b].
        const QStringList sublists = DeltaDocument(contents).sublistIds();
        if (!sublists.isEmpty()) {
            knownSublists_[id] = sublists;
            batch.push_back(DeltaDocumentsRepositoryEventSublistsChanged{id, sublists});
        }
        broadcast(std::move(batch));
    }
    co_await inner_->insert(identifier, std::move(contents), std::move(lastUpdated), version, std::move(changesBeingCurrentlyPushed),
                            std::move(queuedChanges), std::move(queuedChangesOrigins));
}

QCoro::Task<> DeltaDocumentsRepositoryWithEvents::update(DocumentIdentifier identifier, DeltaDocumentFields fields) {
    if (identifier.isDocument() && fields.contents.present() && fields.contents.value()) {
        const QString id = identifier.id();
        const QStringList sublists = DeltaDocument(*fields.contents.value()).sublistIds();
        const auto known = knownSublists_.find(id);
        // The lists are compared in order, so [a, b] turned into [b, a] is announced. An id with
        // no entry is announced too, even with an empty list.
        if (known == knownSublists_.end() || *known != sublists) {
            knownSublists_[id] = sublists;
            broadcast({DeltaDocumentsRepositoryEventSublistsChanged{id, sublists}});
        }
    }
    co_await inner_->update(identifier, std::move(fields));
}

QCoro::Task<> DeltaDocumentsRepositoryWithEvents::deleteByIdentifier(DocumentIdentifier identifier) {
    if (identifier.isDocument()) {
        knownSublists_.remove(identifier.id());
        broadcast({DeltaDocumentsRepositoryEventDocumentDeleted{identifier.id()}});
    }
    co_await inner_->deleteByIdentifier(identifier);
}

QCoro::Task<> DeltaDocumentsRepositoryWithEvents::clear() {
    knownSublists_.clear();
    broadcast({DeltaDocumentsRepositoryEventClear{}});
    co_await inner_->clear();
}

QCoro::Task<std::vector<PersistedDeltaDocument>> DeltaDocumentsRepositoryWithEvents::createInitialDeltaDocuments() {
    auto rows = co_await inner_->createInitialDeltaDocuments();
    std::vector<DeltaDocumentsRepositoryEvent> batch;
    for (const auto& row : rows) {
        // Rows with another parent type are returned but not announced. The empty entry makes a
        // later update count as a change only if it brings sublists.
        if (row.parentType != QLatin1String("document")) continue;
        knownSublists_[row.parentId] = {};
        batch.push_back(DeltaDocumentsRepositoryEventDocumentCreated{row.parentId});
    }
    broadcast(std::move(batch));
    co_return rows;
}

}  // namespace quillane
