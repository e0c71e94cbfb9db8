/*
 * Keeps rich-text bodies in the local database as whole rows, plus a side table of small changes
 * appended since each row was last written whole. Reads of bodies fetch the rows and compose the
 * appended changes onto them in order, so callers see one up-to-date body. Writes that store whole
 * contents delete the appended changes in the same transaction, since the new contents must
 * already hold them, and rebuild the sublist links when the body belongs to a list. Single-body
 * writes name the changed row under the main table, including an append that touches only the side
 * table. JSON conversion of partial writes also lives here.
 */
#include "ui/quillane/business_logic/delta_documents/delta_documents_repository.h"

#include "kit/async/exception.h"
#include "kit/async/operation_errors.h"
#include "kit/async/stream_operators.h"
#include "kit/delta/delta_text.h"
#include "kit/sql/sql_database.h"
#include "ui/quillane/business_logic/document/utils/delta_document.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/companion.h"
#include "ui/quillane/database/named_queries.h"
#include "ui/quillane/database/zyn_database.h"

#include <algorithm>
#include <string_view>

namespace quillane {

namespace {

const QString kTable = QStringLiteral("delta_documents");
const QString kLinksTable = QStringLiteral("delta_documents_list_sublists");
const QString kAppendedTable = QStringLiteral("delta_document_appended_changes");

std::optional<PersistedDeltaDocument> firstRow(const std::vector<kit::SqlRow>& rows) {
    if (rows.empty()) return std::nullopt;
    return PersistedDeltaDocument::fromRow(rows.front());
}

// Composes the appended changes the store holds (those `filter` selects, with `params`) onto the
// rows `rowOf` finds for their bodies, in the order they were appended. The table holds only what
// was typed since each body was last written whole, so it is read whole.
template <class RowOf>
void composeAppendedChanges(ZynDatabase& database, const QString& filter, const kit::SqlParams& params, RowOf rowOf) {
    // `filter` is spliced into the SQL text, so it must be a fixed clause, and values go through
    // `params`. The ORDER BY matters: each change is expressed against the body left by the one
    // before it, so "insert c after ab" followed by "insert d after abc" makes sense in that order
    // only.
    const auto appended = database.sql().select(
        QStringLiteral("SELECT parent_id, parent_type, change, origins FROM delta_document_appended_changes %1 ORDER BY id").arg(filter), params);
    for (const auto& stored : appended) {
        PersistedDeltaDocument* row = rowOf(stored.text(QStringLiteral("parent_id")), stored.text(QStringLiteral("parent_type")));
        // A change whose body is not among the rows read is skipped, which lets a caller pass a
        // wider filter than the rows it holds.
        if (!row) continue;
        // The bytes need a named variable: the string_view below only points into them, and a
        // temporary would be gone before the parse.
        const QByteArray change = stored.text(QStringLiteral("change")).toUtf8();
        composeAppendedChange(*row, kit::deltaFromJsonText(std::string_view(change.constData(), std::size_t(change.size()))),
                              converters::stringListFromSql(stored.text(QStringLiteral("origins"))));
    }
}

// The body's row as stored, its appended changes composed onto it.
std::optional<PersistedDeltaDocument> bodyRead(ZynDatabase& database, const std::vector<kit::SqlRow>& rows) {
    // With no stored row there is nothing to compose onto, so the result stays empty and the
    // second query is not run.
    auto row = firstRow(rows);
    if (row) {
        composeAppendedChanges(database, QStringLiteral("WHERE parent_id = ?1 AND parent_type = ?2"), {row->parentId, row->parentType},
                               [&](const QString&, const QString&) { return &*row; });
    }
    return row;
}

// Reads only the first column of each row, so the queries passed here must select a text id first.
// A null or a number there makes std::get throw.
QStringList firstColumnTexts(const std::vector<kit::SqlRow>& rows) {
    QStringList out;
    for (const auto& row : rows) out << std::get<QString>(row.values().front());
    return out;
}

kit::SqlValue deltaValue(const kit::Delta& delta) { return converters::deltaToSql(delta.toJson()); }

// The sublist ids of a list body, after checking that it is a valid body.
QStringList validatedSublistIds(const kit::Delta& contents) {
    return DeltaDocument(contents).sublistIds();
}

const IpcOptionalSerializer<DateTime>& dateTimeSerializer() {
    // Built on first use and kept for the life of the program, so the address handed to toMap and
    // fromMap stays valid.
    static const auto serializer = dateTimeIpcOptionalSerializer();
    return serializer;
}

const IpcOptionalSerializer<kit::Delta>& deltaSerializer() {
    static const auto serializer = deltaIpcOptionalSerializer();
    return serializer;
}

}  // namespace

// Goes through the operations and stops at the first one that shows something. For example
// [{"insert": " \n"}] gives false, while [{"insert": "\n"}, {"insert": {"image": "x"}}] gives true
// at the second operation. Anything but an array counts as empty, and entries that are not objects
// are passed over.
bool deltaHasContent(const kit::Json& operations) {
    if (!operations.is_array()) return false;
    for (const auto& op : operations) {
        if (!op.is_object()) continue;
        // Tested before the text, so that a white-space insert carrying an attachment_id still
        // counts as content.
        if (op.contains("attributes") && op["attributes"].is_object() && op["attributes"].contains("attachment_id")) return true;
        if (!op.contains("insert")) continue;
        const auto& insert = op["insert"];
        if (!insert.is_string()) return true;
        if (!QString::fromStdString(insert.get<std::string>()).trimmed().isEmpty()) return true;
    }
    return false;
}

// All six keys are written, also for absent fields, each as the map its optional makes of itself.
// The key names must match those fromJson looks up, because a key it does not find is read as an
// absent field rather than as an error.
kit::Json DeltaDocumentFields::toJson() const {
    return kit::Json{{"lastUpdated", lastUpdated.toMap(&dateTimeSerializer())},
                     {"version", version.toMap()},
                     {"contents", contents.toMap(&deltaSerializer())},
                     {"changesBeingCurrentlyPushed", changesBeingCurrentlyPushed.toMap(&deltaSerializer())},
                     {"queuedChanges", queuedChanges.toMap(&deltaSerializer())},
                     {"queuedChangesOrigins", queuedChangesOrigins.toMap()}};
}

DeltaDocumentFields DeltaDocumentFields::fromJson(const kit::Json& json) {
    if (!json.is_object()) throw kit::FormatException(QStringLiteral("Expected the fields of a body update"), kit::dumpJsonText(json));
    auto field = [&](const char* key) -> const kit::Json& {
        // Stands in for a missing key, so that {"version": ...} alone yields fields of which only
        // the version can be present. It is static because the lambda returns a reference to it.
        static const kit::Json absent = kit::Json{{"present", false}, {"value", nullptr}};
        const auto it = json.find(key);
        return it == json.end() ? absent : *it;
    };
    DeltaDocumentFields fields;
    fields.lastUpdated = IpcOptional<DateTime>::fromMap(field("lastUpdated"), &dateTimeSerializer());
    fields.version = IpcOptional<std::int64_t>::fromMap(field("version"));
    fields.contents = IpcOptional<kit::Delta>::fromMap(field("contents"), &deltaSerializer());
    fields.changesBeingCurrentlyPushed = IpcOptional<kit::Delta>::fromMap(field("changesBeingCurrentlyPushed"), &deltaSerializer());
    fields.queuedChanges = IpcOptional<kit::Delta>::fromMap(field("queuedChanges"), &deltaSerializer());
    fields.queuedChangesOrigins = IpcListOptional<QString>::fromMap(field("queuedChangesOrigins"));
    return fields;
}

QCoro::Task<> DeltaDocumentsRepository::appendChange(DocumentIdentifier, kit::Delta, std::vector<QString>) {
    // The co_return below is not reached, but it makes this function a coroutine: the error is
    // held in the task and comes out where the task is awaited, not at the call.
    throw kit::UnsupportedError(QStringLiteral("This store keeps no appended changes."));
    co_return;
}

// `change` must be expressed against the row's current contents, with earlier appended changes
// already composed. With contents "ab", nothing queued and a change that keeps 2 characters and
// inserts "c", the contents become "abc" and the queued changes become that same change.
void composeAppendedChange(PersistedDeltaDocument& row, const kit::Delta& change, const std::vector<QString>& origins) {
    row.contents = row.contents.compose(change);
    row.queuedChanges = row.queuedChanges.value_or(kit::Delta()).compose(change);
    // Origins ["a", "b"] queued and ["b", "c"] given make ["a", "b", "c"]. The list is set even
    // when no origin is given, so a row without one gets an empty list instead of none.
    std::vector<QString> queuedOrigins = row.queuedChangesOrigins.value_or(std::vector<QString>{});
    for (const auto& origin : origins) {
        if (std::find(queuedOrigins.begin(), queuedOrigins.end(), origin) == queuedOrigins.end()) queuedOrigins.push_back(origin);
    }
    row.queuedChangesOrigins = std::move(queuedOrigins);
}

DocumentIdentifier identifierOfRow(const QString& parentType, const QString& parentId) {
    if (parentType == QLatin1String("document")) return DocumentIdentifier::document(parentId);
    if (parentType == QLatin1String("task")) return DocumentIdentifier::task(parentId);
    throw kit::ArgumentError(parentType, QStringLiteral("type"), QStringLiteral("Unsupported type"));
}

kit::Stream<std::optional<PersistedDeltaDocument>> ZynDatabaseDeltaDocumentsRepository::watch(DocumentIdentifier identifier) {
    // The reader captures the database pointer rather than `this`, so it does not depend on this
    // repository staying alive; the database itself must outlive the stream.
    ZynDatabase* database = database_;
    return database_
        ->watch<std::optional<PersistedDeltaDocument>>(queries::deltaDocumentByParentIdAndParentType, {identifier.id(), identifier.type()},
                                                       {}, [database](const std::vector<kit::SqlRow>& rows) { return bodyRead(*database, rows); })
        .stream();
}

QCoro::Task<std::optional<PersistedDeltaDocument>> ZynDatabaseDeltaDocumentsRepository::get(DocumentIdentifier identifier) {
    co_return bodyRead(*database_, database_->select(queries::deltaDocumentByParentIdAndParentType, {identifier.id(), identifier.type()}));
}

QCoro::Task<std::vector<PersistedDeltaDocument>> ZynDatabaseDeltaDocumentsRepository::getAll() {
    std::vector<PersistedDeltaDocument> rows;
    for (const auto& row : database_->select(queries::allDeltaDocuments)) rows.push_back(PersistedDeltaDocument::fromRow(row));
    QHash<QString, std::size_t> byBody;
    // Maps "type:id", such as "task:7", to a position in `rows`, so a list and a task with the
    // same id stay apart. The positions and the pointers taken from them hold because `rows` no
    // longer grows.
    for (std::size_t i = 0; i < rows.size(); ++i) byBody.insert(rows[i].parentType + QLatin1Char(':') + rows[i].parentId, i);
    // An empty filter takes in the appended changes of all bodies with one query, instead of one
    // query for each body.
    composeAppendedChanges(*database_, QString(), {}, [&](const QString& id, const QString& type) -> PersistedDeltaDocument* {
        const auto it = byBody.constFind(type + QLatin1Char(':') + id);
        return it == byBody.constEnd() ? nullptr : &rows[*it];
    });
    co_return rows;
}

QCoro::Task<QStringList> ZynDatabaseDeltaDocumentsRepository::getDeltaDocumentIds() {
    co_return firstColumnTexts(database_->select(queries::getDeltaDocumentIds));
}

QCoro::Task<std::optional<DateTime>> ZynDatabaseDeltaDocumentsRepository::getLatestUpdatedTimestamp() {
    const auto rows = database_->select(queries::getLastUpdatedDeltaDocumentTimestamp);
    if (rows.empty()) co_return std::nullopt;
    const auto text = rows.front().textOrNull(QStringLiteral("last_updated"));
    // A row can come back with a null timestamp, which is answered like no row at all.
    if (!text) co_return std::nullopt;
    co_return converters::dateTimeFromSql(*text);
}

QCoro::Task<QStringList> ZynDatabaseDeltaDocumentsRepository::getSublistIdsByDocumentParentId(QString parentId) {
    co_return firstColumnTexts(database_->select(queries::sublistIdsByParentId, {parentId}));
}

// Joins two queries in memory: the first fixes which lists appear and in what order, the second
// gives the links grouped by list.
QCoro::Task<std::vector<std::pair<QString, QStringList>>> ZynDatabaseDeltaDocumentsRepository::getSublistIdsByDocumentIds() {
    const QStringList listIds = firstColumnTexts(database_->select(queries::deltaDocumentIdsWithDocumentParents));
    QHash<QString, QStringList> links;
    for (const auto& row : database_->select(queries::sublistIdsByParentIds)) {
        links[row.text(QStringLiteral("parent_id"))] << row.text(QStringLiteral("sublist_id"));
    }
    std::vector<std::pair<QString, QStringList>> out;
    out.reserve(static_cast<std::size_t>(listIds.size()));
    // A list without links still gets an entry, with an empty list of sublists; links of a parent
    // that the first query did not return are left out.
    for (const auto& id : listIds) out.emplace_back(id, links.value(id));
    co_return out;
}

kit::Stream<BulkTaskData<PersistedDeltaDocument>> ZynDatabaseDeltaDocumentsRepository::watchTaskDeltaDocumentsByTaskIds(QStringList taskIds) {
    // The ids are used twice: bound into the query as its list, and in the scope that decides
    // which row changes matter. An append also reports its parent id under this table, so it falls
    // within the scope although the row itself is not written.
    kit::SqlParams list;
    for (const auto& id : taskIds) list.emplace_back(id);
    // Over thousands of tasks, the read is run again only when one of their notes changed.
    kit::RowScope scope{kTable, QSet<QString>(taskIds.begin(), taskIds.end())};
    ZynDatabase* database = database_;
    return database_
        ->watch<BulkTaskData<PersistedDeltaDocument>>(queries::taskDeltaDocumentsByTaskIds, {}, list,
                                                      [database](const std::vector<kit::SqlRow>& rows) {
                                                          BulkTaskData<PersistedDeltaDocument> documents;
                                                          for (const auto& row : rows) {
                                                              auto document = PersistedDeltaDocument::fromRow(row);
                                                              documents.dataByTaskId.emplace(document.parentId, std::move(document));
                                                          }
                                                          // Reads the appended changes of all tasks, not just
                                                          // of those asked for; the lookup returns null for
                                                          // the others and they are skipped.
                                                          composeAppendedChanges(*database, QStringLiteral("WHERE parent_type = 'task'"), {},
                                                                                 [&](const QString& id, const QString&) -> PersistedDeltaDocument* {
                                                                                     const auto it = documents.dataByTaskId.find(id);
                                                                                     return it == documents.dataByTaskId.end() ? nullptr : &it->second;
                                                                                 });
                                                          return documents;
                                                      })
        .scopedTo(std::move(scope))
        .stream();
}

// Must be called inside the transaction of the write it covers. Callers do so before writing, so
// that the hook is in place if the write fails. The hook holds copies of the listeners and the
// identifier, so it needs nothing from this object when it runs, and listeners added after this
// point are not told of this transaction.
void ZynDatabaseDeltaDocumentsRepository::tellRollbackOf(const DocumentIdentifier& identifier) {
    if (rolledBack_.empty()) return;
    database_->sql().addTransactionHook({}, [listeners = rolledBack_, identifier] {
        for (const auto& listener : listeners) listener(identifier);
    });
}

// Belongs in the same transaction as the write that replaces or deletes the row. If contents "abc"
// were stored while the change that inserted "c" stayed behind, the next read would insert it a
// second time.
void ZynDatabaseDeltaDocumentsRepository::removeAppendedChanges(const DocumentIdentifier& identifier) {
    database_->sql().execute(QStringLiteral("DELETE FROM delta_document_appended_changes WHERE parent_id = ?1 AND parent_type = ?2"),
                             {identifier.id(), identifier.type()});
}

QCoro::Task<> ZynDatabaseDeltaDocumentsRepository::appendChange(DocumentIdentifier identifier, kit::Delta change, std::vector<QString> origins) {
    // The JSON is made before the lock is taken, so the transaction has only the insert to do. The
    // lambda may capture by reference because the parameters are taken by value and live in the
    // coroutine until it ends.
    const QString text = QString::fromStdString(kit::deltaToJsonText(change));
    co_await database_->sql().locked([&] {
        // The body's watchers read it again, its appended changes composed onto it.
        const ZynDatabase::ChangedRows changed(*database_, kTable, {identifier.id()});
        tellRollbackOf(identifier);
        // Neither the body's row nor its sublist links are written here; links are rebuilt by
        // insert and by an update that sets the contents.
        database_->sql().execute(QStringLiteral("INSERT INTO delta_document_appended_changes (parent_id, parent_type, change, origins) "
                                                "VALUES (?1, ?2, ?3, ?4)"),
                                 {identifier.id(), identifier.type(), text, converters::stringListToSql(origins)});
    });
}

// Deletes the old links first, so that sublists no longer in the body disappear. The index is
// stored as the position: ["x", "y"] gives x at 0 and y at 1. An empty list only deletes. Must run
// inside the caller's transaction, or a reader could meet the list with its links half written.
void ZynDatabaseDeltaDocumentsRepository::replaceSublistLinks(const QString& listId, const QStringList& sublistIds) {
    database_->write(queries::deleteDeltaDocumentsListSublistByParentId, {listId});
    for (qsizetype i = 0; i < sublistIds.size(); ++i) {
        const PersistedDeltaDocumentListSublist link{listId, sublistIds[i], static_cast<std::int64_t>(i)};
        database_->insert(Companion::of(kLinksTable, link.toColumns()), ZynDatabase::InsertMode::insertOrReplace);
    }
}

QCoro::Task<> ZynDatabaseDeltaDocumentsRepository::insert(DocumentIdentifier identifier, kit::Delta contents,
                                                          std::optional<DateTime> lastUpdated, std::int64_t version,
                                                          std::optional<kit::Delta> changesBeingCurrentlyPushed,
                                                          std::optional<kit::Delta> queuedChanges,
                                                          std::optional<std::vector<QString>> queuedChangesOrigins) {
    // The arguments are moved into the row, so from here on the contents must be read from `row`,
    // as the link step at the end does.
    PersistedDeltaDocument row;
    row.parentId = identifier.id();
    row.parentType = identifier.type();
    row.version = version;
    row.lastUpdated = std::move(lastUpdated);
    row.contents = std::move(contents);
    row.changesBeingCurrentlyPushed = std::move(changesBeingCurrentlyPushed);
    row.queuedChanges = std::move(queuedChanges);
    row.queuedChangesOrigins = std::move(queuedChangesOrigins);
    co_await database_->sql().locked([&] {
        const ZynDatabase::ChangedRows changed(*database_, kTable, {row.parentId});
        tellRollbackOf(identifier);
        database_->insert(Companion::of(kTable, row.toColumns()), ZynDatabase::InsertMode::insertOrReplace);
        // The whole row holds what was appended to it.
        removeAppendedChanges(identifier);
        // Only list bodies have sublist links; a task's notes leave that table alone.
        if (identifier.isDocument()) replaceSublistLinks(identifier.id(), validatedSublistIds(row.contents));
    });
}

QCoro::Task<> ZynDatabaseDeltaDocumentsRepository::update(DocumentIdentifier identifier, DeltaDocumentFields fields) {
    // Starts with no columns, and only fields that are present add one. With just `version`
    // present as 5, the statement sets that column and leaves the other five as stored.
    auto changes = Companion::of(kTable);
    fields.lastUpdated.applyTo(changes, QStringLiteral("last_updated"), [](const DateTime& t) { return kit::SqlValue(converters::dateTimeToSql(t)); });
    fields.version.applyTo(changes, QStringLiteral("version"), [](const std::int64_t& v) { return kit::SqlValue(v); });
    fields.contents.applyTo(changes, QStringLiteral("contents"), deltaValue);
    fields.changesBeingCurrentlyPushed.applyTo(changes, QStringLiteral("changes_being_currently_pushed"), deltaValue);
    fields.queuedChanges.applyTo(changes, QStringLiteral("queued_changes"), deltaValue);
    fields.queuedChangesOrigins.applyTo(changes, QStringLiteral("queued_changes_origins"),
                                        [](const std::vector<QString>& list) { return kit::SqlValue(converters::stringListToSql(list)); });
    co_await database_->sql().locked([&] {
        const ZynDatabase::ChangedRows changed(*database_, kTable, {identifier.id()});
        tellRollbackOf(identifier);
        // With no field present there is nothing to set, so no statement is run.
        if (!changes.columnValues().empty()) {
            database_->update(changes, {{QStringLiteral("parent_id"), identifier.id()}, {QStringLiteral("parent_type"), identifier.type()}});
        }
        // Without new contents the appended changes stay, and are still composed on read. A write
        // of `queuedChanges` alone therefore must not include them, or they would count twice
        // there.
        if (fields.contents.present() && fields.contents.value()) {
            // Contents are only ever written whole, with what was appended to them.
            removeAppendedChanges(identifier);
            if (identifier.isDocument()) replaceSublistLinks(identifier.id(), validatedSublistIds(*fields.contents.value()));
        }
    });
}

QCoro::Task<> ZynDatabaseDeltaDocumentsRepository::deleteByIdentifier(DocumentIdentifier identifier) {
    co_await database_->sql().locked([&] {
        const ZynDatabase::ChangedRows changed(*database_, kTable, {identifier.id()});
        database_->write(queries::deleteDeltaDocumentByParentIdAndParentType, {identifier.id(), identifier.type()});
        // An appended change left behind would be composed onto a body stored later under the same
        // id and type.
        removeAppendedChanges(identifier);
        if (identifier.isDocument()) database_->write(queries::deleteDeltaDocumentsListSublistByParentId, {identifier.id()});
    });
}

QCoro::Task<> ZynDatabaseDeltaDocumentsRepository::clear() {
    co_await database_->sql().locked([&] {
        database_->write(queries::clearDeltaDocuments);
        database_->sql().execute(QStringLiteral("DELETE FROM delta_document_appended_changes"));
        database_->write(queries::clearDeltaDocumentsListSublists);
    });
}

QCoro::Task<std::vector<PersistedDeltaDocument>> ZynDatabaseDeltaDocumentsRepository::createInitialDeltaDocuments() {
    // Looking for missing bodies and inserting them share one transaction, so no body can be
    // created in between by another writer.
    co_return co_await database_->sql().locked([&] {
        std::vector<PersistedDeltaDocument> rows;
        auto add = [&](const QStringList& ids, const QString& type) {
            for (const auto& id : ids) {
                // Only the parent is set; the version, contents and other fields keep the row
                // type's defaults, and the caller gets the same rows back, lists before tasks.
                PersistedDeltaDocument row;
                row.parentId = id;
                row.parentType = type;
                rows.push_back(std::move(row));
            }
        };
        add(firstColumnTexts(database_->select(queries::documentIdsWithoutDeltaDocument)), QStringLiteral("document"));
        add(firstColumnTexts(database_->select(queries::tasksIdsWithoutDeltaDocument)), QStringLiteral("task"));
        for (const auto& row : rows) database_->insert(Companion::of(kTable, row.toColumns()));
        return rows;
    });
}

kit::Stream<std::vector<DeltaDocumentsRepositoryEvent>> ZynDatabaseDeltaDocumentsRepository::watchEvents() {
    // Not a coroutine, so this is thrown at the call itself, before any stream exists.
    throw kit::UnsupportedError(QStringLiteral("watchEvents is not supported at the database level."));
}

}  // namespace quillane
