#pragma once

#include "kit/async/stream.h"
#include "kit/delta/delta.h"
#include "kit/json/json.h"
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository_event.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/business_logic/tasks/models/bulk_task_data.h"
#include "ui/quillane/database/ipc_optional.h"
#include "ui/quillane/database/persisted_delta_document.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace quillane {

class ZynDatabase;

// Whether rich-text content shows anything: an embedded object, text other than white space, or
// an insert whose attributes name an attachment.
bool deltaHasContent(const kit::Json& operations);

// The fields of a partial write of a body; an absent field stays as it is, a present one without
// a value clears a nullable column.
struct DeltaDocumentFields {
    IpcOptional<DateTime> lastUpdated = IpcOptional<DateTime>::absent();
    IpcOptional<std::int64_t> version = IpcOptional<std::int64_t>::absent();
    IpcOptional<kit::Delta> contents = IpcOptional<kit::Delta>::absent();
    IpcOptional<kit::Delta> changesBeingCurrentlyPushed = IpcOptional<kit::Delta>::absent();
    IpcOptional<kit::Delta> queuedChanges = IpcOptional<kit::Delta>::absent();
    IpcListOptional<QString> queuedChangesOrigins = IpcListOptional<QString>::absent();

    // The JSON of the IPC's "update" arguments (without "identifier").
    kit::Json toJson() const;
    static DeltaDocumentFields fromJson(const kit::Json& json);
};

// The stored bodies of lists and task notes, with the sublist links of list bodies.
class DeltaDocumentsRepository {
public:
    virtual ~DeltaDocumentsRepository() = default;

    virtual kit::Stream<std::optional<PersistedDeltaDocument>> watch(DocumentIdentifier identifier) = 0;
    virtual QCoro::Task<std::optional<PersistedDeltaDocument>> get(DocumentIdentifier identifier) = 0;
    virtual QCoro::Task<std::vector<PersistedDeltaDocument>> getAll() = 0;
    virtual QCoro::Task<QStringList> getDeltaDocumentIds() = 0;
    virtual QCoro::Task<std::optional<DateTime>> getLatestUpdatedTimestamp() = 0;
    virtual QCoro::Task<QStringList> getSublistIdsByDocumentParentId(QString parentId) = 0;
    // Every list that has a body, in the order the store returns them, with its sublists.
    virtual QCoro::Task<std::vector<std::pair<QString, QStringList>>> getSublistIdsByDocumentIds() = 0;
    // The stored notes documents of the tasks that have one, by task id; again after every change.
    virtual kit::Stream<BulkTaskData<PersistedDeltaDocument>> watchTaskDeltaDocumentsByTaskIds(QStringList taskIds) = 0;
    // Writes the whole row (replacing one of the same parent); the optionals only when present.
    virtual QCoro::Task<> insert(DocumentIdentifier identifier, kit::Delta contents, std::optional<DateTime> lastUpdated,
                                 std::int64_t version, std::optional<kit::Delta> changesBeingCurrentlyPushed = std::nullopt,
                                 std::optional<kit::Delta> queuedChanges = std::nullopt,
                                 std::optional<std::vector<QString>> queuedChangesOrigins = std::nullopt) = 0;
    virtual QCoro::Task<> update(DocumentIdentifier identifier, DeltaDocumentFields fields) = 0;
    virtual QCoro::Task<> deleteByIdentifier(DocumentIdentifier identifier) = 0;
    virtual QCoro::Task<> clear() = 0;
    // Empty bodies for every list and task that has none; the rows made.
    virtual QCoro::Task<std::vector<PersistedDeltaDocument>> createInitialDeltaDocuments() = 0;
    virtual kit::Stream<std::vector<DeltaDocumentsRepositoryEvent>> watchEvents() = 0;

