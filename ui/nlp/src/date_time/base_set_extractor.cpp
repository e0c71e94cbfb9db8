/*
 * Finds repeated events with several independent strategies, whose tokens are merged into results
 * of type set. Some strategies match patterns directly, while others run a sub-extractor and look
 * for a repetition word around its finds or cut that word out beforehand. Whatever altered copy or
 * part of the text a strategy works on, its tokens must carry offsets into the whole lower-cased
 * text. The strategies do not exclude one another, so overlapping tokens are normal and are left
 * to the final merge.
 */
#include "ui/nlp/src/date_time/base_set_extractor.h"

#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/token.h"
#include "ui/nlp/src/numbers/number_extractors.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

namespace nlp {

namespace {

}  // namespace

ExtractResults BaseSetExtractor::extractDateTime(const QString& input, const QDateTime& reference) const {
    // The strategies share this copy, and literal comparisons such as the one with "month" depend
    // on lower case.
    const QString text = lowerCase(input);
    std::vector<Token> tokens = MatchEachUnit(text);
    appendTokens(tokens, MatchEachDuration(text, reference));
    appendTokens(tokens, TimeEveryday(text, reference));
    if (options_.match(DateTimeOptions::TasksMode)) {
        appendTokens(tokens, DayEveryweek(text, reference));
    }
    for (const DateTimeExtractor* extractor : {parts_.dateExtractor, parts_.timeExtractor, parts_.dateTimeExtractor,
                                               parts_.datePeriodExtractor, parts_.timePeriodExtractor,
                                               parts_.dateTimePeriodExtractor}) {
        if (extractor) {
            appendTokens(tokens, MatchEach(*extractor, text, reference));
        }
    }
    return Token::mergeAllTokens(std::move(tokens), text, u"set"_qs);
}

std::vector<Token> BaseSetExtractor::MatchEachUnit(const QString& text) {
    std::vector<Token> tokens;
    for (const NlpMatch& m : RegExpComposer::getMatchesSimple(datePattern<u"PeriodicRegex">(), text)) {
        tokens.push_back(Token{text, m.index, m.end(), std::nullopt});
    }
    for (const NlpMatch& m : RegExpComposer::getMatchesSimple(datePattern<u"EachUnitRegex">(), text)) {
        qsizetype start = m.index;
        // A monthly unit may reach back to a day named in front of it, so that both form one
        // token. The pattern sees only the text before the match, so its start is valid in the
        // whole text too.
        if (m.groupValue(u"unit"_qs) == u"month") {
            if (auto day = datePattern<u"BeforeEachDayRegex">().firstMatch(text.left(m.index))) {
                start = day->start;
            }
        }
        tokens.push_back(Token{text, start, m.end(), std::nullopt});
    }
    return tokens;
}

// Keeps a duration only if the repetition prefix is found in the text before it. The token runs
// from that prefix to the end of the duration: "every" at 0 and "2 weeks" at 6 give [0,13).
std::vector<Token> BaseSetExtractor::MatchEachDuration(const QString& text, const QDateTime& reference) const {
    std::vector<Token> tokens;
    if (!parts_.durationExtractor) {
        return tokens;
    }
    for (const ExtractResult& d : parts_.durationExtractor->extractDateTime(text, reference)) {
        if (datePattern<u"FirstLastRegex">().hasMatch(d.text)) {
            continue;
        }
        if (auto m = datePattern<u"EachPrefixRegex">().firstMatch(text.left(d.start))) {
            tokens.push_back(Token{text, m->start, d.end(), std::nullopt});
        }
    }
    return tokens;
}

std::vector<Token> BaseSetExtractor::TimeEveryday(const QString& text, const QDateTime& reference) const {
    std::vector<Token> tokens;
    if (!parts_.timeExtractor) {
        return tokens;
    }
    ExtractResults times = parts_.timeExtractor->extractDateTime(text, reference);
    // In the tasks mode a single time period can stand in for a missing time; with two or more,
    // none is used.
    if (options_.match(DateTimeOptions::TasksMode) && times.empty() && parts_.timePeriodExtractor) {
        ExtractResults periods = parts_.timePeriodExtractor->extractDateTime(text, reference);
        if (periods.size() == 1) {
            times = periods;
        }
    }
    const NlpRegex& eachDay = datePattern<u"EachDayRegex">();
    for (const ExtractResult& t : times) {
        const QString before = text.left(t.start);
        // Both sides of a time are checked independently, so one time can yield two tokens.
        if (auto m = eachDay.firstMatch(before)) {
            // Skips blanks that the pattern matched in front of the word: a match at 3 that begins
            // with two blanks starts the token at 5.
            const qsizetype first = m->start + (m->value.size() - trimmedStart(m->value).size());
            tokens.push_back(Token{text, first, t.end(), std::nullopt});
        }
        if (auto m = eachDay.firstMatch(text.mid(t.end()))) {
            tokens.push_back(Token{text, t.start, t.end() + m->end, std::nullopt});
        }
    }
    return tokens;
}

// Joins a date with a repetition word on either side of it and with times found around it. It
// needs exactly one date and gives up if the text contains an ordinal.
std::vector<Token> BaseSetExtractor::DayEveryweek(const QString& text, const QDateTime& reference) const {
    std::vector<Token> tokens;
    if (!parts_.dateExtractor || !parts_.timeExtractor || !OrdinalExtractor::getInstance().extract(text).empty()) {
        return tokens;
    }
    const ExtractResults dates = parts_.dateExtractor->extractDateTime(text, reference);
    if (dates.size() != 1) {
        return tokens;
    }
    const ExtractResult& d = dates.front();
    const QString before = text.left(d.start);
    const QString after = text.mid(d.end());
    // Time periods are searched only if the part has no plain time.
    auto timesOf = [&](const QString& part) {
        ExtractResults found = parts_.timeExtractor->extractDateTime(part, reference);
        if (found.empty() && parts_.timePeriodExtractor) {
            found = parts_.timePeriodExtractor->extractDateTime(part, reference);
        }
        return found;
    };
    const std::vector<Token> unitsBefore = MatchEachUnit(before);
    const ExtractResults timesBefore = timesOf(before);
    const std::vector<Token> unitsAfter = MatchEachUnit(after);
    const ExtractResults timesAfter = timesOf(after);
    if (!unitsBefore.empty()) {
        qsizetype start = unitsBefore.front().start;
        if (!timesBefore.empty() && timesBefore.front().start < start) {
            start = timesBefore.front().start;
        }
        // Offsets in the part after the date count from the end of the date: with a date at [6,12)
        // and a time ending at 7 in that part, the token ends at 19. Offsets in the part before it
        // need no change.
        const qsizetype end = d.end() + (timesAfter.empty() ? 0 : timesAfter.front().end());
        tokens.push_back(Token{text, start, end, std::nullopt});
    }
    if (!unitsAfter.empty()) {
        const Token& u = unitsAfter.front();
        qsizetype f = u.end < u.start ? u.start : u.end;
        // The token reaches to whichever ends later: a unit ending at 11 and a time ending at 15,
        // both counted from the end of the date, give 15.
        if (!timesAfter.empty() && timesAfter.front().end() > f) {
            f = timesAfter.front().end();
        }
        qsizetype start = d.start;
        if (!timesBefore.empty() && timesBefore.front().start < start) {
            start = timesBefore.front().start;
        }
        tokens.push_back(Token{text, start, d.end() + f, std::nullopt});
    }
    return tokens;
}

// Runs the extractor on a copy with the repetition word cut out or reduced to its weekday, then
// maps the finds back to the original text.
std::vector<Token> BaseSetExtractor::MatchEach(const DateTimeExtractor& extractor, const QString& text,
                                               const QDateTime& reference) {
    std::vector<Token> tokens;
    for (const NlpMatch& m : RegExpComposer::getMatchesSimple(datePattern<u"SetEachRegex">(), text)) {
        const QString rest = QString(text).remove(m.index, m.length);
        for (const ExtractResult& r : extractor.extractDateTime(rest, reference)) {
            // The find must contain the position of the cut. Its start is then not behind the cut,
            // and only its end has to move: in "each monday" with a match of [0,5), the find [0,6)
            // becomes [0,11).
            if (r.start <= m.index && m.index < r.end()) {
                tokens.push_back(Token{text, r.start, r.end() + m.length, std::nullopt});
            }
        }
    }
    for (const NlpMatch& m : RegExpComposer::getMatchesSimple(datePattern<u"SetWeekDayRegex">(), text)) {
        const QString weekday = m.groupValue(u"weekday"_qs);
        const qsizetype added = 1;
        const QString rest = QString(text).remove(m.index, m.length);
        // Puts the bare weekday where the whole match stood, so that the extractor sees an
        // ordinary date expression.
        const QString probe = rest.left(m.index) + weekday + rest.mid(m.index);
        const qsizetype prefix = m.getGroup(u"prefix"_qs).length;
        for (const ExtractResult& r : extractor.extractDateTime(probe, reference)) {
            if (r.start > m.index || !r.text.contains(weekday)) {
                continue;
            }
            // Restores what the probe lacks, one letter for the plural and the length of the
            // prefix: for "mondays" with a prefix length of 0, [0,6) becomes [0,7).
            tokens.push_back(Token{text, r.start, r.end() + added + prefix, std::nullopt});
        }
    }
    return tokens;
}

}  // namespace nlp
