#pragma once

// Calendar arithmetic of the recognizer on local date-times (QDateTime in local time).

#include <QDateTime>

#include <optional>
#include <utility>

namespace nlp {

struct DateTimeConstants {
    static constexpr int UnsetValue = -2147483647 - 1;
};

namespace DateUtil {

// 1 January of year 1, 00:00 local: an unresolved or impossible date.
QDateTime minValue();
bool isMinValue(const QDateTime& value);
QDateTime localDateTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The date read from "yyyy-MM-dd", or none.
std::optional<QDateTime> tryParse(const QString& text);
// True only for a real calendar date (no roll-over into the next month).
bool isValidDate(int year, int month, int day);
int daysInMonth(int year, int month);
// The date, or minValue() when year, month and day form no date.
QDateTime createSafeDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

}  // namespace DateUtil

namespace DateTimeExtensions {

QDateTime AddDays(const QDateTime& d, qint64 days);  // keeps the time of day across offset changes
QDateTime AddMonths(const QDateTime& d, int months);  // clamps the day to the target month
QDateTime AddYears(const QDateTime& d, int years);
QDateTime AddHours(const QDateTime& d, double hours);
QDateTime AddMinutes(const QDateTime& d, double minutes);
QDateTime AddSeconds(const QDateTime& d, double seconds);
int weekday(const QDateTime& d);  // 1 Monday ... 7 Sunday
QDateTime This(const QDateTime& d, int weekday);
QDateTime Next(const QDateTime& d, int weekday);
QDateTime Last(const QDateTime& d, int weekday);
QDateTime Upcoming(const QDateTime& d, int weekday);
QDateTime Past(const QDateTime& d, int weekday);
QDateTime dateOnly(const QDateTime& d);
// The calendar day number of the year (1 for 1 January).
int dayOfYear(const QDateTime& d);

}  // namespace DateTimeExtensions

struct DateTimeResolutionResult;
struct DateTimeParseResult;

// The single year that a period's text names (or none), given to the dates of the period that
// lack one; keeps 29 February consistent between a period's two ends.
class DateContext {
public:
    int year = DateTimeConstants::UnsetValue;

    // (future, past) readings of a date that may lack its year.
    static std::pair<QDateTime, QDateTime> GenerateDates(bool noYear, const QDateTime& reference, int year, int month,
                                                         int day);
    static QDateTime SwiftDateObject(const QDateTime& date, const QDateTime& reference);
    static bool IsFeb29thDate(const QDateTime& date);

    QDateTime SetDateWithContext(const QDateTime& date, int year = -1) const;
    std::pair<QDateTime, QDateTime> SetDateRangeWithContext(const std::pair<QDateTime, QDateTime>& range) const;
    DateTimeResolutionResult& ProcessDateEntityResolution(DateTimeResolutionResult& resolution) const;
    DateTimeResolutionResult& ProcessDatePeriodEntityResolution(DateTimeResolutionResult& resolution) const;
    DateTimeParseResult& ProcessDateEntityParsingResult(DateTimeParseResult& parseResult) const;
    void SyncYear(DateTimeParseResult& first, DateTimeParseResult& second) const;
    static void SyncDateEntityResolutionInFeb29th(DateTimeResolutionResult& resolution, int futureYear, int pastYear);
};

}  // namespace nlp
