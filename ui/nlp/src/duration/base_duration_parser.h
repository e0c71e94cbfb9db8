/*
 * Declares a parser whose private methods are alternative readings of one text, tried in turn by
 * parseDateTime until one succeeds.
 */
#pragma once

#include "ui/nlp/src/date_time/parser_interfaces.h"
#include "ui/nlp/src/duration/duration_extractor.h"
#include "ui/nlp/src/numbers/base_number_parser.h"

namespace nlp {

// Resolves durations into a timex ("PT2H30M") and a number of seconds.
class BaseDurationParser final : public DateTimeParser {
public:
    explicit BaseDurationParser(const BaseNumberParser& numberParser);

    DateTimeParseResult parseDateTime(const ExtractResult& er, const QDateTime& reference) const override;

private:
    DateTimeResolutionResult parseMergedDuration(const QString& text, const QDateTime& reference) const;
    DateTimeResolutionResult parseNumberWithUnit(const QString& text) const;
    DateTimeResolutionResult parseNumberSpaceUnit(const QString& text) const;
    DateTimeResolutionResult parseNumberCombinedUnit(const QString& text) const;
    DateTimeResolutionResult parseAnUnit(const QString& text) const;
    DateTimeResolutionResult parseInexactNumberUnit(const QString& text) const;
    DateTimeResolutionResult parseImplicitDuration(const QString& text) const;
    DateTimeResolutionResult resultFromRegex(const NlpRegex& pattern, const QString& text, double number) const;
    double numberWithUnitAndSuffix(const QString& text) const;

    // Held by reference, so the number parser must outlive this object.
    const BaseNumberParser& numberParser_;
    // Joining is off, so "2 hours 30 minutes" arrives as two parts that parseMergedDuration can
    // resolve one by one. With joining on it would get a single result and give up.
    DurationExtractor durationExtractor_{DateTimeOptions{}, false};
};

}  // namespace nlp
