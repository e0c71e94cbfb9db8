/*
 * Collects candidate spans for time ranges from independent matchers and merges them into results
 * of type "timerange". Fixed patterns cover two hours or clock times in one expression, a second
 * route joins separately found times and bare numbers by the words between them, and a third finds
 * named parts of the day. The matchers may report overlapping spans, because tokens are merged
 * only after they have run. Options add a looser number matcher and the joining of time zones.
 */
#include "ui/nlp/src/date_time/base_time_period_extractor.h"

#include "ui/nlp/src/date_time/base_time_extractor.h"
#include "ui/nlp/src/date_time/base_time_zone_extractor.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/numbers/number_extractors.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

#include <algorithm>

namespace nlp {

namespace {

bool generalEnding(const QString& rest) {
    return datePattern<u"GeneralEndingRegex">().hasMatch(rest);
}

// The gap is, apart from blanks, exactly a till word.
bool isTillGap(const QString& gap) {
    return RegExpComposer::matchExact(datePattern<u"TillRegex">(), gap).has_value();
}

bool isAndGap(const QString& gap) {
    return trimmed(gap) == u"and";
}

// The start of `word` when the text, without trailing blanks, ends with it as a whole word.
std::optional<qsizetype> endingWord(const QString& text, const QString& word) {
    const QString t = trimmedEnd(text);
    if (!t.endsWith(word)) {
        return std::nullopt;
    }
    // In "far from " the word starts at 4 with a blank before it, so 4 is returned. A letter or
    // digit in that place would mean that the word is only the tail of a longer one.
    const qsizetype at = t.size() - word.size();
    if (at > 0 && t[at - 1].isLetterOrNumber()) {
        return std::nullopt;
    }
    return at;
}

}  // namespace

ExtractResults BaseTimePeriodExtractor::extractDateTime(const QString& text, const QDateTime& reference) const {
    std::vector<Token> tokens = MatchSimpleCases(text);
    auto merged = MergeTwoTimePoints(text, reference);
    tokens.insert(tokens.end(), merged.begin(), merged.end());
    auto ofDay = MatchTimeOfDay(text);
    tokens.insert(tokens.end(), ofDay.begin(), ofDay.end());
    if (options_.match(DateTimeOptions::CalendarMode)) {
        auto pure = MatchPureNumberCases(text);
        tokens.insert(tokens.end(), pure.begin(), pure.end());
    }
    ExtractResults results = Token::mergeAllTokens(std::move(tokens), text, u"timerange"_qs);
    // Zones are joined to the merged results, not to the tokens, so this has to follow the merge.
    if (options_.match(DateTimeOptions::TimeZoneMode)) {
        TimeZoneUtility::MergeTimeZones(results, BaseTimeZoneExtractor().extractTimeZone(text), text);
    }
    return results;
}

bool BaseTimePeriodExtractor::StartsWithTimeZone(const QString& text) {
    ExtractResults zones = BaseTimeZoneExtractor().extractTimeZone(text);
    if (zones.empty()) {
        return false;
    }
    // Only the leftmost zone can start at 0. Sorting first means that the order in which the zones
    // were found does not matter.
    std::stable_sort(zones.begin(), zones.end(), [](const ExtractResult& a, const ExtractResult& b) { return a.start < b.start; });
    return zones.front().start == 0;
}

std::vector<Token> BaseTimePeriodExtractor::MatchSimpleCases(const QString& text) const {
    std::vector<Token> tokens;
    for (const char16_t* name : {u"PureNumFromTo", u"PureNumBetweenAnd", u"SpecificTimeFromTo", u"SpecificTimeBetweenAnd"}) {
        for (const NlpMatch& m : RegExpComposer::getMatchesSimple(datePattern(name), text)) {
            const qsizetype end = m.end();
            const QString rest = text.mid(end);
            bool accepted = false;
            // With minutes or seconds the numbers already look like clock times, so it is enough
            // that the text ends, an ending or "on " follows, or the right side has a description.
            // Without them "5 to 7" could be any two numbers, so am, pm or a description is
            // required.
            if (m.getGroup(u"min"_qs).success() || m.getGroup(u"sec"_qs).success()) {
                accepted = end == text.size() || generalEnding(rest) || m.getGroup(u"rightDesc"_qs).success() ||
                           trimmedStart(rest).startsWith(u"on ");
            } else {
                accepted = m.getGroup(u"pm"_qs).success() || m.getGroup(u"am"_qs).success() ||
                           m.getGroup(u"desc"_qs).success();
            }
            accepted = accepted || (options_.match(DateTimeOptions::TimeZoneMode) && StartsWithTimeZone(rest));
            if (accepted) {
                tokens.push_back(Token{text, m.index, end, std::nullopt});
            }
        }
    }
    return tokens;
}

std::vector<Token> BaseTimePeriodExtractor::MatchPureNumberCases(const QString& text) const {
    std::vector<Token> tokens;
    for (const char16_t* name : {u"PureNumFromTo", u"PureNumBetweenAnd"}) {
        for (const PlainMatch& m : datePattern(name).allMatches(text)) {
            // These ranges need no am or pm, which leaves the ending as the only check that the
            // numbers are meant as hours.
            if (generalEnding(text.mid(m.end))) {
                tokens.push_back(Token{text, m.start, m.end, std::nullopt});
            }
        }
    }
    return tokens;
}

std::vector<Token> BaseTimePeriodExtractor::MatchTimeOfDay(const QString& text) const {
    std::vector<Token> tokens;
    for (const NlpMatch& m : RegExpComposer::getMatchesSimple(datePattern<u"TimeOfDayRegex">(), text)) {
        std::optional<Metadata> metadata;
        if (m.getGroup(u"mealTime"_qs).success()) {
            Metadata meal;
            meal.isMealtime = true;
            metadata = meal;
        }
        tokens.push_back(Token{text, m.index, m.end(), metadata});
    }
    return tokens;
}

std::vector<Token> BaseTimePeriodExtractor::MergeTwoTimePoints(const QString& text, const QDateTime& reference) const {
    // The time extractor runs with default options whatever the options here are. Passing on time
    // zone mode would make it throw.
    ExtractResults points = BaseTimeExtractor(DateTimeOptions{}).extractDateTime(text, reference);
    const ExtractResults numbers = IntegerExtractor::getInstance().extract(text);
    // Points are captured by reference, so numbers that are added to them further down count as
    // well.
    auto contained = [&](qsizetype at) {
        return std::any_of(points.begin(), points.end(), [&](const ExtractResult& p) { return p.start <= at && at < p.end(); });
    };
    ExtractResults added;
    if (!numbers.empty()) {
        // A bare number at the end can close a range, like the 7 in "5pm to 7", provided that it
        // is not already part of a time.
        const ExtractResult& last = numbers.back();
        if (last.end() == text.size() || generalEnding(text.mid(last.end()))) {
            if (!contained(last.start)) {
                added.push_back(last);
            }
        }
        for (const ExtractResult& number : numbers) {
            // Looks for the nearest time behind the number, which the number can open a range
            // with, like the 3 in "3 to 7pm". Stopping at the first number without such a time
            // relies on numbers and points being in text order.
            auto next = std::find_if(points.begin(), points.end(), [&](const ExtractResult& p) { return p.start >= number.end(); });
            if (next == points.end()) {
                break;
            }
            const QString gap = text.mid(number.end(), next->start - number.end());
            if ((isTillGap(gap) || isAndGap(gap)) && !contained(number.start)) {
                added.push_back(number);
            }
        }
    }
    for (ExtractResult& a : added) {
        // Checked again because a number can be collected by both steps above; the second copy is
        // now found inside the first.
        if (!contained(a.start)) {
            a.type = u"time"_qs;
            points.push_back(a);
        }
    }
    std::stable_sort(points.begin(), points.end(), [](const ExtractResult& a, const ExtractResult& b) { return a.start < b.start; });
    std::vector<Token> tokens;
    size_t i = 0;
    // Comparing i + 1 avoids size() - 1, which would wrap around for an empty list.
    while (i + 1 < points.size()) {
        const ExtractResult& first = points[i];
        const ExtractResult& second = points[i + 1];
        if (first.end() > second.start) {
            ++i;
            continue;
        }
        const QString gap = text.mid(first.end(), second.start - first.end());
        const QString before = text.left(first.start);
        if (isTillGap(gap)) {
            // A till word is enough to join two times. An opening "from" or "between" is optional,
            // but when present it becomes part of the span.
            qsizetype start = first.start;
            if (auto from = endingWord(before, u"from"_qs)) {
                start = *from;
            } else if (auto between = endingWord(before, u"between"_qs)) {
                start = *between;
            }
            tokens.push_back(Token{text, start, second.end(), std::nullopt});
            // Both points are used up, so the second cannot also open the next range.
            i += 2;
            continue;
        }
        // "and" alone may just list two times, so it needs "between" in front. In "between 3 and
        // 4pm" the points are 8 to 9 and 14 to 17, and the span runs from 0 to 17.
        if (isAndGap(gap)) {
            if (auto between = endingWord(before, u"between"_qs)) {
                tokens.push_back(Token{text, *between, second.end(), std::nullopt});
                i += 2;
                continue;
            }
        }
        ++i;
    }
    return tokens;
}

}  // namespace nlp
