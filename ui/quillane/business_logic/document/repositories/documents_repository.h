#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/attachments/zyn_attachment.h"
#include "ui/quillane/business_logic/document/models/document_values.h"
#include "ui/quillane/business_logic/event_sourcing/event_reference.h"
#include "ui/quillane/business_logic/event_sourcing/owner.h"
#include "ui/quillane/database/column_value.h"
#include "ui/quillane/database/document.h"
#include "ui/zyn_utils/utc_date_time.h"
#include "ui/quillane/business_logic/tasks/models/bulk_task_data.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/ipc/client_method_channel.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillane {

class ZynDatabase;

// The column values of a partial update of a list's row: each is absent (the column stays),
// or present with a value (none clears an optional column). A present owner writes both the
// owner's id and type.
struct DocumentRowUpdate {
    ColumnValue<DateTime> archivedAt;
    ColumnValue<QString> coverImageId;
    ColumnValue<DateTime> deletedAt;
    std::optional<QString> emoji;
    ColumnValue<bool> isSeen;
    std::optional<Owner> owner;
    ColumnValue<std::int64_t> sequenceId;
    ColumnValue<QString> shareLinkToken;
    ColumnValue<bool> showCompletedTasks;
    std::optional<QString> title;
    std::optional<DateTime> updatedAt;
};

// The five things a list links to.
enum class DocumentLinkKind { task, sublist, attachment, team, subscriber };
// "addTaskToDocument", "removeSubscriberFromDocument", ...
QString documentLinkOperationName(DocumentLinkKind kind, bool adding);

// One link change: the list is stamped with updatedAt (and the sequence id when given), then
// the link to `itemId` (the task, sublist, attachment, team or user) is written or removed. A
// task or sublist removal with removeRelationLocally false only stamps. Teams and subscribers
// carry who invited them and when.
// The meeting recorded into a list: when it started and, once over, when it finished.
struct DocumentMeeting {
    QString id;
    QString documentId;
    DateTime startedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    std::optional<DateTime> finishedAt;
    bool operator==(const DocumentMeeting&) const = default;
};

struct DocumentLinkChange {
    QString documentId;
    QString itemId;
    std::optional<std::int64_t> sequenceId;
    DateTime updatedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
    bool removeRelationLocally = true;
    QString inviterId;
    DateTime invitedAt = zyn::UtcDateTime::fromMicrosecondsSinceEpoch(0);
};

