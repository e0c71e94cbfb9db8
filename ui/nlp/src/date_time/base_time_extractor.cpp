/*
 * Finds times of day by running a list of patterns over the lower-cased text and turning the
 * matches into tokens. Merging then makes "time" results of the tokens, and a last pass removes
 * results that belong to a longer phrase. The pattern list is also what the time parser matches
 * against, so a change to it alters both what is found and what can be resolved.
 */
#include "ui/nlp/src/date_time/base_time_extractor.h"

#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/token.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

namespace nlp {

namespace {

// Drops a result whose text ends in "night" when a longer non-time phrase ("night shift")
// overlaps it.
void filterAmbiguity(ExtractResults& results, const QString& text) {
    const NlpRegex& key = datePattern<u"AmbiguityNightKey">();
    const NlpRegex& filter = datePattern<u"AmbiguityNightFilter">();
    // Runs from the back so that erasing an element leaves the indexes still to be visited
    // unchanged. The break after the erase is needed as well, since r refers to the erased
    // element.
    for (qsizetype i = static_cast<qsizetype>(results.size()) - 1; i >= 0; --i) {
        const ExtractResult& r = results[static_cast<size_t>(i)];
        if (!key.hasMatch(r.text)) {
            continue;
        }
        for (const auto& m : filter.allMatches(text)) {
            // Two half-open spans overlap when each starts before the other ends, so spans that
            // only touch do not count.
            if (m.start < r.start + r.length && m.end > r.start) {
                results.erase(results.begin() + i);
                break;
            }
        }
    }
}

}  // namespace

const std::vector<Regex>& BaseTimeExtractor::timeRegexList() {
    static const std::vector<Regex> list = [] {
        std::vector<Regex> l;
        for (const char16_t* name : {u"TimeRegex1", u"TimeRegex2", u"TimeRegex3", u"TimeRegex4", u"TimeRegex5",
                                     u"TimeRegex6", u"TimeRegex7", u"TimeRegex9", u"TimeRegex10", u"TimeRegex11",
                                     u"ConnectNumRegex"}) {
            l.push_back(EnglishDateTime::regex(QString::fromUtf16(name)));
        }
        return l;
    }();
    return list;
}

ExtractResults BaseTimeExtractor::extractDateTime(const QString& input, const QDateTime&) const {
    const QString text = lowerCase(input);
    std::vector<Token> tokens;
    for (const Regex& regex : timeRegexList()) {
        for (const NlpMatch& m : RegExpComposer::getMatchesSimple(*regex, text)) {
            tokens.push_back(Token{text, m.index, m.end(), std::nullopt});
        }
    }
    for (const auto& m : datePattern<u"AtRegex">().allMatches(text)) {
        if (m.end < text.size() && text[m.end] == u'%') {
            continue;  // "at 5%" is a percentage
        }
        tokens.push_back(Token{text, m.start, m.end, std::nullopt});
    }
    if (options_.match(DateTimeOptions::CalendarMode)) {
        auto found = Token::getTokenFromRegex(datePattern<u"TimeBeforeAfterRegex">(), text);
        tokens.insert(tokens.end(), found.begin(), found.end());
    }
    auto ish = Token::getTokenFromRegex(datePattern<u"IshRegex">(), text);
    tokens.insert(tokens.end(), ish.begin(), ish.end());
    ExtractResults results = Token::mergeAllTokens(std::move(tokens), text, u"time"_qs);
    // Time zone mode ends in this exception even when no time was found, so callers must not
    // switch it on for this extractor.
    if (options_.match(DateTimeOptions::TimeZoneMode)) {
        throw UnimplementedError("time zones are not supported");
    }
    filterAmbiguity(results, text);
    return results;
}

}  // namespace nlp
