/*
 * Gathers the documents and links produced by a batch of events in memory and writes them to the
 * database once the last event has been handled. The factory hands out a handler only while the
 * store has no documents; that handler runs the events one by one through DocumentsEventHandler,
 * whose writes land in the shared repository's held_, order_ and links_. The reads and deletions
 * defined here as refusals throw instead of answering from a half-built batch. A permanent
 * deletion does not wait for the commit: it drops the batch's rows and goes on to the wrapped
 * deleter at once.
 */
#include "ui/quillane/business_logic/document/event_sourcing/batched_document_event_handler.h"

#include "kit/async/operation_errors.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"

#include <QMultiHash>
#include <QSet>
#include <QStringList>

namespace quillane {

namespace {

using Mode = ZynDatabase::InsertMode;

// Being noreturn, it can be the whole body of a function that returns a value, as in the two
// stream watchers below.
[[noreturn]] void refused(const char* operation) {
    throw kit::UnsupportedError(QString::fromLatin1(operation) + QStringLiteral(" is not supported for batched repository"));
}

struct LinkTable {
    const char* table;
    const char* itemColumn;
    Mode mode;
};

// The mode decides which of two links with the same key survives: insertOrReplace keeps the later
// one, insertOrIgnore the earlier. The subscriber case leaves the switch so that the function ends
// in a return on every path.
LinkTable linkTable(DocumentLinkKind kind) {
    switch (kind) {
        case DocumentLinkKind::task:
            return {"documents_tasks", "task_id", Mode::insertOrReplace};
        case DocumentLinkKind::sublist:
            return {"documents_sublists", "sublist_id", Mode::insertOrIgnore};
        case DocumentLinkKind::attachment:
            return {"documents_attachments", "attachment_id", Mode::insertOrIgnore};
        case DocumentLinkKind::team:
            return {"documents_teams", "team_id", Mode::insertOrReplace};
        case DocumentLinkKind::subscriber:
            break;
    }
    return {"documents_subscribers", "user_id", Mode::insertOrReplace};
}

// A permanent deletion inside a batch: the batch's own rows of the list go first, so the commit
// does not write the list back, then the list goes from the store as everywhere else.
class BatchForgettingDeleter final : public ResourceDeleter {
public:
    BatchForgettingDeleter(std::shared_ptr<ResourceDeleter> deleter, std::weak_ptr<BatchedDocumentsRepository> batch)
        : ResourceDeleter(std::make_shared<EventConsistencyChecker>()), deleter_(std::move(deleter)), batch_(std::move(batch)) {}
    QCoro::Task<> deletePermanently(QString uuid) override {
        // The reference is weak, so the deleter does not keep the batch alive; once the repository
        // is gone, only the wrapped deletion runs.
        if (auto batch = batch_.lock()) batch->forget(uuid);
        co_await deleter_->deletePermanently(uuid);
    }

private:
    std::shared_ptr<ResourceDeleter> deleter_;
    std::weak_ptr<BatchedDocumentsRepository> batch_;
};

}  // namespace

QCoro::Task<std::optional<Document>> BatchedDocumentsRepository::getDocumentById(QString) {
    refused("getDocumentById");
    // Never reached, but a co_return is what makes this function a coroutine: the refusal is then
    // kept in the task and thrown when it is awaited. The same holds for the other task refusals
    // here.
    co_return std::nullopt;
}
QCoro::Task<std::vector<EventReference>> BatchedDocumentsRepository::getAllDocumentsReferences() {
    refused("getAllDocumentsReferences");
    co_return {};
}
QCoro::Task<> BatchedDocumentsRepository::changeDocumentDeletedAt(QString, std::optional<DateTime>) {
    refused("changeDocumentDeletedAt");
    co_return;
}
QCoro::Task<> BatchedDocumentsRepository::deleteDocument(QString) {
    refused("deleteDocument");
    co_return;
}
QCoro::Task<QStringList> BatchedDocumentsRepository::getDocumentIdsThatContainTask(QString) {
    refused("getDocumentIdsThatContainTask");
    co_return {};
}
QCoro::Task<bool> BatchedDocumentsRepository::isDocumentInsideDocument(QString, QString) {
    refused("isDocumentInsideDocument");
    co_return false;
}
kit::Stream<BulkTaskData<std::vector<TaskParentModel>>> BatchedDocumentsRepository::watchParentDocumentsBySubtaskIds(QStringList) {
    // With no co_return this is a plain function, so the refusal is thrown at the call itself and
    // not from the stream.
    refused("watchParentDocumentsBySubtaskIds");
}
kit::Stream<std::vector<TaskParentModel>> BatchedDocumentsRepository::watchParentDocumentsBySubtaskId(QString) {
    refused("watchParentDocumentsBySubtaskId");
}

namespace {

// Tells refusedRead at compile time whether a read returns a task, which decides if its refusal
// travels inside the task or is thrown directly.
template <class R>
struct IsTask : std::false_type {};
template <class T>
struct IsTask<QCoro::Task<T>> : std::true_type {};

template <class T>
QCoro::Task<T> refusedTask(const char* operation) {
    refused(operation);
    // Keeps this a coroutine although it is never reached; it also requires T to be default
    // constructible.
    co_return T{};
}

// A refused read: a task that fails when awaited, or a stream refused at once.
template <class R>
R refusedRead(const char* operation) {
    if constexpr (IsTask<R>::value) {
        return refusedTask<typename R::value_type>(operation);
    } else {
        refused(operation);
    }
}

}  // namespace

// The refusals ignore their parameters.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#define QUILLANE_REFUSE_BATCHED_READ(R, name, args) \
    R BatchedDocumentsRepository::name args { return refusedRead<R>(#name); }
// Each entry of the list becomes a member definition, and #name puts the read's own name into the
// error text.
QUILLANE_DOCUMENTS_READS(QUILLANE_REFUSE_BATCHED_READ)
#undef QUILLANE_REFUSE_BATCHED_READ
#pragma GCC diagnostic pop

QCoro::Task<> BatchedDocumentsRepository::upsertDocument(Document document) {
    // A document upserted again replaces its held row but keeps its first place in order_, so it
    // is inserted once at commit.
    if (!held_.contains(document.id)) order_.push_back(document.id);
    // The id is copied first because the document is moved from in the next statement.
    const QString id = document.id;
    held_.insert(id, std::move(document));
    co_return;
}

void BatchedDocumentsRepository::apply(const QString& id, const DocumentRowUpdate& values) {
    const auto it = held_.find(id);
    if (it == held_.end()) {
        // A document created somewhere in this batch but not held now, for instance one forgotten
        // by a permanent deletion, takes the update silently. An id that no event of the batch
        // creates is an error.
        if (createdInBatch_.contains(id)) return;
        const auto& seq = values.sequenceId.value();
        throw kit::StateError(QStringLiteral("Document %1 not found (sequenceId: %2)")
                                  .arg(id, values.sequenceId.isPresent() && seq ? QString::number(*seq) : QStringLiteral("null")));
    }
    Document& row = *it;
    values.archivedAt.applyTo(row.archivedAt);
    values.coverImageId.applyTo(row.coverImageId);
    values.deletedAt.applyTo(row.deletedAt);
    if (values.emoji) row.emoji = *values.emoji;
    values.isSeen.applyTo(row.isSeen);
    if (values.owner) {
        row.ownerId = values.owner->id;
        row.ownerType = values.owner->type;
    }
    values.sequenceId.applyTo(row.sequenceId);
    values.shareLinkToken.applyTo(row.shareLinkToken);
    values.showCompletedTasks.applyTo(row.showCompletedTasks);
    if (values.title) row.title = *values.title;
    if (values.updatedAt) row.updatedAt = *values.updatedAt;
}

QCoro::Task<> BatchedDocumentsRepository::update(QString id, DocumentRowUpdate values) {
    apply(id, values);
    co_return;
}

void BatchedDocumentsRepository::stamp(const DocumentLinkChange& change) {
    DocumentRowUpdate values;
    // Left unset when the change has no sequence id, so that the held one is not overwritten with
    // null.
    if (change.sequenceId) values.sequenceId = *change.sequenceId;
    values.updatedAt = change.updatedAt;
    apply(change.documentId, values);
}

QCoro::Task<> BatchedDocumentsRepository::addLink(DocumentLinkKind kind, DocumentLinkChange change) {
    // Stamping comes first: it throws for an unknown document, and then no link is recorded for
    // it.
    stamp(change);
    links_.push_back({kind, change.documentId, change.itemId, change.inviterId, change.invitedAt});
    co_return;
}

QCoro::Task<> BatchedDocumentsRepository::removeLink(DocumentLinkKind kind, DocumentLinkChange change) {
    stamp(change);
    // A task or sublist link stays unless the change asks for its local removal; the document has
    // been stamped either way. Links of the other kinds are always dropped.
    const bool keepsRelation = (kind == DocumentLinkKind::task || kind == DocumentLinkKind::sublist) && !change.removeRelationLocally;
    if (keepsRelation) co_return;
    std::erase_if(links_, [&](const PendingLink& l) { return l.kind == kind && l.documentId == change.documentId && l.itemId == change.itemId; });
}

void BatchedDocumentsRepository::forget(const QString& documentId) {
    if (held_.remove(documentId)) order_.removeAll(documentId);
    std::erase_if(links_, [&](const PendingLink& l) { return l.documentId == documentId; });
}

QCoro::Task<> BatchedDocumentsRepository::commit() {
    co_await database_->sql().locked([this] {
        // Documents go in before the links that refer to them, and in order_ because a hash has no
        // dependable order. Plain inserts rely on the factory having found no documents. Nothing
        // held is cleared here, so a second commit would insert the same rows again.
        for (const auto& id : order_) database_->insert(Companion::of(QStringLiteral("documents"), held_.value(id).toColumns()), Mode::insert);
        // The column names, looked up once for all the rows.
        const QString documentColumn = QStringLiteral("document_id");
        const QString inviterColumn = QStringLiteral("inviter_id");
        const QString invitedAtColumn = QStringLiteral("invited_at");
        // Attachments, sublists, subscribers, tasks, teams: the order the tables are written in.
        for (const auto kind : {DocumentLinkKind::attachment, DocumentLinkKind::sublist, DocumentLinkKind::subscriber, DocumentLinkKind::task,
                                DocumentLinkKind::team}) {
            const auto table = linkTable(kind);
            const schema::Table& schemaTable = schema::currentTable(QString::fromLatin1(table.table));
            const QString itemColumn = QString::fromLatin1(table.itemColumn);
            // Only the team and subscriber rows get the inviter columns; for other kinds the
            // values kept in the link are not written.
            const bool sharing = kind == DocumentLinkKind::team || kind == DocumentLinkKind::subscriber;
            // A sublist that would hold its own parent (A holds B, B holds A, from another user's
            // devices) is left out, as the plain handler refuses it: nothing is stored before a
            // first sync, so the batch's own links are all the nesting there is.
            QMultiHash<QString, QString> parentsOf;
            // Walks upwards from the parent and reports a cycle if it meets the sublist. With B in
            // A accepted, parentsOf maps B to A; for A in B the walk starts at B, goes on to A,
            // which is the sublist, and the link is skipped. A list inside itself matches on the
            // first step. The seen set avoids walking shared ancestors twice.
            const auto closesCycle = [&parentsOf](const QString& parent, const QString& sublist) {
                QSet<QString> seen;
                QStringList pending{parent};
                while (!pending.isEmpty()) {
                    const QString at = pending.takeLast();
                    if (at == sublist) return true;
                    if (seen.contains(at)) continue;
                    seen.insert(at);
                    pending << parentsOf.values(at);
                }
                return false;
            };
            for (const auto& l : links_) {
                if (l.kind != kind) continue;
                if (kind == DocumentLinkKind::sublist) {
                    if (closesCycle(l.documentId, l.itemId)) continue;
                    // Recorded only once accepted, so of two links that contradict each other the
                    // earlier in links_ wins.
                    parentsOf.insert(l.itemId, l.documentId);
                }
                Companion row(schemaTable);
                row.set(documentColumn, l.documentId).set(itemColumn, l.itemId);
                if (sharing) row.set(inviterColumn, l.inviterId).set(invitedAtColumn, converters::dateTimeToSql(l.invitedAt));
                database_->insert(row, table.mode);
            }
        }
    });
}

QCoro::Task<> BatchedDocumentEventHandler::call(const std::vector<DocumentEvent>& events) {
    // A first sync is mostly link events: one allocation for their links instead of a growing
    // list that moves every link held so far each time it is full.
    repository_->reserveLinks(events.size());
    // Collected before any event runs, because apply needs the ids of the whole batch to tell a
    // document that was dropped from one that never existed.
    QSet<QString> created;
    for (const auto& event : events) {
        if (event.kind() == DocumentEvent::Case::created) created.insert(event.id());
    }
    repository_->setCreatedInBatch(std::move(created));
    // Awaited one at a time, since later events change rows that earlier ones put in the batch. If
    // one throws, the commit is not reached and the held rows and links are not written.
    for (const auto& event : events) co_await handler_->call(event);
    co_await repository_->commit();
}

QCoro::Task<std::shared_ptr<BatchedEventHandler<DocumentEvent>>> BatchedDocumentEventHandlerFactory::create() const {
    const bool any = database_->selectOne(queries::hasAnyDocuments).integer(QStringLiteral("_c0")) != 0;
    // A null handler tells the caller that batching is not available, as documents are already
    // stored.
    if (any) co_return std::shared_ptr<BatchedEventHandler<DocumentEvent>>();
    auto repository = std::make_shared<BatchedDocumentsRepository>(database_);
    auto deleter = std::make_shared<BatchForgettingDeleter>(deleter_, repository);
    auto handler = std::make_shared<DocumentsEventHandler>(deleter, account_, repository, meetings_, updates_);
    // The inner handler, the deleter and the batch handler must share this one repository: what
    // the first fills and the second prunes is what the last commits.
    co_return std::make_shared<BatchedDocumentEventHandler>(std::move(handler), std::move(repository));
}

}  // namespace quillane
