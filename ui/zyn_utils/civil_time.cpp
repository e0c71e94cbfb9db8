/*
 * Converts between calendar fields, day numbers and microsecond counts, shifts values between UTC
 * and the system's local clock, and turns fields into text and hashes. Conversions into a count
 * run through wideDaysFromCivil in 128-bit arithmetic and are range-checked before narrowing.
 * Conversions out of a count split off whole days with floorDiv and hand them to civilFromDays.
 * The local conversions take their offsets from systemZone, whose per-thread cache is the state
 * kept between calls. An out-of-range result is an absent optional, which checkedMicros turns into
 * an exception.
 */
#include "ui/zyn_utils/civil_time.h"

#include "kit/async/exception.h"

#include <QDateTime>
#include <QTimeZone>

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

namespace zyn::civil {
namespace {

// Sums of out-of-range components can exceed 64 bits before the range check.
__extension__ typedef __int128 Wide;

constexpr char kOutOfRangeMessage[] = "Date out of range";

Wide wideDaysFromCivil(Wide year, Wide month, Wide day) {
    // Days from civil by eras of 400 years (146097 days each), with March as the first month
    // so that the leap day ends the year.
    const Wide monthIndex = month - 1;
    // Subtracting 11 makes the truncating division round down for negative months: month 0 has
    // index -1, giving -12 / 12 = -1, so it becomes month 12 of the year before.
    Wide y = year + (monthIndex >= 0 ? monthIndex / 12 : (monthIndex - 11) / 12);
    const Wide m = monthIndex - (y - year) * 12 + 1;
    y -= m <= 2 ? 1 : 0;
    const Wide era = (y >= 0 ? y : y - 399) / 400;
    const Wide yearOfEra = y - era * 400;
    // Months counted from March start at days 0, 31, 61 and so on, which this integer formula
    // yields: April gives (153 + 2) / 5 = 31.
    const Wide dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5;
    const Wide dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // The day is added unchecked, so day 0 or day 40 simply runs into a neighbouring month.
    // 1970-01-01 gives 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + dayOfEra - 719468 + (day - 1);
}

int offsetSecondsAt(const QTimeZone& zone, std::int64_t instantMicros) {
    // Limits the lookup to one day beyond the valid range, room enough for the day-before and
    // day-after probes of localInstantFromWall.
    const auto clamped = std::clamp(instantMicros, -kMaxMicros - kMicrosPerDay, kMaxMicros + kMicrosPerDay);
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(floorDiv(clamped, kMicrosPerMillisecond), Qt::UTC));
}

// Identifies a file by device, inode and modification time (of the link itself for a link).
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;

    static FileIdentity of(const char* path) {
        struct stat info {};
        if (lstat(path, &info) != 0) return {};
        return {true, info.st_dev, info.st_ino, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
    }
};

// The system time zone. Looking up its id costs far more than using it, so each thread keeps the
// zone while the TZ variable stays the same and, without TZ, while the system's zone files stay
// the same; those files are looked at no more than once a second.
QTimeZone systemZone() {
    struct Cache {
        bool filled = false;
        // Absent means TZ is unset, which is kept distinct from TZ set to an empty text.
        std::optional<QByteArray> tz;
        FileIdentity localtime;
        FileIdentity timezone;
        std::chrono::steady_clock::time_point filesCheckedAt;
        QTimeZone zone;
    };
    thread_local Cache cache;
    const char* tzVariable = std::getenv("TZ");
    const std::optional<QByteArray> tz = tzVariable ? std::optional<QByteArray>(tzVariable) : std::nullopt;
    bool stale = !cache.filled || tz != cache.tz;
    if (!tz) {
        const auto now = std::chrono::steady_clock::now();
        // A stale entry rereads the files even within the second, so the identities stored belong
        // to the zone about to be stored. They are taken before the zone is looked up: a file
        // changed in between then differs at the next check and causes another lookup.
        if (stale || now - cache.filesCheckedAt >= std::chrono::seconds(1)) {
            const FileIdentity localtime = FileIdentity::of("/etc/localtime");
            const FileIdentity timezone = FileIdentity::of("/etc/timezone");
            stale = stale || localtime != cache.localtime || timezone != cache.timezone;
            cache.localtime = localtime;
            cache.timezone = timezone;
            cache.filesCheckedAt = now;
        }
    }
    if (stale) {
        cache.zone = QTimeZone::systemTimeZone();
        cache.tz = tz;
        cache.filled = true;
    }
    return cache.zone;
}

}  // namespace

