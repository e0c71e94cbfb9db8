#pragma once

#include "kit/async/publish_subject.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"

#include <QHash>

#include <memory>

namespace quillane {

// The server engine's repository: passes every call to the database one and announces the
// changes of the list tree (list bodies created, deleted, their sublists changed, all cleared)
// as one batch per write, before the write starts. Task bodies announce nothing.
class DeltaDocumentsRepositoryWithEvents final : public DeltaDocumentsRepository {
public:
    explicit DeltaDocumentsRepositoryWithEvents(std::shared_ptr<DeltaDocumentsRepository> inner);

    kit::Stream<std::optional<PersistedDeltaDocument>> watch(DocumentIdentifier identifier) override { return inner_->watch(identifier); }
    QCoro::Task<std::optional<PersistedDeltaDocument>> get(DocumentIdentifier identifier) override { return inner_->get(identifier); }
    QCoro::Task<std::vector<PersistedDeltaDocument>> getAll() override { return inner_->getAll(); }
    QCoro::Task<QStringList> getDeltaDocumentIds() override { return inner_->getDeltaDocumentIds(); }
    QCoro::Task<std::optional<DateTime>> getLatestUpdatedTimestamp() override { return inner_->getLatestUpdatedTimestamp(); }
    QCoro::Task<QStringList> getSublistIdsByDocumentParentId(QString parentId) override {
        return inner_->getSublistIdsByDocumentParentId(parentId);
    }
    QCoro::Task<std::vector<std::pair<QString, QStringList>>> getSublistIdsByDocumentIds() override {
        return inner_->getSublistIdsByDocumentIds();
    }
    kit::Stream<BulkTaskData<PersistedDeltaDocument>> watchTaskDeltaDocumentsByTaskIds(QStringList taskIds) override {
        return inner_->watchTaskDeltaDocumentsByTaskIds(taskIds);
    }
    QCoro::Task<> insert(DocumentIdentifier identifier, kit::Delta contents, std::optional<DateTime> lastUpdated, std::int64_t version,
                         std::optional<kit::Delta> changesBeingCurrentlyPushed = std::nullopt,
                         std::optional<kit::Delta> queuedChanges = std::nullopt,
                         std::optional<std::vector<QString>> queuedChangesOrigins = std::nullopt) override;
    QCoro::Task<> update(DocumentIdentifier identifier, DeltaDocumentFields fields) override;
    QCoro::Task<> deleteByIdentifier(DocumentIdentifier identifier) override;
    QCoro::Task<> clear() override;
    QCoro::Task<std::vector<PersistedDeltaDocument>> createInitialDeltaDocuments() override;
    // The batches from now on; nothing is replayed.
    kit::Stream<std::vector<DeltaDocumentsRepositoryEvent>> watchEvents() override { return batches_.stream(); }
    bool keepsAppendedChanges() const override { return inner_->keepsAppendedChanges(); }
    void onRolledBackWrites(std::function<void(const DocumentIdentifier&)> listener) override { inner_->onRolledBackWrites(std::move(listener)); }
    // Announces nothing: an appended change leaves the body's sublists as they were.
    QCoro::Task<> appendChange(DocumentIdentifier identifier, kit::Delta change, std::vector<QString> origins) override {
        return inner_->appendChange(std::move(identifier), std::move(change), std::move(origins));
    }

private:
    void broadcast(std::vector<DeltaDocumentsRepositoryEvent> batch);

    std::shared_ptr<DeltaDocumentsRepository> inner_;
    kit::PublishSubject<std::vector<DeltaDocumentsRepositoryEvent>> batches_;
    QHash<QString, QStringList> knownSublists_;
};

}  // namespace quillane
