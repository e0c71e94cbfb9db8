// The database form's row and link writes and its one-row reads.
#include "ui/quillane/business_logic/document/repositories/documents_repository.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"

namespace quillane {

namespace {

namespace q = queries;
using q::QueryKind;

// This statement and the four after it each bind the document id as ?1 and name the table they
// change in the last field. removeDocumentRow runs them as one group, so they must all accept that
// single parameter.
constexpr q::NamedQuery deleteAttachmentLinksOfDocument{"deleteAttachmentLinksOfDocument",
                                                        "DELETE FROM documents_attachments WHERE document_id = ?1", nullptr, 0,
                                                        QueryKind::remove, "documents_attachments"};
constexpr q::NamedQuery deleteSubscribersOfDocument{"deleteSubscribersOfDocument", "DELETE FROM documents_subscribers WHERE document_id = ?1",
                                                    nullptr, 0, QueryKind::remove, "documents_subscribers"};
constexpr q::NamedQuery deleteTeamsOfDocument{"deleteTeamsOfDocument", "DELETE FROM documents_teams WHERE document_id = ?1", nullptr, 0,
                                              QueryKind::remove, "documents_teams"};
constexpr q::NamedQuery deleteTaskLinksOfDocument{"deleteTaskLinksOfDocument", "DELETE FROM documents_tasks WHERE document_id = ?1", nullptr,
                                                  0, QueryKind::remove, "documents_tasks"};
constexpr q::NamedQuery deleteDocumentRow{"deleteDocumentRow", "DELETE FROM documents WHERE id = ?1", nullptr, 0, QueryKind::remove,
                                          "documents"};

// Carries the three states of a column value into an update. Not present leaves the column out, so
// the stored value stays; present but empty writes NULL; present with a value writes the converted
// value. The converter is therefore never called without a value.
template <class T, class F>
void setColumn(Companion& companion, const QString& column, const ColumnValue<T>& value, F toSql) {
    if (!value.isPresent()) return;
    companion.set(column, value.value() ? kit::SqlValue(toSql(*value.value())) : kit::sqlNull());
}

kit::SqlValue sqlTime(const DateTime& value) { return converters::dateTimeToSql(value); }

struct LinkQueries {
    const q::NamedQuery* add;
    const q::NamedQuery* remove;
};

// The subscriber case leaves the switch and reaches the last return, so the function returns a
// pair on every path.
LinkQueries linkQueries(DocumentLinkKind kind) {
    switch (kind) {
        case DocumentLinkKind::task:
            return {&q::addTaskToDocument, &q::removeTaskFromDocument};
        case DocumentLinkKind::sublist:
            return {&q::addSublistToDocument, &q::removeSublistFromDocument};
        case DocumentLinkKind::attachment:
            return {&q::addAttachmentToDocument, &q::removeAttachmentFromDocument};
        case DocumentLinkKind::team:
            return {&q::addTeamToDocument, &q::removeTeamFromDocument};
        case DocumentLinkKind::subscriber:
            break;
    }
    return {&q::addSubscriberToDocument, &q::removeSubscriberFromDocument};
}

}  // namespace

QString documentLinkOperationName(DocumentLinkKind kind, bool adding) {
    // The array is indexed by the enum's numeric value, so its order must follow the order in
    // which DocumentLinkKind declares its members. For sublist with adding true, the result is
    // "addSublistToDocument".
    static const char* const kItems[] = {"Task", "Sublist", "Attachment", "Team", "Subscriber"};
    return QString::fromLatin1(adding ? "add%1ToDocument" : "remove%1FromDocument").arg(QLatin1String(kItems[int(kind)]));
}

QCoro::Task<std::optional<Document>> ZynDatabaseDocumentsRepository::getDocumentById(QString id) {
    const auto row = database_->selectOneOrNone(q::documentById, {id});
    if (!row) co_return std::nullopt;
    co_return Document::fromRow(*row);
}

// The integer is read without a null check, relying on the query to leave out documents that have
// no sequence id.
QCoro::Task<std::vector<EventReference>> ZynDatabaseDocumentsRepository::getAllDocumentsReferences() {
    std::vector<EventReference> references;
    for (const auto& row : database_->select(q::documentIdsAndNonNullSequenceIds)) {
        references.push_back({row.text(QStringLiteral("id")), row.integer(QStringLiteral("sequence_id"))});
    }
    co_return references;
}

// Writes the document as a whole row and replaces an existing one, whereas writeUpdate touches
// only chosen columns. The lambda captures by reference, which works because the document lives in
// the coroutine until the awaited call ends.
QCoro::Task<> ZynDatabaseDocumentsRepository::upsertDocument(Document document) {
    co_await database_->sql().locked(
        [&] { database_->insert(Companion::of(QStringLiteral("documents"), document.toColumns()), ZynDatabase::InsertMode::insertOrReplace); });
}

// Doesn't take the lock itself, so callers run it inside locked, as update and writeLink's callers
// do. Fields passed to setColumn can be cleared to NULL; emoji, owner, title and updatedAt can
// only be replaced or left alone.
void ZynDatabaseDocumentsRepository::writeUpdate(const QString& id, const DocumentRowUpdate& values) {
    auto changes = Companion::of(QStringLiteral("documents"));
    setColumn(changes, QStringLiteral("archived_at"), values.archivedAt, sqlTime);
    setColumn(changes, QStringLiteral("cover_image_id"), values.coverImageId, [](const QString& v) { return v; });
    setColumn(changes, QStringLiteral("deleted_at"), values.deletedAt, sqlTime);
    if (values.emoji) changes.set(QStringLiteral("emoji"), *values.emoji);
    setColumn(changes, QStringLiteral("is_seen"), values.isSeen, [](bool v) { return v; });
    // Owner id and type change together, so a row can't end up with a new id beside the old type.
    if (values.owner) {
        changes.set(QStringLiteral("owner_id"), values.owner->id);
        changes.set(QStringLiteral("owner_type"), converters::ownerTypeName(values.owner->type));
    }
    setColumn(changes, QStringLiteral("sequence_id"), values.sequenceId, [](std::int64_t v) { return v; });
    setColumn(changes, QStringLiteral("share_link_token"), values.shareLinkToken, [](const QString& v) { return v; });
    setColumn(changes, QStringLiteral("show_completed_tasks"), values.showCompletedTasks, [](bool v) { return v; });
    if (values.title) changes.set(QStringLiteral("title"), *values.title);
    if (values.updatedAt) changes.set(QStringLiteral("updated_at"), sqlTime(*values.updatedAt));
    // With no column set there is nothing to write, so the database isn't touched.
    if (changes.columnValues().empty()) return;
    database_->update(changes, {{QStringLiteral("id"), id}});
}

QCoro::Task<> ZynDatabaseDocumentsRepository::update(QString id, DocumentRowUpdate values) {
    co_await database_->sql().locked([&] { writeUpdate(id, values); });
}

QCoro::Task<> ZynDatabaseDocumentsRepository::changeDocumentDeletedAt(QString documentId, std::optional<DateTime> deletedAt) {
    DocumentRowUpdate values;
    // A missing time clears deleted_at and so restores the document. It has to be passed as an
    // explicit empty value, because setColumn skips a field that isn't present and the old
    // deletion time would stay.
    values.deletedAt = deletedAt ? ColumnValue<DateTime>(*deletedAt) : ColumnValue<DateTime>::empty();
    co_await update(std::move(documentId), std::move(values));
}

// Link rows go first and the document row last, so these links never point to a document that is
// already gone. The caller must hold the lock.
void ZynDatabaseDocumentsRepository::removeDocumentRow(const QString& id) {
    for (const auto* query : {&deleteAttachmentLinksOfDocument, &deleteSubscribersOfDocument, &deleteTeamsOfDocument,
                              &deleteTaskLinksOfDocument, &deleteDocumentRow}) {
        database_->write(*query, {id});
    }
}

QCoro::Task<> ZynDatabaseDocumentsRepository::deleteDocument(QString id) {
    co_await database_->sql().locked([&] { removeDocumentRow(id); });
}

// Stamps the document before it changes the link, so even a removal that keeps the link row
// updates the document. Expects to run under the lock.
void ZynDatabaseDocumentsRepository::writeLink(DocumentLinkKind kind, const DocumentLinkChange& change, bool adding) {
    DocumentRowUpdate stamp;
    // Without a sequence id the field stays unset, and the stored one is kept.
    if (change.sequenceId) stamp.sequenceId = *change.sequenceId;
    stamp.updatedAt = change.updatedAt;
    writeUpdate(change.documentId, stamp);
    const auto queries = linkQueries(kind);
    // Team and subscriber links also record who invited and when, so their add queries bind four
    // values instead of two.
    const bool sharing = kind == DocumentLinkKind::team || kind == DocumentLinkKind::subscriber;
    if (adding) {
        if (sharing) {
            database_->write(*queries.add, {change.documentId, change.itemId, change.inviterId, sqlTime(change.invitedAt)});
        } else {
            database_->write(*queries.add, {change.documentId, change.itemId});
        }
        return;
    }
    // Removing a task or sublist deletes the link only when removeRelationLocally is set;
    // otherwise only the document's stamp changes. For example, a task with the flag false keeps
    // its row, while an attachment with the flag false still loses it.
    const bool keepsRelation = (kind == DocumentLinkKind::task || kind == DocumentLinkKind::sublist) && !change.removeRelationLocally;
    if (!keepsRelation) database_->write(*queries.remove, {change.documentId, change.itemId});
}

// The stamp and the link are written in one locked section, so other work that takes this lock
// can't run between them.
QCoro::Task<> ZynDatabaseDocumentsRepository::addLink(DocumentLinkKind kind, DocumentLinkChange change) {
    co_await database_->sql().locked([&] { writeLink(kind, change, true); });
}

QCoro::Task<> ZynDatabaseDocumentsRepository::removeLink(DocumentLinkKind kind, DocumentLinkChange change) {
    co_await database_->sql().locked([&] { writeLink(kind, change, false); });
}

}  // namespace quillane
