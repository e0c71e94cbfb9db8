#pragma once

#include "ui/nlp/src/core/date_time_options.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"
#include "ui/nlp/src/date_time/token.h"

#include <vector>

namespace nlp {

// Finds ranges of the time of day ("5 to 7pm", "between 3 and 4pm", "10:30 - 11:45") and named
// parts of the day ("in the morning", "lunchtime"), as spans of type "timerange". Works on the
// text exactly as given (no lower-casing).
class BaseTimePeriodExtractor final : public DateTimeExtractor {
public:
    explicit BaseTimePeriodExtractor(DateTimeOptions options = {}) : options_(options) {}

    ExtractResults extractDateTime(const QString& text, const QDateTime& reference) const override;

    std::vector<Token> MatchSimpleCases(const QString& text) const;
    std::vector<Token> MatchPureNumberCases(const QString& text) const;
    std::vector<Token> MatchTimeOfDay(const QString& text) const;
    // Ranges of two time points joined by a till word, or by "and" after "between".
    std::vector<Token> MergeTwoTimePoints(const QString& text, const QDateTime& reference) const;
    // True when a time zone begins at the first character of the text.
    static bool StartsWithTimeZone(const QString& text);

private:
    DateTimeOptions options_;
};

}  // namespace nlp
