#pragma once

#include "ui/nlp/src/core/date_time_options.h"
#include "ui/nlp/src/core/string_matcher.h"
#include "ui/nlp/src/date_time/parser_interfaces.h"
#include "ui/nlp/src/date_time/token.h"

#include <vector>

namespace nlp {

// Finds time zones ("utc+2", "pst", "pacific standard time", "new york time") as spans of type
// "timezone". Matching runs on a folded, lower-cased copy (diacritics removed); positions are
// mapped back to the text as given, so spans stay right when folding changes the length.
class BaseTimeZoneExtractor final : public DateTimeExtractor {
public:
    // With DateTimeOptions::TimeZoneMode the shared place-name matcher is filled.
    explicit BaseTimeZoneExtractor(DateTimeOptions options = {});

    ExtractResults extractTimeZone(const QString& text) const;
    ExtractResults extractDateTime(const QString& text, const QDateTime&) const override { return extractTimeZone(text); }

    std::vector<Token> _matchTimeZones(const QString& folded) const;
    std::vector<Token> _matchLocationTimes(const QString& folded, const std::vector<Token>& found) const;

    static const StringMatcher& TimeZoneMatcher();
    static const StringMatcher& LocationMatcher();

    // The text without diacritics, and for each of its code units the index of the code unit of
    // `text` it comes from.
    static QString fold(const QString& text, std::vector<qsizetype>* origin = nullptr);
};

namespace TimeZoneUtility {

// Lengthens each result over a zone that follows it after blanks, and attaches the zone.
ExtractResults& MergeTimeZones(ExtractResults& results, std::vector<ExtractResult> zones, const QString& text);
// Widens the zone over brackets around it ("(est)"); its text stays.
ExtractResult& ExtendTimeZoneExtraction(ExtractResult& zone, const QString& text);

}  // namespace TimeZoneUtility

}  // namespace nlp
