/*
 * Supplies the text and the hash code of one field value at a time, which the header's rowText and
 * rowHash then join over a whole row. The member's type picks the overload, and several compound
 * types are first converted to their SQL or JSON form and printed or hashed as that. The hash
 * overloads are bound by one rule: values that compare equal must give the same code, while
 * unequal ones may share it. Nothing but constant name tables is kept between calls.
 */
#include "ui/quillane/database/row_fields.h"

#include "kit/delta/delta.h"

#include <QHash>

#include <cmath>
#include <functional>

namespace quillane::rowvalue {

namespace {

QString enumText(const char* type, const QString& name) { return QLatin1String(type) + QLatin1Char('.') + name; }

template <typename T>
QString jsonListText(const std::vector<T>& list, QString (*toSql)(const std::vector<T>&)) {
    return toSql(list);
}

template <typename T>
std::size_t listHash(const std::vector<T>& list) {
    // Starting from the size gives an empty list the code 0, which differs from absentHash, the
    // code of an absent list.
    std::size_t seed = list.size();
    for (const auto& item : list) seed = combine(seed, hash(item));
    return seed;
}

// A JSON number hashed by its value as a real, so that 1 and 1.0, which compare equal, agree.
std::size_t numberHash(double value) { return hash(value); }

}  // namespace

QString text(const QString& value) { return value; }
QString text(std::int64_t value) { return QString::number(value); }
QString text(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
QString text(double value) {
    // Non-finite values are answered here, so formatDouble sees finite numbers only.
    if (std::isnan(value)) return QStringLiteral("NaN");
    if (std::isinf(value)) return value > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    return QString::fromStdString(kit::formatDouble(value));
}
QString text(const DateTime& value) { return converters::dateTimeToSql(value); }
QString text(const zyn::LocalDate& value) { return value.toString(); }
QString text(const zyn::UtcDateTime& value) { return value.toIso8601String(); }
QString text(std::chrono::microseconds value) {
    // hours:minutes:seconds.microseconds, minutes and seconds in two digits.
    auto micros = value.count();
    const bool negative = micros < 0;
    // The cast comes before the minus because negating the smallest signed value would overflow.
    // Unsigned arithmetic wraps, so -1 becomes 2^64 - 1 and its negation 1.
    const auto magnitude = negative ? -static_cast<unsigned long long>(micros) : static_cast<unsigned long long>(micros);
    // Hours are not reduced to days: 90'000'000'000 microseconds show as 25:00:00.000000, and
    // 3'723'004'005 as 1:02:03.004005.
    const auto hours = magnitude / 3'600'000'000ull;
    const auto minutes = magnitude / 60'000'000ull % 60;
    const auto seconds = magnitude / 1'000'000ull % 60;
    const auto fraction = magnitude % 1'000'000ull;
    // The sign is a piece of its own because an hour count of 0 could not carry it: -500'000 gives
    // -0:00:00.500000.
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(fraction, 6, 10, QLatin1Char('0'));
}
QString text(const kit::Json& value) { return kit::dumpJsonText(value); }
QString text(const kit::Delta& value) { return value.toString(); }
QString text(const std::vector<QString>& value) { return QLatin1Char('[') + QStringList(value.begin(), value.end()).join(u", ") + QLatin1Char(']'); }
QString text(const std::vector<SourceAppIcon>& value) { return jsonListText(value, &sourceAppIconsToSql); }
QString text(const std::vector<SourceAppName>& value) { return jsonListText(value, &sourceAppNamesToSql); }
QString text(const std::vector<SourceAppPlatform>& value) { return jsonListText(value, &sourceAppPlatformsToSql); }
QString text(const TaskRepetition& value) { return kit::dumpJsonText(taskRepetitionToJson(value)); }
QString text(const ExternalSource& value) { return kit::dumpJsonText(externalSourceToJson(value)); }
QString text(const AttachmentUploadState& value) { return kit::dumpJsonText(uploadStateToJson(value)); }
QString text(const UpdateType& value) { return kit::dumpJsonText(value.toJson()); }
QString text(const JobRetryOptions& value) { return value.toString(); }
QString text(OwnerType value) { return enumText("OwnerType", converters::ownerTypeName(value)); }
QString text(UserStatus value) {
    // Indexed by the enumerator's number, so the order here must follow the enumeration. A new
    // status needs its name at the matching place, or the lookup reads past the table.
    static const char* const names[] = {"pending", "active", "deleted"};
    return enumText("UserStatus", QLatin1String(names[static_cast<int>(value)]));
}
QString text(AudioSource value) { return enumText("AudioSource", converters::audioSourceName(value)); }
QString text(CollaboratorTeamStatus value) {
    return enumText("CollaboratorTeamStatus", collaboratorTeamStatusName(value));
}
QString text(TaskAccessorType value) { return enumText("TaskAccessorType", taskAccessorTypeName(value)); }
QString text(MessageType value) {
    static const char* const names[] = {"text", "audio", "dueDateChangeSuggested"};
    return enumText("MessageType", QLatin1String(names[static_cast<int>(value)]));
}

std::size_t hash(const QString& value) { return qHash(value); }
std::size_t hash(std::int64_t value) { return std::hash<std::int64_t>{}(value); }
std::size_t hash(bool value) { return value ? 1231 : 1237; }
std::size_t hash(double value) { return std::hash<double>{}(value == 0.0 ? 0.0 : value); }
std::size_t hash(const DateTime& value) {
    // The instant is read from whichever alternative is held; the alternative's index then serves
    // as the seed, so one instant held in two different alternatives is not treated as the same
    // value.
    const auto micros = std::visit([](const auto& v) { return v.microsecondsSinceEpoch(); }, value);
    return combine(value.index(), hash(micros));
}
std::size_t hash(const zyn::LocalDate& value) {
    // The braces select the 64-bit overload; a plain int would be ambiguous between the integer,
    // bool and double ones.
    return combine(combine(hash(std::int64_t{value.year()}), hash(std::int64_t{value.month()})), hash(std::int64_t{value.day()}));
}
std::size_t hash(const zyn::UtcDateTime& value) { return hash(value.microsecondsSinceEpoch()); }
std::size_t hash(std::chrono::microseconds value) { return hash(static_cast<std::int64_t>(value.count())); }

std::size_t hash(const kit::Delta& value) { return value.hash(); }

std::size_t hash(const kit::Json& value) {
    switch (value.type()) {
    case kit::Json::value_t::null:
        // One off absentHash, so a field holding JSON null and a field without a value get
        // different codes.
        return absentHash + 1;
    case kit::Json::value_t::boolean:
        return hash(value.get<bool>());
    case kit::Json::value_t::number_integer:
        // Above 2^53 neighbouring integers can round to the same double and share a code, which
        // costs a collision but breaks no equality.
        return numberHash(static_cast<double>(value.get<std::int64_t>()));
    case kit::Json::value_t::number_unsigned:
        return numberHash(static_cast<double>(value.get<std::uint64_t>()));
    case kit::Json::value_t::number_float:
        return numberHash(value.get<double>());
    case kit::Json::value_t::string:
        return std::hash<std::string>{}(value.get_ref<const std::string&>());
    case kit::Json::value_t::array: {
        // Arrays start from 1 and objects from 2, so [] and {} differ.
        std::size_t seed = 1;
        for (const auto& item : value) seed = combine(seed, hash(item));
        return seed;
    }
    case kit::Json::value_t::object: {
        std::size_t seed = 2;
        for (auto it = value.begin(); it != value.end(); ++it) {
            // combine depends on order, so this relies on equal objects listing their keys in the
            // same order.
            seed = combine(combine(seed, std::hash<std::string>{}(it.key())), hash(it.value()));
        }
        return seed;
    }
    default:
        return 3;
    }
}

// Hashed item by item instead of through text(), where a one-item list holding "a, b" and a
// two-item list holding "a" and "b" print alike.
std::size_t hash(const std::vector<QString>& value) { return listHash(value); }
// Hashing the SQL text spares the element type a hash of its own; equal lists must then convert to
// equal text.
std::size_t hash(const std::vector<SourceAppIcon>& value) { return hash(text(value)); }
std::size_t hash(const std::vector<SourceAppName>& value) { return hash(text(value)); }
std::size_t hash(const std::vector<SourceAppPlatform>& value) { return hash(text(value)); }
std::size_t hash(const TaskRepetition& value) { return hash(taskRepetitionToJson(value)); }
std::size_t hash(const ExternalSource& value) { return hash(externalSourceToJson(value)); }
std::size_t hash(const AttachmentUploadState& value) { return hash(uploadStateToJson(value)); }
std::size_t hash(const UpdateType& value) { return hash(value.toJson()); }
std::size_t hash(const JobRetryOptions& value) { return combine(hash(value.maxAttempts), hash(value.jitter)); }

}  // namespace quillane::rowvalue
