/*
 * Declares the extractor that combines date, time, duration and holiday extractors into spans with
 * both a day and a time. The public call runs the private searches, each of which returns tokens
 * positioned in the same lowercased text.
 */
#pragma once

#include "ui/nlp/src/core/date_time_options.h"
#include "ui/nlp/src/date_time/base_date_extractor.h"
#include "ui/nlp/src/date_time/base_holiday_extractor.h"
#include "ui/nlp/src/date_time/base_time_extractor.h"
#include "ui/nlp/src/duration/duration_extractor.h"

namespace nlp {

// Finds points in time made of a day and a time ("tomorrow at 5pm", "tonight at 8", "eod",
// "now", "in 2 hours").
class BaseDateTimeExtractor final : public DateTimeExtractor {
public:
    BaseDateTimeExtractor(DateTimeOptions options, const BaseDateExtractor& dateExtractor,
                          const BaseTimeExtractor& timeExtractor, const DurationExtractor& durationExtractor,
                          const BaseHolidayExtractor& holidayExtractor);

    ExtractResults extractDateTime(const QString& text, const QDateTime& reference) const override;

private:
    // With `holidays` set, the holiday extractor supplies the days in place of the date extractor.
    std::vector<Token> mergeDateAndTime(const QString& text, const QDateTime& reference, bool holidays) const;
    // Returns the new end, or `end` unchanged when no matching year follows.
    qsizetype extendWithDateTimeAndYear(qsizetype end, const QString& text) const;
    std::vector<Token> basicRegexMatch(const QString& text) const;
    std::vector<Token> timeOfTodayBefore(const QString& text, const QDateTime& reference) const;
    std::vector<Token> timeOfTodayAfter(const QString& text, const QDateTime& reference) const;
    std::vector<Token> specialTimeOfDate(const QString& text, const QDateTime& reference) const;
    std::vector<Token> durationWithBeforeAndAfter(const QString& text, const QDateTime& reference) const;

    DateTimeOptions options_;
    // The extractors are held by reference and not owned, so they must outlive this object.
    const BaseDateExtractor& dateExtractor_;
    const BaseTimeExtractor& timeExtractor_;
    const DurationExtractor& durationExtractor_;
    const BaseHolidayExtractor& holidayExtractor_;
};

}  // namespace nlp
