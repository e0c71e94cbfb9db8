#pragma once

#include <QString>

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

class QDateTime;

namespace zyn {

class LocalDateTime;

// A day of the proleptic Gregorian calendar (astronomical years: year 0 is 1 BC), without time
// of day or zone. Due dates are LocalDates. Construction normalises out-of-range components the
// way calendar arithmetic does: day 0 is the last day of the previous month, month 13 is January
// of the next year, so LocalDate(2024, 2, 30) is 1 March 2024.
// Values lie within 100,000,000 days of 1970-01-01; beyond that, construction and arithmetic
// throw kit::ArgumentError ("Date out of range").
class LocalDate {
public:
    LocalDate(int year, int month, int day);

    int year() const { return year_; }
    int month() const { return month_; }
    int day() const { return day_; }
    // 1 (Monday) to 7 (Sunday).
    int weekday() const;

    int compareTo(const LocalDate& other) const;
    bool isBefore(const LocalDate& other) const { return *this < other; }
    bool isAfter(const LocalDate& other) const { return *this > other; }
    bool isSameDayAs(const LocalDate& other) const { return *this == other; }

    LocalDate addDays(int days) const;
    // Whole days from `other` to this day, positive when this day is later. Counted on the
    // calendar, so daylight-saving changes never shift it.
    int differenceInDays(const LocalDate& other) const;
    bool isLastDayOfMonth() const;

    // The current day of the local time zone, read from the clock of the current context.
    static LocalDate today();
    static LocalDate tomorrow();
    bool isToday() const;
    bool isTomorrow() const;

    // Local midnight of the day as a Qt value (Qt::LocalTime).
    QDateTime toCoreLocal() const;
    LocalDateTime toLocalDateTime() const;

    // A UTC value (Qt::UTC) goes through fromCoreUtcDateTime, any other through
    // fromCoreLocalDateTime.
    static LocalDate fromCoreDateTime(const QDateTime& value);
    // The day of a local value (Qt::LocalTime); refuses other values.
    static LocalDate fromCoreLocalDateTime(const QDateTime& value);
    // The local day of a UTC value (Qt::UTC); refuses other values.
    static LocalDate fromCoreUtcDateTime(const QDateTime& value);

    // Strictly "yyyy-mm-dd" (any number of year digits, optional "-"); the components are
    // normalised, so 2024-02-30 reads as 1 March 2024. Throws kit::ArgumentError otherwise.
    static LocalDate fromString(const QString& text);
    // The stored form: 2024-03-05, 0005-01-02, 12345-01-01, -0005-01-02.
    QString toString() const;

    friend bool operator==(const LocalDate&, const LocalDate&) = default;
    // Members are normalised and in year, month, day order, so member order is chronological.
    friend std::strong_ordering operator<=>(const LocalDate&, const LocalDate&) = default;

private:
    LocalDate() = default;
    static LocalDate fromEpochDays(std::int64_t days);
    std::int64_t epochDays() const;

    int year_ = 1970;
    int month_ = 1;
    int day_ = 1;
};

// The day of a Qt date-time value, as LocalDate::fromCoreDateTime.
LocalDate toLocalDate(const QDateTime& value);

size_t qHash(const LocalDate& date, size_t seed = 0) noexcept;

}  // namespace zyn

template <>
struct std::hash<zyn::LocalDate> {
    std::size_t operator()(const zyn::LocalDate& date) const noexcept;
};

// The date types refer to one another; including any one of them makes all three complete.
#include "ui/zyn_utils/local_date_time.h"
