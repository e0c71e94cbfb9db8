#pragma once

#include "ui/nlp/src/date_time/base_date_extractor.h"
#include "ui/nlp/src/date_time/base_date_parser.h"
#include "ui/nlp/src/date_time/date_util.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"
#include "ui/nlp/src/duration/base_duration_parser.h"
#include "ui/nlp/src/duration/duration_extractor.h"

namespace nlp {

// Resolves a "daterange" span: months with a year, day ranges within a month, one-word periods
// ("next week", "this weekend", "may"), two dates in one span ("from monday to friday") and
// durations anchored at the reference ("next 3 days", "rest of the month").
class BaseDatePeriodParser final : public DateTimeParser {
public:
    struct Parts {
        const BaseDateExtractor& dateExtractor;
        const BaseDateParser& dateParser;
        const DurationExtractor& durationExtractor;
        const BaseDurationParser& durationParser;
        const BaseNumberParser& numberParser;
    };
    explicit BaseDatePeriodParser(Parts parts) : parts_(parts) {}

    // Process-wide: a whole week, month or year ends on its last day (true) or the day after.
    static bool inclusiveEndPeriod();
    static void setInclusiveEndPeriod(bool inclusive);

    DateTimeParseResult parseDateTime(const ExtractResult& er, const QDateTime& reference) const override;

    using Result = DateTimeResolutionResult;
    Result ParseBaseDatePeriod(const QString& text, const QDateTime& reference,
                               const DateContext* dateContext = nullptr) const;
    // Two dates or periods joined by a connector ("end of may to end of june").
    Result ParseComplexDatePeriod(const QString& text, const QDateTime& reference) const;
    Result ParseSingleTimePoint(const QString& text, const QDateTime& reference, const DateContext& context) const;
    DateContext GetYearContext(const QString& startText, const QString& endText, const QString& text) const;
    Result ParseMonthWithYear(const QString& text, const QDateTime& reference) const;
    Result ParseSimpleCases(const QString& text, const QDateTime& reference) const;
    Result ParseOneWordPeriod(const QString& text, const QDateTime& reference) const;
    Result MergeTwoTimePoints(const QString& text, const QDateTime& reference) const;
    Result ParseDuration(const QString& text, const QDateTime& reference) const;
    Result ParseYear(const QString& text, const QDateTime& reference) const;
    Result ParseWeekOfMonth(const QString& text, const QDateTime& reference) const;
    Result ParseWeekOfYear(const QString& text, const QDateTime& reference) const;
    Result ParseHalfYear(const QString& text, const QDateTime& reference) const;
    Result ParseQuarter(const QString& text, const QDateTime& reference) const;
    Result ParseSeason(const QString& text, const QDateTime& reference) const;
    Result ParseWhichWeek(const QString& text, const QDateTime& reference) const;
    Result ParseWeekOfDate(const QString& text, const QDateTime& reference) const;
    Result ParseMonthOfDate(const QString& text, const QDateTime& reference) const;
    Result ParseDecade(const QString& text, const QDateTime& reference) const;
    Result ParseOrdinalNumberWithCenturySuffix(const QString& text, const QDateTime& reference) const;

    // Relative offsets: 2 after next, 1 next, -1 last, 0 this (-10 for none in GetSwiftYear).
    static int GetSwiftYear(const QString& text);
    static int GetSwiftDayOrMonth(const QString& text);
    static bool IsWeekOnly(const QString& text);
    static bool IsWeekend(const QString& text);
    static bool IsFortnight(const QString& text);
    static bool IsMonthOnly(const QString& text);
    static bool IsYearOnly(const QString& text);

private:
    // The parse of the only date of a text that holds the phrase, or none.
    std::optional<DateTimeParseResult> singleDateAfter(const char16_t* phrase, const QString& text,
                                                       const QDateTime& reference) const;

    Parts parts_;
};

}  // namespace nlp
