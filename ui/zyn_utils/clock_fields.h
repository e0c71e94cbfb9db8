#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>

namespace zyn {

// The calendar components of a moment as some clock shows it: the UTC clock for UtcDateTime,
// the local wall clock for LocalDateTime. Deliberately without comparison operators, so that
// values of the two date-time types never compare with each other.
class ClockFields {
public:
    int year() const;
    int month() const;
    int day() const;
    int hour() const;
    int minute() const;
    int second() const;
    int millisecond() const;
    int microsecond() const;
    // 1 (Monday) to 7 (Sunday).
    int weekday() const;

protected:
    explicit ClockFields(std::int64_t clockMicros) : clockMicros_(clockMicros) {}
    // Microseconds since 1970-01-01T00:00 of the clock's reading.
    std::int64_t clockMicros() const { return clockMicros_; }
    // The hash of year, month, day, hour, minute, second, millisecond and microsecond in that order.
    std::size_t componentsHash() const;
    // "YYYY-MM-DD HH:MM:SS.mmm", three more digits when the microsecond is not 0.
    QString diagnosticText() const;

private:
    std::int64_t clockMicros_;
};

}  // namespace zyn
