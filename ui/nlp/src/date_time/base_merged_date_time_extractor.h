#pragma once

#include "ui/nlp/src/core/date_time_options.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"
#include "ui/nlp/src/regular_expressions/regexp_composer.h"

#include <QString>

#include <vector>

namespace nlp {

// Runs the sub-extractors in their fixed order, resolves overlaps, adds meeting endings as times,
// drops bare unit words, widens results over modifier words and merges the rest.
class BaseMergedDateTimeExtractor {
public:
    // Sub-extractors by role; a role without an extractor (the periods and sets of a later
    // stage) is skipped.
    struct SubExtractors {
        const DateTimeExtractor* dateExtractor = nullptr;
        const DateTimeExtractor* timeExtractor = nullptr;
        const DateTimeExtractor* datePeriodExtractor = nullptr;
        const DateTimeExtractor* durationExtractor = nullptr;
        const DateTimeExtractor* timePeriodExtractor = nullptr;
        const DateTimeExtractor* dateTimePeriodExtractor = nullptr;
        const DateTimeExtractor* dateTimeExtractor = nullptr;
        const DateTimeExtractor* setExtractor = nullptr;
        const DateTimeExtractor* holidayExtractor = nullptr;
    };

    BaseMergedDateTimeExtractor(DateTimeOptions options, SubExtractors extractors)
        : options_(options), extractors_(extractors) {}

    ExtractResults extractDateTime(const QString& text, const QDateTime& reference) const;

    static bool IsFailFastCase(const QString& text);
    static ExtractResults MergeAllResults(const ExtractResults& results);

private:
    void AddTo(ExtractResults& destination, const ExtractResults& source) const;
    ExtractResults NumberEndingRegexMatch(const QString& text, const ExtractResults& results) const;
    void AddMod(ExtractResults& results, const QString& text) const;
    bool TryMergeModifierToken(ExtractResult& r, const NlpRegex& token, const QString& text,
                               bool potentialAmbiguity = false) const;

    DateTimeOptions options_;
    SubExtractors extractors_;
};

}  // namespace nlp
