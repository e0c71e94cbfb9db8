/*
 * Converts reminder offsets between a count in a unit and plain minutes, and reads and writes
 * their JSON form. One unit-to-minutes table serves both directions of the minute conversion. The
 * JSON writer and reader take unit names from the same function, so a renamed unit changes both
 * together, but the list of supported names in the error text is separate.
 */
#include "ui/quillane/business_logic/tasks/models/reminder_offset.h"

#include "kit/json/checked_from_json_exception.h"
#include "kit/json/json_fields.h"

#include <QHashFunctions>

namespace quillane {

namespace {

constexpr std::int64_t kMinutesPerHour = 60;
constexpr std::int64_t kMinutesPerDay = 1440;
constexpr std::int64_t kMinutesPerWeek = 10080;

// The remainder of a negative number is negative or zero in C++, so it is shifted into 0 to unit -
// 1 first: -90 against 60 gives -30, then 30, no multiple; -120 gives 0.
bool multipleOf(std::int64_t value, std::int64_t unit) { return ((value % unit) + unit) % unit == 0; }

std::int64_t minutesPer(ReminderOffsetType type) {
    switch (type) {
        case ReminderOffsetType::minute: return 1;
        case ReminderOffsetType::hour: return kMinutesPerHour;
        case ReminderOffsetType::day: return kMinutesPerDay;
        case ReminderOffsetType::week: return kMinutesPerWeek;
    }
    return 1;
}

}  // namespace

QString reminderOffsetTypeName(ReminderOffsetType type) {
    switch (type) {
        case ReminderOffsetType::minute: return QStringLiteral("minute");
        case ReminderOffsetType::hour: return QStringLiteral("hour");
        case ReminderOffsetType::day: return QStringLiteral("day");
        case ReminderOffsetType::week: return QStringLiteral("week");
    }
    return {};
}

ReminderOffset ReminderOffset::fromMinutes(std::int64_t minutes) {
    // Largest unit first, because a multiple of a week is also one of a day and of an hour. 10080
    // becomes 1 week, -1440 becomes -1 day, and 90 fits none of the three and stays 90 minutes.
    for (auto type : {ReminderOffsetType::week, ReminderOffsetType::day, ReminderOffsetType::hour}) {
        if (multipleOf(minutes, minutesPer(type))) return {type, minutes / minutesPer(type)};
    }
    return {ReminderOffsetType::minute, minutes};
}

std::int64_t ReminderOffset::inMinutes() const { return value * minutesPer(type); }

std::chrono::microseconds ReminderOffset::asDuration() const { return std::chrono::minutes(inMinutes()); }

// The unit is written as stored, so 60 minutes does not turn into 1 hour on the way through JSON.
kit::Json ReminderOffset::toJson() const { return kit::Json{{"type", reminderOffsetTypeName(type)}, {"value", value}}; }

ReminderOffset ReminderOffset::fromJson(const kit::Json& json) {
    static const QString supported = QStringLiteral("minute, hour, day, week");
    const kit::Json* type = json.is_object() && json.contains("type") ? &json["type"] : nullptr;
    if (!type || type->is_null()) {
        throw kit::CheckedFromJsonException(QStringLiteral("ReminderOffset"), QStringLiteral("type"),
                                            QStringLiteral("A value must be provided. Supported values: ") + supported);
    }
    // A type that is not a string is dumped as JSON text only so that the error below can quote
    // it; it never matches a unit.
    const QString name = type->is_string() ? QString::fromStdString(type->get<std::string>()) : kit::dumpJsonText(*type);
    for (auto t : {ReminderOffsetType::minute, ReminderOffsetType::hour, ReminderOffsetType::day, ReminderOffsetType::week}) {
        if (type->is_string() && reminderOffsetTypeName(t) == name) {
            // A missing value becomes JSON null and so fails the number check like a value of the
            // wrong kind.
            const kit::Json& value = json.contains("value") ? json["value"] : kit::Json();
            if (!value.is_number()) {
                throw kit::CheckedFromJsonException(QStringLiteral("ReminderOffset"), QStringLiteral("value"),
                                                    QStringLiteral("Expected a number"));
            }
            // Fractions are cut toward zero: 1.5 is read as 1 and -1.5 as -1.
            return {t, value.is_number_float() ? std::int64_t(value.get<double>()) : value.get<std::int64_t>()};
        }
    }
    throw kit::CheckedFromJsonException(QStringLiteral("ReminderOffset"), QStringLiteral("type"),
                                        QStringLiteral("`%1` is not one of the supported values: %2").arg(name, supported));
}

QString ReminderOffset::toString() const {
    return QStringLiteral("ReminderOffset(type: %1, value: %2)").arg(reminderOffsetTypeName(type)).arg(value);
}

std::size_t ReminderOffset::hash() const { return qHash(qint64(inMinutes())); }

}  // namespace quillane
