/*
 * Converts drag payloads and the places they come from to and from JSON, checking each required
 * key while reading. Every case of a union has a to_json and from_json pair for its own fields,
 * and a constant table per union ties the case types to their names. Reading a payload goes from
 * the outer union into its nested location and, for a dragged block, into the node check. The
 * first key that fails throws an exception naming the type and the key, so no partly filled value
 * is returned. Hashes are taken from the JSON text, and the printed forms use the same case names.
 */
#include "ui/quillane/business_logic/drag_and_drop/local_drag_data.h"

#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_union.h"

#include <QHash>

namespace quillane {

namespace {

// Being noreturn, it lets callers use a value right after the check and lets pageTypeOf end
// without a return. The key is converted with its length because a string_view need not end in a
// zero byte.
[[noreturn]] void fieldError(const char* union_, std::string_view key, const QString& message) {
    throw kit::CheckedFromJsonException(QString::fromLatin1(union_), QString::fromLatin1(key.data(), qsizetype(key.size())), message);
}

// Returns a reference into `json`, so the caller must keep that object alive while using the
// result.
const kit::Json& required(const kit::Json& json, std::string_view key, const char* union_) {
    if (!json.is_object()) fieldError(union_, key, QStringLiteral("Expected an object"));
    const auto it = json.find(key);
    // Null is treated like an absent key: {"taskId": null} fails with "Missing required key", not
    // with a complaint about its type.
    if (it == json.end() || it->is_null()) fieldError(union_, key, QStringLiteral("Missing required key"));
    return *it;
}

QString requiredText(const kit::Json& json, std::string_view key, const char* union_) {
    const auto& value = required(json, key, union_);
    // Only the type is checked; an empty string passes.
    if (!value.is_string()) fieldError(union_, key, QStringLiteral("Expected a string"));
    return value.get<QString>();
}

const kit::Json& requiredObject(const kit::Json& json, std::string_view key, const char* union_) {
    const auto& value = required(json, key, union_);
    // Tested here so that the error names the key in the enclosing object, before the nested
    // parser sees the value.
    if (!value.is_object()) fieldError(union_, key, QStringLiteral("Expected an object"));
    return value;
}

[[noreturn]] void unknownName(const char* union_, std::string_view key, const QString& name) {
    fieldError(union_, key, QStringLiteral("\"%1\" is not one of the supported values").arg(name));
}

SidebarPageType pageTypeOf(const kit::Json& json) {
    const auto name = requiredText(json, "type", "LocalDragData");
    // Searches by name from 0 up to `updates`, so the enumerators must be contiguous and `updates`
    // must stay the last one; a page type added after it would be written but not recognised when
    // read back.
    for (int i = 0; i <= int(SidebarPageType::updates); ++i) {
        if (sidebarPageTypeName(SidebarPageType(i)) == name) return SidebarPageType(i);
    }
    unknownName("LocalDragData", "type", name);
}

SidebarGroupIdentifier groupIdentifierOf(const kit::Json& json, std::string_view key, const char* union_) {
    return SidebarGroupIdentifier::fromJson(requiredObject(json, key, union_));
}

}  // namespace

// Task locations.
static void to_json(kit::Json& json, const TaskLocation::Box& c) { json = kit::Json{{"boxId", c.boxId.name()}}; }
static void from_json(const kit::Json& json, TaskLocation::Box& c) {
    // The key's presence and type are checked here; turning the name into a box is left to
    // BoxIdentifier.
    c.boxId = BoxIdentifier::fromName(requiredText(json, "boxId", "TaskLocation"));
}
static void to_json(kit::Json& json, const TaskLocation::Quillane& c) { json = kit::Json{{"quillaneType", quillaneTypeName(c.quillaneType)}}; }
static void from_json(const kit::Json& json, TaskLocation::Quillane& c) {
    const auto name = requiredText(json, "quillaneType", "TaskLocation");
    const auto type = quillaneTypeFromName(name);
    // unknownName does not return, so `type` holds a value on the next line.
    if (!type) unknownName("TaskLocation", "quillaneType", name);
    c.quillaneType = *type;
}
static void to_json(kit::Json& json, const TaskLocation::Document& c) { json = kit::Json{{"documentId", c.documentId}}; }
static void from_json(const kit::Json& json, TaskLocation::Document& c) { c.documentId = requiredText(json, "documentId", "TaskLocation"); }
static void to_json(kit::Json& json, const TaskLocation::Task& c) { json = kit::Json{{"taskId", c.taskId}}; }
// Lists and tasks use different keys, "documentId" and "taskId", so an id filed under the wrong
// case fails as a missing key instead of being taken for the other kind.
static void from_json(const kit::Json& json, TaskLocation::Task& c) { c.taskId = requiredText(json, "taskId", "TaskLocation"); }

// Document locations.
static void to_json(kit::Json& json, const DocumentLocation::Document& c) { json = kit::Json{{"documentId", c.documentId}}; }
static void from_json(const kit::Json& json, DocumentLocation::Document& c) { c.documentId = requiredText(json, "documentId", "DocumentLocation"); }
static void to_json(kit::Json& json, const DocumentLocation::SidebarGroup& c) { json = kit::Json{{"groupIdentifier", c.groupIdentifier.toJson()}}; }
static void from_json(const kit::Json& json, DocumentLocation::SidebarGroup& c) {
    // A missing group is reported against DocumentLocation; a fault inside the group object is
    // left to SidebarGroupIdentifier's own parser.
    c.groupIdentifier = groupIdentifierOf(json, "groupIdentifier", "DocumentLocation");
}

// Document node locations.
static void to_json(kit::Json& json, const DocumentNodeLocation::Document& c) { json = kit::Json{{"documentId", c.documentId}}; }
static void from_json(const kit::Json& json, DocumentNodeLocation::Document& c) {
    c.documentId = requiredText(json, "documentId", "DocumentNodeLocation");
}
static void to_json(kit::Json& json, const DocumentNodeLocation::Task& c) { json = kit::Json{{"taskId", c.taskId}}; }
static void from_json(const kit::Json& json, DocumentNodeLocation::Task& c) { c.taskId = requiredText(json, "taskId", "DocumentNodeLocation"); }

// Local drag data.
static void to_json(kit::Json& json, const LocalDragData::SidebarGroup& c) { json = kit::Json{{"groupId", c.groupId}}; }
static void from_json(const kit::Json& json, LocalDragData::SidebarGroup& c) { c.groupId = requiredText(json, "groupId", "LocalDragData"); }
static void to_json(kit::Json& json, const LocalDragData::Page& c) {
    json = kit::Json{{"type", sidebarPageTypeName(c.type)}, {"sourceGroupIdentifier", c.sourceGroupIdentifier.toJson()}};
}
static void from_json(const kit::Json& json, LocalDragData::Page& c) {
    // Fields are read in this order, so a payload lacking both keys reports "type".
    c.type = pageTypeOf(json);
    c.sourceGroupIdentifier = groupIdentifierOf(json, "sourceGroupIdentifier", "LocalDragData");
}
static void to_json(kit::Json& json, const LocalDragData::Task& c) { json = kit::Json{{"source", c.source.toJson()}, {"taskId", c.taskId}}; }
static void from_json(const kit::Json& json, LocalDragData::Task& c) {
    // The nested union checks itself under its own name: a payload without "source" fails as
    // LocalDragData "source", while a document source without its id fails as TaskLocation
    // "documentId".
    c.source = TaskLocation::fromJson(requiredObject(json, "source", "LocalDragData"));
    c.taskId = requiredText(json, "taskId", "LocalDragData");
}
static void to_json(kit::Json& json, const LocalDragData::Document& c) { json = kit::Json{{"source", c.source.toJson()}, {"documentId", c.documentId}}; }
static void from_json(const kit::Json& json, LocalDragData::Document& c) {
    c.source = DocumentLocation::fromJson(requiredObject(json, "source", "LocalDragData"));
    c.documentId = requiredText(json, "documentId", "LocalDragData");
}
static void to_json(kit::Json& json, const LocalDragData::DocumentNode& c) { json = kit::Json{{"source", c.source.toJson()}, {"node", c.node.toJson()}}; }
static void from_json(const kit::Json& json, LocalDragData::DocumentNode& c) {
    c.source = DocumentNodeLocation::fromJson(requiredObject(json, "source", "LocalDragData"));
    // Unlike the sources, the node is not a union table: DraggedDocumentNode checks the keys its
    // type needs and keeps the JSON as it came.
    c.node = DraggedDocumentNode::fromJson(requiredObject(json, "node", "LocalDragData"));
}
static void to_json(kit::Json& json, const LocalDragData::NewDocumentNode& c) { json = kit::Json{{"blockType", blockTypeName(c.blockType)}}; }
static void from_json(const kit::Json& json, LocalDragData::NewDocumentNode& c) {
    const auto name = requiredText(json, "blockType", "LocalDragData");
    const auto type = blockTypeFromName(name);
    // A block type this build does not know is refused here, while a dragged existing node of an
    // unknown type is accepted if it has text.
    if (!type) unknownName("LocalDragData", "blockType", name);
    c.blockType = *type;
}

namespace {

// Types and names are matched by position: the second type, Quillane, goes with the second name,
// "quillane". Adding or moving a case means changing both lists alike, or a payload would be read
// as another case.
inline constexpr kit::JsonUnion<TaskLocation::Box, TaskLocation::Quillane, TaskLocation::Document, TaskLocation::Task> kTaskLocationJson{
    "TaskLocation", {"box", "quillane", "document", "task"}};
// The last three names belong to cases whose printed form has no fields.
inline constexpr kit::JsonUnion<DocumentLocation::Document, DocumentLocation::SidebarGroup, DocumentLocation::SidebarSublist,
                                DocumentLocation::AllLists, DocumentLocation::Team>
    kDocumentLocationJson{"DocumentLocation", {"document", "sidebarGroup", "sidebarSublist", "allLists", "team"}};
inline constexpr kit::JsonUnion<DocumentNodeLocation::Document, DocumentNodeLocation::Task> kDocumentNodeLocationJson{
    "DocumentNodeLocation", {"document", "task"}};
// Several names here, such as "task" and "document", also occur in the location tables; each table
// is consulted only for its own union, so they do not clash.
inline constexpr kit::JsonUnion<LocalDragData::SidebarGroup, LocalDragData::Page, LocalDragData::Task, LocalDragData::Document,
                                LocalDragData::DocumentNode, LocalDragData::NewDocumentNode>
    kLocalDragDataJson{"LocalDragData", {"sidebarGroup", "page", "task", "document", "documentNode", "newDocumentNode"}};

QString caseName(std::string_view name) { return QString::fromLatin1(name.data(), qsizetype(name.size())); }

// "<Union>.<case>(<field>: <value>, ...)"
QString printed(const char* union_, std::string_view name, const QStringList& fields = {}) {
    // The three-argument arg() replaces all markers in one pass, so a "%1" inside an id is printed
    // as it stands. For example, case "task" with the field "taskId: 42" gives
    // "TaskLocation.task(taskId: 42)".
    return QStringLiteral("%1.%2(%3)").arg(QLatin1String(union_), caseName(name), fields.join(QStringLiteral(", ")));
}

// Works on the serialised text, so whatever toJson() writes takes part in the hash without a list
// of fields to maintain here.
std::size_t hashOf(const kit::Json& json) { return qHash(kit::dumpJsonText(json)); }

}  // namespace

// TaskLocation
kit::Json TaskLocation::toJson() const { return kTaskLocationJson.toJson(value_); }
TaskLocation TaskLocation::fromJson(const kit::Json& json) { return TaskLocation(kTaskLocationJson.fromJson(json)); }
std::size_t TaskLocation::hash() const { return hashOf(toJson()); }
QString TaskLocation::toString() const {
    const auto name = kTaskLocationJson.caseName(value_);
    // The final else stands for Task, the one case not tested by name; a new case without a taskId
    // member would fail to compile there, not print wrongly.
    return visit([&](const auto& c) -> QString {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, Box>) return printed("TaskLocation", name, {QStringLiteral("boxId: ") + c.boxId.toString()});
        else if constexpr (std::is_same_v<C, Quillane>)
            return printed("TaskLocation", name, {QStringLiteral("quillaneType: ") + quillane::toString(c.quillaneType)});
        else if constexpr (std::is_same_v<C, Document>) return printed("TaskLocation", name, {QStringLiteral("documentId: ") + c.documentId});
        else return printed("TaskLocation", name, {QStringLiteral("taskId: ") + c.taskId});
    });
}
TaskLocation TaskLocation::fromDocumentIdentifier(const DocumentIdentifier& identifier) {
    // A document identifier names either a list or a task's notes, so this gives only those two
    // cases, never a box or a built-in list.
    return identifier.isDocument() ? document(identifier.id()) : task(identifier.id());
}