// The reads and watches every form has, as X(result, name, (parameters)). "Live" is neither
// deleted nor archived. Instants are compared as their stored text: a deletion instant matches
// only the very same millisecond. Watches deliver the current result, then a new one after
// writes to the tables their query reads; the completed task ids, the attachments, the cover
// image and the meeting drop results equal to the one before. The parent of a sublist fails when two live lists
// hold it.
#define QUILLANE_DOCUMENTS_READS(X)                                                                                 \
    X(kit::Stream<std::optional<Document>>, watchDocumentById, (QString id))                                        \
    X(kit::Stream<std::vector<Document>>, watchDocumentsByIds, (QStringList ids))                                   \
    X(kit::Stream<std::vector<Document>>, watchAllDocuments, ())                                                    \
    X(kit::Stream<std::vector<ShareableDocumentModel>>, watchAllShareableDocuments, ())                             \
    X(kit::Stream<std::vector<ShareableDocumentModel>>, watchDocumentsOwnedByTeam, (QString teamId))                \
    X(kit::Stream<std::int64_t>, watchDocumentCountByAuthor, (QString authorId))                                    \
    X(QCoro::Task<QStringList>, getUndeletedTaskIdsByDocumentId, (QString documentId))                              \
    X(QCoro::Task<QStringList>, getDeletedTaskIdsByDocumentIdAndDeletedAt, (DateTime deletedAt, QString documentId))  \
    X(kit::Stream<QStringList>, watchCompletedTaskIdsByParentDocumentId, (QString documentId))                      \
    X(QCoro::Task<QStringList>, getUndeletedSublistIdsByDocumentId, (QString documentId))                           \
    X(QCoro::Task<QStringList>, getDeletedSublistIdsByDocumentIdAndDeletedAt, (DateTime deletedAt, QString documentId)) \
    X(kit::Stream<std::vector<Sublist>>, watchSublistsByDocumentId, (QString documentId))                           \
    X(QCoro::Task<std::optional<QString>>, getParentDocumentIdBySublistId, (QString sublistId))                     \
    X(kit::Stream<std::optional<QString>>, watchParentDocumentIdBySublistId, (QString sublistId))                   \
    X(QCoro::Task<QStringList>, getUndeletedAttachmentIdsByDocumentId, (QString documentId))                        \
    X(QCoro::Task<QStringList>, getDeletedAttachmentIdsByDocumentIdAndDeletedAt, (DateTime deletedAt, QString documentId)) \
    X(kit::Stream<std::vector<ZynAttachment>>, watchAttachmentsByDocumentId, (QString documentId))                  \
    X(QCoro::Task<std::optional<ZynAttachment>>, getCoverImageByDocumentId, (QString documentId))                   \
    X(kit::Stream<std::optional<ZynAttachment>>, watchCoverImageByDocumentId, (QString documentId))                 \
    X(kit::Stream<QStringList>, watchDocumentTeamSubscriberIds, (QString documentId))                               \
    X(kit::Stream<QStringList>, watchDocumentDirectUserSubscriberIds, (QString documentId))                         \
    X(kit::Stream<QStringList>, watchAllDocumentUserSubscriberIds, (QString documentId))                         \
    X(kit::Stream<std::optional<DocumentMeeting>>, watchMeetingByDocumentId, (QString documentId))

#define QUILLANE_DECLARE_READ_OVERRIDE(R, name, args) R name args override;

// The lists and their five link tables.
class DocumentsRepository {
public:
    virtual ~DocumentsRepository() = default;

    // The row of that id whatever its state; none when there is no row.
    virtual QCoro::Task<std::optional<Document>> getDocumentById(QString id) = 0;
    // {id, sequence id} of every row that has a sequence id.
    virtual QCoro::Task<std::vector<EventReference>> getAllDocumentsReferences() = 0;
    // Inserts the row, replacing a row of the same id.
    virtual QCoro::Task<> upsertDocument(Document document) = 0;
    // Writes the present values on the row of that id; no such row changes nothing.
    virtual QCoro::Task<> update(QString id, DocumentRowUpdate values) = 0;
    // Sets or clears deletedAt only.
    virtual QCoro::Task<> changeDocumentDeletedAt(QString documentId, std::optional<DateTime> deletedAt) = 0;
    // The row and its attachment, subscriber, team and task links, in one transaction; sublist
    // links stay in both directions.
    virtual QCoro::Task<> deleteDocument(QString id) = 0;
    // Stamp, then link, in one transaction (see DocumentLinkChange).
    virtual QCoro::Task<> addLink(DocumentLinkKind kind, DocumentLinkChange change) = 0;
    virtual QCoro::Task<> removeLink(DocumentLinkKind kind, DocumentLinkChange change) = 0;

    // The ids of the live (neither deleted nor archived) lists linked to the task.
    virtual QCoro::Task<QStringList> getDocumentIdsThatContainTask(QString taskId) = 0;
    // Whether `documentId` is `outerId` or a sublist of it at any depth, through every list that
    // holds it (a list may be held in several) and whatever their state; a stored cycle ends the
    // walk, which visits each list once.
    virtual QCoro::Task<bool> isDocumentInsideDocument(QString documentId, QString outerId) = 0;
    // An entry for every task linked to a live list, each list as a document parent.
    virtual kit::Stream<BulkTaskData<std::vector<TaskParentModel>>> watchParentDocumentsBySubtaskIds(QStringList subtaskIds) = 0;
    virtual kit::Stream<std::vector<TaskParentModel>> watchParentDocumentsBySubtaskId(QString subtaskId) = 0;

