/*
 * Converts list events to JSON, log text and hash values, and rebuilds them from JSON. Small
 * overloaded helpers handle each field type, and macros expand the header's case table into one
 * function per case that calls them. Outgoing calls use std::visit on value_, which picks the
 * toJsonOf, toStringOf or hashOfCase overload of the held case. Incoming JSON goes through
 * fromJson, which matches "runtimeType" against kCaseNames and calls the entry at the same index
 * of kReaders. Names, readers and variant alternatives line up because all three expand from the
 * same table; a new field type also needs helpers here.
 */
#include "ui/quillane/business_logic/document/event_sourcing/document_event.h"

#include "kit/json/checked_from_json_exception.h"
#include "ui/quillane/business_logic/event_sourcing/event_json_fields.h"

#include <QHashFunctions>
#include <QStringList>

#include <cmath>
#include <functional>

namespace quillane {

namespace {

using kit::Json;

constexpr std::string_view kClass = "DocumentEvent";
// Stands in for the hash of an absent optional. A present value that happens to hash to the same
// number only costs a collision, since operator== compares the fields themselves.
constexpr std::size_t kAbsentHash = 0x2545f491u;

// Never returns, so the readers below can test, call this and go on to the conversion without an
// else branch.
[[noreturn]] void wrong(const char* key, const char* expected) { event_json::wrongType(kClass, key, expected); }

// ---- writing the own fields ----------------------------------------------------------------

Json writeOwn(const QString& value) { return Json(value); }
Json writeOwn(std::int64_t value) { return Json(value); }
Json writeOwn(bool value) { return Json(value); }
Json writeOwn(const Owner& value) { return value.toJson(); }
Json writeOwn(const DocumentOwner& value) { return value.toJson(); }
// An absent value becomes JSON null, so its key is still written. The overloads for QString,
// integer and bool have to stay above this template: the call inside it finds overloads for such
// types only if they are already declared.
template <class T>
Json writeOwn(const std::optional<T>& value) {
    return value ? writeOwn(*value) : Json();
}

// ---- reading the own fields ----------------------------------------------------------------

void readOwn(const Json& v, const char* key, QString& out) {
    if (!v.is_string()) wrong(key, "a string");
    out = v.get<QString>();
}
void readOwn(const Json& v, const char* key, bool& out) {
    if (!v.is_boolean()) wrong(key, "true or false");
    out = v.get<bool>();
}
// Any JSON number, its fraction dropped; one outside the 64-bit range is refused (casting it
// would be undefined).
void readOwn(const Json& v, const char* key, std::int64_t& out) {
    // Unsigned numbers are tested first because is_number_integer() is also true for them. The
    // limit is checked before the cast: 9223372036854775807 passes, 9223372036854775808 is refused
    // instead of wrapping to a negative number.
    if (v.is_number_unsigned()) {
        if (v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) wrong(key, "a number within the 64-bit range");
        out = std::int64_t(v.get<std::uint64_t>());
        return;
    }
    if (v.is_number_integer()) {
        out = v.get<std::int64_t>();
        return;
    }
    if (!v.is_number()) wrong(key, "a number");
    // Truncation goes toward zero: 7.9 reads as 7 and -7.9 as -7.
    const double truncated = std::trunc(v.get<double>());
    // The lower bound is inclusive and the upper one exclusive, because -2^63 fits the type while
    // 2^63 does not, and a double cannot hold 2^63 - 1 exactly. The condition is written as a
    // negated "in range" so that NaN, which fails every comparison, is refused too.
    if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)) wrong(key, "a number within the 64-bit range");
    out = std::int64_t(truncated);
}
// The "owner" map: anything but a map is a type error, a map is the owner's to judge.
void readOwn(const Json& v, const char* key, Owner& out) {
    if (!v.is_object()) wrong(key, "an owner map");
    out = Owner::fromJson(v);
}
// Reads into a local first, so a failing read leaves `out` as it was. Absence is settled earlier,
// in readField; a value that gets this far must be a map.
void readOwn(const Json& v, const char* key, std::optional<Owner>& out) {
    Owner owner;
    readOwn(v, key, owner);
    out = std::move(owner);
}
// Makes no check of its own and leaves the key unnamed: DocumentOwner::fromJson judges the value,
// and its failures reach the caller unchanged.
void readOwn(const Json& v, const char*, std::optional<DocumentOwner>& out) { out = DocumentOwner::fromJson(v); }
void readOwn(const Json& v, const char* key, std::optional<QString>& out) {
    QString text;
    readOwn(v, key, text);
    out = std::move(text);
}

