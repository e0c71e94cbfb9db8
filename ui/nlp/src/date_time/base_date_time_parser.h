/*
 * Turns an extracted span and a reference time into one parse result through parseDateTime. The
 * private helpers share one shape, text and reference in and a DateTimeResolutionResult out, so
 * they can stand in for one another as alternative readings. They are const and draw on the
 * extractors and parsers borrowed through Parts, and the class declares no way to change these
 * after construction.
 */
#pragma once

#include "ui/nlp/src/date_time/base_date_extractor.h"
#include "ui/nlp/src/date_time/base_date_parser.h"
#include "ui/nlp/src/date_time/base_holiday_extractor.h"
#include "ui/nlp/src/date_time/base_time_extractor.h"
#include "ui/nlp/src/date_time/base_time_parser.h"

namespace nlp {

// Resolves a "datetime" span into one point in time ("tomorrow at 5pm", "tonight at 8", "now",
// "eod", "in 2 hours").
class BaseDateTimeParser final : public DateTimeParser {
public:
    // Holds references, so the caller keeps ownership and must keep the eight objects alive as
    // long as a parser built from them. Copying Parts copies the references, not the objects
    // behind them.
    struct Parts {
        const BaseDateExtractor& dateExtractor;
        const BaseTimeExtractor& timeExtractor;
        const BaseHolidayExtractor& holidayExtractor;
        const DurationExtractor& durationExtractor;
        const BaseDateParser& dateParser;
        const BaseTimeParser& timeParser;
        const BaseDurationParser& durationParser;
        const BaseNumberParser& numberParser;
    };
    BaseDateTimeParser(DateTimeOptions options, Parts parts) : options_(options), parts_(parts) {}

    DateTimeParseResult parseDateTime(const ExtractResult& er, const QDateTime& reference) const override;

private:
    using Result = DateTimeResolutionResult;
    Result MergeDateAndTime(const QString& text, const QDateTime& reference) const;
    Result MergeHolidayAndTime(const QString& text, const QDateTime& reference) const;
    Result ParseBasicRegex(const QString& text, const QDateTime& reference) const;
    Result ParseTimeOfToday(const QString& text, const QDateTime& reference) const;
    Result ParseSpecialTimeOfDate(const QString& text, const QDateTime& reference) const;
    Result ParserDurationWithAgoAndLater(const QString& text, const QDateTime& reference) const;
    std::optional<ExtractResults> timesIn(const QString& text, const QDateTime& reference, qsizetype anchorEnd,
                                          bool oneAnchor) const;

    DateTimeOptions options_;
    Parts parts_;
};

}  // namespace nlp
