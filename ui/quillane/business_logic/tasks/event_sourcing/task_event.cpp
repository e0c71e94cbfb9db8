/*
 * Gives the task event union its JSON form, text form, hash, equality and modified copies. A case
 * table in macros is expanded once per operation, producing one function per case that walks the
 * common fields and then the case's own. Each field goes to an overload of writeField, readField,
 * printField or hashField chosen by its C++ type, so a new field type needs an overload in every
 * family. An event holds its case as a shared pointer to a const struct, and visitCase hands that
 * struct to the generated functions. Reading runs the other way: fromJson matches "runtimeType"
 * against the case names and calls the reader at the same index.
 */
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"

#include "kit/json/checked_from_json_exception.h"
#include "ui/quillane/business_logic/tasks/models/task_repetition.h"
#include "ui/zyn_utils/date_converters.h"
#include "ui/zyn_utils/local_date_time.h"

#include <QHashFunctions>

#include <cmath>
#include <functional>
#include <limits>

namespace quillane {

namespace {

using kit::Json;

const QString kClassName = QStringLiteral("TaskEvent");
// Mixed in for an empty optional, so an absent field still takes its turn in the running hash.
constexpr std::size_t kAbsentHash = 0x5bd1e995u;

// Callers count on this not returning: readField dereferences its pointer right after the check
// that calls it.
[[noreturn]] void typeError(const char* key, const QString& message) {
    throw kit::CheckedFromJsonException(kClassName, QString::fromLatin1(key), message);
}

// ---- the nested values' own forms ---------------------------------------------------------

Json writeField(const TaskDue& value) { return value.toJson(); }
Json writeField(const ReminderOffset& value) { return value.toJson(); }
Json writeField(const TaskRepetition& value) { return taskRepetitionJson(value); }
Json writeField(const ExternalSource& value) { return externalSourceToJson(value); }
Json writeField(const CascadeOptions& value) { return value.toJson(); }
Json writeField(const Owner& value) { return value.toJson(); }

// The branch is chosen at compile time, so T::fromJson is required only of types other than the
// two with free functions.
template <class T>
T readNested(const Json& json) {
    if constexpr (std::is_same_v<T, TaskRepetition>) {
        return readTaskRepetitionJson(json);
    } else if constexpr (std::is_same_v<T, ExternalSource>) {
        return externalSourceFromJson(json);
    } else {
        return T::fromJson(json);
    }
}

QString printField(const TaskDue& value) { return value.toString(); }
QString printField(const ReminderOffset& value) { return value.toString(); }
QString printField(const TaskRepetition& value) { return taskRepetitionToString(value); }
QString printField(const ExternalSource& value) { return externalSourceToString(value); }
QString printField(const CascadeOptions& value) { return value.toString(); }
QString printField(const Owner& value) { return value.toString(); }

std::size_t hashField(const TaskDue& value) { return value.hash(); }
std::size_t hashField(const ReminderOffset& value) { return value.hash(); }
std::size_t hashField(const TaskRepetition& value) { return taskRepetitionHash(value); }
std::size_t hashField(const ExternalSource& value) { return externalSourceHash(value); }
std::size_t hashField(const CascadeOptions& value) { return value.hash(); }
std::size_t hashField(const Owner& value) { return value.hash(); }

// ---- writing ----------------------------------------------------------------------------

Json writeField(const QString& value) { return Json(value); }
Json writeField(std::int64_t value) { return Json(value); }
Json writeField(bool value) { return Json(value); }
Json writeField(const QStringList& value) {
    Json list = Json::array();
    for (const auto& text : value) list.push_back(text);
    return list;
}
// Written as SQL-style text, which is why the reader for this type insists on a string.
Json writeField(const DateTime& value) { return Json(converters::dateTimeToSql(value)); }
Json writeField(const zyn::LocalDate& value) { return zyn::NullableLocalDateJsonConverter::toJson(value); }
// The inner call finds only overloads declared above this template. Lookup at instantiation adds
// argument-dependent lookup alone, which does not look into this unnamed namespace, so the
// overload for a new field type must stand before this point.
template <class T>
Json writeField(const std::optional<T>& value) {
    // An absent value is written as null rather than left out, so the key is there in either case;
    // valueOf treats null and a missing key alike on the way back.
    return value ? writeField(*value) : Json();
}

// ---- reading ----------------------------------------------------------------------------

// A present (non-null) value of the field's type.
void readPresent(const Json& v, const char* key, QString& out) {
    if (!v.is_string()) typeError(key, QStringLiteral("Expected a text"));
    out = v.get<QString>();
}
void readPresent(const Json& v, const char* key, std::int64_t& out) {
    // Integers are taken exactly, without a detour through double, which would round large ones. A
    // value stored as unsigned may exceed the signed range, so 9223372036854775808 is refused
    // instead of wrapping to a negative number.
    if (v.is_number_integer()) {
        if (v.is_number_unsigned() && v.get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max())) {
            typeError(key, QStringLiteral("Expected a number within the 64-bit range"));
        }
        out = v.get<std::int64_t>();
        return;
    }
    // Fractional numbers are accepted and cut towards zero: 2.9 becomes 2 and -2.9 becomes -2.
    if (!v.is_number()) typeError(key, QStringLiteral("Expected a number"));
    // Casting a double outside the int64 range is undefined, so such a number is refused.
    const double truncated = std::trunc(v.get<double>());
    // The lower bound is included and the upper one is not, because 2^63 is the first double
    // beyond the range; the largest int64 has no double of its own and rounds up to it. Written as
    // a negated range test, the condition also refuses NaN, for which both comparisons are false.
    if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0)) {
        typeError(key, QStringLiteral("Expected a number within the 64-bit range"));
    }
    out = static_cast<std::int64_t>(truncated);
}
void readPresent(const Json& v, const char* key, bool& out) {
    if (!v.is_boolean()) typeError(key, QStringLiteral("Expected true or false"));
    out = v.get<bool>();
}
void readPresent(const Json& v, const char* key, QStringList& out) {
    if (!v.is_array()) typeError(key, QStringLiteral("Expected a list of texts"));
    // Filled on the side, so a bad element leaves out as it was.
    QStringList list;
    list.reserve(qsizetype(v.size()));
    for (const auto& item : v) {
        if (!item.is_string()) typeError(key, QStringLiteral("Expected a list of texts"));
        list.push_back(item.get<QString>());
    }
    out = std::move(list);
}
// Takes the whole optional and, being no template, wins over the optional template below. Without
// this overload a timestamp would end up in the generic path, which demands a JSON object. The
// LocalDate overload works the same way.
void readPresent(const Json& v, const char* key, std::optional<DateTime>& out) {
    if (!v.is_string()) typeError(key, QStringLiteral("Expected a text"));
    out = converters::dateTimeFromSql(v.get<QString>());
}
void readPresent(const Json& v, const char* key, std::optional<zyn::LocalDate>& out) {
    if (!v.is_string()) typeError(key, QStringLiteral("Expected a text"));
    out = zyn::NullableLocalDateJsonConverter::fromJson(v);
}
// Catches the types with no overload of their own, the nested values, and these must be JSON
// objects.
template <class T>
void readPresent(const Json& v, const char* key, T& out) {
    if (!v.is_object()) typeError(key, QStringLiteral("Expected an object"));
    out = readNested<T>(v);
}
// More specialised than the template above, so an optional field lands here and not in the object
// check.
template <class T>
void readPresent(const Json& v, const char* key, std::optional<T>& out) {
    // A default-constructible type is read into a temporary by its own overload, so texts, numbers
    // and lists keep their own checks. Other types cannot be declared empty first and are built in
    // place from the parsed object. Either way the optional is filled only after the read has
    // succeeded.
    if constexpr (std::is_default_constructible_v<T>) {
        T value{};
        readPresent(v, key, value);
        out = std::move(value);
    } else {
        if (!v.is_object()) typeError(key, QStringLiteral("Expected an object"));
        out.emplace(readNested<T>(v));
    }
}

