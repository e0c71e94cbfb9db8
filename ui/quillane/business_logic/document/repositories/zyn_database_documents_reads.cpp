// The database form's reads and watches of lists, their tasks, sublists, attachments and
// subscribers.
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"

namespace quillane {

namespace {

namespace q = queries;
using Rows = std::vector<kit::SqlRow>;

// Reads one column from the rows into a list, keeping row order and duplicates. The result can be
// shorter than the rows: task_id values "a", null, "b" give {"a", "b"}. No rows, or only null
// values, give an empty list, so a caller can't tell those two cases apart.
QStringList textsOf(const Rows& rows, const QString& column) {
    QStringList texts;
    for (const auto& row : rows) {
        // A left join can bring a row whose id is absent; such rows are dropped.
        if (auto text = row.textOrNull(column)) texts << *text;
    }
    return texts;
}

// Maps each row to a document in row order. It takes the rows alone, so the watches below can pass
// it by name as their mapper.
std::vector<Document> documentsOf(const Rows& rows) {
    std::vector<Document> documents;
    documents.reserve(rows.size());
    for (const auto& row : rows) documents.push_back(Document::fromRow(row));
    return documents;
}

// Builds the shareable model from the columns that both shareable queries return. The owner comes
// from the caller because one query carries it in the row while the other implies it by its team
// parameter. A null emoji becomes an empty string, so later code sees no difference between the
// two, and is_shared counts as true only when it is exactly 1.
ShareableDocumentModel shareableOf(const kit::SqlRow& row, Owner owner) {
    return {row.text(QStringLiteral("id")),
            row.text(QStringLiteral("author_id")),
            row.text(QStringLiteral("title")),
            row.textOrNull(QStringLiteral("emoji")).value_or(QString()),
            row.integer(QStringLiteral("is_shared")) == 1,
            std::move(owner)};
}

// Turns the parent lookup into an optional id: no row gives nullopt, one row gives its id, and two
// or more throw. The one-time read and the watch both use it, so they hold to the same rule that a
// sublist has at most one parent document.
std::optional<QString> parentIdOf(const Rows& rows) {
    if (rows.size() > 1) {
        throw kit::StateError(QStringLiteral("listParentDocumentsBySublistId: expected at most one row, got %1").arg(rows.size()));
    }
    if (rows.empty()) return std::nullopt;
    return rows.front().text(QStringLiteral("id"));
}

// Takes the first row and ignores further ones, unlike parentIdOf, which treats a second row as an
// error. No row gives nullopt.
std::optional<ZynAttachment> attachmentOf(const Rows& rows) {
    if (rows.empty()) return std::nullopt;
    return ZynAttachment::fromRow(rows.front());
}

}  // namespace

// A document that isn't found arrives as nullopt in the stream rather than as an error, so
// listeners must handle the empty value, also after they have already received a document.
kit::Stream<std::optional<Document>> ZynDatabaseDocumentsRepository::watchDocumentById(QString id) {
    return database_
        ->watch<std::optional<Document>>(q::documentById, {id}, {},
                                         [](const Rows& rows) -> std::optional<Document> {
                                             if (rows.empty()) return std::nullopt;
                                             return Document::fromRow(rows.front());
                                         })
        .stream();
}

kit::Stream<std::vector<Document>> ZynDatabaseDocumentsRepository::watchDocumentsByIds(QStringList ids) {
    // With no ids there is nothing to look up, so the caller gets a stream made from an empty
    // vector and no database watch is set up.
    if (ids.isEmpty()) return kit::Stream<std::vector<Document>>::value({});
    // The ids travel as list parameters, the third argument, which the other watches leave empty.
    // Each id becomes one entry, with duplicates passed on unchanged. The documents come back in
    // the order of the query's rows, and nothing here sorts them to match the order of ids.
    kit::SqlParams list;
    for (const auto& id : ids) list.emplace_back(id);
    return database_->watch<std::vector<Document>>(q::documentsByIds, {}, list, documentsOf).stream();
}

kit::Stream<std::vector<Document>> ZynDatabaseDocumentsRepository::watchAllDocuments() {
    return database_->watch<std::vector<Document>>(q::allNonDeletedDocuments, {}, {}, documentsOf).stream();
}

kit::Stream<std::vector<ShareableDocumentModel>> ZynDatabaseDocumentsRepository::watchAllShareableDocuments() {
    return database_
        ->watch<std::vector<ShareableDocumentModel>>(q::allShareableDocuments, {}, {},
                                                     [](const Rows& rows) {
                                                         std::vector<ShareableDocumentModel> documents;
                                                         for (const auto& row : rows) {
                                                             // Documents in this list can have different owners,
                                                             // so the owner is read from each row, with the
                                                             // stored type name converted to the enum.
                                                             Owner owner{row.text(QStringLiteral("owner_id")),
                                                                         converters::ownerTypeFromName(row.text(QStringLiteral("owner_type")))};
                                                             documents.push_back(shareableOf(row, std::move(owner)));
                                                         }
                                                         return documents;
                                                     })
        .stream();
}

// Each row gets the same owner, the requested team, so the query need not return owner columns.
// The mapper holds its own copy of teamId because it can run after this method has returned, when
// the parameter is gone.
kit::Stream<std::vector<ShareableDocumentModel>> ZynDatabaseDocumentsRepository::watchDocumentsOwnedByTeam(QString teamId) {
    return database_
        ->watch<std::vector<ShareableDocumentModel>>(q::documentsOwnedByTeam, {teamId}, {},
                                                     [teamId](const Rows& rows) {
                                                         std::vector<ShareableDocumentModel> documents;
                                                         for (const auto& row : rows) documents.push_back(shareableOf(row, {teamId, OwnerType::team}));
                                                         return documents;
                                                     })
        .stream();
}

// The count is read from the column called "_c0", so that name must match what the query returns.
// An empty result is reported as 0 rather than as an error.
kit::Stream<std::int64_t> ZynDatabaseDocumentsRepository::watchDocumentCountByAuthor(QString authorId) {
    return database_
        ->watch<std::int64_t>(q::documentCountByAuthor, {authorId}, {},
                              [](const Rows& rows) { return rows.empty() ? std::int64_t(0) : rows.front().integer(QStringLiteral("_c0")); })
        .stream();
}

QCoro::Task<QStringList> ZynDatabaseDocumentsRepository::getUndeletedTaskIdsByDocumentId(QString documentId) {
    co_return textsOf(database_->select(q::undeletedTaskIdsByDocumentId, {documentId}), QStringLiteral("task_id"));
}

// The method takes the time first, but the query binds the document id first, so the two must not
// be swapped back. The time goes through dateTimeToSql, the converter that the writes also use for
// deleted_at, which keeps the bound value in the same form as the stored one.
QCoro::Task<QStringList> ZynDatabaseDocumentsRepository::getDeletedTaskIdsByDocumentIdAndDeletedAt(DateTime deletedAt, QString documentId) {
    co_return textsOf(database_->select(q::deletedTaskIdsByDocumentIdAndDeletedAt, {documentId, converters::dateTimeToSql(deletedAt)}), QStringLiteral("task_id"));
}

// The ids pass through kit::distinct, so a query that runs again and gives an equal list doesn't
// notify listeners a second time. The comparison is on the mapped list, not on the raw rows.
kit::Stream<QStringList> ZynDatabaseDocumentsRepository::watchCompletedTaskIdsByParentDocumentId(QString documentId) {
    return kit::distinct(database_
                             ->watch<QStringList>(q::completedTaskIdsByParentDocumentId, {documentId}, {},
                                                  [](const Rows& rows) { return textsOf(rows, QStringLiteral("id")); })
                             .stream());
}

QCoro::Task<QStringList> ZynDatabaseDocumentsRepository::getUndeletedSublistIdsByDocumentId(QString documentId) {
    co_return textsOf(database_->select(q::undeletedSublistIdsByDocumentId, {documentId}), QStringLiteral("sublist_id"));
}

// Binds in the order document id, then time, the reverse of the method's parameters, just as the
// task version does.
QCoro::Task<QStringList> ZynDatabaseDocumentsRepository::getDeletedSublistIdsByDocumentIdAndDeletedAt(DateTime deletedAt, QString documentId) {
    co_return textsOf(database_->select(q::deletedSublistIdsByDocumentIdAndDeletedAt, {documentId, converters::dateTimeToSql(deletedAt)}),
                      QStringLiteral("sublist_id"));
}

kit::Stream<std::vector<Sublist>> ZynDatabaseDocumentsRepository::watchSublistsByDocumentId(QString documentId) {
    return database_
        ->watch<std::vector<Sublist>>(q::sublistsByDocumentId, {documentId}, {},
                                      [](const Rows& rows) {
                                          std::vector<Sublist> sublists;
                                          for (const auto& row : rows) {
                                              // Id and title are read as required text, while a
                                              // null emoji is turned into an empty string, as in
                                              // shareableOf.
                                              sublists.push_back({row.text(QStringLiteral("id")), row.text(QStringLiteral("title")),
                                                                  row.textOrNull(QStringLiteral("emoji")).value_or(QString())});
                                          }
                                          return sublists;
                                      })
        .stream();
}

// Throws a StateError through parentIdOf when the query finds more than one parent. A sublist
// without a parent gives nullopt.
QCoro::Task<std::optional<QString>> ZynDatabaseDocumentsRepository::getParentDocumentIdBySublistId(QString sublistId) {
    co_return parentIdOf(database_->select(q::listParentDocumentsBySublistId, {sublistId}));
}

// Runs the same query and mapper as the one-time read. Here the check for a second row happens
// each time the mapper runs, so a duplicate link added later is also caught.
kit::Stream<std::optional<QString>> ZynDatabaseDocumentsRepository::watchParentDocumentIdBySublistId(QString sublistId) {
    return database_->watch<std::optional<QString>>(q::listParentDocumentsBySublistId, {sublistId}, {}, parentIdOf).stream();
}

QCoro::Task<QStringList> ZynDatabaseDocumentsRepository::getUndeletedAttachmentIdsByDocumentId(QString documentId) {
    co_return textsOf(database_->select(q::undeletedAttachmentIdsByDocumentId, {documentId}), QStringLiteral("attachment_id"));
}

// Takes the deletion time first but binds it second, like the task and sublist versions, so the
// three stay interchangeable for callers that gather what was deleted at one moment.
QCoro::Task<QStringList> ZynDatabaseDocumentsRepository::getDeletedAttachmentIdsByDocumentIdAndDeletedAt(DateTime deletedAt, QString documentId) {
    co_return textsOf(database_->select(q::deletedAttachmentIdsByDocumentIdAndDeletedAt, {documentId, converters::dateTimeToSql(deletedAt)}),
                      QStringLiteral("attachment_id"));
}

// Distinct compares the whole list of attachments, so a change in one attachment or in their order
// counts as a new value.
kit::Stream<std::vector<ZynAttachment>> ZynDatabaseDocumentsRepository::watchAttachmentsByDocumentId(QString documentId) {
    return kit::distinct(database_
                             ->watch<std::vector<ZynAttachment>>(q::attachmentsByDocumentId, {documentId}, {},
                                                                 [](const Rows& rows) {
                                                                     std::vector<ZynAttachment> attachments;
                                                                     for (const auto& row : rows) attachments.push_back(ZynAttachment::fromRow(row));
                                                                     return attachments;
                                                                 })
                             .stream());
}

QCoro::Task<std::optional<ZynAttachment>> ZynDatabaseDocumentsRepository::getCoverImageByDocumentId(QString documentId) {
    co_return attachmentOf(database_->select(q::coverImageByDocumentId, {documentId}));
}

// Shares its query and mapper with getCoverImageByDocumentId, so both pick the same image. A
// document without a cover gives nullopt, and repeated equal results are dropped.
kit::Stream<std::optional<ZynAttachment>> ZynDatabaseDocumentsRepository::watchCoverImageByDocumentId(QString documentId) {
    return kit::distinct(database_->watch<std::optional<ZynAttachment>>(q::coverImageByDocumentId, {documentId}, {}, attachmentOf).stream());
}

kit::Stream<std::optional<DocumentMeeting>> ZynDatabaseDocumentsRepository::watchMeetingByDocumentId(QString documentId) {
    return kit::distinct(database_
                             ->watch<std::optional<DocumentMeeting>>(q::meetingByDocument, {documentId}, {},
                                                                     [](const Rows& rows) -> std::optional<DocumentMeeting> {
                                                                         // No row means the document has no meeting to show.
                                                                         // If the query returns several, the first one wins,
                                                                         // so its ordering decides which meeting is seen.
                                                                         if (rows.empty()) return std::nullopt;
                                                                         const auto& row = rows.front();
                                                                         DocumentMeeting meeting;
                                                                         meeting.id = row.text(QStringLiteral("id"));
                                                                         meeting.documentId = row.text(QStringLiteral("document_id"));
                                                                         meeting.startedAt = converters::dateTimeFromSql(row.text(QStringLiteral("started_at")));
                                                                         // The end time is set only when the column holds a
                                                                         // value. A meeting with a null finished_at keeps the
                                                                         // field's default, while started_at is required and
                                                                         // converted without a check.
                                                                         if (const auto finished = row.textOrNull(QStringLiteral("finished_at")))
                                                                             meeting.finishedAt = converters::dateTimeFromSql(*finished);
                                                                         return meeting;
                                                                     })
                             .stream());
}

kit::Stream<QStringList> ZynDatabaseDocumentsRepository::watchDocumentTeamSubscriberIds(QString documentId) {
    return database_
        ->watch<QStringList>(q::documentTeamSubscriberIds, {documentId}, {}, [](const Rows& rows) { return textsOf(rows, QStringLiteral("team_id")); })
        .stream();
}

// Uses the query for direct subscribers, while watchAllDocumentUserSubscriberIds uses a separate
// query for all of them. Both read user_id, so choosing the wrong method gives no error, only a
// different set of users.
kit::Stream<QStringList> ZynDatabaseDocumentsRepository::watchDocumentDirectUserSubscriberIds(QString documentId) {
    return database_
        ->watch<QStringList>(q::documentDirectUserSubscriberIds, {documentId}, {},
                             [](const Rows& rows) { return textsOf(rows, QStringLiteral("user_id")); })
        .stream();
}

// One-time counterpart of the watch above, with the same query and column, so both return the same
// ids for the same data.
QCoro::Task<QStringList> ZynDatabaseDocumentsRepository::getDocumentDirectUserSubscriberIds(QString documentId) {
    co_return textsOf(database_->select(q::documentDirectUserSubscriberIds, {documentId}), QStringLiteral("user_id"));
}

// Nothing here merges duplicates: if the query returns a user twice, the list holds that id twice.
kit::Stream<QStringList> ZynDatabaseDocumentsRepository::watchAllDocumentUserSubscriberIds(QString documentId) {
    return database_
        ->watch<QStringList>(q::documentAllUserSubscriberIds, {documentId}, {}, [](const Rows& rows) { return textsOf(rows, QStringLiteral("user_id")); })
        .stream();
}

}  // namespace quillane
