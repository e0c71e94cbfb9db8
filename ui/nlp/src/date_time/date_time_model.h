#pragma once

#include "ui/nlp/src/core/date_time_options.h"
#include "ui/nlp/src/core/extract_result.h"
#include "ui/nlp/src/date_time/base_merged_date_time_extractor.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"

#include <vector>

namespace nlp {

// The parsers by span kind; a kind without parser (the periods and sets of a later stage) gives
// no result.
struct MergedParserConfiguration {
    DateTimeOptions givenOptions;
    const DateTimeParser* dateParser = nullptr;
    const DateTimeParser* timeParser = nullptr;
    const DateTimeParser* dateTimeParser = nullptr;
    const DateTimeParser* datePeriodParser = nullptr;
    const DateTimeParser* timePeriodParser = nullptr;
    const DateTimeParser* dateTimePeriodParser = nullptr;
    const DateTimeParser* durationParser = nullptr;
    const DateTimeParser* setParser = nullptr;

    const DateTimeParser* parserFor(const QString& type) const;
};

// Drives one recognition: extraction, modifier handling, parsing and resolution values.
class DateTimeModel {
public:
    DateTimeModel(const BaseMergedDateTimeExtractor& extractor, MergedParserConfiguration configuration)
        : extractor_(extractor), configuration_(configuration) {}

    std::vector<ModelResult> parse(const QString& query, const QDateTime& reference) const;

    static QString combineMod(const QString& parserMod, const QString& newMod);
    QString determineDateTimeType(const QString& type, bool hasMod) const;
    // The resolution map of a parse result, or none when it has no resolution record.
    std::optional<Resolution> dateTimeResolution(const DateTimeParseResult& parseResult) const;

private:
    std::optional<DateTimeParseResult> parseOne(ExtractResult er, const QDateTime& reference) const;
    void setParseResult(DateTimeParseResult& result, bool hasRangeChangingMod) const;
    std::vector<DateTimeParseResult> dateTimeResolutionForSplit(DateTimeParseResult result) const;

    const BaseMergedDateTimeExtractor& extractor_;
    MergedParserConfiguration configuration_;
};

}  // namespace nlp