// For required fields: no value under the key is an error, never a default. Optional fields go to
// the overload below, which is the more specialized template and so wins for std::optional.
template <class T>
void readField(const Json& object, const char* key, T& out) {
    const Json* v = event_json::valueOf(object, key);
    if (!v) wrong(key, "a value");
    readOwn(*v, key, out);
}
// For optional fields: no value under the key means absent. Each optional type used in the table
// needs a readOwn overload taking that std::optional, because the output is a non-const reference
// and nothing converts to it.
template <class T>
void readField(const Json& object, const char* key, std::optional<T>& out) {
    const Json* v = event_json::valueOf(object, key);
    if (!v) {
        out.reset();
        return;
    }
    readOwn(*v, key, out);
}

// ---- text form and hash --------------------------------------------------------------------

QString printOwn(const QString& value) { return value; }
QString printOwn(std::int64_t value) { return QString::number(value); }
QString printOwn(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString printOwn(const Owner& value) { return value.toString(); }
QString printOwn(const DocumentOwner& value) { return value.toString(); }
QString printOwn(const zyn::UtcDateTime& value) { return value.toIso8601String(); }
template <class T>
QString printOwn(const std::optional<T>& value) {
    return value ? printOwn(*value) : QStringLiteral("null");
}

// Mixes one field hash into the seed. The result depends on the order of the calls, so the same
// two values swapped between two fields normally give another hash. The added constant makes even
// a zero hash change a zero seed.
void combine(std::size_t& seed, std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

std::size_t hashOwn(const QString& value) { return qHash(value); }
std::size_t hashOwn(std::int64_t value) { return std::hash<std::int64_t>{}(value); }
std::size_t hashOwn(bool value) { return value ? 1231 : 1237; }
std::size_t hashOwn(const Owner& value) { return value.hash(); }
// The kind goes into the hash beside the owner's own hash, so owners of different kinds normally
// differ even when their own hashes agree.
std::size_t hashOwn(const DocumentOwner& value) { return qHashMulti(0, int(value.kind()), value.hash()); }
std::size_t hashOwn(const zyn::UtcDateTime& value) { return std::hash<zyn::UtcDateTime>{}(value); }
template <class T>
std::size_t hashOwn(const std::optional<T>& value) {
    return value ? hashOwn(*value) : kAbsentHash;
}

// ---- the per-case operations, from the case table ------------------------------------------

#define QUILLANE_DE_WRITE(type, name) json[#name] = writeOwn(c.name);
// The table's field name is both the JSON key and the struct member, so renaming a field in the
// table also changes the stored and sent format. `json` and `c` are the names used by the
// functions these macros expand in.
#define QUILLANE_DE_READ(type, name) readField(json, #name, c.name);
// A share-link token is a bearer capability: the text form, which goes to logs, hides it.
#define QUILLANE_DE_PRINT(type, name) \
    parts << QStringLiteral(#name ": ") + (std::string_view(#name) == "token" ? QStringLiteral("<redacted>") : printOwn(c.name));
#define QUILLANE_DE_HASH(type, name) combine(seed, hashOwn(c.name));
// Drops the own fields, for expansions that need only the case names or types.
#define QUILLANE_DE_NONE(type, name)

// "runtimeType" takes the first table column, not the struct name: a TaskAdded is written as
// "taskAdded", the spelling fromJson looks up.
#define QUILLANE_DE_TO_JSON(name, Type, FIELDS)                                                             \
    Json toJsonOf(const DocumentEvent::Type& c) {                                                           \
        Json json = Json::object();                                                                         \
        event_json::writeCommonFields(json, c.id, c.origin, c.sequenceId, c.actorId, c.timestamp, false);  \
        FIELDS                                                                                              \
        json["runtimeType"] = #name;                                                                        \
        return json;                                                                                        \
    }
// Expands to one toJsonOf overload per case struct; std::visit in toJson() chooses among them by
// the held type.
QUILLANE_DOCUMENT_EVENT_CASES(QUILLANE_DE_TO_JSON, QUILLANE_DE_WRITE)
#undef QUILLANE_DE_TO_JSON

#define QUILLANE_DE_FROM_JSON(name, Type, FIELDS)                              \
    DocumentEvent::Type read##Type(const Json& json) {                         \
        DocumentEvent::Type c;                                                 \
        c.id = event_json::requiredText(kClass, json, "id");                   \
        c.origin = event_json::optionalText(kClass, json, "origin");           \
        c.sequenceId = event_json::optionalSequenceId(kClass, json);           \
        c.actorId = event_json::optionalText(kClass, json, "actorId");         \
        c.timestamp = event_json::optionalTimestamp(kClass, json);             \
        FIELDS                                                                 \
        return c;                                                              \
    }
QUILLANE_DOCUMENT_EVENT_CASES(QUILLANE_DE_FROM_JSON, QUILLANE_DE_READ)
#undef QUILLANE_DE_FROM_JSON

#define QUILLANE_DE_TO_STRING(name, Type, FIELDS)                                                                \
    QString toStringOf(const DocumentEvent::Type& c) {                                                           \
        QStringList parts;                                                                                       \
        QUILLANE_DOCUMENT_EVENT_COMMON_FIELDS(QUILLANE_DE_PRINT)                                                 \
        FIELDS                                                                                                   \
        return QStringLiteral("DocumentEvent." #name "(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')'); \
    }
QUILLANE_DOCUMENT_EVENT_CASES(QUILLANE_DE_TO_STRING, QUILLANE_DE_PRINT)
#undef QUILLANE_DE_TO_STRING

#define QUILLANE_DE_HASH_OF(name, Type, FIELDS)                               \
    std::size_t hashOfCase(const DocumentEvent::Type& c, std::size_t seed) {  \
        QUILLANE_DOCUMENT_EVENT_COMMON_FIELDS(QUILLANE_DE_HASH)               \
        FIELDS                                                                \
        return seed;                                                          \
    }
QUILLANE_DOCUMENT_EVENT_CASES(QUILLANE_DE_HASH_OF, QUILLANE_DE_HASH)
#undef QUILLANE_DE_HASH_OF

#define QUILLANE_DE_NAME(name, Type, FIELDS) QStringLiteral(#name),
const QString kCaseNames[] = {QUILLANE_DOCUMENT_EVENT_CASES(QUILLANE_DE_NAME, QUILLANE_DE_NONE)};
#undef QUILLANE_DE_NAME

using Reader = DocumentEvent (*)(const Json&);
// The readers carry the struct name, as in readTaskAdded, because functions cannot be overloaded
// on return type alone. Each lambda captures nothing, so it converts to the plain function pointer
// Reader.
#define QUILLANE_DE_READER(name, Type, FIELDS) [](const Json& json) { return DocumentEvent(read##Type(json)); },
// Must keep the order of kCaseNames: fromJson uses one index for both arrays.
const Reader kReaders[] = {QUILLANE_DOCUMENT_EVENT_CASES(QUILLANE_DE_READER, QUILLANE_DE_NONE)};
#undef QUILLANE_DE_READER

// Names the case whose removeRelationLocally may be missing. sublistRemoved has a field of the
// same name, but there a missing value is an error.
const QString kTaskRemoved = QStringLiteral("taskRemoved");

}  // namespace

#define QUILLANE_DE_CTOR(name, Type, FIELDS) \
    DocumentEvent::DocumentEvent(Type value) : value_(std::in_place_type<Type>, std::move(value)) {}
QUILLANE_DOCUMENT_EVENT_CASES(QUILLANE_DE_CTOR, QUILLANE_DE_NONE)
#undef QUILLANE_DE_CTOR
DocumentEvent::DocumentEvent(const DocumentEvent& other) = default;
// noexcept lets a std::vector of events move them when it grows, where it would otherwise copy.
DocumentEvent::DocumentEvent(DocumentEvent&& other) noexcept = default;
DocumentEvent& DocumentEvent::operator=(const DocumentEvent& other) = default;
DocumentEvent& DocumentEvent::operator=(DocumentEvent&& other) noexcept = default;
DocumentEvent::~DocumentEvent() = default;

// The variants compare the case first, so an archived and an unarchived event with identical
// common fields are unequal.
bool operator==(const DocumentEvent& a, const DocumentEvent& b) { return a.value_ == b.value_; }

QString DocumentEvent::caseName() const { return kCaseNames[value_.index()]; }

// Returns a reference into this event, valid only while the event lives and is not assigned to.
// The lambda's explicit return type matters: with a deduced one it would return a copy, and the
// reference would dangle. The accessors below follow the same pattern.
const QString& DocumentEvent::id() const {
    return std::visit([](const auto& c) -> const QString& { return c.id; }, value_);
}
const std::optional<QString>& DocumentEvent::origin() const {
    return std::visit([](const auto& c) -> const std::optional<QString>& { return c.origin; }, value_);
}
const std::optional<std::int64_t>& DocumentEvent::sequenceId() const {
    return std::visit([](const auto& c) -> const std::optional<std::int64_t>& { return c.sequenceId; }, value_);
}
const std::optional<QString>& DocumentEvent::actorId() const {
    return std::visit([](const auto& c) -> const std::optional<QString>& { return c.actorId; }, value_);
}
const std::optional<zyn::UtcDateTime>& DocumentEvent::timestamp() const {
    return std::visit([](const auto& c) -> const std::optional<zyn::UtcDateTime>& { return c.timestamp; }, value_);
}

// Holds share-link tokens in clear text, as storage and sending need; use toRedactedJson() for
// anything logged.
kit::Json DocumentEvent::toJson() const {
    return std::visit([](const auto& c) { return toJsonOf(c); }, value_);
}

kit::Json DocumentEvent::toRedactedJson() const { return redactShareLinkTokens(toJson()); }

DocumentEvent DocumentEvent::fromJson(const kit::Json& json) {
    // Without this check a non-map would be reported as an invalid union type instead of a type
    // error.
    if (!json.is_object()) wrong("runtimeType", "an object");
    const auto it = json.find("runtimeType");
    if (it != json.end() && it->is_string()) {
        const auto name = it->get<QString>();
        // The match is exact and case-sensitive: "taskAdded" is found, "TaskAdded" is not.
        for (std::size_t i = 0; i < std::size(kCaseNames); ++i) {
            if (kCaseNames[i] != name) continue;
            // The one defaulted field: a task leaves its list's links unless told otherwise.
            if (name == kTaskRemoved && !event_json::valueOf(json, "removeRelationLocally")) {
                // The input is const, so the default goes into a copy. It has to be filled in
                // here, because readField refuses a missing bool and ignores the true the struct
                // starts with. An explicit false never enters this branch and is kept.
                Json filled = json;
                filled["removeRelationLocally"] = true;
                return kReaders[i](filled);
            }
            return kReaders[i](json);
        }
    }
    // A missing "runtimeType" and a null one give the same message, `Invalid union type "null"!`.
    // A value that is not a string also ends here, since it cannot name a case.
    const QString shown = it == json.end() || it->is_null() ? QStringLiteral("null") : event_json::jsonText(*it);
    throw kit::CheckedFromJsonException(QString::fromLatin1(kClass), QStringLiteral("runtimeType"),
                                        QStringLiteral("Invalid union type \"%1\"!").arg(shown));
}

QString DocumentEvent::toString() const {
    return std::visit([](const auto& c) { return toStringOf(c); }, value_);
}

// The case index seeds the hash, so cases without own fields, such as archived and unarchived,
// normally differ even with equal common fields. Hash and equality cover the same table fields,
// which keeps equal events at equal hashes, as std::hash users require.
std::size_t DocumentEvent::hashCode() const {
    return std::visit([&](const auto& c) { return hashOfCase(c, std::hash<std::size_t>{}(value_.index() + 1)); }, value_);
}

DocumentEvent DocumentEvent::copyWith(std::optional<std::optional<QString>> actorId,
                                      std::optional<std::optional<zyn::UtcDateTime>> timestamp) const {
    // The lambda takes the case by value, so the edits touch a copy and this event stays
    // unchanged. The id, origin, sequence id and own fields carry over.
    return std::visit(
        [&](auto c) {
            if (actorId) c.actorId = *actorId;
            if (timestamp) c.timestamp = *timestamp;
            return DocumentEvent(std::move(c));
        },
        value_);
}

kit::Json redactShareLinkTokens(kit::Json json) {
    if (json.is_object()) {
        for (auto& [key, value] : json.items()) {
            // Covers the snake_case spelling and the lowerCamelCase one that proto3 JSON uses.
            // Only strings are replaced: a null token stays null, and a map or array under one of
            // these keys is walked like any other.
            if ((key == "token" || key == "share_link_token" || key == "shareLinkToken") && value.is_string()) {
                value = "<redacted>";
            } else {
                // The value is moved into the call and its result assigned back, so subtrees are
                // not copied at each level. Plain values match neither branch and come back as
                // they were.
                value = redactShareLinkTokens(std::move(value));
            }
        }
    } else if (json.is_array()) {
        for (auto& value : json) value = redactShareLinkTokens(std::move(value));
    }
    return json;
}

// Built on the first call and kept for the rest of the program, so callers may hold the reference.
const QString& defaultDocumentEmoji() {
    static const QString emoji = QString::fromUtf8("\xF0\x9F\x97\x92");
    return emoji;
}

}  // namespace quillane
