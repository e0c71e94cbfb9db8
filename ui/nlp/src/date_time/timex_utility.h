/*
 * Works as a set of free functions with no shared state declared: dates, unit codes and counts go
 * in, and a timex string comes out, which the range splitter or the reader below can take as input
 * again. Timexes, units and prefixes are plain QString, so the compiler cannot catch swapped
 * arguments. Failure to read a string is reported by a flag, not by the text itself.
 */
#pragma once

// Timex builders for periods, weeks, months, sets and durations, and the timex reader.

#include "ui/nlp/src/core/extract_result.h"
#include "ui/nlp/src/date_time/date_time_format_util.h"

#include <chrono>
#include <map>

namespace nlp {

enum class DatePeriodTimexType { ByDay, ByWeek, ByFortnight, ByMonth, ByYear };

struct RangeTimexComponents {
    QString beginTimex;
    QString endTimex;
    QString durationTimex;
    // False by default, so a struct that nobody filled in reads as invalid; test this before using
    // the three strings.
    bool isValid = false;
};

namespace TimexUtility {

QString DatePeriodTimexTypeToTimexSuffix(DatePeriodTimexType type);
QString CombineDateAndTimeTimex(const QString& dateTimex, const QString& timeTimex);
// Takes the time first and the date second, the reverse of CombineDateAndTimeTimex above.
QString CombineDateTimeTimex(const QString& timeTimex, const QString& dateTimex, const QDateTime& dateTime);
bool IsRangeTimex(const QString& timex);
RangeTimexComponents GetRangeTimexComponents(const QString& rangeTimex);
QString GenerateDateTimePeriodTimex(const QString& beginTimex, const QString& endTimex, const QString& durationTimex);
QString GenerateDateTimePeriodTimexFromDateTime(const QDateTime& begin, const QDateTime& end, const QString& duration);
// Distinct from generateDurationTimex with a small g, which the duration parser calls with an
// extra less-than-a-day flag.
QString GenerateDurationTimex(const QString& unit, double value);
QString GenerateSetTimex(const QString& unit, double value, double multiplier);
QString GenerateWeekTimexFromWeekNum(int week);
QString GenerateWeekOfYearTimex(int year, int week);
QString GenerateWeekOfMonthTimex(int year, int month, int week);
QString GenerateWeekendTimex(const std::optional<QDateTime>& date = std::nullopt);
QString GenerateMonthTimex(const std::optional<QDateTime>& date = std::nullopt);
QString GenerateYearTimex(const std::optional<QDateTime>& date = std::nullopt, const QString& prefix = {});
QString GenerateYearTimexFromYear(int year, const QString& prefix = {});
QString GetDatePeriodTimexUnitCount(const QDateTime& begin, const QDateTime& end, DatePeriodTimexType type);
QString GenerateDatePeriodTimex(const QDateTime& begin, const QDateTime& end, DatePeriodTimexType type,
                                const std::optional<QDateTime>& alternativeBegin = std::nullopt,
                                const std::optional<QDateTime>& alternativeEnd = std::nullopt, bool hasYear = true);
QString GenerateDecadeTimex(int beginYear, int totalYears, int decade, bool inputCentury);
// Coarser chrono durations such as seconds convert to microseconds implicitly; finer ones need a
// duration_cast.
QString luisTimeSpan(std::chrono::microseconds duration);

}  // namespace TimexUtility

// Reads a timex back into its named fields ("year", "month", "hour", "amount", ...).
namespace TimexRegex {

// kind: "date", "time", "datetime" or "period" (case-insensitive). True when a pattern matched.
bool extract(const QString& kind, const QString& timex, std::map<QString, QString>& fields);

}  // namespace TimexRegex

}  // namespace nlp
