#pragma once

#include "ui/nlp/src/core/date_time_options.h"
#include "ui/nlp/src/date_time/base_time_extractor.h"
#include "ui/nlp/src/date_time/base_time_parser.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"

#include <initializer_list>

namespace nlp {

// Resolves a time range within one day ("5 to 7pm" -> (T17,T19,PT2H)) or a part of the day
// ("in the morning" -> TMO) on the reference date; both values are the same (start, end) pair.
class BaseTimePeriodParser final : public DateTimeParser {
public:
    DateTimeParseResult parseDateTime(const ExtractResult& er, const QDateTime& reference) const override;

    DateTimeResolutionResult InternalParse(const QString& text, const QDateTime& reference) const;
    DateTimeResolutionResult ParseSimpleCases(const QString& text, const QDateTime& reference) const;
    DateTimeResolutionResult ParsePureNumCases(const QString& text, const QDateTime& reference) const;
    DateTimeResolutionResult ParseSpecificTimeCases(const QString& text, const QDateTime& reference) const;
    DateTimeResolutionResult ParsePureDigitNumCases(const QString& text, const QDateTime& reference) const;
    DateTimeResolutionResult MergeTwoTimePoints(const QString& text, const QDateTime& reference) const;
    DateTimeResolutionResult ParseTimeOfDay(const QString& text, const QDateTime& reference) const;

    // "PT" with whole hours "H" and minutes "M" when not zero.
    static QString luisTimeSpan(qint64 seconds);

private:
    using Case = DateTimeResolutionResult (BaseTimePeriodParser::*)(const QString&, const QDateTime&) const;
    // The result of the first case that succeeds (or of the last one tried).
    DateTimeResolutionResult firstSuccess(std::initializer_list<Case> cases, const QString& text,
                                          const QDateTime& reference) const;

    BaseTimeExtractor timeExtractor_{DateTimeOptions{}};
    BaseTimeParser timeParser_{DateTimeOptions{}};
};

}  // namespace nlp
