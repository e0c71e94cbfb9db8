/*
 * Keeps two views of one moment: the instant in micros_ and the wall clock held by the ClockFields
 * base. Every value is made from an instant by fromMicrosecondsSinceEpoch, which derives the wall
 * clock from it; calendar components are first resolved to an instant by fromWallFields. Ordering
 * and elapsed time use the instant, while day comparison, addDays and copyWith work on the wall
 * clock.
 */
#include "ui/zyn_utils/local_date_time.h"

#include "kit/async/clock.h"
#include "kit/async/exception.h"
#include "ui/zyn_utils/civil_time.h"
#include "ui/zyn_utils/date_converters.h"

namespace zyn {
namespace {

constexpr char kExpectedLocalIso[] = "Expected local ISO-8601 format";

// Returns the wall clock read back from the instant, not the fields passed in, so 10:75 comes out
// as 11:15.
LocalDateTime fromWallFields(const civil::Fields& fields) {
    return LocalDateTime::fromMicrosecondsSinceEpoch(
        civil::checkedMicros(civil::localInstantFromFields(fields), fields));
}

}  // namespace

LocalDateTime::LocalDateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                             int microsecond)
    : LocalDateTime(fromWallFields({year, month, day, hour, minute, second, millisecond, microsecond})) {}

LocalDateTime LocalDateTime::fromMicrosecondsSinceEpoch(std::int64_t micros) {
    const std::int64_t instant = civil::checkedMicros(micros);
    return LocalDateTime(instant, civil::localWallFromInstant(instant));
}

int LocalDateTime::compareTo(const LocalDateTime& other) const { return civil::compareMicros(micros_, other.micros_); }

bool LocalDateTime::isSameDayAs(const LocalDateTime& other) const {
    // Compares whole wall-clock days, so 23:59 and 00:01 the next day differ although they are two
    // minutes apart.
    return civil::floorDiv(clockMicros(), civil::kMicrosPerDay) ==
           civil::floorDiv(other.clockMicros(), civil::kMicrosPerDay);
}

LocalDateTime LocalDateTime::add(std::chrono::microseconds duration) const {
    return fromMicrosecondsSinceEpoch(civil::addMicros(micros_, duration.count()));
}

std::chrono::microseconds LocalDateTime::difference(const LocalDateTime& other) const {
    return std::chrono::microseconds(micros_ - other.micros_);
}

LocalDateTime LocalDateTime::addDays(int days) const {
    civil::Fields fields = civil::fieldsFromMicros(clockMicros());
    // The day may run past the end of the month; fromWallFields carries it over, so 31 January
    // plus 1 is day 32, which becomes 1 February.
    fields.day += days;
    return fromWallFields(fields);
}

LocalDateTime LocalDateTime::copyWith(std::optional<int> hour, std::optional<int> minute) const {
    civil::Fields fields = civil::fieldsFromMicros(clockMicros());
    // An absent argument keeps the current field, and a given 0 counts as a value.
    if (hour) fields.hour = *hour;
    if (minute) fields.minute = *minute;
    return fromWallFields(fields);
}

UtcDateTime LocalDateTime::toUtcDateTime() const { return UtcDateTime::fromMicrosecondsSinceEpoch(micros_); }

LocalDate LocalDateTime::toLocalDate() const { return LocalDate(year(), month(), day()); }

LocalDateTime LocalDateTime::now() { return fromMicrosecondsSinceEpoch(kit::currentClock().nowMicros()); }

LocalDateTime LocalDateTime::fromIso8601String(const QString& text) {
    // A bare date such as 2024-03-05 has exactly 10 characters and is turned away here.
    if (text.size() > 10) {
        if (const auto value = readIso8601(text)) {
            // A text that parses to another of the reader's types falls through to the same
            // exception as one that does not parse.
            if (const auto* local = std::get_if<LocalDateTime>(&*value)) return *local;
        }
    }
    throw kit::ArgumentError(text, QStringLiteral("iso8601"), QString::fromLatin1(kExpectedLocalIso));
}

QString LocalDateTime::toString() const { return diagnosticText(); }

size_t qHash(const LocalDateTime& value, size_t seed) noexcept { return std::hash<LocalDateTime>{}(value) ^ seed; }

}  // namespace zyn

std::size_t std::hash<zyn::LocalDateTime>::operator()(const zyn::LocalDateTime& value) const noexcept {
    return value.componentsHash();
}
