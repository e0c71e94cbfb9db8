#pragma once

#include "ui/quillane/business_logic/document/event_sourcing/documents_event_handler.h"

#include <QHash>
#include <QSet>

#include <memory>
#include <vector>

namespace quillane {

class ZynDatabase;

// The writes of one list of list events held in memory while a first sync applies them, then
// written in one transaction: every list row once in its final state, then the link rows.
// Reads, watches and deletions are refused ("<name> is not supported for batched repository").
class BatchedDocumentsRepository final : public DocumentsRepository {
public:
    explicit BatchedDocumentsRepository(ZynDatabase* database) : database_(database) {}

    QCoro::Task<std::optional<Document>> getDocumentById(QString id) override;
    QCoro::Task<std::vector<EventReference>> getAllDocumentsReferences() override;
    QCoro::Task<> upsertDocument(Document document) override;
    // Fails with kit::StateError "Document <id> not found (sequenceId: <seq or null>)" when the
    // list is not held and the batch does not create it; so does every link operation, through
    // its stamp. A list the batch creates but does not hold at that point is left alone.
    QCoro::Task<> update(QString id, DocumentRowUpdate values) override;
    QCoro::Task<> changeDocumentDeletedAt(QString documentId, std::optional<DateTime> deletedAt) override;
    QCoro::Task<> deleteDocument(QString id) override;
    QCoro::Task<> addLink(DocumentLinkKind kind, DocumentLinkChange change) override;
    QCoro::Task<> removeLink(DocumentLinkKind kind, DocumentLinkChange change) override;
    QCoro::Task<QStringList> getDocumentIdsThatContainTask(QString taskId) override;
    QCoro::Task<bool> isDocumentInsideDocument(QString documentId, QString outerId) override;
    kit::Stream<BulkTaskData<std::vector<TaskParentModel>>> watchParentDocumentsBySubtaskIds(QStringList subtaskIds) override;
    kit::Stream<std::vector<TaskParentModel>> watchParentDocumentsBySubtaskId(QString subtaskId) override;
    QUILLANE_DOCUMENTS_READS(QUILLANE_DECLARE_READ_OVERRIDE)

    // Drops the held row of the list and its pending links: a list created and deleted for good
    // in one batch is not written back by the commit.
    void forget(const QString& documentId);
    // One transaction: the held rows with a plain insert (a row the table has fails the whole
    // batch), attachment and sublist links insert-or-ignore, subscriber, task and team links
    // insert-or-replace.
    QCoro::Task<> commit();

    // The lists whose created event is part of the batch. The server keeps a list's events in
    // the order it took them, so a share sent at once can come before the creation still queued
    // on the sharing device. Such an event, or one after the list's deletion for good, changes
    // no held row, as the database form changes no missing row, while its link still waits for
    // the commit: the batch then ends as the plain handler would.
    void setCreatedInBatch(QSet<QString> ids) { createdInBatch_ = std::move(ids); }

    std::size_t heldDocumentCount() const { return order_.size(); }
    // Room for `events` events' links, which each event adds at most one of.
    void reserveLinks(std::size_t events) { links_.reserve(links_.size() + events); }

private:
    struct PendingLink {
        DocumentLinkKind kind;
        QString documentId;
        QString itemId;
        QString inviterId;
        DateTime invitedAt;
    };
    void apply(const QString& id, const DocumentRowUpdate& values);
    // The link operations' stamp: updatedAt, and the sequence id when given.
    void stamp(const DocumentLinkChange& change);

    ZynDatabase* database_;
    QStringList order_;
    QHash<QString, Document> held_;
    std::vector<PendingLink> links_;
    QSet<QString> createdInBatch_;
};

// The first sync's handler: the plain handler over a fresh batched repository, then one commit.
class BatchedDocumentEventHandler final : public BatchedEventHandler<DocumentEvent> {
public:
    BatchedDocumentEventHandler(std::shared_ptr<DocumentsEventHandler> handler, std::shared_ptr<BatchedDocumentsRepository> repository)
        : handler_(std::move(handler)), repository_(std::move(repository)) {}
    QCoro::Task<> call(const std::vector<DocumentEvent>& events) override;

private:
    std::shared_ptr<DocumentsEventHandler> handler_;
    std::shared_ptr<BatchedDocumentsRepository> repository_;
};

// Makes a batched handler only while the documents table has no row.
class BatchedDocumentEventHandlerFactory {
public:
    BatchedDocumentEventHandlerFactory(ZynDatabase* database, std::shared_ptr<ResourceDeleter> deleter,
                                       std::shared_ptr<AccountRepository> account, std::shared_ptr<MeetingsRepository> meetings,
                                       std::shared_ptr<UpdateDeleter> updates)
        : database_(database),
          deleter_(std::move(deleter)),
          account_(std::move(account)),
          meetings_(std::move(meetings)),
          updates_(std::move(updates)) {}
    QCoro::Task<std::shared_ptr<BatchedEventHandler<DocumentEvent>>> create() const;

private:
    ZynDatabase* database_;
    std::shared_ptr<ResourceDeleter> deleter_;
    std::shared_ptr<AccountRepository> account_;
    std::shared_ptr<MeetingsRepository> meetings_;
    std::shared_ptr<UpdateDeleter> updates_;
};

}  // namespace quillane
