/*
 * Finds date periods, such as ranges between two dates, weeks, years and centuries, in lower-cased
 * text and reports them as "daterange" spans. Fixed patterns run first; their merged spans then
 * join the dates from the date extractor as possible range ends. Other passes start from
 * durations, ordinals or single dates and widen the span to take in the words around them. The
 * passes work on the same lower-cased string and return tokens with offsets into it, which one
 * final merge turns into results. Text offsets must therefore survive each trim or split, and
 * lists of points must be sorted before neighbours are paired.
 */
#include "ui/nlp/src/date_time/base_date_period_extractor.h"

#include "ui/nlp/src/core/nlp_log.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/numbers/number_extractors.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

#include <algorithm>

namespace nlp {

namespace {

}  // namespace

// The list is built once, on the first call, and shared afterwards, since a function-local static
// is initialised a single time even with several threads. A new stand-alone period pattern joins
// the simple pass by having its name added here; MatchSimpleCases needs no change.
const std::vector<Regex>& BaseDatePeriodExtractor::SimpleCasesRegexes() {
    static const std::vector<Regex> list = [] {
        std::vector<Regex> l;
        for (const char16_t* name :
             {u"SimpleCasesRegex", u"BetweenRegex", u"OneWordPeriodRegex", u"MonthWithYear", u"MonthNumWithYear",
              u"YearRegex", u"WeekOfMonthRegex", u"WeekOfYearRegex", u"MonthFrontBetweenRegex",
              u"MonthFrontSimpleCasesRegex", u"QuarterRegex", u"QuarterRegexYearFront", u"AllHalfYearRegex",
              u"SeasonRegex", u"WhichWeekRegex", u"RestOfDateRegex", u"LaterEarlyPeriodRegex",
              u"WeekWithWeekDayRangeRegex", u"YearPlusNumberRegex", u"DecadeWithCenturyRegex",
              u"RelativeDecadeRegex", u"ReferenceDatePeriodRegex"}) {
            l.push_back(EnglishDateTime::regex(QString::fromUtf16(name)));
        }
        return l;
    }();
    return list;
}

// Both bounds are inclusive: 1500 and 2100 pass, 1499 and 2101 fail. The year comes from the date
// extractor's reading of the match, not from the digits directly.
bool BaseDatePeriodExtractor::yearInRange(const NlpMatch& yearMatch) const {
    const int year = dateExtractor_.getYearFromText(yearMatch);
    return year >= 1500 && year <= 2100;
}

// Gathers tokens from the separate passes and merges them at the end, so a pass may return spans
// that overlap those of another. Ordinals are extracted once here because both the single-point
// pass and the century pass need them.
ExtractResults BaseDatePeriodExtractor::extractDateTime(const QString& input, const QDateTime& reference) const {
    const QString text = lowerCase(input);
    logFine("BaseDatePeriodExtractor", [&] {
        return u"Extracting date period from \""_qs + text + u"\" with reference: "_qs + reference.toString(Qt::ISODate);
    });
    std::vector<Token> tokens = MatchSimpleCases(text);
    // This first merge covers the simple cases alone and feeds MatchComplexCases. The raw tokens
    // must stay intact, because they are merged again below together with what the other passes
    // find.
    const ExtractResults simpleCasesResults = Token::mergeAllTokens(tokens, text, u"daterange"_qs);
    const ExtractResults ordinals = OrdinalExtractor::getInstance().extract(text);
    for (auto found : {MergeTwoTimePoints(text, reference), MatchDuration(text, reference),
                       SingleTimePointWithPatterns(text, ordinals, reference), MatchComplexCases(text, simpleCasesResults, reference),
                       MatchYearPeriod(text), MatchOrdinalNumberWithCenturySuffix(text, ordinals)}) {
        tokens.insert(tokens.end(), found.begin(), found.end());
    }
    return Token::mergeAllTokens(std::move(tokens), text, u"daterange"_qs);
}

std::vector<Token> BaseDatePeriodExtractor::MatchSimpleCases(const QString& text) const {
    std::vector<Token> tokens;
    const NlpRegex& yearRegex = datePattern<u"YearRegex">();
    for (const Regex& regex : SimpleCasesRegexes()) {
        for (const NlpMatch& m : RegExpComposer::getMatchesSimple(*regex, text)) {
            auto year = RegExpComposer::firstMatch(yearRegex, m.value);
            // Equal lengths mean the whole match is a bare year, and only then does the range
            // check apply. A longer match that merely contains a year, such as a month with a
            // year, is not dropped here.
            if (year && year->length == m.length && !yearInRange(*year)) {
                continue;
            }
            if (m.length == 4 && yearRegex.hasMatch(m.value)) {
                // InfixBoundaryCheck must come first: it ensures there is a character on both
                // sides, so index - 1 is at least 0 and the six characters are the four of the
                // match plus one neighbour each side. For a match at 3 to 7, the window covers 2
                // to 8.
                const bool illegal = InfixBoundaryCheck(m, text) &&
                                     datePattern<u"BaseDateTime.IllegalYearRegex">().hasMatch(text.mid(m.index - 1, 6));
                if (illegal || HasInvalidDashContext(m, text)) {
                    continue;
                }
            }
            tokens.push_back(Token{text, m.index, m.end(), std::nullopt});
        }
    }
    return tokens;
}

// Widens a range leftwards to its opening word. A "from" match is preferred over a "between"
// match, and without either the range starts at the first point. The returned offset is valid in
// the full text only because the caller passes a prefix that begins at offset 0.
qsizetype BaseDatePeriodExtractor::RangeStart(const QString& before, qsizetype pointStart) {
    if (auto from = datePattern<u"FromTokenRegex">().firstMatch(before)) {
        return from->start;
    }
    if (auto between = datePattern<u"BetweenTokenRegex">().firstMatch(before)) {
        return between->start;
    }
    return pointStart;
}

// True only if the match has at least one character before it and one after it, and its offsets
// still select the same value in this text. A match touching either end of the text gives false.
bool BaseDatePeriodExtractor::InfixBoundaryCheck(const NlpMatch& match, const QString& text) {
    return match.index > 0 && match.end() < text.size() && text.mid(match.index, match.length) == match.value;
}

// Skips spaces leftwards and returns the dash's position, or nullopt if another character or the
// start of the text comes first. In "05 - 2014" the year starts at 5, the space at 4 is skipped
// and 3 is returned.
std::optional<qsizetype> BaseDatePeriodExtractor::HasDashPrefix(const NlpMatch& match, const QString& text) {
    qsizetype i = match.index - 1;
    while (i >= 0 && text[i] == u' ') {
        --i;
    }
    if (i >= 0 && text[i] == u'-') {
        return i;
    }
    return std::nullopt;
}

// Mirror of HasDashPrefix: it starts at the match's exclusive end and skips spaces rightwards. In
// "2014 - 05" the match ends at 4, so the dash is found at 5.
std::optional<qsizetype> BaseDatePeriodExtractor::HasDashSuffix(const NlpMatch& match, const QString& text) {
    qsizetype i = match.end();
    while (i < text.size() && text[i] == u' ') {
        ++i;
    }
    if (i < text.size() && text[i] == u'-') {
        return i;
    }
    return std::nullopt;
}

// Walks left from the dash over digits and spaces until another character stops it, then returns
// the index just after that character. In "on 05-2014" the dash is at 5, the walk stops at the "n"
// at 1, and 2 is returned. The slice can thus begin with a space, which the caller trims. If no
// digit was passed before the stop, the result is nullopt.
std::optional<qsizetype> BaseDatePeriodExtractor::HasDigitNumberBeforeDash(const QString& text, qsizetype dashIndex) {
    bool digit = false;
    for (qsizetype i = dashIndex - 1; i >= 0; --i) {
        if (text[i] == u' ') {
            continue;
        }
        if (isAsciiDigit(text[i])) {
            digit = true;
            continue;
        }
        return digit ? std::optional<qsizetype>(i + 1) : std::nullopt;
    }
    return std::nullopt;
}

// Walks right over digits and spaces and returns the index of the character that stops it, which
// serves as an exclusive end. In "2014-05 x" the dash is at 4 and the "x" at 8 is returned.
std::optional<qsizetype> BaseDatePeriodExtractor::HasDigitNumberAfterDash(const QString& text, qsizetype dashIndex) {
    bool digit = false;
    for (qsizetype i = dashIndex + 1; i < text.size(); ++i) {
        if (text[i] == u' ') {
            continue;
        }
        if (isAsciiDigit(text[i])) {
            digit = true;
            continue;
        }
        return digit ? std::optional<qsizetype>(i) : std::nullopt;
    }
    return std::nullopt;
}

// Decides whether a year-like match is really a piece of a longer dashed number. The two sides use
// opposite tests: a number before the dash counts against the match unless it fits MonthNumRegex,
// since month-year is a valid form, while a number after the dash counts against it when it does
// fit, as in "2014-05 x". A month after the dash settles the answer at once; otherwise the verdict
// from the left side stands.
bool BaseDatePeriodExtractor::HasInvalidDashContext(const NlpMatch& match, const QString& text) {
    const NlpRegex& monthNum = datePattern<u"MonthNumRegex">();
    bool prefixVerdict = false;
    if (auto dash = HasDashPrefix(match, text)) {
        if (auto s = HasDigitNumberBeforeDash(text, *dash)) {
            const QString between = text.mid(*s, match.index - 1 - *s);
            prefixVerdict = !NlpRegExp::matchExact(monthNum, trimmed(between), true).has_value();
        }
    }
    if (auto dash = HasDashSuffix(match, text)) {
        if (auto e = HasDigitNumberAfterDash(text, *dash)) {
            const QString between = text.mid(match.end() + 1, *e - match.end() - 1);
            if (NlpRegExp::matchExact(monthNum, trimmed(between), true)) {
                return true;
            }
        }
    }
    return prefixVerdict;
}

// Adds NowRegex matches as extra points so that they can serve as an end of a range. They are
// appended out of order, hence the sort. With no such match the list is returned untouched, so a
// caller whose list is unsorted must sort it first.
ExtractResults BaseDatePeriodExtractor::MatchNow(const QString& text, ExtractResults results) {
    const auto matches = datePattern<u"NowRegex">().allMatches(text);
    if (matches.empty()) {
        return results;
    }
    for (const PlainMatch& m : matches) {
        results.push_back(ExtractResult{m.start, m.length(), QString(), m.value, {}, {}});
    }
    sortByStart(results);
    return results;
}

// Joins neighbouring points into ranges according to the words between them. Results must be
// sorted by start, since only adjacent entries are compared, and fewer than two give no tokens. In
// "from may 3 to may 7" the points are 5 to 10 and 14 to 19; if the patterns accept "to" and
// "from", the token runs from 0 to 19.
std::vector<Token> BaseDatePeriodExtractor::MergeMultipleExtractions(const QString& text, const ExtractResults& results) {
    std::vector<Token> tokens;
    if (results.size() < 2) {
        return tokens;
    }
    const NlpRegex& till = datePattern<u"TillRegex">();
    size_t i = 0;
    while (i + 1 < results.size()) {
        const ExtractResult& a = results[i];
        const ExtractResult& b = results[i + 1];
        // The gap must hold at least one character: points that touch or overlap are not paired.
        if (a.end() < b.start) {
            const QString middle = trimmed(QStringView(text).mid(a.end(), b.start - a.end()));
            // Only the right end is trimmed, so positions found in this prefix remain positions in
            // the full text.
            const QString before = trimmedEnd(QStringView(text).left(a.start));
            bool tillForm = NlpRegExp::matchExact(till, middle, true).has_value();
            // The separator may have been taken into the second point's own text. With nothing but
            // blanks between the points, the pair still counts if a TillRegex match opens that
            // text.
            if (!tillForm && middle.isEmpty()) {
                auto first = till.firstMatch(b.text);
                tillForm = first && isBlank(QStringView(b.text).left(first->start));
            }
            if (tillForm) {
                tokens.push_back(Token{text, RangeStart(before, a.start), b.end(), std::nullopt});
                // Both points are used up, so the second one cannot also open the next range. With
                // points A, B, C and D, joining A and B makes C and D the next pair.
                i += 2;
                continue;
            }
            // A connector is weaker evidence than a till word: it makes a range only if a
            // "between" match is found before the first point. Otherwise the loop moves on by one,
            // and the second point can still pair with the third.
            if (NlpRegExp::matchExact(datePattern<u"RangeConnectorRegex">(), middle, true)) {
                if (auto between = datePattern<u"BetweenTokenRegex">().firstMatch(before)) {
                    tokens.push_back(Token{text, between->start, b.end(), std::nullopt});
                    i += 2;
                    continue;
                }
            }
        }
        ++i;
    }
    return tokens;
}

std::vector<Token> BaseDatePeriodExtractor::MergeTwoTimePoints(const QString& text, const QDateTime& reference) const {
    return MergeMultipleExtractions(text, MatchNow(text, dateExtractor_.extractDateTime(text, reference)));
}

// Lets simple periods act as range ends alongside plain dates. A simple case lying wholly inside
// an extracted date is left out, because it would otherwise sit between real neighbours as a
// fragment of one of them.
std::vector<Token> BaseDatePeriodExtractor::MatchComplexCases(const QString& text, const ExtractResults& simpleCasesResults,
                                                              const QDateTime& reference) const {
    ExtractResults list = dateExtractor_.extractDateTime(text, reference);
    // Snapshot for the containment test: the working list grows inside the loop, and simple cases
    // should be compared with the dates only, not with one another.
    const ExtractResults dates = list;
    for (const ExtractResult& r : simpleCasesResults) {
        const bool contained = std::any_of(dates.begin(), dates.end(), [&](const ExtractResult& d) {
            return d.start <= r.start && r.end() <= d.end();
        });
        if (!contained) {
            list.push_back(r);
        }
    }
    // Needed even though MatchNow sorts, because MatchNow returns early without sorting when it
    // finds nothing to add.
    sortByStart(list);
    return MergeMultipleExtractions(text, MatchNow(text, std::move(list)));
}

// Turns a duration into a period when the words next to it anchor it in time. The forms are tried
// in order and the first that fits yields the token, so a duration gives at most one. Offsets in
// the text before it are already text offsets, while those in the text after it need
// duration.end() added.
std::vector<Token> BaseDatePeriodExtractor::MatchDuration(const QString& text, const QDateTime& reference) const {
    std::vector<Token> tokens;
    for (const ExtractResult& duration : durationExtractor_.extractDateTime(text, reference)) {
        auto unit = RegExpComposer::firstMatch(datePattern<u"DateUnitRegex">(), duration.text);
        if (!unit) {
            continue;
        }
        const QString plural = unit->groupValue(u"plural"_qs);
        const QString before = text.left(duration.start);
        const QString after = text.mid(duration.end());
        // A duration that fills the whole input has no neighbouring words to anchor it, so it is
        // left as a plain duration.
        if (before.isEmpty() && after.isEmpty()) {
            continue;
        }
        if (unit->getGroup(u"uoy"_qs).success()) {
            auto firstLast = NlpRegExp::matchEnd(datePattern<u"FirstLastRegex">(), before);
            auto ofYear = NlpRegExp::matchBegin(datePattern<u"OfYearRegex">(), after);
            if (firstLast && ofYear) {
                tokens.push_back(Token{text, firstLast->start, duration.end() + ofYear->end, std::nullopt});
                continue;
            }
        }
        if (auto within = MatchWithinNextAffixRegex(text, Token{text, duration.start, duration.end(), std::nullopt})) {
            tokens.push_back(*within);
            continue;
        }
        auto prefix = NlpRegExp::matchEnd(datePattern<u"PreviousPrefixRegex">(), before);
        if (!prefix) {
            prefix = NlpRegExp::matchEnd(datePattern<u"NextPrefixRegex">(), before);
        }
        // With no prefix, the anchor may follow the duration instead. The span then keeps its
        // start and grows to the right, and without a suffix the duration yields nothing.
        if (!prefix) {
            auto suffix = NlpRegExp::matchBegin(datePattern<u"PreviousPrefixRegex">(), after);
            if (!suffix) {
                suffix = NlpRegExp::matchBegin(datePattern<u"FutureSuffixRegex">(), after);
            }
            if (suffix) {
                tokens.push_back(Token{text, duration.start, duration.end() + suffix->end, std::nullopt});
            }
            continue;
        }
        qsizetype start = prefix->start;
        const QString head = trimmed(QStringView(before).left(prefix->start));
        ExtractResults numbers = CardinalExtractor::getInstance().extract(head);
        // Covers a count standing before the prefix instead of inside the duration. It is looked
        // for only if the duration has no cardinal of its own and the unit is plural; otherwise
        // the span starts at the prefix.
        if (!numbers.empty() && CardinalExtractor::getInstance().extract(duration.text).empty() && !plural.isEmpty()) {
            std::stable_sort(numbers.begin(), numbers.end(),
                             [](const ExtractResult& a, const ExtractResult& b) { return a.end() < b.end(); });
            const ExtractResult& last = numbers.back();
            // The rightmost number must end exactly where the trimmed head ends, that is, stand
            // directly before the prefix. If other words come between, the duration is dropped
            // altogether.
            if (last.end() != head.size()) {
                continue;
            }
            // Shifts the number's offset from the trimmed head back into the full text. With "for
            // 3 past " before the duration and a prefix match on "past", the head is "for 3",
            // found at 0, and the number starts at 4, so the span starts at 4.
            start = before.indexOf(head) + last.start;
        }
        tokens.push_back(Token{text, start, duration.end(), std::nullopt});
    }
    return tokens;
}

// Accepts only durations with a date unit and no time unit, so one that mixes days and hours is
// refused here. On nullopt MatchDuration goes on to try its other prefixes and suffixes.
std::optional<Token> BaseDatePeriodExtractor::MatchWithinNextAffixRegex(const QString& text, const Token& durationToken) {
    logFiner("BaseDatePeriodExtractor", [&] {
        return u"Matching \"within (the next)\" pattern in \""_qs + text + u"\" (in prefix)"_qs;
    });
    auto m = NlpRegExp::matchEnd(datePattern<u"WithinNextPrefixRegex">(), text.left(durationToken.start));
    if (!m) {
        return std::nullopt;
    }
    const QString tokenText = durationToken.text();
    if (datePattern<u"DateUnitRegex">().hasMatch(tokenText) && !datePattern<u"TimeUnitRegex">().hasMatch(tokenText)) {
        return Token{text, m->start, durationToken.end, std::nullopt};
    }
    return std::nullopt;
}

// Extends a single date, or an ordinal that overlaps no date, leftwards over a phrase from the
// week-of, month-of and similar patterns. Several patterns may fit one point, and each adds its
// own token; the final merge sorts them out.
std::vector<Token> BaseDatePeriodExtractor::SingleTimePointWithPatterns(const QString& text, const ExtractResults& ordinals,
                                                                        const QDateTime& reference) const {
    std::vector<Token> tokens;
    ExtractResults points = dateExtractor_.extractDateTime(text, reference);
    const ExtractResults dates = points;
    for (const ExtractResult& o : ordinals) {
        if (std::none_of(dates.begin(), dates.end(), [&](const ExtractResult& d) { return d.isOverlap(o); })) {
            points.push_back(o);
        }
    }
    static const QStringList restrictions = {u"today"_qs, u"tod"_qs, u"now"_qs, u"current date"_qs};
    for (const ExtractResult& point : points) {
        const QString before = text.left(point.start);
        auto add = [&](const NlpRegex& pattern) {
            if (auto t = GetTokenForRegexMatching(before, pattern, point)) {
                tokens.push_back(*t);
            }
        };
        add(datePattern<u"WeekOfRegex">());
        add(datePattern<u"MonthOfRegex">());
        // Comparison prefixes make sense only for relative points, so they are tried only if the
        // point's own text matches the ago or later pattern.
        if (datePattern<u"AgoRegex">().hasMatch(point.text) || datePattern<u"LaterRegex">().hasMatch(point.text)) {
            add(datePattern<u"LessThanRegex">());
            add(datePattern<u"MoreThanRegex">());
            const bool restricted = std::any_of(restrictions.begin(), restrictions.end(),
                                                [&](const QString& w) { return point.text.contains(w); });
            if (restricted) {
                auto within = RegExpComposer::firstMatch(datePattern<u"WithinNextPrefixRegex">(), before);
                // A "next" prefix looks forward while an "ago" point lies in the past, so that
                // combination is rejected. Without the "next" group the prefix is allowed for both
                // directions.
                if (within && !(within->getGroup(u"next"_qs).success() && datePattern<u"AgoRegex">().hasMatch(point.text))) {
                    add(datePattern<u"WithinNextPrefixRegex">());
                }
            }
        }
    }
    return tokens;
}

// Builds a token from the pattern to the end of the point, provided the matched words close the
// preceding text apart from surrounding blanks.
std::optional<Token> BaseDatePeriodExtractor::GetTokenForRegexMatching(const QString& before, const NlpRegex& pattern,
                                                                       const ExtractResult& result) {
    auto m = RegExpComposer::firstMatch(pattern, before);
    if (!m || !trimmed(before).endsWith(trimmed(m->value))) {
        return std::nullopt;
    }
    // The search runs from the right because the same words may also occur earlier. With "week of
    // rest, week of " and a match on "week of", the first match is at 0 but the token must start
    // at 14.
    return Token{before, before.lastIndexOf(m->value), result.end(), std::nullopt};
}

// Treats a match that is one bare year differently from one that contains several. A bare year
// needs only the range check; otherwise a single year out of range discards the whole match.
std::vector<Token> BaseDatePeriodExtractor::MatchYearPeriod(const QString& text) const {
    std::vector<Token> tokens;
    const NlpRegex& yearRegex = datePattern<u"YearRegex">();
    for (const NlpMatch& m : RegExpComposer::getMatchesSimple(datePattern<u"YearPeriodRegex">(), text)) {
        auto whole = RegExpComposer::firstMatch(yearRegex, m.value);
        if (whole && whole->length == m.length) {
            if (!yearInRange(*whole)) {
                continue;
            }
        } else {
            bool drop = false;
            bool allFour = true;
            for (const NlpMatch& y : RegExpComposer::getMatchesSimple(yearRegex, m.value)) {
                if (!yearInRange(y)) {
                    drop = true;
                    break;
                }
                allFour = allFour && y.length == 4;
            }
            // The dash check is limited to matches whose years are all four characters long, and
            // it looks at what surrounds the whole period, not at the dash between its two years.
            if (drop || (allFour && HasInvalidDashContext(m, text))) {
                continue;
            }
        }
        tokens.push_back(Token{text, m.index, m.end(), Metadata{}});
    }
    return tokens;
}

std::vector<Token> BaseDatePeriodExtractor::MatchOrdinalNumberWithCenturySuffix(const QString& text,
                                                                                const ExtractResults& ordinals) const {
    std::vector<Token> tokens;
    for (const ExtractResult& ordinal : ordinals) {
        // An ordinal that ends the text has nothing after it that could be a century suffix.
        if (ordinal.end() >= text.size()) {
            continue;
        }
        const QString rest = text.mid(ordinal.end());
        const QString afterLead = trimmedStart(rest);
        // The blanks removed before matching are counted so they can be added back. In "18th
        // century" the ordinal ends at 4, one blank is skipped and a match on "century" ends at 7,
        // giving 4 + 1 + 7 = 12, the length of the text.
        const qsizetype lead = rest.size() - afterLead.size();
        if (auto m = datePattern<u"CenturySuffixRegex">().firstMatch(afterLead)) {
            tokens.push_back(Token{text, ordinal.start, ordinal.end() + lead + m->end, std::nullopt});
        }
    }
    return tokens;
}

}  // namespace nlp
