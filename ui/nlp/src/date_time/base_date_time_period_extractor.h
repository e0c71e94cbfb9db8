#pragma once

#include "ui/nlp/src/core/date_time_options.h"
#include "ui/nlp/src/date_time/base_date_extractor.h"
#include "ui/nlp/src/date_time/base_time_period_extractor.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"
#include "ui/nlp/src/date_time/token.h"

#include <vector>

namespace nlp {

// Finds periods of time on a date ("tomorrow 5-6pm", "friday from 3 to 5", "tuesday morning",
// "tonight", "early tomorrow") as spans of type "datetimerange" over the lower-cased text.
class BaseDateTimePeriodExtractor final : public DateTimeExtractor {
public:
    // In the tasks mode the holidays of `holidayExtractor` count as dates too, and mealtimes as
    // time periods when the text holds no single time.
    BaseDateTimePeriodExtractor(const BaseDateExtractor& dateExtractor, const BaseTimePeriodExtractor& timePeriodExtractor,
                                const DateTimeExtractor& durationExtractor, const DateTimeExtractor& dateTimeExtractor,
                                DateTimeOptions options = {}, const DateTimeExtractor* holidayExtractor = nullptr)
        : dateExtractor_(dateExtractor),
          timePeriodExtractor_(timePeriodExtractor),
          durationExtractor_(durationExtractor),
          dateTimeExtractor_(dateTimeExtractor),
          holidayExtractor_(holidayExtractor),
          options_(options) {}

    ExtractResults extractDateTime(const QString& text, const QDateTime& reference) const override;

    std::vector<Token> MatchSimpleCases(const QString& text, const QDateTime& reference) const;
    // Joins dates with the time periods next to them; appends the time periods to `dates`.
    std::vector<Token> MergeTwoTimePoints(const QString& text, const QDateTime& reference, ExtractResults& dates,
                                          const ExtractResults& times) const;
    std::vector<Token> MatchTimeOfDay(const QString& text, const QDateTime& reference, const ExtractResults& dates) const;
    static std::vector<Token> MatchDateWithPeriodPrefix(const QString& text, const ExtractResults& dates);
    std::vector<Token> MatchDuration(const QString& text, const QDateTime& reference) const;
    static std::vector<Token> MatchRelativeUnit(const QString& text);
    // A date followed by "before"/"after" and a time ("monday before 3pm").
    static std::vector<Token> MergeDateWithTimePeriodSuffix(const QString& text, ExtractResults dates,
                                                            const ExtractResults& times);

private:
    const BaseDateExtractor& dateExtractor_;
    const BaseTimePeriodExtractor& timePeriodExtractor_;
    const DateTimeExtractor& durationExtractor_;
    const DateTimeExtractor& dateTimeExtractor_;
    const DateTimeExtractor* holidayExtractor_;
    DateTimeOptions options_;

    bool tasksMode() const { return holidayExtractor_ && options_.match(DateTimeOptions::TasksMode); }
    // The dates of the text, with its holidays in the tasks mode; `logged` for the whole text.
    ExtractResults datesOf(const QString& text, const QDateTime& reference, bool logged) const;
};

}  // namespace nlp
