#pragma once

#include "ui/zyn_utils/clock_fields.h"
#include "ui/zyn_utils/local_date.h"

#include <QString>

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>

namespace zyn {

class UtcDateTime;

// A wall-clock date and time in the machine's local time zone, with microseconds. It denotes
// one moment: construction normalises out-of-range components as calendar arithmetic does, a
// wall time skipped by a daylight-saving change lands after the gap (02:30 in a 02:00-03:00 gap
// reads back as 03:30), and a repeated wall time is its first occurrence. Two values are equal
// when they denote the same moment.
// Values lie within 100,000,000 days of 1970-01-01; beyond that, construction and arithmetic
// throw kit::ArgumentError ("Date out of range").
class LocalDateTime : public ClockFields {
public:
    LocalDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0,
                  int microsecond = 0);
    static LocalDateTime fromMicrosecondsSinceEpoch(std::int64_t micros);

    // year() ... microsecond() and weekday() are the local wall-clock components.
    std::int64_t microsecondsSinceEpoch() const { return micros_; }

    int compareTo(const LocalDateTime& other) const;
    bool isBefore(const LocalDateTime& other) const { return micros_ < other.micros_; }
    bool isAfter(const LocalDateTime& other) const { return micros_ > other.micros_; }
    bool isSameMomentAs(const LocalDateTime& other) const { return micros_ == other.micros_; }
    bool isSameDayAs(const LocalDateTime& other) const;

    // Elapsed-time arithmetic: across a daylight-saving change the wall-clock hour shifts.
    LocalDateTime add(std::chrono::microseconds duration) const;
    std::chrono::microseconds difference(const LocalDateTime& other) const;
    // The same wall-clock time `days` calendar days later.
    LocalDateTime addDays(int days) const;
    // The same day, second and fraction with hour and minute replaced.
    LocalDateTime copyWith(std::optional<int> hour = std::nullopt, std::optional<int> minute = std::nullopt) const;

    UtcDateTime toUtcDateTime() const;
    LocalDate toLocalDate() const;

    // The current local time, read from the clock of the current context.
    static LocalDateTime now();
    // An ISO-8601 text without zone designator, longer than a bare date; throws
    // kit::ArgumentError ("Expected local ISO-8601 format") otherwise.
    static LocalDateTime fromIso8601String(const QString& text);
    // Diagnostic form "YYYY-MM-DD HH:MM:SS.mmm" (three more digits when the microsecond is not 0).
    QString toString() const;

    friend bool operator==(const LocalDateTime& a, const LocalDateTime& b) { return a.micros_ == b.micros_; }
    friend std::strong_ordering operator<=>(const LocalDateTime& a, const LocalDateTime& b) {
        return a.micros_ <=> b.micros_;
    }

private:
    friend struct std::hash<LocalDateTime>;

    // The wall clock shown in the local zone when the value was made, and the instant.
    LocalDateTime(std::int64_t micros, std::int64_t wallMicros) : ClockFields(wallMicros), micros_(micros) {}

    std::int64_t micros_;
};

size_t qHash(const LocalDateTime& value, size_t seed = 0) noexcept;

}  // namespace zyn

template <>
struct std::hash<zyn::LocalDateTime> {
    std::size_t operator()(const zyn::LocalDateTime& value) const noexcept;
};

#include "ui/zyn_utils/utc_date_time.h"
