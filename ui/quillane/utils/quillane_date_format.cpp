/*
 * Writes dates and times as display text, in two ways. The formattedDate overloads compare
 * calendar days in local time, and the zyn types are converted step by step until the QDateTime
 * overload does the work. formatTimestamp instead measures the elapsed time and leaves the wording
 * to its callbacks. Both read the present from kit::currentClock, so they follow the same clock.
 */
#include "ui/quillane/utils/quillane_date_format.h"

#include "kit/async/clock.h"
#include "kit/async/exception.h"

namespace quillane {
namespace {

constexpr std::int64_t kMicrosPerMinute = 60'000'000;
constexpr std::int64_t kMicrosPerHour = 60 * kMicrosPerMinute;
constexpr std::int64_t kMicrosPerDay = 24 * kMicrosPerHour;

// The clock counts microseconds and QDateTime milliseconds, hence the division.
QDateTime localNow() {
    return QDateTime::fromMSecsSinceEpoch(kit::currentClock().nowMicros() / 1000, Qt::LocalTime);
}

}  // namespace

QLocale QuillaneDateFormat::englishLocale() { return QLocale(QLocale::English, QLocale::UnitedStates); }

QString QuillaneDateFormat::formatHoursMinutes(const QDateTime& value, const QLocale& locale) {
    return locale.toString(value, kHoursMinutes);
}

QString QuillaneDateFormat::format12HourHoursMinutes(const QDateTime& value, const QLocale& locale) {
    return locale.toString(value, k12HourHoursMinutes);
}

QString QuillaneDateFormat::formatMonthDate(const QDateTime& value, const QLocale& locale) {
    return locale.toString(value, kMonthDate);
}

QString QuillaneDateFormat::formatMonthDateYear(const QDateTime& value, const QLocale& locale) {
    return locale.toString(value, kMonthDateYear);
}

QString QuillaneDateFormat::formatWeekdayMonthDate(const QDateTime& value, const QLocale& locale) {
    return locale.toString(value, kWeekdayMonthDate);
}

QString QuillaneDateFormat::formattedDate(const QDateTime& value, bool formatTomorrow, bool withTime,
                                          const AppLocalizations& l10n) {
    const QDate today = localNow().date();
    // Converted before the date is taken: 23:30 UTC is already the next day in a zone two hours
    // ahead.
    const QDateTime local = value.toLocalTime();
    const QDate day = local.date();
    QString dayText;
    if (day == today) {
        dayText = l10n.generalToday();
    } else if (formatTomorrow && day == today.addDays(1)) {
        // Without formatTomorrow, tomorrow falls through to the month and date.
        dayText = l10n.generalTomorrow();
    } else if (day == today.addDays(-1)) {
        // Tested before the year, so on 1 January the day before reads as yesterday and not as a
        // date with last year's number.
        dayText = l10n.generalYesterday();
    } else if (day.year() >= today.year()) {
        // Later years show no year either: only past years need one to be unambiguous.
        dayText = formatMonthDate(local);
    } else {
        dayText = formatMonthDateYear(local);
    }
    if (!withTime) return dayText;
    return l10n.dateFormatDateAtTime(dayText, formatHoursMinutes(local));
}

QString QuillaneDateFormat::formattedDate(const zyn::LocalDateTime& value, bool formatTomorrow,
                                          bool withTime, const AppLocalizations& l10n) {
    return formattedDate(value.toUtcDateTime(), formatTomorrow, withTime, l10n);
}

QString QuillaneDateFormat::formattedDate(const zyn::UtcDateTime& value, bool formatTomorrow,
                                          bool withTime, const AppLocalizations& l10n) {
    return formattedDate(value.toCoreUtc(), formatTomorrow, withTime, l10n);
}

// Days here are spans of 24 hours, not calendar days: 23 hours ago counts as hours even when that
// was yesterday.
QString QuillaneDateFormat::formatTimestamp(const zyn::UtcDateTime& timestamp, const CountText& hoursText,
                                            const CountText& minutesText,
                                            const std::function<QString()>& nowText,
                                            const AbsoluteDateText& onDetermineAbsoluteDateMessage,
                                            const CountText& onDetermineDaysMessage) {
    const std::int64_t elapsed = kit::currentClock().nowMicros() - timestamp.microsecondsSinceEpoch();
    // Division truncates toward zero, so every future timestamp ends at the now text.
    if (const std::int64_t days = elapsed / kMicrosPerDay; days >= 1) {
        // The absolute date wins when both texts are given. With neither, the error appears only
        // once a timestamp is a full day old; younger ones never get here.
        if (onDetermineAbsoluteDateMessage) return onDetermineAbsoluteDateMessage(timestamp.toLocalDateTime());
        if (onDetermineDaysMessage) return onDetermineDaysMessage(static_cast<int>(days));
        throw kit::ArgumentError(std::nullopt, QStringLiteral("onDetermineDaysMessage"),
                                 QStringLiteral("A days or absolute-date text is required"));
    }
    // Only the largest whole unit is told: 90 minutes give hoursText(1), and the other 30 are
    // dropped.
    if (const std::int64_t hours = elapsed / kMicrosPerHour; hours >= 1) {
        return hoursText(static_cast<int>(hours));
    }
    if (const std::int64_t minutes = elapsed / kMicrosPerMinute; minutes >= 1) {
        return minutesText(static_cast<int>(minutes));
    }
    return nowText();
}

}  // namespace quillane
