#pragma once

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_utils/local_date_time.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>

namespace quillane {

// The date formats of the views. Formatters apply their pattern to the value as it is (callers
// pass local values), in `locale`, English (United States) unless given.
class QuillaneDateFormat {
public:
    // Patterns in Qt's pattern letters.
    static constexpr QLatin1StringView kHoursMinutes{"HH:mm"};                  // 14:07
    static constexpr QLatin1StringView k12HourHoursMinutes{"h:mm AP"};          // 2:07 PM
    static constexpr QLatin1StringView kMonthDate{"MMM d"};                     // Mar 5
    static constexpr QLatin1StringView kMonthDateYear{"MMM d, yyyy"};           // Mar 5, 2024
    static constexpr QLatin1StringView kWeekdayMonthDate{"dddd, MMMM d"};       // Tuesday, March 5

    static QLocale englishLocale();

    static QString formatHoursMinutes(const QDateTime& value, const QLocale& locale = englishLocale());
    static QString format12HourHoursMinutes(const QDateTime& value, const QLocale& locale = englishLocale());
    static QString formatMonthDate(const QDateTime& value, const QLocale& locale = englishLocale());
    static QString formatMonthDateYear(const QDateTime& value, const QLocale& locale = englishLocale());
    // Heads each day's messages in the task chat.
    static QString formatWeekdayMonthDate(const QDateTime& value, const QLocale& locale = englishLocale());

    // "Today", "Tomorrow" (only with formatTomorrow), "Yesterday", else the month and day
    // (this year and later years) or the month, day and year (earlier years); with withTime
    // the catalogue's "<day> at <HH:mm>". Days are local days of the context clock's time.
    static QString formattedDate(const QDateTime& value, bool formatTomorrow = false, bool withTime = true,
                                 const AppLocalizations& l10n = AppLocalizations::english());
    static QString formattedDate(const zyn::LocalDateTime& value, bool formatTomorrow = false,
                                 bool withTime = true,
                                 const AppLocalizations& l10n = AppLocalizations::english());
    static QString formattedDate(const zyn::UtcDateTime& value, bool formatTomorrow = false,
                                 bool withTime = true,
                                 const AppLocalizations& l10n = AppLocalizations::english());

    using CountText = std::function<QString(int count)>;
    using AbsoluteDateText = std::function<QString(const zyn::LocalDateTime& localTimestamp)>;

    // The elapsed time since `timestamp` by the context clock, in the caller's words: whole
    // days (through onDetermineAbsoluteDateMessage when given, else onDetermineDaysMessage; one
    // of them is required), else whole hours, else whole minutes, else the now text (also for
    // future timestamps).
    static QString formatTimestamp(const zyn::UtcDateTime& timestamp, const CountText& hoursText,
                                   const CountText& minutesText, const std::function<QString()>& nowText,
                                   const AbsoluteDateText& onDetermineAbsoluteDateMessage = {},
                                   const CountText& onDetermineDaysMessage = {});
};

}  // namespace quillane
