#pragma once

#include "ui/nlp/src/date_time/base_date_extractor.h"
#include "ui/nlp/src/date_time/base_date_parser.h"
#include "ui/nlp/src/date_time/base_time_period_extractor.h"
#include "ui/nlp/src/date_time/base_time_period_parser.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"
#include "ui/nlp/src/date_time/times_of_day.h"

namespace nlp {

// Resolves a "datetimerange" span: a date with a time range ("tomorrow 5-6pm"), a date with
// bare hours ("friday 3 to 5"), a part of the day ("tonight", "tuesday morning") and a date
// with a prefix ("early tomorrow").
class BaseDateTimePeriodParser final : public DateTimeParser {
public:
    struct Parts {
        const BaseDateExtractor& dateExtractor;
        const BaseDateParser& dateParser;
        const BaseTimePeriodExtractor& timePeriodExtractor;
        const BaseTimePeriodParser& timePeriodParser;
        const DateTimeExtractor& timeExtractor;
        const DateTimeParser& timeParser;
        const DateTimeExtractor& durationExtractor;
        const DateTimeParser& durationParser;
        const DateTimeExtractor& dateTimeExtractor;
        const DateTimeParser& dateTimeParser;
    };
    explicit BaseDateTimePeriodParser(Parts parts) : parts_(parts) {}

    DateTimeParseResult parseDateTime(const ExtractResult& er, const QDateTime& reference) const override;

    using Result = DateTimeResolutionResult;
    Result InternalParse(const QString& text, const QDateTime& reference) const;
    Result MergeDateWithSingleTimePeriod(const QString& text, const QDateTime& reference) const;
    Result ParsePureNumberCases(const QString& text, const QDateTime& reference) const;
    Result MergeTwoTimePoints(const QString& text, const QDateTime& reference) const;
    Result ParseSpecificTimeOfDay(const QString& text, const QDateTime& reference) const;
    Result ParseDateWithPeriodPrefix(const QString& text, const QDateTime& reference) const;
    Result ParseDateWithTimePeriodSuffix(const QString& text, const QDateTime& reference) const;
    Result ParseDuration(const QString& text, const QDateTime& reference) const;
    Result ParseRelativeUnit(const QString& text, const QDateTime& reference) const;

    // 1 when the text starts with "next", -1 with "last", else 0.
    static int GetSwiftPrefix(const QString& text);

private:
    // The time range of a part of the day with a date, chosen and read within that part.
    std::optional<DateTimeRange> periodWithinPartOfDay(const ExtractResult& period, const QDateTime& reference,
                                                       const TimeOfDayResolutionResult& partOfDay, int beginHour,
                                                       int endHour) const;
    static DateTimeRange readWithinPartOfDay(const DateTimeRange& hours, const QString& comment,
                                             const TimeOfDayResolutionResult& partOfDay);
    // The hours of `hours` on `day`, with the timex of that day's date.
    static DateTimeResolutionResult rangeOnDay(const QDateTime& day, const QString& dateTimex, const DateTimeRange& hours);
    // "(<date>T19,<date>T21,PT2H)"; minutes are written only when present ("T19:30").
    static QString dateTimePeriodTimex(const QString& date, const QTime& begin, const QTime& end);

    Parts parts_;
};

}  // namespace nlp
