#pragma once

#include "ui/nlp/src/date_time/base_holiday_extractor.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"
#include "ui/nlp/src/date_time/token.h"
#include "ui/nlp/src/duration/duration_extractor.h"
#include "ui/nlp/src/numbers/base_number_parser.h"

namespace nlp {

// Finds single calendar days: numeric and written dates, implicit dates ("tomorrow", "next
// friday"), numbers with a month ("the 20th of next month") and relative-duration dates
// ("in 3 days", "2 weeks from tomorrow"). Results are memoised per (text, reference) for the
// current recognition call.
class BaseDateExtractor final : public DateTimeExtractor {
public:
    BaseDateExtractor(const BaseNumberParser& numberParser, const DurationExtractor& durationExtractor,
                      const BaseHolidayExtractor& holidayExtractor);

    ExtractResults extractDateTime(const QString& text, const QDateTime& reference) const override;

    // The year a year match names; DateTimeConstants::UnsetValue when it names none.
    int getYearFromText(const NlpMatch& match) const;

    // The date patterns, basic ones first (shared with the date parser).
    static const std::vector<Regex>& dateRegExpList();

private:
    ExtractResults performExtraction(const QString& text, const QDateTime& reference) const;
    std::vector<Token> basicRegExpMatch(const QString& text) const;
    std::vector<Token> implicitDate(const QString& text) const;
    std::vector<Token> numberWithMonth(const QString& text, const QDateTime& reference) const;
    std::pair<qsizetype, qsizetype> extendWithWeekdayAndYear(qsizetype start, qsizetype end, int month, int day,
                                                             const QString& text, const QDateTime& reference) const;
    std::vector<Token> extractRelativeDurationDate(const QString& text, const std::vector<Token>& tokens) const;
    std::vector<Token> extractRelativeDurationDateWithInPrefix(const QString& text,
                                                               const ExtractResults& durations) const;
    static std::vector<Token> extendWithWeekDay(const std::vector<Token>& tokens, const QString& text);

    const BaseNumberParser& numberParser_;
    const DurationExtractor& durationExtractor_;
    const BaseHolidayExtractor& holidayExtractor_;
};

}  // namespace nlp
