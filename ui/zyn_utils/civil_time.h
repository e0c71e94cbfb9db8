#pragma once

// Calendar arithmetic shared by the date types: the proleptic Gregorian calendar with
// astronomical year numbering (year 0 exists), instants as microseconds since
// 1970-01-01T00:00:00Z and conversion between instants and the machine's local wall clock.
// Internal to zyn_utils.

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace zyn::civil {

inline constexpr std::int64_t kMicrosPerMillisecond = 1'000;
inline constexpr std::int64_t kMicrosPerSecond = 1'000'000;
inline constexpr std::int64_t kMicrosPerMinute = 60 * kMicrosPerSecond;
inline constexpr std::int64_t kMicrosPerHour = 60 * kMicrosPerMinute;
inline constexpr std::int64_t kMicrosPerDay = 24 * kMicrosPerHour;
// Instants lie within 100,000,000 days of 1970-01-01 (about 273,790 years either way), so
// every instant and every wall-clock value near it fits a 64-bit microsecond count.
inline constexpr std::int64_t kMaxDays = 100'000'000;
inline constexpr std::int64_t kMaxMicros = kMaxDays * kMicrosPerDay;

// The components of a wall-clock or UTC value. As input they may lie out of range; as output
// (fieldsFromMicros) they are normalised.
struct Fields {
    std::int64_t year = 0;
    std::int64_t month = 1;
    std::int64_t day = 1;
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
    std::int64_t millisecond = 0;
    std::int64_t microsecond = 0;
};

constexpr std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}
constexpr int compareMicros(std::int64_t a, std::int64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }
constexpr std::int64_t floorMod(std::int64_t a, std::int64_t b) { return a - floorDiv(a, b) * b; }

// Days since 1970-01-01 of the given day; month and day may be out of range and are
// normalised the way calendar arithmetic does (day 0 is the last day of the previous month,
// month 13 is January of the next year). Absent beyond kMaxDays.
std::optional<std::int64_t> daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day);
// The normalised year, month and day of a day number (time fields are zero).
Fields civilFromDays(std::int64_t days);
// 1 (Monday) to 7 (Sunday).
int weekdayOfDays(std::int64_t days);

// Microseconds since the epoch of the fields read as UTC (or as a wall clock, for local values);
// absent beyond kMaxMicros.
std::optional<std::int64_t> microsFromFields(const Fields& fields);
Fields fieldsFromMicros(std::int64_t micros);

// Local wall clock of the system time zone. A wall-clock value is microseconds since the epoch
// of that wall time read as if it were UTC.
std::int64_t localWallFromInstant(std::int64_t instantMicros);
// The instant of a wall-clock time. A time repeated when the clocks go back is its earlier
// occurrence; a time skipped when they go forward is read with the offset in force before the
// change, so it lands as far after the gap as it was into it (02:30 in a 02:00-03:00 gap is 03:30).
// Absent when the instant would lie beyond kMaxMicros.
std::optional<std::int64_t> localInstantFromWall(std::int64_t wallMicros);

// Text helpers of the date forms.
QString fourDigitYear(std::int64_t year);  // -0005, 0005, 2024, 12345
QString sixDigitYear(std::int64_t year);   // +002024, -010000
QString padded(std::int64_t value, int width);
// "<year>-MM-DD<separator>HH:MM:SS.mmm", three more digits when the microsecond is not 0.
QString dateTimeText(const Fields& fields, const QString& yearText, QChar separator);
// The diagnostic form: four-digit year and a space separator.
QString diagnosticText(const Fields& fields);

// The value as text for error reports.
QString fieldsText(const Fields& fields);

// The instant of wall-clock fields in the local zone (see localInstantFromWall); absent beyond
// the representable range.
std::optional<std::int64_t> localInstantFromFields(const Fields& fields);

// Throws kit::ArgumentError for a value (given as text) beyond the representable range.
[[noreturn]] void throwOutOfRange(const QString& value);
// The instant, or kit::ArgumentError when it lies beyond the representable range.
std::int64_t checkedMicros(std::optional<std::int64_t> micros, const Fields& fields);
std::int64_t checkedMicros(std::int64_t micros);
// micros + delta, or kit::ArgumentError beyond the representable range.
std::int64_t addMicros(std::int64_t micros, std::int64_t delta);

inline void hashCombine(std::size_t& seed, std::int64_t value) {
    seed ^= std::hash<std::int64_t>{}(value) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}
// The hash of all eight components, in year ... microsecond order.
std::size_t hashFields(const Fields& fields);

}  // namespace zyn::civil