    // Reads and watches, listed once in QUILLANE_DOCUMENTS_READS below.
#define QUILLANE_DECLARE_PURE_READ(R, name, args) virtual R name args = 0;
    QUILLANE_DOCUMENTS_READS(QUILLANE_DECLARE_PURE_READ)
#undef QUILLANE_DECLARE_PURE_READ
};

class ZynDatabaseDocumentsRepository final : public DocumentsRepository {
public:
    explicit ZynDatabaseDocumentsRepository(ZynDatabase* database) : database_(database) {}
    QCoro::Task<std::optional<Document>> getDocumentById(QString id) override;
    QCoro::Task<std::vector<EventReference>> getAllDocumentsReferences() override;
    QCoro::Task<> upsertDocument(Document document) override;
    QCoro::Task<> update(QString id, DocumentRowUpdate values) override;
    QCoro::Task<> changeDocumentDeletedAt(QString documentId, std::optional<DateTime> deletedAt) override;
    QCoro::Task<> deleteDocument(QString id) override;
    QCoro::Task<> addLink(DocumentLinkKind kind, DocumentLinkChange change) override;
    QCoro::Task<> removeLink(DocumentLinkKind kind, DocumentLinkChange change) override;

    // Synchronous forms, for writes that must run inside the caller's transaction.
    void writeUpdate(const QString& id, const DocumentRowUpdate& values);
    void writeLink(DocumentLinkKind kind, const DocumentLinkChange& change, bool adding);
    void removeDocumentRow(const QString& id);
    QCoro::Task<QStringList> getDocumentIdsThatContainTask(QString taskId) override;
    QCoro::Task<bool> isDocumentInsideDocument(QString documentId, QString outerId) override;
    kit::Stream<BulkTaskData<std::vector<TaskParentModel>>> watchParentDocumentsBySubtaskIds(QStringList subtaskIds) override;
    kit::Stream<std::vector<TaskParentModel>> watchParentDocumentsBySubtaskId(QString subtaskId) override;
    QUILLANE_DOCUMENTS_READS(QUILLANE_DECLARE_READ_OVERRIDE)
    // The one-shot read of the direct subscribers; neither the batched form nor the proxy has it.
    QCoro::Task<QStringList> getDocumentDirectUserSubscriberIds(QString documentId);

private:
    ZynDatabase* database_;
};

inline const QString kDocumentsRepositoryChannel = QStringLiteral("DocumentsRepository");

// A window's lists: every read and watch, the upsert, the deletion instant, the deletion and
// the two attachment links cross to the server engine. The partial update, the other link
// operations, the nesting check and the event references stay there: they fail here with "<name>() is not
// supported over IPC", unsent.
class IpcDocumentsRepository final : public DocumentsRepository {
public:
    explicit IpcDocumentsRepository(EngineContext& context);
    QCoro::Task<std::optional<Document>> getDocumentById(QString id) override;
    QCoro::Task<std::vector<EventReference>> getAllDocumentsReferences() override;
    QCoro::Task<> upsertDocument(Document document) override;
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

private:
    std::shared_ptr<ClientMethodChannel> channel_;
};

class IpcStreamChannelHandler;

// Serves the server engine's lists repository on "DocumentsRepository": the proxy's calls and
// watch streams, one repository stream per client stream. Method calls it does not serve are
// answered with null (an older helper answers a newer window so); a stream it does not serve starts nothing.
class IpcDocumentsRepositoryHandler {
public:
    using RepositoryGetter = std::function<std::shared_ptr<DocumentsRepository>()>;
    // The repository is taken from getter at every call, as the container hands it out.
    IpcDocumentsRepositoryHandler(EngineContext& context, RepositoryGetter getter);
    ~IpcDocumentsRepositoryHandler();
    IpcDocumentsRepositoryHandler(const IpcDocumentsRepositoryHandler&) = delete;
    IpcDocumentsRepositoryHandler& operator=(const IpcDocumentsRepositoryHandler&) = delete;

private:
    std::unique_ptr<IpcStreamChannelHandler> channel_;
};

}  // namespace quillane
