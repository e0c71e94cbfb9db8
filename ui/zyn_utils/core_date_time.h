#pragma once

// Conversions between the date types and Qt's QDateTime, the platform's own date-time value: a
// UTC value has Qt::UTC, a local one Qt::LocalTime. Internal to zyn_utils.

#include <cstdint>

class QDateTime;

namespace zyn::core {

bool isUtc(const QDateTime& value);

// Microseconds since the epoch of a Qt::UTC value; throws kit::ArgumentError
// ("utc", "Expected UTC DateTime") for any other value.
std::int64_t utcMicros(const QDateTime& value);
// The wall clock of a Qt::LocalTime value, as microseconds since the epoch read as UTC; throws
// kit::ArgumentError ("local", "Expected local DateTime") for any other value.
std::int64_t wallMicrosOfLocal(const QDateTime& value);

QDateTime utcDateTime(std::int64_t micros);
// The local Qt value of a wall-clock time (normalised like LocalDateTime in a daylight-saving gap).
QDateTime localDateTime(std::int64_t wallMicros);

}  // namespace zyn::core