std::optional<std::int64_t> daysFromCivil(std::int64_t year, std::int64_t month, std::int64_t day) {
    const Wide days = wideDaysFromCivil(year, month, day);
    if (days < -kMaxDays || days > kMaxDays) return std::nullopt;
    return static_cast<std::int64_t>(days);
}

Fields civilFromDays(std::int64_t days) {
    const std::int64_t z = days + 719468;
    const std::int64_t era = floorDiv(z, 146097);
    const std::int64_t dayOfEra = z - era * 146097;
    // The corrections take out leap days so that a year's last day is not counted into the next:
    // day 1460 gives (1460 - 1) / 365 = 3, where plain division would give 4.
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    Fields fields;
    fields.day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    fields.month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    // January and February close the March-based year, so they belong to the following calendar
    // year.
    fields.year = yearOfEra + era * 400 + (fields.month <= 2 ? 1 : 0);
    return fields;
}

int weekdayOfDays(std::int64_t days) {
    // 1970-01-01 was a Thursday.
    return static_cast<int>(floorMod(days + 3, 7)) + 1;
}

std::optional<std::int64_t> microsFromFields(const Fields& f) {
    // Only the total is range-checked, so fields may be negative or too large and carry into each
    // other: minute -30 takes half an hour off the hour. Widening each factor first keeps the
    // products from overflowing.
    const Wide micros = wideDaysFromCivil(f.year, f.month, f.day) * kMicrosPerDay + Wide(f.hour) * kMicrosPerHour +
                        Wide(f.minute) * kMicrosPerMinute + Wide(f.second) * kMicrosPerSecond +
                        Wide(f.millisecond) * kMicrosPerMillisecond + f.microsecond;
    if (micros < -kMaxMicros || micros > kMaxMicros) return std::nullopt;
    return static_cast<std::int64_t>(micros);
}

Fields fieldsFromMicros(std::int64_t micros) {
    // Rounding down keeps the rest non-negative before the epoch: -1 becomes day -1 with
    // 86399999999 left, which is 23:59:59.999999 on 1969-12-31.
    const std::int64_t days = floorDiv(micros, kMicrosPerDay);
    std::int64_t rest = micros - days * kMicrosPerDay;
    Fields fields = civilFromDays(days);
    fields.hour = rest / kMicrosPerHour;
    rest %= kMicrosPerHour;
    fields.minute = rest / kMicrosPerMinute;
    rest %= kMicrosPerMinute;
    fields.second = rest / kMicrosPerSecond;
    rest %= kMicrosPerSecond;
    fields.millisecond = rest / kMicrosPerMillisecond;
    fields.microsecond = rest % kMicrosPerMillisecond;
    return fields;
}

// The result may pass kMaxMicros by the zone's offset; it is not range-checked here.
std::int64_t localWallFromInstant(std::int64_t instantMicros) {
    return instantMicros + offsetSecondsAt(systemZone(), instantMicros) * kMicrosPerSecond;
}

std::optional<std::int64_t> localInstantFromWall(std::int64_t wallMicros) {
    const QTimeZone zone = systemZone();
    // The offsets a day before and after bracket any change near the wall time; the offset at
    // the wall time itself covers zones with two changes in two days.
    const int before = offsetSecondsAt(zone, wallMicros - kMicrosPerDay);
    const std::array<int, 3> offsets{before, offsetSecondsAt(zone, wallMicros),
                                     offsetSecondsAt(zone, wallMicros + kMicrosPerDay)};
    std::optional<std::int64_t> earliest;
    for (const int offset : offsets) {
        const std::int64_t candidate = wallMicros - offset * kMicrosPerSecond;
        // A candidate counts only if the zone really has that offset at that instant. When clocks
        // go back from +2 to +1, 02:30 fits both 00:30Z and 01:30Z, and the earlier wins.
        if (offsetSecondsAt(zone, candidate) == offset && (!earliest || candidate < *earliest)) {
            earliest = candidate;
        }
    }
    // No candidate fits inside a gap. For 02:30 skipped by a change from +1 to +2, the earlier
    // offset gives 01:30Z, which the clock shows as 03:30.
    const std::int64_t instant = earliest ? *earliest : wallMicros - before * kMicrosPerSecond;
    if (instant < -kMaxMicros || instant > kMaxMicros) return std::nullopt;
    return instant;
}

