#pragma once

#include "ui/zyn_utils/local_date_time.h"

#include <QString>

#include <chrono>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>

class QDateTime;

namespace zyn {

// An instant in UTC with microseconds: due times and reminder instants. Construction normalises
// out-of-range components as calendar arithmetic does.
// Values lie within 100,000,000 days of 1970-01-01; beyond that, construction and arithmetic
// throw kit::ArgumentError ("Date out of range").
class UtcDateTime : public ClockFields {
public:
    explicit UtcDateTime(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                         int millisecond = 0, int microsecond = 0);
    static UtcDateTime fromMicrosecondsSinceEpoch(std::int64_t micros);

    // year() ... microsecond() and weekday() are the UTC components.
    std::int64_t microsecondsSinceEpoch() const { return clockMicros(); }

    int compareTo(const UtcDateTime& other) const;
    bool isBefore(const UtcDateTime& other) const { return *this < other; }
    bool isAfter(const UtcDateTime& other) const { return *this > other; }
    bool isSameMomentAs(const UtcDateTime& other) const { return *this == other; }

    UtcDateTime add(std::chrono::microseconds duration) const;
    std::chrono::microseconds difference(const UtcDateTime& other) const;
    UtcDateTime addDays(int days) const;
    // Before the current time of the clock of the current context.
    bool isPast() const;

    static UtcDateTime now();
    LocalDateTime toLocalDateTime() const;
    // The local calendar day of the instant.
    LocalDate toLocalDate() const;

    // A UTC Qt value (Qt::UTC); refuses other values.
    static UtcDateTime fromCoreUtcDateTime(const QDateTime& value);
    // A local Qt value (Qt::LocalTime) converted to UTC; refuses other values.
    static UtcDateTime fromCoreLocalDateTime(const QDateTime& value);
    // The instant as a Qt::UTC value (millisecond precision).
    QDateTime toCoreUtc() const;

    // An ISO-8601 text with "Z" or a numeric offset, longer than a bare date; throws
    // kit::ArgumentError ("Expected UTC ISO-8601 format") otherwise.
    static UtcDateTime fromIso8601String(const QString& text);
    // The stored form: 2024-03-05T14:07:09.000Z, 2024-03-05T14:07:09.250017Z, +010000-...Z.
    QString toIso8601String() const;
    // Diagnostic form as for LocalDateTime with "Z" appended.
    QString toString() const;

    friend bool operator==(const UtcDateTime& a, const UtcDateTime& b) { return a.clockMicros() == b.clockMicros(); }
    friend std::strong_ordering operator<=>(const UtcDateTime& a, const UtcDateTime& b) {
        return a.clockMicros() <=> b.clockMicros();
    }

private:
    friend struct std::hash<UtcDateTime>;
    explicit UtcDateTime(std::int64_t micros, std::nullptr_t) : ClockFields(micros) {}
};

size_t qHash(const UtcDateTime& value, size_t seed = 0) noexcept;

}  // namespace zyn

template <>
struct std::hash<zyn::UtcDateTime> {
    std::size_t operator()(const zyn::UtcDateTime& value) const noexcept;
};
