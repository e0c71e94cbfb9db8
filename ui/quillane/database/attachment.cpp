/*
 * Converts an attachment between its database row, its JSON map and the Attachment struct. Both
 * reading directions share one template, so a column and a JSON key have the same name, and both
 * writers have to keep to those names. The upload state is a union told apart by its "runtimeType"
 * text; the row holds it as JSON text. A new field has to be added to the reader, to both writers
 * and to the field list at the end.
 */
#include "ui/quillane/database/attachment.h"

#include "kit/async/exception.h"
#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_values.h"

using namespace Qt::Literals::StringLiterals;

namespace quillane {

kit::Json uploadStateToJson(const AttachmentUploadState& state) {
    // Has one overload per state, so a state added to the union needs its own here before
    // `std::visit` compiles. Uploading at 0.5 gives {"progress": 0.5, "runtimeType": "uploading"};
    // the other two carry only their type.
    struct Visitor {
        kit::Json operator()(const AttachmentUploading& u) const { return {{"progress", u.progress}, {"runtimeType", "uploading"}}; }
        kit::Json operator()(const AttachmentUploadSuccess&) const { return {{"runtimeType", "success"}}; }
        kit::Json operator()(const AttachmentUploadState::Failure&) const { return {{"runtimeType", "failure"}}; }
    };
    return std::visit(Visitor{}, state.cases());
}

AttachmentUploadState uploadStateFromJson(const kit::Json& json) {
    // Stays "null" when the value is no object or lacks the key, so the final error can still name
    // a type. A type that is not text is dumped: 7 ends as Invalid union type "7"!.
    std::string type = "null";
    if (json.is_object() && json.contains("runtimeType")) {
        type = json["runtimeType"].is_string() ? json["runtimeType"].get<std::string>() : kit::dumpJson(json["runtimeType"]);
    }
    if (type == "uploading") {
        // Reaching this branch proves that `json` is an object, so the key can be looked up. A
        // whole number is accepted as well: 1 is read as 1.0.
        if (!json.contains("progress") || !json["progress"].is_number()) {
            throw kit::StateError(QStringLiteral("Expected a number under \"progress\""));
        }
        return AttachmentUploading{json["progress"].get<double>()};
    }
    if (type == "success") return AttachmentUploadSuccess{};
    if (type == "failure") return AttachmentUploadState::Failure{};
    throw kit::StateError(QStringLiteral("Invalid union type \"%1\"!").arg(QString::fromStdString(type)));
}

namespace {

// Works with any reader that has these accessors, here RowReader and JsonReader. The id, sequence,
// owner and author fields are not assigned below; readOwnedIdentity gets the attachment for that.
// Accessors ending in `OrNull` are for fields that may be absent.
template <typename Reader>
Attachment readAttachment(const Reader& r) {
    Attachment a;
    readOwnedIdentity(r, a);
    a.type = r.textOrNull("type");
    a.theme = r.textOrNull("theme");
    a.fileName = r.text("file_name");
    a.mimeType = r.text("mime_type");
    a.url = r.textOrNull("url");
    a.size = r.integer("size");
    a.metadata = r.mapOrNull("metadata");
    auto state = r.jsonOrNull("upload_state");
    if (!state) (void)r.text("upload_state");  // a NULL fails like any required value
    // Dereferencing `state` relies on the required read above having thrown for a missing value,
    // so keep the two in this order.
    a.uploadState = uploadStateFromJson(*state);
    a.deletedAt = r.dateTimeOrNull("deleted_at");
    return a;
}

}  // namespace

// The prefix is handled by RowReader alone, so the names in readAttachment stay bare for rows and
// JSON alike.
Attachment Attachment::fromRow(const kit::SqlRow& row, const QString& prefix) { return readAttachment(RowReader(row, prefix)); }

Attachment Attachment::fromJson(const kit::Json& json) { return readAttachment(JsonReader(json)); }

Companion::ColumnValues Attachment::toColumns() const {
    ColumnWriter w;
    w.add(u"id"_s, id).addOptional(u"sequence_id"_s, sequenceId).add(u"owner_id"_s, ownerId);
    w.add(u"owner_type"_s, converters::ownerTypeName(ownerType)).add(u"author_id"_s, authorId);
    w.addOptional(u"type"_s, type).addOptional(u"theme"_s, theme).add(u"file_name"_s, fileName);
    w.add(u"mime_type"_s, mimeType).addOptional(u"url"_s, url).add(u"size"_s, size);
    // Without metadata the column is left out of the result; with it, the map is first turned into
    // its SQL form.
    if (metadata) w.add(u"metadata"_s, converters::mapToSql(*metadata));
    // Stored as text, so a finished upload becomes {"runtimeType":"success"}, which
    // uploadStateFromJson turns back into the same state.
    w.add(u"upload_state"_s, kit::dumpJsonText(uploadStateToJson(uploadState)));
    w.addOptionalDateTime(u"deleted_at"_s, deletedAt);
    return w.take();
}

kit::Json Attachment::toJson() const {
    // Lists every key even when its field is absent, unlike toColumns, which can leave out the
    // metadata column.
    return kit::Json{
        {"id", id},
        {"sequence_id", zynDatabaseJson.toJson(sequenceId)},
        {"owner_id", ownerId},
        {"owner_type", zynDatabaseJson.toJson(ownerType)},
        {"author_id", authorId},
        {"type", zynDatabaseJson.toJson(type)},
        {"theme", zynDatabaseJson.toJson(theme)},
        {"file_name", fileName},
        {"mime_type", mimeType},
        {"url", zynDatabaseJson.toJson(url)},
        {"size", size},
        {"metadata", zynDatabaseJson.toJson(metadata)},
        {"upload_state", zynDatabaseJson.toJson(uploadState)},
        {"deleted_at", zynDatabaseJson.toJson(deletedAt)},
    };
}

// Names the same fourteen fields that toColumns writes. The macro below works from this list, so a
// member missing here is not passed to it.
const std::tuple attachmentFields{QUILLANE_ROW_FIELD(Attachment, id),
                                   QUILLANE_ROW_FIELD(Attachment, sequenceId),
                                   QUILLANE_ROW_FIELD(Attachment, ownerId),
                                   QUILLANE_ROW_FIELD(Attachment, ownerType),
                                   QUILLANE_ROW_FIELD(Attachment, authorId),
                                   QUILLANE_ROW_FIELD(Attachment, type),
                                   QUILLANE_ROW_FIELD(Attachment, theme),
                                   QUILLANE_ROW_FIELD(Attachment, fileName),
                                   QUILLANE_ROW_FIELD(Attachment, mimeType),
                                   QUILLANE_ROW_FIELD(Attachment, url),
                                   QUILLANE_ROW_FIELD(Attachment, size),
                                   QUILLANE_ROW_FIELD(Attachment, metadata),
                                   QUILLANE_ROW_FIELD(Attachment, uploadState),
                                   QUILLANE_ROW_FIELD(Attachment, deletedAt)};
QUILLANE_ROW_VALUE_BEHAVIOUR(Attachment, attachmentFields)

}  // namespace quillane