// DocumentLocation
kit::Json DocumentLocation::toJson() const { return kDocumentLocationJson.toJson(value_); }
DocumentLocation DocumentLocation::fromJson(const kit::Json& json) { return DocumentLocation(kDocumentLocationJson.fromJson(json)); }
std::size_t DocumentLocation::hash() const { return hashOf(toJson()); }
QString DocumentLocation::toString() const {
    const auto name = kDocumentLocationJson.caseName(value_);
    if (const auto* c = as<Document>()) return printed("DocumentLocation", name, {QStringLiteral("documentId: ") + c->documentId});
    if (const auto* c = as<SidebarGroup>()) return printed("DocumentLocation", name, {QStringLiteral("groupIdentifier: ") + c->groupIdentifier.toString()});
    // Cases without fields end up here and print empty parentheses, as in
    // "DocumentLocation.allLists()".
    return printed("DocumentLocation", name);
}

// DocumentNodeLocation
kit::Json DocumentNodeLocation::toJson() const { return kDocumentNodeLocationJson.toJson(value_); }
DocumentNodeLocation DocumentNodeLocation::fromJson(const kit::Json& json) { return DocumentNodeLocation(kDocumentNodeLocationJson.fromJson(json)); }
std::size_t DocumentNodeLocation::hash() const { return hashOf(toJson()); }
QString DocumentNodeLocation::toString() const {
    const auto name = kDocumentNodeLocationJson.caseName(value_);
    if (const auto* c = as<Document>()) return printed("DocumentNodeLocation", name, {QStringLiteral("documentId: ") + c->documentId});
    return printed("DocumentNodeLocation", name, {QStringLiteral("taskId: ") + std::get<Task>(value_).taskId});
}
DocumentNodeLocation DocumentNodeLocation::fromDocumentIdentifier(const DocumentIdentifier& identifier) {
    return identifier.isDocument() ? document(identifier.id()) : task(identifier.id());
}
DocumentIdentifier DocumentNodeLocation::toDocumentIdentifier() const {
    // The inverse of fromDocumentIdentifier: a task's id goes out as a task location and comes
    // back as a task identifier, so the kind survives the round trip.
    if (const auto* c = as<Document>()) return DocumentIdentifier::document(c->documentId);
    return DocumentIdentifier::task(std::get<Task>(value_).taskId);
}

