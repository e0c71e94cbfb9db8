/*
 * Converts attachment events to and from their stored JSON, and builds equality, hashing and text
 * on top. Each case has a to_json / from_json pair for its own keys, the JsonUnion table ties the
 * cases to their tags, and AttachmentEvent adds the common fields around that. Reading checks each
 * value's type and fails with the class and key named. A field added to a case has to be added to
 * its struct, both its conversions and, where it is written by hand, its operator==.
 */
#include "ui/quillane/business_logic/attachments/event_sourcing/attachment_event.h"

#include "kit/json/json_union.h"
#include "ui/quillane/business_logic/attachments/attachment_values.h"
#include "ui/quillane/business_logic/event_sourcing/event_json_fields.h"

#include <QHash>

#include <cmath>

namespace quillane {

namespace {

constexpr std::string_view kClassName = "AttachmentEvent";

QString text(const kit::Json& json, std::string_view key) { return event_json::requiredText(kClassName, json, key); }
std::optional<QString> optionalText(const kit::Json& json, std::string_view key) {
    return event_json::optionalText(kClassName, json, key);
}

const kit::Json& number(const kit::Json& json, std::string_view key) {
    const kit::Json* value = event_json::valueOf(json, key);
    // Covers a missing key as well as a wrong type. The dereference below relies on wrongType not
    // returning.
    if (!value || !value->is_number()) event_json::wrongType(kClassName, key, "a number");
    return *value;
}

// Any number, a fraction dropped.
std::int64_t integer(const kit::Json& json, std::string_view key) {
    const kit::Json& value = number(json, key);
    // Integers skip the detour through double, which is exact only up to 2^53.
    if (!value.is_number_float()) return value.get<std::int64_t>();
    const double d = value.get<double>();
    // NaN and infinity have no integer value to cast to. Finite fractions are cut towards zero:
    // 3.9 gives 3 and -3.9 gives -3.
    if (!std::isfinite(d)) event_json::wrongType(kClassName, key, "a finite number");
    return static_cast<std::int64_t>(std::trunc(d));
}

// An object, or null / missing for the empty map.
kit::Json metadata(const kit::Json& json) {
    const kit::Json* value = event_json::valueOf(json, "metadata");
    if (!value) return kit::Json::object();
    if (!value->is_object()) event_json::wrongType(kClassName, "metadata", "a map");
    return *value;
}

QByteArray bytes(const kit::Json& json) {
    const kit::Json* value = event_json::valueOf(json, "bytes");
    if (!value || !value->is_array()) event_json::wrongType(kClassName, "bytes", "a list of numbers");
    QByteArray out;
    out.reserve(qsizetype(value->size()));
    for (const auto& element : *value) {
        if (!element.is_number()) event_json::wrongType(kClassName, "bytes", "a list of numbers");
        // The cast to char keeps the bit pattern: 200 becomes the byte 0xC8, which bytesJson
        // writes as 200 again.
        out.append(char(element.is_number_float() ? std::int64_t(std::trunc(element.get<double>())) : element.get<std::int64_t>()));
    }
    return out;
}

kit::Json bytesJson(const QByteArray& bytes) {
    kit::Json list = kit::Json::array();
    // Plain char may be signed; without the step through unsigned char the byte 0xC8 would be
    // written as -56 instead of 200.
    for (const char b : bytes) list.push_back(int(static_cast<unsigned char>(b)));
    return list;
}

}  // namespace

// Written by hand, like the two below, because metadata must compare equal whatever the order of
// its keys. The deep comparison comes last, so a difference in a plain field settles the result
// first.
bool operator==(const AttachmentEvent::Created& a, const AttachmentEvent::Created& b) {
    return a.fileName == b.fileName && a.mimeType == b.mimeType && a.localUrl == b.localUrl && a.bytes == b.bytes && a.size == b.size &&
           jsonDeepEquals(a.metadata, b.metadata);
}
bool operator==(const AttachmentEvent::CreatedByServer& a, const AttachmentEvent::CreatedByServer& b) {
    return a.fileName == b.fileName && a.mimeType == b.mimeType && a.url == b.url && a.size == b.size && jsonDeepEquals(a.metadata, b.metadata);
}
bool operator==(const AttachmentEvent::UploadSucceeded& a, const AttachmentEvent::UploadSucceeded& b) {
    return a.fileName == b.fileName && a.mimeType == b.mimeType && a.url == b.url && a.size == b.size && jsonDeepEquals(a.metadata, b.metadata);
}

// The cases' own keys, in their order, for the union's tag handling.
void to_json(kit::Json& json, const AttachmentEvent::Created& c) {
    json = kit::Json::object();
    json["fileName"] = c.fileName;
    json["mimeType"] = c.mimeType;
    json["localUrl"] = c.localUrl;
    json["bytes"] = bytesJson(c.bytes);
    json["size"] = c.size;
    json["metadata"] = c.metadata;
}
void from_json(const kit::Json& json, AttachmentEvent::Created& c) {
    c.fileName = text(json, "fileName");
    c.mimeType = text(json, "mimeType");
    c.localUrl = optionalText(json, "localUrl");
    c.bytes = bytes(json);
    c.size = integer(json, "size");
    c.metadata = metadata(json);
}
void to_json(kit::Json& json, const AttachmentEvent::OwnershipChanged& c) { json = kit::Json{{"owner", c.owner.toJson()}}; }
void from_json(const kit::Json& json, AttachmentEvent::OwnershipChanged& c) {
    const kit::Json* owner = event_json::valueOf(json, "owner");
    // Checked here so that a missing or misshapen owner is reported under this class and key,
    // before Owner reads its own fields.
    if (!owner || !owner->is_object()) event_json::wrongType(kClassName, "owner", "a map");
    c.owner = Owner::fromJson(*owner);
}
void to_json(kit::Json& json, const AttachmentEvent::UploadProgressUpdate& c) { json = kit::Json{{"progress", c.progress}}; }
void from_json(const kit::Json& json, AttachmentEvent::UploadProgressUpdate& c) { c.progress = number(json, "progress").get<double>(); }
namespace {

// The stored file of createdByServer and uploadSucceeded: the same keys, a URL that only the
// server's creation may lack.
template <class C>
void fileToJson(kit::Json& json, const C& c) {
    json = kit::Json::object();
    json["fileName"] = c.fileName;
    json["mimeType"] = c.mimeType;
    json["url"] = c.url;
    json["size"] = c.size;
    json["metadata"] = c.metadata;
}
template <class C>
void fileFromJson(const kit::Json& json, C& c) {
    c.fileName = text(json, "fileName");
    c.mimeType = text(json, "mimeType");
    // The type of the case's url decides: a plain QString (UploadSucceeded) makes the key
    // required, an optional one (CreatedByServer) lets it be null or missing.
    if constexpr (std::is_same_v<decltype(c.url), QString>) {
        c.url = text(json, "url");
    } else {
        c.url = optionalText(json, "url");
    }
    c.size = integer(json, "size");
    c.metadata = metadata(json);
}

}  // namespace

// These overloads stay outside the unnamed namespace: argument-dependent lookup for a type nested
// in AttachmentEvent searches quillane itself, not the unnamed namespace within it.
void to_json(kit::Json& json, const AttachmentEvent::CreatedByServer& c) { fileToJson(json, c); }
void from_json(const kit::Json& json, AttachmentEvent::CreatedByServer& c) { fileFromJson(json, c); }
void to_json(kit::Json& json, const AttachmentEvent::UploadSucceeded& c) { fileToJson(json, c); }
void from_json(const kit::Json& json, AttachmentEvent::UploadSucceeded& c) { fileFromJson(json, c); }

namespace {

// Types and tags are matched by position, so both lists must keep the same order, which is also
// that of Case: the fourth type, CreatedByServer, goes with the fourth tag, "createdByServer". The
// tags are part of stored JSON; renaming one makes events already stored under it unreadable.
inline constexpr kit::JsonUnion<AttachmentEvent::SequenceIdChanged, AttachmentEvent::Created, AttachmentEvent::OwnershipChanged,
                                AttachmentEvent::CreatedByServer, AttachmentEvent::UploadProgressUpdate, AttachmentEvent::UploadSucceeded,
                                AttachmentEvent::UploadFailed, AttachmentEvent::Deleted, AttachmentEvent::PermanentlyDeleted,
                                AttachmentEvent::Undeleted>
    kAttachmentEventJson{kClassName,
                         {"sequenceIdChanged", "created", "ownershipChanged", "createdByServer", "uploadProgressUpdate", "uploadSucceeded",
                          "uploadFailed", "deleted", "permanentlyDeleted", "undeleted"}};

}  // namespace

AttachmentEvent::AttachmentEvent(Case event, QString id, std::optional<std::int64_t> sequenceId, std::optional<zyn::UtcDateTime> timestamp,
                                 std::optional<QString> origin, std::optional<QString> actorId)
    : EventCommonFields(std::move(id), sequenceId, std::move(timestamp), std::move(origin), std::move(actorId)), event_(std::move(event)) {}

QString AttachmentEvent::caseName() const {
    const std::string_view name = kAttachmentEventJson.caseName(event_);
    return QString::fromLatin1(name.data(), qsizetype(name.size()));
}

AttachmentEvent AttachmentEvent::copyWith(const Changes& changes) const {
    // Only common fields can change; the copy keeps its case and that case's data.
    AttachmentEvent copy = *this;
    copy.applyCommonChanges(changes);
    return copy;
}

kit::Json AttachmentEvent::toJson() const {
    kit::Json json = kit::Json::object();
    event_json::writeCommonFields(json, id_, origin_, sequenceId_, actorId_, timestamp_, false);
    // Kept in a named variable because items() refers to the object it walks; called on a
    // temporary, it would be left dangling during the loop. Its keys go in after the common ones,
    // and a key with a common field's name would overwrite that field.
    const kit::Json own = kAttachmentEventJson.toJson(event_);
    for (const auto& [key, value] : own.items()) json[key] = value;
    return json;
}

AttachmentEvent AttachmentEvent::fromJson(const kit::Json& json) {
    // The case is read first, so an unknown tag is reported before a bad common field. The common
    // fields are read as constructor arguments, whose order of evaluation is unspecified: with two
    // bad ones, either may be reported.
    Case event = kAttachmentEventJson.fromJson(json);
    return AttachmentEvent(std::move(event), text(json, "id"), event_json::optionalSequenceId(kClassName, json),
                           event_json::optionalTimestamp(kClassName, json), optionalText(json, "origin"), optionalText(json, "actorId"));
}

QString AttachmentEvent::toString() const { return event_json::eventText(baseName(), caseName(), toJson()); }

// Going through the JSON makes events that differ only in the key order of their metadata hash
// alike, as their equality requires. The whole event is converted on each call, with one JSON
// number per content byte for a Created event.
std::size_t AttachmentEvent::hash() const { return jsonDeepHash(toJson()); }

}  // namespace quillane
