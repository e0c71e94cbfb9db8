/*
 * Translates between microsecond counts and QDateTime, refusing values of the wrong time spec with
 * an exception. Qt keeps milliseconds, so finer digits are lost on the way out.
 */
#include "ui/zyn_utils/core_date_time.h"

#include "kit/async/exception.h"
#include "ui/zyn_utils/civil_time.h"

#include <QDateTime>

namespace zyn::core {
namespace {

constexpr char kExpectedUtc[] = "Expected UTC DateTime";
constexpr char kExpectedLocal[] = "Expected local DateTime";

// The Qt value refused by a conversion, as the error's value.
[[noreturn]] void refuse(const QDateTime& value, const char* name, const char* message) {
    throw kit::ArgumentError(value.toString(Qt::ISODateWithMs), QString::fromLatin1(name), QString::fromLatin1(message));
}

// Julian day number of 1970-01-01.
constexpr std::int64_t kEpochJulianDay = 2440588;

}  // namespace

bool isUtc(const QDateTime& value) { return value.timeSpec() == Qt::UTC; }

std::int64_t utcMicros(const QDateTime& value) {
    if (!isUtc(value) || !value.isValid()) refuse(value, "utc", kExpectedUtc);
    return value.toMSecsSinceEpoch() * civil::kMicrosPerMillisecond;
}

std::int64_t wallMicrosOfLocal(const QDateTime& value) {
    // Date and time are checked separately because the result is built from the clock reading, not
    // from an instant.
    if (value.timeSpec() != Qt::LocalTime || !value.date().isValid() || !value.time().isValid()) {
        refuse(value, "local", kExpectedLocal);
    }
    return (value.date().toJulianDay() - kEpochJulianDay) * civil::kMicrosPerDay +
           std::int64_t(value.time().msecsSinceStartOfDay()) * civil::kMicrosPerMillisecond;
}

QDateTime utcDateTime(std::int64_t micros) {
    // Rounds down, also before the epoch: -1 microsecond becomes -1 millisecond, not 0.
    return QDateTime::fromMSecsSinceEpoch(civil::floorDiv(micros, civil::kMicrosPerMillisecond), Qt::UTC);
}

QDateTime localDateTime(std::int64_t wallMicros) {
    // With no instant in range, the wall value itself serves as the instant, without an offset,
    // and nothing is thrown.
    const auto instant = civil::localInstantFromWall(wallMicros).value_or(wallMicros);
    return QDateTime::fromMSecsSinceEpoch(civil::floorDiv(instant, civil::kMicrosPerMillisecond), Qt::LocalTime);
}

}  // namespace zyn::core
