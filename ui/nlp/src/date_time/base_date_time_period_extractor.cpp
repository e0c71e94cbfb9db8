/*
 * Finds spans that name a stretch of time on a day and reports them as "datetimerange" results.
 * extractDateTime lower-cases the text, collects dates and single times once, and passes them to
 * several matchers that each propose Token spans with offsets into that same lower-cased text.
 * Overlaps between proposals are left to Token::mergeAllTokens at the end, so a matcher may add a
 * short and a widened span for the same words. The order of the matchers matters, because
 * MergeTwoTimePoints extends the shared list of dates that later ones read.
 */
#include "ui/nlp/src/date_time/base_date_time_period_extractor.h"

#include "ui/nlp/src/core/nlp_log.h"

#include "ui/nlp/src/date_time/base_date_period_extractor.h"
#include "ui/nlp/src/date_time/base_time_extractor.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/numbers/number_extractors.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

#include <algorithm>

namespace nlp {

namespace {

// Tells whether the words between a date and an hour range let the two join. Callers trim the text
// first, so a gap of blanks arrives here as an empty string.
bool prepositionOrBlank(const QString& middle) {
    return middle.isEmpty() || NlpRegExp::matchExact(datePattern<u"PrepositionRegex">(), middle, true).has_value();
}

constexpr const char* kDateTimePeriodExtractorLogger = "BaseDateTimePeriodExtractor";

// Used for log messages only; the callers build it inside a lambda handed to the logger.
QString listText(const ExtractResults& results) {
    QStringList parts;
    for (const ExtractResult& r : results) {
        parts << r.toString();
    }
    return u'[' + parts.join(u", "_qs) + u']';
}

// A result without metadata counts as not being a mealtime, so plain time periods pass this test.
bool notMealtime(const ExtractResult& r) {
    return !r.metadata || !r.metadata->isMealtime;
}

}  // namespace

ExtractResults BaseDateTimePeriodExtractor::extractDateTime(const QString& input, const QDateTime& reference) const {
    // Matching runs on the lower-cased copy, and the offsets and texts of the results refer to it
    // too. Code further down must not mix in positions taken from `input`.
    const QString text = lowerCase(input);
    ExtractResults dates = datesOf(text, reference, true);
    const ExtractResults times = BaseTimeExtractor(DateTimeOptions{}).extractDateTime(text, reference);
    std::vector<Token> tokens = MatchSimpleCases(text, reference);
    // A braced list is evaluated from left to right, and this code depends on it.
    // MergeTwoTimePoints appends time periods to `dates`, so MatchTimeOfDay and the two date
    // matchers after it see the longer list. Moving it further down would lose joins such as a
    // time period followed by a part of the day.
    for (const auto& found : {MergeTwoTimePoints(text, reference, dates, times), MatchDuration(text, reference),
                              MatchTimeOfDay(text, reference, dates), MatchRelativeUnit(text),
                              MatchDateWithPeriodPrefix(text, dates), MergeDateWithTimePeriodSuffix(text, dates, times)}) {
        tokens.insert(tokens.end(), found.begin(), found.end());
    }
    return Token::mergeAllTokens(std::move(tokens), text, u"datetimerange"_qs);
}

// Shared by the main pass and by MatchSimpleCases, which calls it on fragments of the text with
// `logged` off so that the same dates are not logged again for each fragment.
ExtractResults BaseDateTimePeriodExtractor::datesOf(const QString& text, const QDateTime& reference, bool logged) const {
    ExtractResults dates = dateExtractor_.extractDateTime(text, reference);
    // The found spans carry the user's text: FINE, not INFO.
    if (logged) {
        logFine(kDateTimePeriodExtractorLogger, [&] { return u"SingleDateExtractor extracted "_qs + listText(dates); });
    }
    // tasksMode() also checks that a holiday extractor was given, so the pointer may be used
    // without a further test.
    if (tasksMode()) {
        const ExtractResults holidays = holidayExtractor_->extractDateTime(text, reference);
        if (logged) {
            logFine(kDateTimePeriodExtractorLogger, [&] { return u"Adding holidates: "_qs + listText(holidays); });
        }
        // Holidays go after the dates, so the list is not in text order as a whole. The two merge
        // methods sort by start before they walk over neighbours.
        dates.insert(dates.end(), holidays.begin(), holidays.end());
    }
    return dates;
}

// Joins a bare hour range with a date beside it. For "tomorrow 5 to 7" with the range matched at 9
// to 15, the date found in the text before it starts at 0 and the gap is blank, so the token
// covers 0 to 15. A range with no date on either side gives no token here.
std::vector<Token> BaseDateTimePeriodExtractor::MatchSimpleCases(const QString& text, const QDateTime& reference) const {
    logFine(kDateTimePeriodExtractorLogger, [&] {
        return u"MatchSimpleCases(\""_qs + text + u"\", reference: "_qs + reference.toString(Qt::ISODate) + u')';
    });
    std::vector<Token> tokens;
    for (const char16_t* name : {u"PureNumFromTo", u"PureNumBetweenAnd"}) {
        for (const PlainMatch& m : datePattern(name).allMatches(text)) {
            const QString before = text.left(m.start);
            if (!before.isEmpty()) {
                const ExtractResults dates = datesOf(before, reference, false);
                if (!dates.empty()) {
                    // The last result is taken as the neighbour of the range. `before` begins at
                    // offset 0 of the text, so its positions need no shift.
                    const ExtractResult& last = dates.back();
                    logFiner(kDateTimePeriodExtractorLogger, [&] {
                        return QStringLiteral("MatchSimpleCases: SingleDateExtractor returned %1 results, using %2")
                            .arg(dates.size())
                            .arg(last.toString());
                    });
                    const QString middle = trimmed(QStringView(before).mid(last.end()));
                    if (prepositionOrBlank(middle)) {
                        const Token token{text, last.start, m.end, std::nullopt};
                        logFiner(kDateTimePeriodExtractorLogger, [&] { return u"MatchSimpleCases: Adding token from SingleDateExtractor: "_qs + token.toString(); });
                        logFiner(kDateTimePeriodExtractorLogger, [&] { return u"MatchSimpleCases: middleStr: \""_qs + middle + u'"'; });
                        tokens.push_back(token);
                        // A date on the left settles this range, and the text to its right is not
                        // tried.
                        continue;
                    }
                }
            }
            const QString after = text.mid(m.end);
            if (!after.isEmpty()) {
                const ExtractResults dates = datesOf(after, reference, false);
                if (!dates.empty()) {
                    const ExtractResult& first = dates.front();
                    if (prepositionOrBlank(trimmed(QStringView(after).left(first.start)))) {
                        // Positions in `after` count from m.end, so the end of the date is shifted
                        // by it. In "5 to 7 tomorrow", with the range at 0 to 6, the date ends at
                        // 9 within `after` and the token ends at 15.
                        tokens.push_back(Token{text, m.start, m.end + first.end(), std::nullopt});
                    }
                }
            }
        }
    }
    return tokens;
}

// Works in two passes. The first joins two points in time across a till word, or across a
// connector after "between". The second appends the time periods to `dates`, which the caller goes
// on using, and joins neighbours of different types such as a date and a time period.
std::vector<Token> BaseDateTimePeriodExtractor::MergeTwoTimePoints(const QString& text, const QDateTime& reference,
                                                                   ExtractResults& dates, const ExtractResults& times) const {
    std::vector<Token> tokens;
    // Two date-times, or a date-time and a time, joined by a till word ("5pm today to 9am tomorrow").
    ExtractResults points;
    size_t t = 0;
    for (const ExtractResult& dt : dateTimeExtractor_.extractDateTime(text, reference)) {
        points.push_back(dt);
        // Merges two lists that are walked in step: times that end before this date-time are
        // added, and times that overlap it are skipped because they are already part of it. In
        // "5pm today" the separate time "5pm" must not become a point of its own.
        while (t < times.size() && times[t].end() < dt.start) {
            points.push_back(times[t++]);
        }
        while (t < times.size() && times[t].start < dt.end() && dt.start < times[t].end()) {
            ++t;
        }
    }
    // With no date-time at all the list stays empty and the first pass does nothing, since two
    // plain times make a time period without a day.
    if (!points.empty()) {
        for (; t < times.size(); ++t) {
            points.push_back(times[t]);
        }
    }
    // A time that touches the start of a date-time is neither added nor skipped in the loop above
    // and may be appended later, so the order by start is restored here before neighbours are
    // compared.
    std::stable_sort(points.begin(), points.end(), [](const ExtractResult& a, const ExtractResult& b) { return a.start < b.start; });
    for (size_t idx = 0; idx + 1 < points.size();) {
        const ExtractResult& a = points[idx];
        const ExtractResult& b = points[idx + 1];
        // Two plain times name no day, and overlapping points have no gap to inspect. Moving on by
        // one keeps the second point available as the first of the next pair.
        if ((a.type == u"time" && b.type == u"time") || b.start < a.end()) {
            ++idx;
            continue;
        }
        const QString middle = trimmed(QStringView(text).mid(a.end(), b.start - a.end()));
        const QString before = trimmedEnd(QStringView(text).left(a.start));
        if (NlpRegExp::matchExact(datePattern<u"TillRegex">(), middle, true)) {
            tokens.push_back(Token{text, BaseDatePeriodExtractor::RangeStart(before, a.start), b.end(), std::nullopt});
            // Both points are used up, so the next pair starts after them.
            idx += 2;
        } else if (NlpRegExp::matchExact(datePattern<u"RangeConnectorRegex">(), middle, true)) {
            // A connector is a weaker sign than a till word, so it counts only when a "between"
            // word stands before the first point. The token then starts at that word and not at
            // the point.
            if (auto between = datePattern<u"BetweenTokenRegex">().firstMatch(before)) {
                tokens.push_back(Token{text, between->start, b.end(), std::nullopt});
                idx += 2;
            } else {
                ++idx;
            }
        } else {
            ++idx;
        }
    }
    // Mealtimes ("lunch") stand for a time period only in the tasks mode, and only when the text
    // holds no single time.
    const bool mealtimes = tasksMode() && times.empty();
    for (const ExtractResult& tp : timePeriodExtractor_.extractDateTime(text, reference)) {
        if (notMealtime(tp) || mealtimes) {
            dates.push_back(tp);
        }
    }
    // The sort is done on a copy, so that `dates` keeps its order for the caller with the time
    // periods at its end.
    ExtractResults copy = dates;
    std::stable_sort(copy.begin(), copy.end(), [](const ExtractResult& a, const ExtractResult& b) { return a.start < b.start; });
    size_t k = 0;
    while (k + 1 < copy.size()) {
        const ExtractResult& a = copy[k];
        const ExtractResult& b = copy[k + 1];
        // Joining needs two different types, such as a date and a time period. Two dates side by
        // side, or results that overlap, are passed over by one step.
        if (a.type == b.type || b.start < a.end()) {
            ++k;
            continue;
        }
        const QString middle = text.mid(a.end(), b.start - a.end());
        // The gap may be blank, or start with "on " when a date follows, as in "5-6pm on friday".
        // The word must come with its blank, so a word that merely begins with those letters does
        // not join.
        const bool joins = isBlank(middle) ||
                           (trimmedStart(middle).startsWith(u"on ") && (b.type == u"date" || b.type == u"datetime"));
        if (!joins) {
            ++k;
            continue;
        }
        const QString combined = a.text + text.mid(b.end());
        const ExtractResults whole = dateExtractor_.extractDateTime(combined, reference);
        // Finds the rest of a date that the time period splits. In "friday 5-6pm next week" the
        // combined text is "friday next week"; if that is read as one date from position 0, its
        // length 16 less the 6 of "friday" gives 10 more characters after the period. Without a
        // longer date the value is 0.
        const qsizetype extra = !whole.empty() && whole.front().start == 0 ? std::max<qsizetype>(0, whole.front().length - a.length) : 0;
        tokens.push_back(Token{text, a.start, b.end() + extra, std::nullopt});
        k += 2;
    }
    return tokens;
}

// Collects relative parts of the day such as "tonight", then parts of the day after or before each
// entry of `dates`, and finally widens these spans by time ranges or bare hours next to them.
std::vector<Token> BaseDateTimePeriodExtractor::MatchTimeOfDay(const QString& text, const QDateTime& reference,
                                                               const ExtractResults& dates) const {
    std::vector<Token> tokens;
    for (const PlainMatch& m : datePattern<u"SpecificTimeOfDayRegex">().allMatches(text)) {
        tokens.push_back(Token{text, m.start, m.end, std::nullopt});
    }
    const NlpRegex& periodOfDay = datePattern<u"PeriodTimeOfDayWithDateRegex">();
    // The dates include the time periods that MergeTwoTimePoints appended: "5 to 7pm in the
    // evening" joins the same way as "tomorrow in the evening".
    for (const ExtractResult& d : dates) {
        const QString after = text.mid(d.end());
        auto m = RegExpComposer::firstMatch(periodOfDay, after);
        if (m && isBlank(QStringView(after).left(m->index))) {
            const NlpMatchGroup g = m->getGroup(u"timeOfDay"_qs);
            // The span ends with the timeOfDay group and not with the whole match, so words that
            // the pattern takes in after the part of the day stay outside. The group index counts
            // from the end of the date, hence the added d.end().
            tokens.push_back(Token{text, d.start, d.end() + g.index + g.length, std::nullopt});
            continue;
        }
        // More than blanks between the date and the part of the day is accepted only if the whole
        // gap is a pause and a general ending follows. This keeps a part of the day that belongs
        // to the next clause from being joined.
        if (m && m->index > 0 && NlpRegExp::matchExact(datePattern<u"MiddlePauseRegex">(), after.left(m->index)) &&
            datePattern<u"GeneralEndingRegex">().hasMatch(trimmedStart(QStringView(after).mid(m->end())))) {
            tokens.push_back(Token{text, d.start, d.end() + m->end(), std::nullopt});
        }
        std::optional<NlpMatch> desc = m;
        if (!desc) {
            desc = RegExpComposer::firstMatch(datePattern<u"AmDescRegex">(), after);
        }
        if (!desc || !isBlank(QStringView(after).left(desc->index))) {
            desc = RegExpComposer::firstMatch(datePattern<u"PmDescRegex">(), after);
        }
        // Whichever pattern supplied the match, it must follow the date with nothing but blanks
        // between.
        if (desc && isBlank(QStringView(after).left(desc->index))) {
            tokens.push_back(Token{text, d.start, d.end() + desc->end(), std::nullopt});
        }
        const QString before = text.left(d.start);
        auto m2 = RegExpComposer::firstMatch(periodOfDay, before);
        if (!m2) {
            continue;
        }
        // The part of the day stands before the date here. A blank gap joins, an empty gap does
        // not because the words touch, and a gap with other text needs the same pause and ending
        // as above.
        const QString gap = before.mid(m2->end());
        if (!trimmed(gap).isEmpty()) {
            if (!NlpRegExp::matchExact(datePattern<u"MiddlePauseRegex">(), gap) ||
                !datePattern<u"GeneralEndingRegex">().hasMatch(trimmedStart(QStringView(text).mid(d.end())))) {
                continue;
            }
        } else if (gap.isEmpty()) {
            continue;
        }
        tokens.push_back(Token{text, m2->index, d.end(), std::nullopt});
    }
    // A time range right before or after a part of the day widens it ("this evening from 7 to 9").
    const std::vector<Token> found = tokens;
    // The loop runs over a copy because it appends to `tokens`: growing a vector while iterating
    // over it would invalidate the iterators, and new spans would be widened again in turn.
    for (const Token& t : found) {
        if (t.start > 0) {
            const QString before = text.left(t.start);
            for (const ExtractResult& tp : timePeriodExtractor_.extractDateTime(before, reference)) {
                if (isBlank(QStringView(before).mid(tp.end())) && notMealtime(tp)) {
                    tokens.push_back(Token{text, tp.start, t.end, std::nullopt});
                }
            }
        }
        if (t.end < text.size()) {
            const QString after = text.mid(t.end);
            for (const ExtractResult& tp : timePeriodExtractor_.extractDateTime(after, reference)) {
                if (isBlank(QStringView(after).left(tp.start)) && notMealtime(tp)) {
                    tokens.push_back(Token{text, t.start, t.end + tp.end(), std::nullopt});
                }
            }
        }
        // Bare hours next to it ("tonight 8 to 10").
        for (const char16_t* name : {u"PureNumFromTo", u"PureNumBetweenAnd"}) {
            if (t.start > 0) {
                const QString before = text.left(t.start);
                for (const PlainMatch& m : datePattern(name).allMatches(before)) {
                    if (isBlank(QStringView(before).mid(m.end))) {
                        tokens.push_back(Token{text, m.start, t.end, std::nullopt});
                    }
                }
            }
            // Offsets in `after` count from t.end. For "tonight 8 to 10" the part of the day is 0
            // to 7, the hours are 1 to 8 within `after`, and the widened span is 0 to 15.
            if (t.end < text.size()) {
                const QString after = text.mid(t.end);
                for (const PlainMatch& m : datePattern(name).allMatches(after)) {
                    if (isBlank(QStringView(after).left(m.start))) {
                        tokens.push_back(Token{text, t.start, t.end + m.end, std::nullopt});
                    }
                }
            }
        }
    }
    return tokens;
}

// Covers texts like "early tomorrow". The type check is needed because `dates` also holds the time
// periods added by MergeTwoTimePoints, and a day prefix says nothing about those.
std::vector<Token> BaseDateTimePeriodExtractor::MatchDateWithPeriodPrefix(const QString& text, const ExtractResults& dates) {
    std::vector<Token> tokens;
    for (const ExtractResult& d : dates) {
        if (d.type != u"date") {
            continue;
        }
        const QString before = trimmedEnd(QStringView(text).left(d.start));
        if (auto m = datePattern<u"PrefixDayRegex">().firstMatch(before)) {
            tokens.push_back(Token{text, m->start, d.end(), std::nullopt});
        }
    }
    return tokens;
}

// Makes a period from a duration and a word that gives its direction, before it or after it. The
// words before are tried first, and a duration that is the whole text is left out because nothing
// ties it to the reference time.
std::vector<Token> BaseDateTimePeriodExtractor::MatchDuration(const QString& text, const QDateTime& reference) const {
    std::vector<Token> tokens;
    for (const ExtractResult& d : durationExtractor_.extractDateTime(text, reference)) {
        // Durations without a match for TimeUnitRegex, such as those counted in larger units, give
        // no span here.
        auto unit = RegExpComposer::firstMatch(datePattern<u"TimeUnitRegex">(), d.text);
        if (!unit) {
            continue;
        }
        const qsizetype plural = unit->getGroup(u"plural"_qs).length;
        const QString before = text.left(d.start);
        const QString after = text.mid(d.end());
        if (isBlank(before) && isBlank(after)) {
            continue;
        }
        if (auto within = datePattern<u"WithinNextPrefixRegex">().firstMatch(before);
            within && isBlank(QStringView(before).mid(within->end))) {
            tokens.push_back(Token{text, within->start, d.end(), std::nullopt});
            continue;
        }
        // Stays -1 until a direction word is found right before the duration; afterwards it is the
        // position of that word, where the span will start.
        qsizetype p = -1;
        for (const char16_t* name : {u"PreviousPrefixRegex", u"NextPrefixRegex"}) {
            if (auto m = datePattern(name).firstMatch(before); m && isBlank(QStringView(before).mid(m->end))) {
                p = m->start;
                break;
            }
        }
        if (p < 0) {
            // With no direction word in front, a date unit further on makes this duration part of
            // something larger, so it is left out. Otherwise the first suffix pattern that follows
            // directly is used and the others are not tried.
            if (datePattern<u"DateUnitRegex">().hasMatch(after)) {
                continue;
            }
            for (const char16_t* name : {u"PreviousPrefixRegex", u"NextPrefixRegex", u"FutureSuffixRegex"}) {
                if (auto m = datePattern(name).firstMatch(after); m && isBlank(QStringView(after).left(m->start))) {
                    tokens.push_back(Token{text, d.start, d.end() + m->end, std::nullopt});
                    break;
                }
            }
            continue;
        }
        const QString prefix = trimmed(QStringView(before).left(p));
        ExtractResults numbers = CardinalExtractor::getInstance().extract(prefix);
        // Handles a number in front of the direction word, as in "2 next hours". It applies if the
        // duration has no number of its own and its unit is plural; otherwise the span simply
        // starts at the direction word.
        if (!numbers.empty() && CardinalExtractor::getInstance().extract(d.text).empty() && plural != 0) {
            std::stable_sort(numbers.begin(), numbers.end(),
                             [](const ExtractResult& a, const ExtractResult& b) { return a.end() < b.end(); });
            // The number must end exactly where the prefix ends. A number further left is
            // unrelated, and the duration is then dropped without a token.
            if (numbers.back().end() == prefix.size()) {
                // `prefix` was trimmed, so indexOf adds back the blanks cut from its start before
                // the number's position is used.
                tokens.push_back(Token{text, before.indexOf(prefix) + numbers.back().start, d.end(), std::nullopt});
            }
            continue;
        }
        tokens.push_back(Token{text, p, d.end(), std::nullopt});
    }
    return tokens;
}

std::vector<Token> BaseDateTimePeriodExtractor::MatchRelativeUnit(const QString& text) {
    std::vector<Token> tokens = Token::getTokenFromRegex(datePattern<u"RelativeTimeUnitRegex">(), text);
    // The "rest of" pattern is a fallback: it is tried only when the text holds no relative unit.
    if (tokens.empty()) {
        tokens = Token::getTokenFromRegex(datePattern<u"RestOfDateTimeRegex">(), text);
    }
    return tokens;
}

// Takes `dates` by value because it adds the times and sorts, which must not show in the caller's
// list. For "monday before 3pm" the date is 0 to 6, the time 14 to 17 and the trimmed gap
// "before", so the token covers 0 to 17.
std::vector<Token> BaseDateTimePeriodExtractor::MergeDateWithTimePeriodSuffix(const QString& text, ExtractResults dates,
                                                                              const ExtractResults& times) {
    std::vector<Token> tokens;
    if (dates.empty() || times.empty()) {
        return tokens;
    }
    dates.insert(dates.end(), times.begin(), times.end());
    std::stable_sort(dates.begin(), dates.end(), [](const ExtractResult& a, const ExtractResult& b) { return a.start < b.start; });
    auto connector = [](const QString& middle) {
        return NlpRegExp::matchExact(datePattern<u"BeforeRegex">(), middle, true) ||
               NlpRegExp::matchExact(datePattern<u"AfterRegex">(), middle, true);
    };
    size_t i = 0;
    while (i + 1 < dates.size()) {
        size_t j = i + 1;
        // Skips results that overlap the current one, so the comparison is with the next separate
        // result in the text.
        while (j < dates.size() && dates[j].isOverlap(dates[i])) {
            ++j;
        }
        if (j >= dates.size()) {
            break;
        }
        const ExtractResult& a = dates[i];
        const ExtractResult& b = dates[j];
        if (a.type == u"date" && b.type == u"time") {
            if (b.start >= a.end() && connector(trimmed(QStringView(text).mid(a.end(), b.start - a.end())))) {
                qsizetype end = b.end();
                if (auto suffix = datePattern<u"DateTimeSuffixRegex">().firstMatch(text.mid(end))) {
                    end += suffix->length();
                }
                tokens.push_back(Token{text, a.start, end, std::nullopt});
            }
            // The time has been weighed against its date and cannot start a date-first pair, so
            // both are passed whether or not the connector matched. In the other branch the second
            // result may still be the date of the next pair.
            i = j + 1;
        } else {
            i = j;
        }
    }
    return tokens;
}

}  // namespace nlp
