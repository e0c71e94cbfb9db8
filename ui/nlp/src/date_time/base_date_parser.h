/*
 * Turns an extracted date span plus a reference moment into a parse result, using collaborators
 * for numbers, durations and nested dates. The private Parse methods share one shape, text and
 * reference in and a resolution result out, so each text form can be handled separately. They are
 * const and there are no mutable fields, so a parse leaves the object's own state unchanged.
 */
#pragma once

#include "ui/nlp/src/core/date_time_options.h"
#include "ui/nlp/src/date_time/base_date_extractor.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"
#include "ui/nlp/src/duration/base_duration_parser.h"

namespace nlp {

// Resolves a "date" span into a future and a past calendar date relative to the reference.
class BaseDateParser final : public DateTimeParser {
public:
    BaseDateParser(DateTimeOptions options, const BaseNumberParser& numberParser,
                   const DurationExtractor& durationExtractor, const BaseDurationParser& durationParser,
                   const BaseDateExtractor& dateExtractor);

    DateTimeParseResult parseDateTime(const ExtractResult& er, const QDateTime& reference) const override;

    // A relative day word as a number of days (-2 to 2): "tomorrow" 1, "the day before yesterday" -2.
    static int GetSwiftDay(const QString& text);

private:
    using Result = DateTimeResolutionResult;
    Result ParseBasicRegexMatch(const QString& text, const QDateTime& reference) const;
    Result ParseImplicitDate(const QString& text, const QDateTime& reference) const;
    Result ParseTasksModeDurationToDatePattern(const QString& text, const QDateTime& reference) const;
    Result ParseWeekdayOfMonth(const QString& text, const QDateTime& reference) const;
    Result ParseDurationWithAgoAndLater(const QString& text, const QDateTime& reference) const;
    Result ParseDurationWithDate(const QString& text, const QDateTime& reference) const;
    Result ParseNumberWithMonth(const QString& text, const QDateTime& reference) const;
    Result ParseSingleNumber(const QString& text, const QDateTime& reference) const;
    Result Match2Date(const NlpMatch& match, const QDateTime& reference, const QString& relative) const;
    // Takes the result by value, so the caller's copy stays as it was and only the returned one
    // carries changes.
    Result SwiftResolutionByWeekday(Result result, const QString& text) const;
    std::optional<int> firstNumber(const QString& text) const;
    int wholeNumber(const NlpMatchGroup& group) const;

    DateTimeOptions options_;
    // These four collaborators are held by reference and not owned: the objects they are bound to
    // must outlive the parser. Reference members also make the class non-assignable.
    const BaseNumberParser& numberParser_;
    const DurationExtractor& durationExtractor_;
    const BaseDurationParser& durationParser_;
    const BaseDateExtractor& dateExtractor_;
};

}  // namespace nlp
