#pragma once

#include "ui/nlp/src/core/date_time_options.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"
#include "ui/nlp/src/date_time/token.h"

#include <vector>

namespace nlp {

// Finds repetitions ("daily", "every week", "every 2 weeks", "every day at 5pm", "each monday",
// "mondays") as spans of type "set" over the lower-cased text.
class BaseSetExtractor final : public DateTimeExtractor {
public:
    // The extractors run on the text without its repetition word; a missing one is skipped.
    struct Parts {
        const DateTimeExtractor* dateExtractor = nullptr;
        const DateTimeExtractor* timeExtractor = nullptr;
        const DateTimeExtractor* dateTimeExtractor = nullptr;
        const DateTimeExtractor* datePeriodExtractor = nullptr;
        const DateTimeExtractor* timePeriodExtractor = nullptr;
        const DateTimeExtractor* dateTimePeriodExtractor = nullptr;
        const DateTimeExtractor* durationExtractor = nullptr;
    };
    BaseSetExtractor(DateTimeOptions options, Parts parts) : options_(options), parts_(parts) {}

    ExtractResults extractDateTime(const QString& text, const QDateTime& reference) const override;

    static std::vector<Token> MatchEachUnit(const QString& text);
    std::vector<Token> MatchEachDuration(const QString& text, const QDateTime& reference) const;
    std::vector<Token> TimeEveryday(const QString& text, const QDateTime& reference) const;
    std::vector<Token> DayEveryweek(const QString& text, const QDateTime& reference) const;
    static std::vector<Token> MatchEach(const DateTimeExtractor& extractor, const QString& text, const QDateTime& reference);

private:
    DateTimeOptions options_;
    Parts parts_;
};

}  // namespace nlp