    // Whether the store keeps a body's local changes appended to its row (appendChange).
    virtual bool keepsAppendedChanges() const { return false; }
    // Stores `change`, composed onto the body behind its change in flight, as a change appended
    // to the body's row, so that a key typed into a long body costs what the key costs: read
    // back, the row has it composed onto its contents and its queued changes, and `origins` added
    // to those of the queued changes (composeAppendedChange). A whole write of the row (insert,
    // or an update of its contents) takes its appended changes out: it must hold them. Fails
    // where the store keeps none.
    virtual QCoro::Task<> appendChange(DocumentIdentifier identifier, kit::Delta change, std::vector<QString> origins);
    // Tells `listener` of each body whose write a transaction took back when it rolled back
    // (one the write joined, say a catch-up's): a store that keeps appended changes says so, as
    // a change appended later would be composed onto a row the store no longer holds. Every
    // listener given is told.
    virtual void onRolledBackWrites(std::function<void(const DocumentIdentifier&)> listener) { (void)listener; }
};

// A stored row with one appended change read back onto it (DeltaDocumentsRepository::appendChange):
// the change composed onto its contents and its queued changes (the change itself when none are
// queued), the origins not among the queued changes' yet added after them in their order.
void composeAppendedChange(PersistedDeltaDocument& row, const kit::Delta& change, const std::vector<QString>& origins);

// Over the local database (server engine only); every write is one transaction.
class ZynDatabaseDeltaDocumentsRepository final : public DeltaDocumentsRepository {
public:
    explicit ZynDatabaseDeltaDocumentsRepository(ZynDatabase* database) : database_(database) {}

    kit::Stream<std::optional<PersistedDeltaDocument>> watch(DocumentIdentifier identifier) override;
    QCoro::Task<std::optional<PersistedDeltaDocument>> get(DocumentIdentifier identifier) override;
    QCoro::Task<std::vector<PersistedDeltaDocument>> getAll() override;
    QCoro::Task<QStringList> getDeltaDocumentIds() override;
    QCoro::Task<std::optional<DateTime>> getLatestUpdatedTimestamp() override;
    QCoro::Task<QStringList> getSublistIdsByDocumentParentId(QString parentId) override;
    QCoro::Task<std::vector<std::pair<QString, QStringList>>> getSublistIdsByDocumentIds() override;
    kit::Stream<BulkTaskData<PersistedDeltaDocument>> watchTaskDeltaDocumentsByTaskIds(QStringList taskIds) override;
    QCoro::Task<> insert(DocumentIdentifier identifier, kit::Delta contents, std::optional<DateTime> lastUpdated, std::int64_t version,
                         std::optional<kit::Delta> changesBeingCurrentlyPushed = std::nullopt,
                         std::optional<kit::Delta> queuedChanges = std::nullopt,
                         std::optional<std::vector<QString>> queuedChangesOrigins = std::nullopt) override;
    QCoro::Task<> update(DocumentIdentifier identifier, DeltaDocumentFields fields) override;
    QCoro::Task<> deleteByIdentifier(DocumentIdentifier identifier) override;
    QCoro::Task<> clear() override;
    QCoro::Task<std::vector<PersistedDeltaDocument>> createInitialDeltaDocuments() override;
    // Fails at once: events exist only in the wrapper that announces them.
    kit::Stream<std::vector<DeltaDocumentsRepositoryEvent>> watchEvents() override;
    bool keepsAppendedChanges() const override { return true; }
    QCoro::Task<> appendChange(DocumentIdentifier identifier, kit::Delta change, std::vector<QString> origins) override;
    void onRolledBackWrites(std::function<void(const DocumentIdentifier&)> listener) override { rolledBack_.push_back(std::move(listener)); }

private:
    void replaceSublistLinks(const QString& listId, const QStringList& sublistIds);
    void removeAppendedChanges(const DocumentIdentifier& identifier);
    // Inside a write's transaction: its rollback is told to the listener.
    void tellRollbackOf(const DocumentIdentifier& identifier);

    std::vector<std::function<void(const DocumentIdentifier&)>> rolledBack_;

    ZynDatabase* database_;
};

// The identifier of a stored row: "document" or "task"; any other type is an argument error
// named "type" ("Unsupported type").
DocumentIdentifier identifierOfRow(const QString& parentType, const QString& parentId);

}  // namespace quillane
