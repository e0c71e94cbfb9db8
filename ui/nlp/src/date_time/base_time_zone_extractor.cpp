/*
 * Finds time zones in two passes over a folded, lower-cased copy of the text: known zone names and
 * UTC offsets first, then a place name followed by a time suffix. The second pass looks at the
 * tokens of the first and does nothing when they already cover every suffix. Token positions are
 * then mapped back to the given text through the index list that folding fills. The place-name
 * matcher is shared by all extractors and filled once, by the first one built with TimeZoneMode.
 * The utility functions at the end join zones found this way to other date and time results.
 */
#include "ui/nlp/src/date_time/base_time_zone_extractor.h"

#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/english/english_time_zone.h"
#include "ui/nlp/src/numbers/number_with_unit_tokenizer.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

#include <mutex>

namespace nlp {

namespace {

// One matcher for the whole process. It holds no places until an extractor is constructed with
// TimeZoneMode, so the place pass depends on that having happened.
StringMatcher& locationMatcher() {
    static StringMatcher matcher;
    return matcher;
}

}  // namespace

BaseTimeZoneExtractor::BaseTimeZoneExtractor(DateTimeOptions options) {
    if (options.match(DateTimeOptions::TimeZoneMode)) {
        static std::once_flag filled;
        std::call_once(filled, [] {
            QStringList places;
            for (const QString& place : EnglishTimeZone::MajorLocations()) {
                // Places are folded like the queries are; otherwise a name with an accent could
                // not match the folded text.
                places << fold(place.toLower());
            }
            locationMatcher().initFromValues(places);
        });
    }
}

const StringMatcher& BaseTimeZoneExtractor::LocationMatcher() {
    return locationMatcher();
}

const StringMatcher& BaseTimeZoneExtractor::TimeZoneMatcher() {
    static const StringMatcher matcher = [] {
        StringMatcher m([](const QString& text) { return NumberWithUnitTokenizer().tokenize(text); });
        QStringList lower;
        QStringList asWritten;
        for (const QStringList* list : {&EnglishTimeZone::AbbreviationsList(), &EnglishTimeZone::FullNameList()}) {
            for (const QString& entry : *list) {
                // Queries arrive lower-cased, so the lower-case form is what they meet. The
                // written form is added only where it differs, which avoids listing an entry
                // twice.
                lower << entry.toLower();
                if (entry.toLower() != entry) {
                    asWritten << entry;
                }
            }
        }
        m.initFromValues(lower + asWritten);
        return m;
    }();
    return matcher;
}

// Drops combining marks (U+0300 to U+036F) and splits precomposed letters to keep their base. For
// "e", U+0301, "s", "t" the result is "est" with origins 0, 2, 3. Each kept part of one split
// letter records the same index, so origin stays as long as the result.
QString BaseTimeZoneExtractor::fold(const QString& text, std::vector<qsizetype>* origin) {
    QString out;
    out.reserve(text.size());
    auto put = [&](QChar c, qsizetype from) {
        out.append(c);
        if (origin) {
            origin->push_back(from);
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.unicode() >= 0x300 && c.unicode() <= 0x36F) {
            continue;
        }
        if (c.decompositionTag() == QChar::Canonical) {
            for (QChar d : c.decomposition()) {
                if (d.unicode() < 0x300 || d.unicode() > 0x36F) {
                    put(d, i);
                }
            }
            continue;
        }
        put(c, i);
    }
    return out;
}

ExtractResults BaseTimeZoneExtractor::extractTimeZone(const QString& text) const {
    std::vector<qsizetype> origin;
    const QString folded = fold(text, &origin);
    std::vector<Token> tokens = _matchTimeZones(folded);
    const std::vector<Token> places = _matchLocationTimes(folded, tokens);
    tokens.insert(tokens.end(), places.begin(), places.end());
    // Back to positions of the text as given.
    for (Token& t : tokens) {
        const qsizetype start = t.start < static_cast<qsizetype>(origin.size()) ? origin[static_cast<size_t>(t.start)] : text.size();
        // The end is exclusive and may equal the folded length, which has no origin entry, so it
        // is taken from the last covered unit plus one. With origins 0, 2, 3, a token 1-3 becomes
        // 2-4.
        const qsizetype end = t.end > 0 ? origin[static_cast<size_t>(t.end - 1)] + 1 : 0;
        t = Token{text, start, end, std::nullopt};
    }
    return Token::mergeAllTokens(std::move(tokens), text, u"timezone"_qs);
}

// Offsets found in the lower-cased copy are used as offsets into folded, so lower-casing must keep
// the length.
std::vector<Token> BaseTimeZoneExtractor::_matchTimeZones(const QString& folded) const {
    const QString lower = lowerCase(folded);
    std::vector<Token> tokens;
    for (const NlpMatch& m : RegExpComposer::getMatchesSimple(datePattern<u"DirectUtcRegex">(), lower)) {
        tokens.push_back(Token{folded, m.index, m.end(), std::nullopt});
    }
    for (const MatchResult& m : TimeZoneMatcher().findByQueryText(lower)) {
        tokens.push_back(Token{folded, m.start, m.start + m.length, std::nullopt});
    }
    return tokens;
}

std::vector<Token> BaseTimeZoneExtractor::_matchLocationTimes(const QString& folded, const std::vector<Token>& found) const {
    std::vector<Token> tokens;
    const QString lower = lowerCase(folded);
    const std::vector<NlpMatch> suffixes = RegExpComposer::getMatchesSimple(datePattern<u"LocationTimeSuffixRegex">(), lower);
    // True when at least one suffix lies outside all tokens found so far. In "pacific standard
    // time" the word "time" already belongs to a zone name, so it alone should not start a place
    // search.
    const bool outside = std::any_of(suffixes.begin(), suffixes.end(), [&](const NlpMatch& s) {
        return std::none_of(found.begin(), found.end(), [&](const Token& t) { return t.start <= s.index && t.end >= s.end(); });
    });
    if (suffixes.empty() || !outside) {
        return tokens;
    }
    // A place has to precede its suffix, so nothing after the start of the last suffix is
    // searched.
    const std::vector<MatchResult> places =
        MatchingUtil::removeSubMatches(LocationMatcher().findByQueryText(lower.left(suffixes.back().index)));
    size_t k = 0;
    for (const NlpMatch& suffix : suffixes) {
        const size_t before = k;
        // Both lists are walked in text order. Afterwards places[k - 1] is the last place ending
        // at or before this suffix.
        while (k < places.size() && places[k].start + places[k].length <= suffix.index) {
            ++k;
        }
        // The place must end exactly where the suffix starts: place 0-8 and suffix 8-13 give token
        // 0-13. Testing k against before also keeps k - 1 from being evaluated while k is still 0.
        if (k != before && places[k - 1].start + places[k - 1].length == suffix.index) {
            tokens.push_back(Token{folded, places[k - 1].start, suffix.end(), std::nullopt});
        }
        if (k >= places.size()) {
            break;
        }
    }
    return tokens;
}

namespace TimeZoneUtility {

ExtractResult& ExtendTimeZoneExtraction(ExtractResult& zone, const QString& text) {
    const NlpRegex& bracket = datePattern<u"BracketRegex">();
    const auto left = bracket.firstMatch(text.left(zone.start));
    const auto right = bracket.firstMatch(text.mid(zone.end()));
    // Both sides must match, so a lone bracket changes nothing. For "(est)" a zone at start 1 with
    // length 3 becomes start 0 with length 5.
    if (left && right) {
        zone.start -= left->length();
        zone.length += left->length() + right->length();
    }
    return zone;
}

ExtractResults& MergeTimeZones(ExtractResults& results, std::vector<ExtractResult> zones, const QString& text) {
    for (ExtractResult& r : results) {
        for (ExtractResult& z : zones) {
            ExtendTimeZoneExtraction(z, text);
            // Needs at least one blank between the two. In "5pm est" the result 0-3 and the zone
            // 4-7 become one result of length 7, and its text is cut again to match.
            if (r.end() < z.start && isBlank(QStringView(text).mid(r.end(), z.start - r.end()))) {
                r.length = z.end() - r.start;
                r.text = text.mid(r.start, r.length);
                r.timeZone = std::make_shared<const ExtractResult>(z);
            }
            // Covers a zone that already overlaps the result: it is attached without changing the
            // span. A result lengthened just above passes this test too and gets the same zone
            // again.
            if (r.start < z.end() && z.start < r.end()) {
                r.timeZone = std::make_shared<const ExtractResult>(z);
            }
        }
    }
    return results;
}

}  // namespace TimeZoneUtility

}  // namespace nlp
