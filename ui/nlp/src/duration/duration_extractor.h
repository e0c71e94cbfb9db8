#pragma once

#include "ui/nlp/src/core/date_time_options.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"
#include "ui/nlp/src/date_time/token.h"

namespace nlp {

// Finds lengths of time ("3 hours", "an hour and a half", "2 hours and 30 minutes").
class DurationExtractor final : public DateTimeExtractor {
public:
    explicit DurationExtractor(DateTimeOptions options = {}, bool merge = true) : options_(options), merge_(merge) {}

    ExtractResults extractDateTime(const QString& text, const QDateTime& reference) const override;
    // extractDateTime with the current local time of the injectable clock.
    ExtractResults extract(const QString& text) const;
    ExtractResults mergeMultipleDuration(const QString& text, const ExtractResults& results) const;

private:
    // The reference only names the call in the log, so it is read only when that line is
    // written: `extract` reads the clock (a local-time conversion) only then.
    template <typename Reference>
    ExtractResults extractAt(const QString& text, const Reference& reference) const;
    std::vector<Token> numberWithUnit(const QString& text) const;
    std::vector<Token> numberWithUnitAndSuffix(const QString& text, const std::vector<Token>& tokens) const;
    std::vector<Token> implicitDuration(const QString& text) const;
    static void tagInequalityPrefix(const QString& text, ExtractResults& results);

    DateTimeOptions options_;
    bool merge_;
};

}  // namespace nlp
