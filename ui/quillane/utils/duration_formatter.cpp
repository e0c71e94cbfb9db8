/*
 * Formats a duration as two padded fields, each a truncated total reduced by a remainder.
 */
#include "ui/quillane/utils/duration_formatter.h"

namespace quillane {
namespace {

QString twoDigits(std::int64_t value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); }

}  // namespace

QString DurationFormatter::minutesSeconds(std::chrono::microseconds duration) {
    using namespace std::chrono;
    // At 3600 s the total is 60 minutes, and 60 % 60 shows 00.
    const std::int64_t minutes = duration_cast<std::chrono::minutes>(duration).count() % 60;
    const std::int64_t seconds = duration_cast<std::chrono::seconds>(duration).count() % 60;
    return twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
}

}  // namespace quillane
