/*
 * Turns a documents row into a Document and back, from either SQL or JSON, and gives the type its
 * text, hash and copy-with-changes. Both inputs pass through one reader template, so the JSON keys
 * are the column names, and a key changed there must change in toColumns and toJson too.
 * DocumentsSharedData wraps the same conversions and adds one integer beside the document's own
 * fields. The field tuple further down feeds the text and hash of both types.
 */
#include "ui/quillane/database/document.h"

#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_values.h"

using namespace Qt::Literals::StringLiterals;

namespace quillane {

namespace {

// Works for RowReader and JsonReader alike because it calls only getters that both offer under the
// same names. The OrNull getters are used for exactly the fields that are std::optional in
// Document; the others are read as required values.
template <typename Reader>
Document readDocument(const Reader& r) {
    Document d;
    d.id = r.text("id");
    d.sequenceId = r.integerOrNull("sequence_id");
    d.title = r.text("title");
    d.ownerId = r.text("owner_id");
    // The owner type travels as its name, so toColumns and toJson must both write a name that this
    // converter knows.
    d.ownerType = converters::ownerTypeFromName(r.text("owner_type"));
    d.authorId = r.text("author_id");
    d.createdAt = r.dateTime("created_at");
    d.updatedAt = r.dateTime("updated_at");
    d.deletedAt = r.dateTimeOrNull("deleted_at");
    d.archivedAt = r.dateTimeOrNull("archived_at");
    d.emoji = r.text("emoji");
    d.coverImageId = r.textOrNull("cover_image_id");
    d.isSeen = r.booleanOrNull("is_seen");
    d.showCompletedTasks = r.booleanOrNull("show_completed_tasks");
    d.shareLinkToken = r.textOrNull("share_link_token");
    return d;
}

}  // namespace

Document Document::fromRow(const kit::SqlRow& row, const QString& prefix) { return readDocument(RowReader(row, prefix)); }

Document Document::fromJson(const kit::Json& json) { return readDocument(JsonReader(json)); }

// The nullable fields go through the addOptional calls and the dates through the DateTime ones,
// matching how readDocument fetches each column.
Companion::ColumnValues Document::toColumns() const {
    ColumnWriter w;
    w.add(u"id"_s, id).addOptional(u"sequence_id"_s, sequenceId).add(u"title"_s, title).add(u"owner_id"_s, ownerId);
    w.add(u"owner_type"_s, converters::ownerTypeName(ownerType)).add(u"author_id"_s, authorId);
    w.addDateTime(u"created_at"_s, createdAt).addDateTime(u"updated_at"_s, updatedAt);
    w.addOptionalDateTime(u"deleted_at"_s, deletedAt).addOptionalDateTime(u"archived_at"_s, archivedAt);
    w.add(u"emoji"_s, emoji).addOptional(u"cover_image_id"_s, coverImageId).addOptional(u"is_seen"_s, isSeen);
    w.addOptional(u"show_completed_tasks"_s, showCompletedTasks).addOptional(u"share_link_token"_s, shareLinkToken);
    return w.take();
}

kit::Json Document::toJson() const {
    return kit::Json{
        {"id", id},
        {"sequence_id", zynDatabaseJson.toJson(sequenceId)},
        {"title", title},
        {"owner_id", ownerId},
        {"owner_type", zynDatabaseJson.toJson(ownerType)},
        {"author_id", authorId},
        {"created_at", zynDatabaseJson.toJson(createdAt)},
        {"updated_at", zynDatabaseJson.toJson(updatedAt)},
        {"deleted_at", zynDatabaseJson.toJson(deletedAt)},
        {"archived_at", zynDatabaseJson.toJson(archivedAt)},
        {"emoji", emoji},
        {"cover_image_id", zynDatabaseJson.toJson(coverImageId)},
        {"is_seen", zynDatabaseJson.toJson(isSeen)},
        {"show_completed_tasks", zynDatabaseJson.toJson(showCompletedTasks)},
        {"share_link_token", zynDatabaseJson.toJson(shareLinkToken)},
    };
}

// Both parts are read with the same prefix, so is_shared has to be selected under the prefix that
// the document's columns carry.
DocumentsSharedData DocumentsSharedData::fromRow(const kit::SqlRow& row, const QString& prefix) {
    return {Document::fromRow(row, prefix), RowReader(row, prefix).integer("is_shared")};
}

// The flag is put into the document's own object instead of nesting the document: the result reads
// {"id": ..., "title": ..., "is_shared": 1}. It stays a number, since fromJson reads it back as an
// integer.
kit::Json DocumentsSharedData::toJson() const {
    auto json = document.toJson();
    json["is_shared"] = isShared;
    return json;
}

DocumentsSharedData DocumentsSharedData::fromJson(const kit::Json& json) {
    return {Document::fromJson(json), JsonReader(json).integer("is_shared")};
}

// A field added to Document has to be added here by hand. The defaulted == would compare it at
// once, but the text and the hash would leave it out.
const std::tuple documentFields{QUILLANE_ROW_FIELD(Document, id),
                                   QUILLANE_ROW_FIELD(Document, sequenceId),
                                   QUILLANE_ROW_FIELD(Document, title),
                                   QUILLANE_ROW_FIELD(Document, ownerId),
                                   QUILLANE_ROW_FIELD(Document, ownerType),
                                   QUILLANE_ROW_FIELD(Document, authorId),
                                   QUILLANE_ROW_FIELD(Document, createdAt),
                                   QUILLANE_ROW_FIELD(Document, updatedAt),
                                   QUILLANE_ROW_FIELD(Document, deletedAt),
                                   QUILLANE_ROW_FIELD(Document, archivedAt),
                                   QUILLANE_ROW_FIELD(Document, emoji),
                                   QUILLANE_ROW_FIELD(Document, coverImageId),
                                   QUILLANE_ROW_FIELD(Document, isSeen),
                                   QUILLANE_ROW_FIELD(Document, showCompletedTasks),
                                   QUILLANE_ROW_FIELD(Document, shareLinkToken)};
QUILLANE_ROW_VALUE_BEHAVIOUR(Document, documentFields)

QString DocumentsSharedData::toString() const {
    return QStringLiteral("DocumentsSharedData(%1, isShared: %2)").arg(rowFieldsText(document, documentFields)).arg(isShared);
}
// Starts from the same field hash as the document's own and mixes in isShared, so two rows equal
// under == hash alike.
std::size_t DocumentsSharedData::hashCode() const {
    return rowvalue::combine(rowHash(document, documentFields), rowvalue::hash(isShared));
}

// The id, authorId and createdAt can't be changed this way, as Changes has no slot for them.
// Nullable fields use ColumnValue there, because a plain optional could not tell "leave it" from
// "set it to null". With only title set to "B", a row titled "A" comes back titled "B" and
// otherwise the same; updatedAt moves only if the caller passes it.
Document Document::copyWith(const Changes& changes) const {
    auto copy = *this;
    replaceField(copy.title, changes.title);
    replaceField(copy.ownerId, changes.ownerId);
    replaceField(copy.ownerType, changes.ownerType);
    replaceField(copy.updatedAt, changes.updatedAt);
    replaceField(copy.emoji, changes.emoji);
    replaceField(copy.sequenceId, changes.sequenceId);
    replaceField(copy.deletedAt, changes.deletedAt);
    replaceField(copy.archivedAt, changes.archivedAt);
    replaceField(copy.coverImageId, changes.coverImageId);
    replaceField(copy.isSeen, changes.isSeen);
    replaceField(copy.showCompletedTasks, changes.showCompletedTasks);
    replaceField(copy.shareLinkToken, changes.shareLinkToken);
    return copy;
}

}  // namespace quillane