// DraggedDocumentNode: the required keys of each node type.
DraggedDocumentNode DraggedDocumentNode::fromJson(const kit::Json& json) {
    // Errors carry this name rather than the C++ class name, including those for keys inside
    // "data" and inside a span.
    constexpr const char* kClass = "DocumentNode";
    // The text itself is dropped; the call is here for its check, on which id() relies.
    requiredText(json, "uuid", kClass);
    const auto type = requiredText(json, "type", kClass);
    const auto requiredInteger = [&](const kit::Json& object, std::string_view key) {
        // Strict, unlike the span bounds below: 3 passes, while 3.0 and "3" are refused.
        if (!required(object, key, kClass).is_number_integer()) fieldError(kClass, key, QStringLiteral("Expected an integer"));
    };
    // A divider keeps its two indexes beside "type" and needs no "data", so it has to return
    // before the check for that object.
    if (type == QStringLiteral("divider")) {
        requiredInteger(json, "color_index");
        requiredInteger(json, "variant_index");
        return DraggedDocumentNode(json);
    }
    // From here on the keys are looked up in "data", not at the top level; every type other than a
    // divider must have it.
    const auto& data = requiredObject(json, "data", kClass);
    if (type == QStringLiteral("attachment")) {
        requiredText(data, "attachment_id", kClass);
    } else if (type == QStringLiteral("task")) {
        requiredText(data, "task_uuid", kClass);
    } else if (type == QStringLiteral("sublist")) {
        requiredText(data, "sublist_id", kClass);
    } else {
        // Every remaining type is treated as a text block, unknown ones included, so a type not
        // listed here passes as long as its data has a "text" string.
        requiredText(data, "text", kClass);
        if (type == QStringLiteral("list_item")) {
            requiredInteger(data, "indent");
            requiredText(data, "list_item_type", kClass);
        }
        const auto spans = data.find("spans");
        // Spans are optional: an absent key and an explicit null both mean unformatted text, but
        // an empty string or an object is an error.
        if (spans != data.end() && !spans->is_null()) {
            if (!spans->is_array()) fieldError(kClass, "spans", QStringLiteral("Expected a list"));
            for (const auto& span : *spans) {
                // This also rejects a span that is not an object, since required() tests that
                // before it looks for the key.
                requiredText(span, "type", kClass);
                for (const char* key : {"start", "end"}) {
                    const auto& bound = required(span, key, kClass);
                    bool integral = bound.is_number_integer();
                    // A bound may be written as a number or as decimal text, and toLongLong
                    // reports through `integral` whether the text parsed. So 12 and "12" pass,
                    // while 12.5, "12a" and "" are refused.
                    if (bound.is_string()) bound.get<QString>().toLongLong(&integral);
                    if (!integral) fieldError(kClass, key, QStringLiteral("Expected an integer"));
                }
            }
        }
    }
    // The whole object is handed over, so keys that were not checked here stay with the node when
    // it moves.
    return DraggedDocumentNode(json);
}

