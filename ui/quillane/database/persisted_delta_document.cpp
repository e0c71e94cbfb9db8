#include "ui/quillane/database/persisted_delta_document.h"

#include "ui/quillane/database/row_fields.h"
#include "ui/quillane/database/row_values.h"

#include "kit/delta/delta_text.h"

#include <QByteArray>

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace quillane {

namespace {

// Whether a stored delta's JSON text is a list, read straight into its operations.
bool isJsonList(std::string_view utf8) {
    const auto first = utf8.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && utf8[first] == '[';
}

// A stored delta column: its JSON text read straight into the operations (a long body is
// thousands of small objects, whose tree cost more than the text). A text that is no JSON list
// fails as the column converter fails it.
std::optional<kit::Delta> deltaOrNull(const RowReader& r, const char* column) {
    const auto text = r.textOrNull(column);
    if (!text) return std::nullopt;
    const QByteArray utf8 = text->toUtf8();
    const std::string_view view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    if (!isJsonList(view)) return kit::Delta::fromJson(converters::deltaFromSql(*text));
    return kit::deltaFromJsonText(view);
}

// A row's JSON form (as the window asks the helper for a body) carries the delta as the same
// text, read straight too; anything else fails as the serializer fails it.
std::optional<kit::Delta> deltaOrNull(const JsonReader& r, const char* key) {
    if (const kit::Json& raw = r.raw(key); raw.is_string()) {
        const std::string& utf8 = raw.get_ref<const std::string&>();
        if (isJsonList(utf8)) return kit::deltaFromJsonText(utf8);
    }
    auto json = r.deltaOrNull(key);
    if (!json) return std::nullopt;
    return kit::Delta::fromJson(*json);
}

template <typename Reader>
PersistedDeltaDocument readDeltaDocument(const Reader& r) {
    PersistedDeltaDocument d;
    d.parentId = r.text("parent_id");
    d.parentType = r.text("parent_type");
    d.version = r.integer("version");
    d.lastUpdated = r.dateTimeOrNull("last_updated");
    auto contents = deltaOrNull(r, "contents");
    if (!contents) (void)r.text("contents");  // a NULL fails like any required value
    d.contents = std::move(*contents);
    d.queuedChanges = deltaOrNull(r, "queued_changes");
    d.queuedChangesOrigins = r.stringListOrNull("queued_changes_origins");
    d.changesBeingCurrentlyPushed = deltaOrNull(r, "changes_being_currently_pushed");
    return d;
}

template <typename Reader>
PersistedDeltaDocumentListSublist readSublist(const Reader& r) {
    return {r.text("parent_id"), r.text("sublist_id"), r.integer("position")};
}

kit::Json optionalDeltaToJson(const std::optional<kit::Delta>& delta) {
    return zynDatabaseJson.deltaToJson(delta ? std::optional<kit::Json>(delta->toJson()) : std::nullopt);
}

}  // namespace

PersistedDeltaDocument PersistedDeltaDocument::fromRow(const kit::SqlRow& row, const QString& prefix) {
    return readDeltaDocument(RowReader(row, prefix));
}

PersistedDeltaDocument PersistedDeltaDocument::fromJson(const kit::Json& json) {
    return readDeltaDocument(JsonReader(json));
}

Companion::ColumnValues PersistedDeltaDocument::toColumns() const {
    ColumnWriter w;
    w.add(u"parent_id"_s, parentId).add(u"parent_type"_s, parentType).add(u"version"_s, version);
    w.addOptionalDateTime(u"last_updated"_s, lastUpdated).add(u"contents"_s, converters::deltaToSql(contents.toJson()));
    if (queuedChanges) w.add(u"queued_changes"_s, converters::deltaToSql(queuedChanges->toJson()));
    if (queuedChangesOrigins) w.add(u"queued_changes_origins"_s, converters::stringListToSql(*queuedChangesOrigins));
    if (changesBeingCurrentlyPushed) {
        w.add(u"changes_being_currently_pushed"_s, converters::deltaToSql(changesBeingCurrentlyPushed->toJson()));
    }
    return w.take();
}

kit::Json PersistedDeltaDocument::toJson() const {
    return kit::Json{
        {"parent_id", parentId},
        {"parent_type", parentType},
        {"version", version},
        {"last_updated", zynDatabaseJson.toJson(lastUpdated)},
        {"contents", zynDatabaseJson.deltaToJson(contents.toJson())},
        {"queued_changes", optionalDeltaToJson(queuedChanges)},
        {"queued_changes_origins", zynDatabaseJson.toJson(queuedChangesOrigins)},
        {"changes_being_currently_pushed", optionalDeltaToJson(changesBeingCurrentlyPushed)},
    };
}

PersistedDeltaDocumentListSublist PersistedDeltaDocumentListSublist::fromRow(const kit::SqlRow& row, const QString& prefix) {
    return readSublist(RowReader(row, prefix));
}

PersistedDeltaDocumentListSublist PersistedDeltaDocumentListSublist::fromJson(const kit::Json& json) {
    return readSublist(JsonReader(json));
}

Companion::ColumnValues PersistedDeltaDocumentListSublist::toColumns() const {
    return ColumnWriter().add(u"parent_id"_s, parentId).add(u"sublist_id"_s, sublistId).add(u"position"_s, position).take();
}

kit::Json PersistedDeltaDocumentListSublist::toJson() const {
    return kit::Json{{"parent_id", parentId}, {"sublist_id", sublistId}, {"position", position}};
}

const std::tuple persistedDeltaDocumentFields{QUILLANE_ROW_FIELD(PersistedDeltaDocument, parentId),
                                   QUILLANE_ROW_FIELD(PersistedDeltaDocument, parentType),
                                   QUILLANE_ROW_FIELD(PersistedDeltaDocument, version),
                                   QUILLANE_ROW_FIELD(PersistedDeltaDocument, lastUpdated),
                                   QUILLANE_ROW_FIELD(PersistedDeltaDocument, contents),
                                   QUILLANE_ROW_FIELD(PersistedDeltaDocument, queuedChanges),
                                   QUILLANE_ROW_FIELD(PersistedDeltaDocument, queuedChangesOrigins),
                                   QUILLANE_ROW_FIELD(PersistedDeltaDocument, changesBeingCurrentlyPushed)};
QUILLANE_ROW_VALUE_BEHAVIOUR(PersistedDeltaDocument, persistedDeltaDocumentFields)

const std::tuple persistedDeltaDocumentListSublistFields{QUILLANE_ROW_FIELD(PersistedDeltaDocumentListSublist, parentId),
                                   QUILLANE_ROW_FIELD(PersistedDeltaDocumentListSublist, sublistId),
                                   QUILLANE_ROW_FIELD(PersistedDeltaDocumentListSublist, position)};
QUILLANE_ROW_VALUE_BEHAVIOUR(PersistedDeltaDocumentListSublist, persistedDeltaDocumentListSublistFields)

PersistedDeltaDocument PersistedDeltaDocument::copyWith(const Changes& changes) const {
    auto copy = *this;
    replaceField(copy.version, changes.version);
    replaceField(copy.contents, changes.contents);
    replaceField(copy.lastUpdated, changes.lastUpdated);
    replaceField(copy.queuedChanges, changes.queuedChanges);
    replaceField(copy.queuedChangesOrigins, changes.queuedChangesOrigins);
    replaceField(copy.changesBeingCurrentlyPushed, changes.changesBeingCurrentlyPushed);
    return copy;
}

}  // namespace quillane
