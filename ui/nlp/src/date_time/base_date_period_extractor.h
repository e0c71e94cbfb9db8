#pragma once

#include "ui/nlp/src/date_time/base_date_extractor.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"
#include "ui/nlp/src/date_time/token.h"

#include <optional>
#include <vector>

namespace nlp {

// Finds ranges of days ("from march 5 to march 7", "march 2024", "next week", "q3 2024",
// "the 1990s", "rest of the month") as spans of type "daterange" over the lower-cased text.
class BaseDatePeriodExtractor final : public DateTimeExtractor {
public:
    BaseDatePeriodExtractor(const BaseDateExtractor& dateExtractor, const DurationExtractor& durationExtractor)
        : dateExtractor_(dateExtractor), durationExtractor_(durationExtractor) {}

    ExtractResults extractDateTime(const QString& text, const QDateTime& reference) const override;

    std::vector<Token> MatchSimpleCases(const QString& text) const;
    std::vector<Token> MergeTwoTimePoints(const QString& text, const QDateTime& reference) const;
    std::vector<Token> MatchComplexCases(const QString& text, const ExtractResults& simpleCasesResults,
                                         const QDateTime& reference) const;
    std::vector<Token> MatchDuration(const QString& text, const QDateTime& reference) const;
    static std::optional<Token> MatchWithinNextAffixRegex(const QString& text, const Token& durationToken);
    std::vector<Token> SingleTimePointWithPatterns(const QString& text, const ExtractResults& ordinals,
                                                   const QDateTime& reference) const;
    static std::optional<Token> GetTokenForRegexMatching(const QString& before, const NlpRegex& pattern,
                                                         const ExtractResult& result);
    std::vector<Token> MatchYearPeriod(const QString& text) const;
    std::vector<Token> MatchOrdinalNumberWithCenturySuffix(const QString& text, const ExtractResults& ordinals) const;
    static ExtractResults MatchNow(const QString& text, ExtractResults results);
    static std::vector<Token> MergeMultipleExtractions(const QString& text, const ExtractResults& results);

    // Where a range that begins at `pointStart` really starts: at a "from" or "between" that ends
    // `before` (the text before the point, trailing blanks removed), else at the point.
    static qsizetype RangeStart(const QString& before, qsizetype pointStart);

    static bool InfixBoundaryCheck(const NlpMatch& match, const QString& text);
    static bool HasInvalidDashContext(const NlpMatch& match, const QString& text);
    static std::optional<qsizetype> HasDashPrefix(const NlpMatch& match, const QString& text);
    static std::optional<qsizetype> HasDashSuffix(const NlpMatch& match, const QString& text);
    static std::optional<qsizetype> HasDigitNumberBeforeDash(const QString& text, qsizetype dashIndex);
    static std::optional<qsizetype> HasDigitNumberAfterDash(const QString& text, qsizetype dashIndex);

    // The simple-case patterns, in order.
    static const std::vector<Regex>& SimpleCasesRegexes();

private:
    bool yearInRange(const NlpMatch& yearMatch) const;

    const BaseDateExtractor& dateExtractor_;
    const DurationExtractor& durationExtractor_;
};

}  // namespace nlp
