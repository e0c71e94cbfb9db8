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
    // With `inclusiveEndPeriod` a whole week, month or year ends on its last day, else on the
    // day after.
    explicit BaseDatePeriodParser(Parts parts, bool inclusiveEndPeriod = false)
        : parts_(parts), inclusiveEndPeriod_(inclusiveEndPeriod) {}

    bool inclusiveEndPeriod() const { return inclusiveEndPeriod_; }

    DateTimeParseResult parseDateTime(const ExtractResult& er, const QDateTime& reference) const override;

    using Result = DateTimeResolutionResult;
    Result ParseBaseDatePeriod(const QString& text, const QDateTime& reference,
                               const DateContext* dateContext = nullptr) const;
    // Two dates or periods joined by a connector ("end of may to end of june").
    Result ParseComplexDatePeriod(const QString& text, const QDateTime& reference) const;
    Result ParseSingleTimePoint(const QString& text, const QDateTime& reference, const DateContext& context) const;
    DateContext GetYearContext(const QString& startText, const QString& endText, const QString& text) const;
    // The reference's date when the text holds a now word ("now", "asap"); no value otherwise.
    DateTimeParseResult ParseNowAsDate(const QString& text, const QDateTime& reference) const;
    // A range between a shifted date and its anchor ("within 3 days from today").
    Result ParseDatePointWithAgoAndLater(const QString& text, const QDateTime& reference) const;
    // (within, more): a within-next or less-than phrase, and a more-than phrase, in the text.
    static std::pair<bool, bool> MatchWithinNextPrefix(const QString& text, bool isAgo);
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
    // "next week" of "next week from monday to friday", or empty.
    static QString weekOfWeekDayRange(const QString& text);
    // The parse of the only date of a text that holds the phrase, or none.
    std::optional<DateTimeParseResult> singleDateAfter(const char16_t* phrase, const QString& text,
                                                       const QDateTime& reference) const;

    // "first 2 weeks of 2021", "last 3 days of next year": begin and end within that year.
    // False for a relative year word that names no year.
    bool firstOrLastOfYear(const QString& before, const QString& after, const QString& duration,
                           const QDateTime& reference, QDateTime& begin, QDateTime& end) const;
    // The end of a period whose last day is given, or of the week that starts on a Monday.
    QDateTime exclusiveEnd(const QDateTime& lastDay) const;
    QDateTime weekEnd(const QDateTime& monday) const;

    Parts parts_;
    bool inclusiveEndPeriod_;
};

}  // namespace nlp