// at() throws on a missing key; the checks in fromJson guarantee "uuid" and "type" for a node that
// was read through it.
QString DraggedDocumentNode::id() const { return json_.at("uuid").get<QString>(); }
QString DraggedDocumentNode::type() const { return json_.at("type").get<QString>(); }
std::optional<QString> DraggedDocumentNode::taskId() const {
    // The type must be tested first, because other nodes need not have "task_uuid" and a divider
    // need not even have "data".
    if (type() != QStringLiteral("task")) return std::nullopt;
    return json_.at("data").at("task_uuid").get<QString>();
}
std::optional<QString> DraggedDocumentNode::attachmentId() const {
    // Same order as in taskId(): only an attachment is known to carry "attachment_id", so other
    // types answer with no value before "data" is touched.
    if (type() != QStringLiteral("attachment")) return std::nullopt;
    return json_.at("data").at("attachment_id").get<QString>();
}

// LocalDragData
kit::Json LocalDragData::toJson() const { return kLocalDragDataJson.toJson(value_); }
LocalDragData LocalDragData::fromJson(const kit::Json& json) { return LocalDragData(kLocalDragDataJson.fromJson(json)); }
std::size_t LocalDragData::hash() const { return hashOf(toJson()); }
QString LocalDragData::toString() const {
    const auto name = kLocalDragDataJson.caseName(value_);
    return visit([&](const auto& c) -> QString {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, SidebarGroup>) {
            return printed("LocalDragData", name, {QStringLiteral("groupId: ") + c.groupId});
        } else if constexpr (std::is_same_v<C, Page>) {
            return printed("LocalDragData", name,
                           {QStringLiteral("type: SidebarPageType.") + sidebarPageTypeName(c.type),
                            QStringLiteral("sourceGroupIdentifier: ") + c.sourceGroupIdentifier.toString()});
        } else if constexpr (std::is_same_v<C, Task>) {
            return printed("LocalDragData", name, {QStringLiteral("source: ") + c.source.toString(), QStringLiteral("taskId: ") + c.taskId});
        } else if constexpr (std::is_same_v<C, Document>) {
            return printed("LocalDragData", name,
                           {QStringLiteral("source: ") + c.source.toString(), QStringLiteral("documentId: ") + c.documentId});
        } else if constexpr (std::is_same_v<C, DocumentNode>) {
            return printed("LocalDragData", name,
                           {QStringLiteral("source: ") + c.source.toString(), QStringLiteral("node: ") + kit::dumpJsonText(c.node.toJson())});
        } else {
            // Only NewDocumentNode is left for this branch; it has no source, because the block
            // does not exist in any document yet.
            return printed("LocalDragData", name, {QStringLiteral("blockType: ") + quillane::toString(c.blockType)});
        }
    });
}

}  // namespace quillane
