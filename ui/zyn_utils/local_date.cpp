/*
 * Converts between calendar fields and a count of days from 1970-01-01, and does its arithmetic on
 * that count. Components given from outside pass through the constructor, which turns them into a
 * count and back, so the stored year, month and day name a real date. Code that already holds a
 * count, or wall-clock microseconds to divide into days, enters through fromEpochDays. Comparison,
 * hashing and text output read the stored fields directly.
 */
#include "ui/zyn_utils/local_date.h"

#include "kit/async/clock.h"
#include "kit/async/exception.h"
#include "ui/zyn_utils/civil_time.h"
#include "ui/zyn_utils/core_date_time.h"

#include <QDateTime>
#include <QRegularExpression>

namespace zyn {
namespace {

constexpr char kFormatMessage[] = "Expected format 'yyyy-mm-dd'";

}  // namespace

LocalDate::LocalDate(int year, int month, int day) {
    // The trip to a day count and back does the normalising: (2023, 14, 1) becomes the count of
    // 2024-02-01, and the fields are read back from that.
    const auto days = civil::daysFromCivil(year, month, day);
    if (!days) civil::throwOutOfRange(civil::fieldsText({.year = year, .month = month, .day = day}));
    *this = fromEpochDays(*days);
}

// Makes no range check of its own; addDays therefore tests its target before calling it.
LocalDate LocalDate::fromEpochDays(std::int64_t days) {
    const civil::Fields fields = civil::civilFromDays(days);
    LocalDate date;
    date.year_ = static_cast<int>(fields.year);
    date.month_ = static_cast<int>(fields.month);
    date.day_ = static_cast<int>(fields.day);
    return date;
}

// The dereference relies on the stored fields being an in-range date, for which the conversion has
// a value.
std::int64_t LocalDate::epochDays() const { return *civil::daysFromCivil(year_, month_, day_); }

int LocalDate::weekday() const { return civil::weekdayOfDays(epochDays()); }

int LocalDate::compareTo(const LocalDate& other) const {
    const auto order = *this <=> other;
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

LocalDate LocalDate::addDays(int days) const {
    // The sum is 64-bit, so even the largest int offset cannot overflow before the range test.
    const std::int64_t target = epochDays() + days;
    if (target < -civil::kMaxDays || target > civil::kMaxDays) {
        civil::throwOutOfRange(civil::fieldsText({.year = year_, .month = month_, .day = std::int64_t(day_) + days}));
    }
    return fromEpochDays(target);
}

int LocalDate::differenceInDays(const LocalDate& other) const {
    // The cast loses nothing: two dates lie at most 200,000,000 days apart, which fits an int.
    return static_cast<int>(epochDays() - other.epochDays());
}

// Asks whether the next day is in another month, so leap years need no case: 2024-02-28 gives
// false, 2024-02-29 gives true.
bool LocalDate::isLastDayOfMonth() const { return addDays(1).month_ != month_; }

LocalDate LocalDate::today() {
    const auto wall = civil::localWallFromInstant(kit::currentClock().nowMicros());
    // Rounding down matters before 1970: a wall clock of -1 microsecond belongs to day -1, where
    // plain division would give day 0.
    return fromEpochDays(civil::floorDiv(wall, civil::kMicrosPerDay));
}

LocalDate LocalDate::tomorrow() { return today().addDays(1); }

bool LocalDate::isToday() const { return isSameDayAs(today()); }

bool LocalDate::isTomorrow() const { return isSameDayAs(today().addDays(1)); }

QDateTime LocalDate::toCoreLocal() const { return core::localDateTime(epochDays() * civil::kMicrosPerDay); }

LocalDateTime LocalDate::toLocalDateTime() const { return LocalDateTime(year_, month_, day_); }

LocalDate LocalDate::fromCoreDateTime(const QDateTime& value) {
    return core::isUtc(value) ? fromCoreUtcDateTime(value) : fromCoreLocalDateTime(value);
}

LocalDate LocalDate::fromCoreLocalDateTime(const QDateTime& value) {
    return fromEpochDays(civil::floorDiv(core::wallMicrosOfLocal(value), civil::kMicrosPerDay));
}

LocalDate LocalDate::fromCoreUtcDateTime(const QDateTime& value) {
    return UtcDateTime::fromCoreUtcDateTime(value).toLocalDate();
}

LocalDate LocalDate::fromString(const QString& text) {
    static const QRegularExpression pattern = [] {
        QRegularExpression re(QRegularExpression::anchoredPattern(QStringLiteral(R"((-?\d+)-(\d{2})-(\d{2}))")));
        re.optimize();
        return re;
    }();
    const QRegularExpressionMatch match = pattern.match(text);
    bool yearFits = false;
    // A failed match and a year too large for int both leave yearFits false, so both end in the
    // same error.
    const int year = match.hasMatch() ? match.captured(1).toInt(&yearFits) : 0;
    if (!yearFits) {
        throw kit::ArgumentError(text, QStringLiteral("date"), QString::fromLatin1(kFormatMessage));
    }
    return LocalDate(year, match.captured(2).toInt(), match.captured(3).toInt());
}

QString LocalDate::toString() const {
    return civil::fourDigitYear(year_) + u'-' + civil::padded(month_, 2) + u'-' + civil::padded(day_, 2);
}

LocalDate toLocalDate(const QDateTime& value) { return LocalDate::fromCoreDateTime(value); }

size_t qHash(const LocalDate& date, size_t seed) noexcept { return std::hash<LocalDate>{}(date) ^ seed; }

}  // namespace zyn

// Equal dates hash alike because equality compares these same three normalised fields.
std::size_t std::hash<zyn::LocalDate>::operator()(const zyn::LocalDate& date) const noexcept {
    std::size_t seed = 0;
    zyn::civil::hashCombine(seed, date.year());
    zyn::civil::hashCombine(seed, date.month());
    zyn::civil::hashCombine(seed, date.day());
    return seed;
}
