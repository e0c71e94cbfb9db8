/*
 * Finds spans that name both a day and a time, by running several searches over a lowercased copy
 * of the input and merging their tokens into "datetime" results. The main search pairs
 * neighbouring dates and times and checks the words between them. The others look for now words, a
 * part of today next to a time, end-of-day phrases and durations with a before or after word. The
 * searches don't depend on each other and may report overlapping spans; Token::mergeAllTokens gets
 * them all together at the end.
 */
#include "ui/nlp/src/date_time/base_date_time_extractor.h"

#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/extraction_utils.h"
#include "ui/nlp/src/date_time/token.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

namespace nlp {

namespace {

}  // namespace

BaseDateTimeExtractor::BaseDateTimeExtractor(DateTimeOptions options, const BaseDateExtractor& dateExtractor,
                                             const BaseTimeExtractor& timeExtractor,
                                             const DurationExtractor& durationExtractor,
                                             const BaseHolidayExtractor& holidayExtractor)
    : options_(options),
      dateExtractor_(dateExtractor),
      timeExtractor_(timeExtractor),
      durationExtractor_(durationExtractor),
      holidayExtractor_(holidayExtractor) {}

ExtractResults BaseDateTimeExtractor::extractDateTime(const QString& input, const QDateTime& reference) const {
    // Token positions are found in the lowercased copy but applied to the original input at the
    // end, so lowercasing must not change the length of the text.
    const QString text = lowerCase(input);
    std::vector<Token> tokens = mergeDateAndTime(text, reference, false);
    if (options_.match(DateTimeOptions::TasksMode)) {
        appendTokens(tokens, mergeDateAndTime(text, reference, true));
    }
    appendTokens(tokens, basicRegexMatch(text));
    appendTokens(tokens, timeOfTodayBefore(text, reference));
    appendTokens(tokens, timeOfTodayAfter(text, reference));
    appendTokens(tokens, specialTimeOfDate(text, reference));
    appendTokens(tokens, durationWithBeforeAndAfter(text, reference));
    return Token::mergeAllTokens(std::move(tokens), input, u"datetime"_qs);
}

// Puts dates (or holidays) and times in one list sorted by start, then walks it with i on the left
// member of a possible pair and j on the next candidate that doesn't overlap it. A pair becomes
// one token from the start of the left member to the end of the right one.
std::vector<Token> BaseDateTimeExtractor::mergeDateAndTime(const QString& text, const QDateTime& reference,
                                                           bool holidays) const {
    std::vector<Token> tokens;
    ExtractResults candidates =
        holidays ? holidayExtractor_.extractDateTime(text, reference) : dateExtractor_.extractDateTime(text, reference);
    if (candidates.empty()) {
        return tokens;
    }
    const ExtractResults times = timeExtractor_.extractDateTime(text, reference);
    const auto numbers = holidays ? std::vector<NlpMatch>{}
                                  : RegExpComposer::getMatchesSimple(datePattern<u"NumberAsTimeRegex">(), text);
    const auto plainNumbers = holidays ? datePattern<u"NumberAsTimeRegex">().allMatches(text) : std::vector<PlainMatch>{};
    if (times.empty() && numbers.empty() && plainNumbers.empty()) {
        return tokens;
    }
    candidates.insert(candidates.end(), times.begin(), times.end());
    // Bare integers can complete a pair only in CalendarMode; otherwise they are not added, and a
    // date needs a real time beside it.
    if (options_.match(DateTimeOptions::CalendarMode)) {
        for (const NlpMatch& m : numbers) {
            candidates.push_back(ExtractResult{m.index, m.length, u"builtin.num.integer"_qs, m.value, {}, {}});
        }
    }
    // The sort is stable, so candidates with the same start keep their insertion order: dates,
    // then times, then numbers.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const ExtractResult& a, const ExtractResult& b) { return a.start < b.start; });
    auto overlap = [](const ExtractResult& a, const ExtractResult& b) {
        return !(a.start >= b.end() || b.start >= a.end());
    };
    size_t i = 0;
    while (candidates.size() > 1 && i < candidates.size() - 1) {
        size_t j = i + 1;
        // Candidates that overlap the left member can't be its partner and are passed over. If
        // nothing is left after them, no further pair is possible.
        while (j < candidates.size() && overlap(candidates[i], candidates[j])) {
            ++j;
        }
        if (j >= candidates.size()) {
            break;
        }
        const ExtractResult& a = candidates[i];
        const ExtractResult& b = candidates[j];
        const bool pairs = (a.type == u"date" && b.type == u"time") || (a.type == u"time" && b.type == u"date") ||
                           (a.type == u"date" && b.type == u"builtin.num.integer");
        if (!pairs) {
            // Moving to j rather than past it lets the rejected right member be the left member of
            // the next pair, as in date, date, time.
            i = j;
            continue;
        }
        if (b.start < a.end()) {
            i = j + 1;
            continue;
        }
        // For "tomorrow at 5pm" with the date at 0 to 8 and a time starting at 12, the gap is
        // "at".
        QString gap = trimmed(QStringView(text).mid(a.end(), b.start - a.end()));
        bool accepted = true;
        if (b.type == u"builtin.num.integer") {
            // An integer is a weaker sign than a time, so it must follow the date with nothing but
            // whitespace between.
            accepted = gap.isEmpty();
        } else {
            // Everything up to the end of the suffix is dropped, and something must remain to join
            // the two. A gap that was empty from the start is accepted, but one emptied here is
            // not.
            if (auto suffix = datePattern<u"SuffixAfterRegex">().firstMatch(gap)) {
                gap = trimmed(QStringView(gap).mid(suffix->end));
                accepted = !gap.isEmpty();
            }
            if (accepted && !gap.isEmpty()) {
                accepted = NlpRegExp::matchExact(datePattern<u"PrepositionRegex">(), gap).has_value() ||
                           NlpRegExp::matchExact(datePattern<u"DateTimeConnectorRegex">(), gap).has_value();
            }
        }
        if (!accepted) {
            i = j;
            continue;
        }
        tokens.push_back(Token{text, a.start, extendWithDateTimeAndYear(b.end(), text), std::nullopt});
        i = j + 1;
    }
    for (Token& t : tokens) {
        // Only the length of the match is added, so the pattern has to match right at the token's
        // end. The leading dot below likewise has to touch the token's start.
        if (auto m = datePattern<u"DateTimeSuffixRegex">().firstMatch(text.mid(t.end))) {
            t.end += m->length();
        }
        if (auto m = datePattern<u"LeadingDotRegex">().firstMatch(text.left(t.start))) {
            t.start -= m->length();
        }
    }
    return tokens;
}

// Moves the end over a year that directly follows the time, provided it equals the first year in
// the text and lies in 1500 to 2100. With 2017 earlier in the text and 2018 after the time, the
// end stays where it was.
qsizetype BaseDateTimeExtractor::extendWithDateTimeAndYear(qsizetype end, const QString& text) const {
    const QString after = text.mid(end);
    auto m = RegExpComposer::firstMatch(datePattern<u"YearSuffix">(), after);
    if (!m || m->index != 0) {
        return end;
    }
    auto first = RegExpComposer::firstMatch(datePattern<u"YearRegex">(), text);
    if (!first) {
        return end;
    }
    const int y1 = dateExtractor_.getYearFromText(*first);
    const int y2 = dateExtractor_.getYearFromText(*m);
    if (y2 >= 1500 && y2 <= 2100 && y1 == y2) {
        return end + m->length;
    }
    return end;
}

std::vector<Token> BaseDateTimeExtractor::basicRegexMatch(const QString& text) const {
    std::vector<Token> tokens;
    for (const NlpMatch& m : RegExpComposer::getMatchesSimple(datePattern<u"NowRegex">(), text)) {
        tokens.push_back(Token{text, m.index, m.end(), std::nullopt});
    }
    return tokens;
}

// Takes each extracted time and looks for a phrase such as "tonight at" in the text before it; the
// token then runs from that phrase to the end of the time.
std::vector<Token> BaseDateTimeExtractor::timeOfTodayBefore(const QString& text, const QDateTime& reference) const {
    std::vector<Token> tokens;
    for (const ExtractResult& t : timeExtractor_.extractDateTime(text, reference)) {
        QString before = text.left(t.start);
        // The time's own text may start with the part of the day. That word is then added to the
        // text searched, or the pattern could not see it.
        if (auto m = NlpRegExp::matchBegin(datePattern<u"TimeOfDayRegex">(), t.text)) {
            before = text.left(t.start + m->length());
        }
        if (before.isEmpty()) {
            continue;
        }
        if (auto m = datePattern<u"TimeOfTodayBeforeRegex">().firstMatch(before)) {
            tokens.push_back(Token{text, m->start, t.end(), std::nullopt});
        }
    }
    // Runs on the whole text, so it can also find phrases for which the time extractor gives no
    // result.
    appendTokens(tokens, Token::getTokenFromRegex(datePattern<u"SimpleTimeOfTodayBeforeRegex">(), text));
    return tokens;
}

std::vector<Token> BaseDateTimeExtractor::timeOfTodayAfter(const QString& text, const QDateTime& reference) const {
    std::vector<Token> tokens;
    for (const ExtractResult& t : timeExtractor_.extractDateTime(text, reference)) {
        const QString after = text.mid(t.end());
        if (after.isEmpty()) {
            continue;
        }
        // The mirror case, with the phrase behind the time. The match length is added to the
        // time's end, so the pattern must match at the start of the remaining text.
        if (auto m = datePattern<u"TimeOfTodayAfterRegex">().firstMatch(after)) {
            tokens.push_back(Token{text, t.start, t.end() + m->length(), std::nullopt});
        }
    }
    appendTokens(tokens, Token::getTokenFromRegex(datePattern<u"SimpleTimeOfTodayAfterRegex">(), text));
    return tokens;
}

std::vector<Token> BaseDateTimeExtractor::specialTimeOfDate(const QString& text, const QDateTime& reference) const {
    std::vector<Token> tokens;
    for (const ExtractResult& d : dateExtractor_.extractDateTime(text, reference)) {
        // A phrase in front of the date wins over one behind it. Positions in the left part are
        // already positions in the text, while those in the right part need d.end() added.
        if (auto m = NlpRegExp::matchEnd(datePattern<u"SpecificEndOfRegex">(), text.left(d.start))) {
            tokens.push_back(Token{text, m->start, d.end(), std::nullopt});
        } else if (auto m2 = NlpRegExp::matchBegin(datePattern<u"SpecificEndOfRegex">(), text.mid(d.end()))) {
            tokens.push_back(Token{text, d.start, d.end() + m2->end, std::nullopt});
        }
    }
    // These phrases need no date; the parser resolves them to the end of the reference day.
    appendTokens(tokens, Token::getTokenFromRegex(datePattern<u"UnspecificEndOfRegex">(), text));
    return tokens;
}

std::vector<Token> BaseDateTimeExtractor::durationWithBeforeAndAfter(const QString& text,
                                                                     const QDateTime& reference) const {
    std::vector<Token> tokens;
    for (const ExtractResult& r : durationExtractor_.extractDateTime(text, reference)) {
        if (r.data == u"multipleDurationDate") {
            continue;
        }
        // Durations without a time unit don't give a point in time with an hour, so they are left
        // out here.
        if (!datePattern<u"TimeUnitRegex">().hasMatch(r.text)) {
            continue;
        }
        AgoLaterUtil::ExtractorDurationWithBeforeAndAfter(text, r, tokens);
    }
    return tokens;
}

}  // namespace nlp