// Longer values are not cut. Zeros go in front of a minus sign too, so the year helpers pass the
// magnitude and add the sign themselves.
QString padded(std::int64_t value, int width) {
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

QString fourDigitYear(std::int64_t year) {
    const std::int64_t magnitude = year < 0 ? -year : year;
    if (magnitude >= 1000) return QString::number(year);
    return (year < 0 ? QStringLiteral("-") : QString()) + padded(magnitude, 4);
}

QString sixDigitYear(std::int64_t year) {
    const std::int64_t magnitude = year < 0 ? -year : year;
    return (year < 0 ? QStringLiteral("-") : QStringLiteral("+")) + padded(magnitude, 6);
}

namespace {

// Appends padded(value, width) to text without a text of its own: every stored time is written
// through here, rows by the thousand.
void appendPadded(QString& text, std::int64_t value, int width) {
    // The digit loop needs a non-negative value, since the remainder of a negative one is
    // negative.
    if (value < 0) {
        text += padded(value, width);
        return;
    }
    // The largest 64-bit value has 19 digits, so the buffer holds any value that reaches the loop.
    // Digits are stored last first and read back in reverse; the do-while gives 0 its one digit.
    char digits[20];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = count; i < width; ++i) text += QLatin1Char('0');
    while (count > 0) text += QLatin1Char(digits[--count]);
}

}  // namespace

QString dateTimeText(const Fields& f, const QString& yearText, QChar separator) {
    QString text;
    text.reserve(yearText.size() + 24);
    text += yearText;
    text += u'-';
    appendPadded(text, f.month, 2);
    text += u'-';
    appendPadded(text, f.day, 2);
    text += separator;
    appendPadded(text, f.hour, 2);
    text += u':';
    appendPadded(text, f.minute, 2);
    text += u':';
    appendPadded(text, f.second, 2);
    text += u'.';
    appendPadded(text, f.millisecond, 3);
    if (f.microsecond != 0) appendPadded(text, f.microsecond, 3);
    return text;
}

QString diagnosticText(const Fields& f) { return dateTimeText(f, fourDigitYear(f.year), u' '); }

// Each step mixes in the seed so far, so the order of the components matters. Fields are hashed as
// they stand, without normalising.
std::size_t hashFields(const Fields& f) {
    std::size_t seed = 0;
    for (const std::int64_t component : {f.year, f.month, f.day, f.hour, f.minute, f.second, f.millisecond, f.microsecond}) {
        hashCombine(seed, component);
    }
    return seed;
}

QString fieldsText(const Fields& f) {
    return QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8)")
        .arg(f.year)
        .arg(f.month)
        .arg(f.day)
        .arg(f.hour)
        .arg(f.minute)
        .arg(f.second)
        .arg(f.millisecond)
        .arg(f.microsecond);
}

std::optional<std::int64_t> localInstantFromFields(const Fields& fields) {
    const auto wall = microsFromFields(fields);
    return wall ? localInstantFromWall(*wall) : std::nullopt;
}

void throwOutOfRange(const QString& value) {
    throw kit::ArgumentError(value, QStringLiteral("year"), QString::fromLatin1(kOutOfRangeMessage));
}

// The dereference relies on throwOutOfRange never returning. The fields serve only as the error's
// value, shown as they were given.
std::int64_t checkedMicros(std::optional<std::int64_t> micros, const Fields& fields) {
    if (!micros) throwOutOfRange(fieldsText(fields));
    return *micros;
}

std::int64_t checkedMicros(std::int64_t micros) {
    if (micros < -kMaxMicros || micros > kMaxMicros) throwOutOfRange(QString::number(micros));
    return micros;
}

std::int64_t addMicros(std::int64_t micros, std::int64_t delta) {
    std::int64_t sum = 0;
    // Two in-range values can add up to about 1.7e19, beyond 64 bits, so overflow is caught before
    // the range check. The error then names both operands, as there is no sum to show.
    if (__builtin_add_overflow(micros, delta, &sum)) throwOutOfRange(QString::number(micros) + u'+' + QString::number(delta));
    return checkedMicros(sum);
}

}  // namespace zyn::civil