// Folds a missing key and an explicit null into nullptr. The pointer refers into the given object
// and is valid only as long as that object is unchanged.
const Json* valueOf(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

// Handles the fields that are not optional: a missing or null value is an error, except for a
// bool.
template <class T>
void readField(const Json& object, const char* key, T& out) {
    const Json* v = valueOf(object, key);
    if constexpr (std::is_same_v<T, bool>) {
        // The one plain flag of the table, removeRelationLocally, defaults to true.
        if (!v) {
            out = true;
            return;
        }
    } else {
        if (!v) typeError(key, QStringLiteral("A value must be provided"));
    }
    readPresent(*v, key, out);
}
// Chosen over the template above for optional fields. Both {} and {"actorId": null} leave actorId
// empty, while a present value of the wrong type still fails.
template <class T>
void readField(const Json& object, const char* key, std::optional<T>& out) {
    const Json* v = valueOf(object, key);
    if (!v) {
        out.reset();
        return;
    }
    readPresent(*v, key, out);
}

// ---- text form ----------------------------------------------------------------------------

QString printField(const QString& value) { return value; }
QString printField(std::int64_t value) { return QString::number(value); }
QString printField(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
// Texts are joined without quotes, so the lists ["a, b"] and ["a", "b"] both print as [a, b]; this
// form cannot be read back.
QString printField(const QStringList& value) { return QLatin1Char('[') + value.join(QStringLiteral(", ")) + QLatin1Char(']'); }
QString printField(const DateTime& value) {
    return std::visit([](const auto& v) { return v.toString(); }, value);
}
QString printField(const zyn::LocalDate& value) { return value.toString(); }
template <class T>
QString printField(const std::optional<T>& value) {
    return value ? printField(*value) : QStringLiteral("null");
}

// ---- hash -----------------------------------------------------------------------------

void combine(std::size_t& seed, std::size_t h) { seed ^= h + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

std::size_t hashField(const QString& value) { return qHash(value); }
std::size_t hashField(std::int64_t value) { return std::hash<std::int64_t>{}(value); }
std::size_t hashField(bool value) { return value ? 1231 : 1237; }
std::size_t hashField(const QStringList& value) {
    // An empty list hashes to 0. Each text is mixed into the running seed, so the order of the
    // texts counts.
    std::size_t seed = 0;
    for (const auto& text : value) combine(seed, qHash(text));
    return seed;
}
std::size_t hashField(const DateTime& value) {
    // The index of the held alternative seeds the hash, so a UTC and a local time with the same
    // reading are normally told apart.
    return std::visit([&](const auto& v) { return qHash(v, value.index()); }, value);
}
std::size_t hashField(const zyn::LocalDate& value) { return qHash(value); }
template <class T>
std::size_t hashField(const std::optional<T>& value) {
    return value ? hashField(*value) : kAbsentHash;
}

// ---- the per-case operations, from the case table -------------------------------------------

#define QUILLANE_TE_WRITE(type, name) json[#name] = writeField(c.name);
// The field's name serves as both the JSON key and the struct member, so renaming a field in the
// case table changes the stored and transmitted form. These macros also rely on the enclosing
// function naming its variables c, json, parts and seed.
#define QUILLANE_TE_READ(type, name) readField(json, #name, c.name);
#define QUILLANE_TE_PRINT(type, name) parts << QStringLiteral(#name ": ") + printField(c.name);
#define QUILLANE_TE_HASH(type, name) combine(seed, hashField(c.name));

// FIELDS arrives already expanded with the per-field macro that is passed as the table's second
// argument. The case name written as "runtimeType" is the same text that kCaseNames holds, which
// is how fromJson finds the case again. The matching readers carry the type in their name because
// overloads cannot differ by return type alone.
#define QUILLANE_TE_TO_JSON(name, Type, FIELDS)                   \
    Json toJsonOf(const TaskEvent::Type& c) {                     \
        Json json = Json::object();                               \
        QUILLANE_TASK_EVENT_COMMON_FIELDS(QUILLANE_TE_WRITE)      \
        FIELDS                                                    \
        json["runtimeType"] = #name;                              \
        return json;                                              \
    }
QUILLANE_TASK_EVENT_CASES(QUILLANE_TE_TO_JSON, QUILLANE_TE_WRITE)
#undef QUILLANE_TE_TO_JSON

#define QUILLANE_TE_FROM_JSON(name, Type, FIELDS)                 \
    TaskEvent::Type read##Type(const Json& json) {                \
        TaskEvent::Type c;                                        \
        QUILLANE_TASK_EVENT_COMMON_FIELDS(QUILLANE_TE_READ)       \
        FIELDS                                                    \
        return c;                                                 \
    }
QUILLANE_TASK_EVENT_CASES(QUILLANE_TE_FROM_JSON, QUILLANE_TE_READ)
#undef QUILLANE_TE_FROM_JSON

#define QUILLANE_TE_TO_STRING(name, Type, FIELDS)                 \
    QString toStringOf(const TaskEvent::Type& c) {                \
        QStringList parts;                                        \
        QUILLANE_TASK_EVENT_COMMON_FIELDS(QUILLANE_TE_PRINT)      \
        FIELDS                                                    \
        return QStringLiteral("TaskEvent." #name "(") + parts.join(QStringLiteral(", ")) + QLatin1Char(')'); \
    }
QUILLANE_TASK_EVENT_CASES(QUILLANE_TE_TO_STRING, QUILLANE_TE_PRINT)
#undef QUILLANE_TE_TO_STRING

#define QUILLANE_TE_HASH_OF(name, Type, FIELDS)                   \
    std::size_t hashOfCase(const TaskEvent::Type& c, std::size_t seed) { \
        QUILLANE_TASK_EVENT_COMMON_FIELDS(QUILLANE_TE_HASH)       \
        FIELDS                                                    \
        return seed;                                              \
    }
QUILLANE_TASK_EVENT_CASES(QUILLANE_TE_HASH_OF, QUILLANE_TE_HASH)
#undef QUILLANE_TE_HASH_OF

#define QUILLANE_TE_NONE(type, name)
#define QUILLANE_TE_NAME(name, Type, FIELDS) QStringLiteral(#name),
const QString kCaseNames[] = {QUILLANE_TASK_EVENT_CASES(QUILLANE_TE_NAME, QUILLANE_TE_NONE)};
#undef QUILLANE_TE_NAME

using Reader = TaskEvent (*)(const Json&);
#define QUILLANE_TE_READER(name, Type, FIELDS) [](const Json& json) { return TaskEvent(read##Type(json)); },
// Expanded from the same table as kCaseNames, so one index names the same case in both arrays. The
// lambdas capture nothing, which lets them convert to plain function pointers.
const Reader kReaders[] = {QUILLANE_TASK_EVENT_CASES(QUILLANE_TE_READER, QUILLANE_TE_NONE)};
#undef QUILLANE_TE_READER
#undef QUILLANE_TE_NONE

}  // namespace

QString toString(MessageType type) {
    switch (type) {
        case MessageType::text:
            return QStringLiteral("MessageType.text");
        case MessageType::audio:
            return QStringLiteral("MessageType.audio");
        case MessageType::dueDateChangeSuggested:
            return QStringLiteral("MessageType.dueDateChangeSuggested");
    }
    // Reached only by a value outside the named enumerators; the result is then a null string.
    return {};
}

#define QUILLANE_TE_NONE(type, name)
// Moves the struct into a shared const object. Copies of the event share that object, so copying
// costs a pointer and not a set of fields, and a change has to go through a new object, as in
// copyWith.
#define QUILLANE_TE_CTOR(name, Type, FIELDS) \
    TaskEvent::TaskEvent(Type value)         \
        : value_(std::in_place_type<std::shared_ptr<const Type>>, std::make_shared<const Type>(std::move(value))) {}
QUILLANE_TASK_EVENT_CASES(QUILLANE_TE_CTOR, QUILLANE_TE_NONE)
#undef QUILLANE_TE_CTOR
#undef QUILLANE_TE_NONE
TaskEvent::TaskEvent(const TaskEvent& other) = default;
// Moving leaves the source with an empty pointer, so its fields must not be read until it is
// assigned a new event.
TaskEvent::TaskEvent(TaskEvent&& other) noexcept = default;
TaskEvent& TaskEvent::operator=(const TaskEvent& other) = default;
TaskEvent& TaskEvent::operator=(TaskEvent&& other) noexcept = default;
TaskEvent::~TaskEvent() = default;

// decltype(auto) passes references through, so the accessors below return a reference into the
// held struct and not a copy. They spell out their return types because a lambda's default
// deduction would drop the reference.
template <class F>
decltype(auto) TaskEvent::visitCase(F&& f) const {
    return std::visit([&](const auto& held) -> decltype(auto) { return f(*held); }, value_);
}

bool operator==(const TaskEvent& a, const TaskEvent& b) {
    // Must precede the std::get below, which throws when b holds another case.
    if (a.value_.index() != b.value_.index()) return false;
    return std::visit(
        [&](const auto& held) {
            using Held = std::decay_t<decltype(held)>;
            const auto& other = std::get<Held>(b.value_);
            // Copies that share one struct are equal by pointer alone; the fields are compared
            // only when the pointers differ.
            return held == other || *held == *other;
        },
        a.value_);
}

// Relies on the alternatives of value_ standing in the order of the case table.
QString TaskEvent::caseName() const { return kCaseNames[value_.index()]; }

// The reference stays valid only while some event still holds this struct, so don't keep one taken
// from a temporary.
const QString& TaskEvent::id() const {
    return visitCase([](const auto& c) -> const QString& { return c.id; });
}
const std::optional<QString>& TaskEvent::origin() const {
    return visitCase([](const auto& c) -> const std::optional<QString>& { return c.origin; });
}
const std::optional<std::int64_t>& TaskEvent::sequenceId() const {
    return visitCase([](const auto& c) -> const std::optional<std::int64_t>& { return c.sequenceId; });
}
const std::optional<QString>& TaskEvent::actorId() const {
    return visitCase([](const auto& c) -> const std::optional<QString>& { return c.actorId; });
}
const std::optional<DateTime>& TaskEvent::timestampValue() const {
    return visitCase([](const auto& c) -> const std::optional<DateTime>& { return c.timestamp; });
}

// Gives the instant in UTC whichever way it was stored, converting a local time; timestampValue()
// returns it unconverted.
std::optional<zyn::UtcDateTime> TaskEvent::timestamp() const {
    const auto& value = timestampValue();
    if (!value) return std::nullopt;
    if (const auto* utc = std::get_if<zyn::UtcDateTime>(&*value)) return *utc;
    return std::get<zyn::LocalDateTime>(*value).toUtcDateTime();
}

kit::Json TaskEvent::toJson() const {
    return visitCase([](const auto& c) { return toJsonOf(c); });
}

TaskEvent TaskEvent::fromJson(const kit::Json& json) {
    if (!json.is_object()) typeError("runtimeType", QStringLiteral("Expected an object"));
    const auto it = json.find("runtimeType");
    if (it != json.end() && it->is_string()) {
        const auto name = it->get<QString>();
        // Names must match exactly, including upper and lower case. An unknown name leaves the
        // loop and ends in the exception below.
        for (std::size_t i = 0; i < std::size(kCaseNames); ++i) {
            if (kCaseNames[i] == name) return kReaders[i](json);
        }
    }
    // Chooses what the message shows: a missing or null type reads as Invalid union type "null"!,
    // a text appears as it is, and any other value appears as its JSON.
    const QString shown = it == json.end() || it->is_null() ? QStringLiteral("null")
                          : it->is_string()                 ? it->get<QString>()
                                                            : kit::dumpJsonText(*it);
    throw kit::CheckedFromJsonException(kClassName, QStringLiteral("runtimeType"),
                                        QStringLiteral("Invalid union type \"%1\"!").arg(shown));
}

QString TaskEvent::toString() const {
    return visitCase([](const auto& c) { return toStringOf(c); });
}

std::size_t TaskEvent::hashCode() const {
    // The seed comes from the case's index, so two cases with identical common fields normally
    // hash apart; the first case starts from the hash of 1. This agrees with operator==, which
    // treats different cases as unequal.
    return visitCase([&](const auto& c) { return hashOfCase(c, std::hash<std::size_t>{}(value_.index() + 1)); });
}

// The outer optional says whether to change the field and the inner one is the new value. Passing
// std::nullopt keeps the actor, while an outer optional that holds an empty inner one clears it.
TaskEvent TaskEvent::copyWith(std::optional<std::optional<QString>> actorId,
                              std::optional<std::optional<DateTime>> timestamp) const {
    return visitCase([&](const auto& fields) {
        // The held struct is const and may be shared, so the changes go to a copy; the remaining
        // fields, id included, carry over.
        auto c = fields;
        if (actorId) c.actorId = *actorId;
        if (timestamp) c.timestamp = *timestamp;
        return TaskEvent(std::move(c));
    });
}

}  // namespace quillane
