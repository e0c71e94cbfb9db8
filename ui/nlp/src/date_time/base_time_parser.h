#pragma once

#include "ui/nlp/src/core/date_time_options.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"
#include "ui/nlp/src/regular_expressions/nlp_match.h"

namespace nlp {

// Resolves a time of day on the reference date ("5pm" -> T17, "7" -> T07 with "ampm").
class BaseTimeParser final : public DateTimeParser {
public:
    explicit BaseTimeParser(DateTimeOptions options = {}) : options_(options) {}

    DateTimeParseResult parseDateTime(const ExtractResult& er, const QDateTime& reference) const override;
    DateTimeResolutionResult ParseBasicRegexMatch(const QString& text, const QDateTime& reference) const;

private:
    DateTimeResolutionResult Match2Time(const NlpMatch& match, const QDateTime& reference) const;

    DateTimeOptions options_;
};

}  // namespace nlp
