#pragma once

#include "kit/delta/delta.h"
#include "kit/json/json.h"
#include "ui/quillane/database/attachment.h"
#include "ui/quillane/database/column_converters.h"
#include "ui/quillane/database/link_rows.h"
#include "ui/quillane/database/message.h"
#include "ui/quillane/database/source_app.h"
#include "ui/quillane/database/task_values.h"
#include "ui/quillane/database/update.h"
#include "ui/quillane/database/user.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <tuple>
#include <vector>

namespace quillane {

// The value behaviour that every row shares, driven by one list of its fields in table order:
// the text form "Row(name: value, ...)" and a hash code that agrees with the row's equality.

template <typename Row, typename T>
struct RowField {
    const char* name;
    T Row::*member;
};

template <typename Row, typename T>
constexpr RowField<Row, T> rowField(const char* name, T Row::*member) {
    return {name, member};
}

namespace rowvalue {

// The text form of one field's value inside a row's text form: texts unquoted, integers in
// decimal, booleans as true or false, enumeration values as Type.name, an absent value as null.
QString text(const QString& value);
QString text(std::int64_t value);
QString text(bool value);
QString text(double value);
QString text(const DateTime& value);
QString text(const zyn::LocalDate& value);
QString text(const zyn::UtcDateTime& value);
QString text(std::chrono::microseconds value);
QString text(const kit::Json& value);
QString text(const kit::Delta& value);
QString text(const std::vector<QString>& value);
QString text(const std::vector<SourceAppIcon>& value);
QString text(const std::vector<SourceAppName>& value);
QString text(const std::vector<SourceAppPlatform>& value);
QString text(const TaskRepetition& value);
QString text(const ExternalSource& value);
QString text(const AttachmentUploadState& value);
QString text(const UpdateType& value);
QString text(const JobRetryOptions& value);
QString text(OwnerType value);
QString text(UserStatus value);
QString text(AudioSource value);
QString text(CollaboratorTeamStatus value);
QString text(TaskAccessorType value);
QString text(MessageType value);
template <typename T>
QString text(const std::optional<T>& value) {
    return value ? text(*value) : QStringLiteral("null");
}

// Hash codes that agree with each type's equality: JSON values by value (an integer and a real
// of the same number alike), date-times by instant and marking, reals so that 0.0 and -0.0 agree.
std::size_t hash(const QString& value);
std::size_t hash(std::int64_t value);
std::size_t hash(bool value);
std::size_t hash(double value);
std::size_t hash(const DateTime& value);
std::size_t hash(const zyn::LocalDate& value);
std::size_t hash(const zyn::UtcDateTime& value);
std::size_t hash(std::chrono::microseconds value);
std::size_t hash(const kit::Json& value);
std::size_t hash(const kit::Delta& value);
std::size_t hash(const std::vector<QString>& value);
std::size_t hash(const std::vector<SourceAppIcon>& value);
std::size_t hash(const std::vector<SourceAppName>& value);
std::size_t hash(const std::vector<SourceAppPlatform>& value);
std::size_t hash(const TaskRepetition& value);
std::size_t hash(const ExternalSource& value);
std::size_t hash(const AttachmentUploadState& value);
std::size_t hash(const UpdateType& value);
std::size_t hash(const JobRetryOptions& value);
template <typename E>
    requires std::is_enum_v<E>
std::size_t hash(E value) {
    return hash(static_cast<std::int64_t>(value));
}
// The one hash code of the absent value.
inline constexpr std::size_t absentHash = 0x9e3779b97f4a7c15ull;
template <typename T>
std::size_t hash(const std::optional<T>& value) {
    return value ? hash(*value) : absentHash;
}

// An order-sensitive combination.
inline std::size_t combine(std::size_t seed, std::size_t value) {
    return seed ^ (value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2));
}

}  // namespace rowvalue

// Appends "name: value, name: value" for the fields in order, each piece straight into `out`
// rather than through a temporary text per field: rows are logged by the thousand.
template <typename Row, typename... F>
void appendRowFieldsText(QString& out, const Row& row, const std::tuple<F...>& fields) {
    bool first = true;
    const auto appendField = [&](const auto& field) {
        if (!first) out += QLatin1String(", ");
        first = false;
        out += QLatin1String(field.name);
        out += QLatin1String(": ");
        out += rowvalue::text(row.*(field.member));
    };
    std::apply([&](const auto&... field) { (appendField(field), ...); }, fields);
}

template <typename Row, typename... F>
QString rowFieldsText(const Row& row, const std::tuple<F...>& fields) {
    QString out;
    appendRowFieldsText(out, row, fields);
    return out;
}

template <typename Row, typename... F>
QString rowText(const char* className, const Row& row, const std::tuple<F...>& fields) {
    QString out;
    // Room for a typical row, so the text grows once or not at all.
    out.reserve(static_cast<qsizetype>(32 * sizeof...(F)));
    out += QLatin1String(className);
    out += QLatin1Char('(');
    appendRowFieldsText(out, row, fields);
    out += QLatin1Char(')');
    return out;
}

template <typename Row, typename... F>
std::size_t rowHash(const Row& row, const std::tuple<F...>& fields, std::size_t seed = 0) {
    std::apply([&](const auto&... field) { ((seed = rowvalue::combine(seed, rowvalue::hash(row.*(field.member)))), ...); },
               fields);
    return seed;
}

// Defines Row::toString and Row::hashCode over the field list `fields`.
#define QUILLANE_ROW_VALUE_BEHAVIOUR(Row, fields)                                          \
    QString Row::toString() const { return ::quillane::rowText(#Row, *this, fields); } \
    std::size_t Row::hashCode() const { return ::quillane::rowHash(*this, fields); }

// A field named as its member.
#define QUILLANE_ROW_FIELD(Row, member) ::quillane::rowField(#member, &Row::member)

// For unordered containers of rows.
struct RowHash {
    template <typename Row>
    std::size_t operator()(const Row& row) const {
        return row.hashCode();
    }
};

}  // namespace quillane
