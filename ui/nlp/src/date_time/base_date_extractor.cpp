/*
 * Finds the spans of text that name a calendar day, without working out the day itself. A call
 * first asks the memo of the current recognition scope; on a miss, three passes over the
 * lower-cased text collect tokens from whole date patterns, implicit dates, and numbers beside a
 * month or weekday. A fourth pass takes those tokens as anchors for durations, so it has to run
 * after them. Tokens may overlap or repeat, because Token::mergeAllTokens turns them into the
 * results at the end. The reference date matters where a weekday word has to agree with a day
 * number.
 */
#include "ui/nlp/src/date_time/base_date_extractor.h"

#include "ui/nlp/src/core/clock.h"
#include "ui/nlp/src/core/recognition_scope.h"
#include "ui/nlp/src/date_time/date_util.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/english/english_date_time_maps.h"
#include "ui/nlp/src/date_time/extraction_utils.h"
#include "ui/nlp/src/numbers/number_extractors.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

namespace nlp {

namespace {

std::vector<Regex> regexList(std::initializer_list<const char16_t*> names) {
    std::vector<Regex> list;
    for (const char16_t* name : names) {
        list.push_back(EnglishDateTime::regex(QString::fromUtf16(name)));
    }
    return list;
}

const std::vector<Regex>& implicitDateRegexes() {
    static const std::vector<Regex> list =
        regexList({u"OnRegex", u"ImplicitDayAfterPreposition", u"SpecialDayRegex", u"ThisRegex", u"LastDateRegex",
                   u"NextDateRegex", u"ImplicitWeekDayRegex", u"WeekDayOfMonthRegex", u"SpecialDate",
                   u"SpecialDayWithNumRegex", u"RelativeWeekDayRegex"});
    return list;
}

// The date (year, month, day), a day past the month's end carried into the next month.
QDate carriedDate(int year, int month, int day) {
    // Counting from the 1st avoids building an invalid QDate: day 31 of June is June 1 plus 30
    // days, which is July 1. A month outside 1 to 12 gives a null date.
    const QDate first(year, month, 1);
    return first.isValid() ? first.addDays(day - 1) : QDate();
}

// A word the map lacks gives nullopt, which compares unequal to every number, so callers can
// compare the result directly with QDate::dayOfWeek() (1 for Monday to 7 for Sunday).
std::optional<int> weekdayNumber(const QString& word) {
    auto n = lookup(EnglishDateTimeMaps::DayOfWeek(), word);
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

int monthOr(const QString& word, const QDateTime& reference) {
    auto n = lookup(EnglishDateTimeMaps::MonthOfYear(), word);
    return n ? static_cast<int>(*n) : reference.date().month();
}

qsizetype leadingWhitespace(QStringView text) {
    qsizetype n = 0;
    while (n < text.size() && isWhitespace(text[n])) {
        ++n;
    }
    return n;
}

void stripInequality(ExtractResult& duration, const NlpRegex& inequality) {
    if (!inequality.hasMatch(duration.text)) {
        return;
    }
    QString text;
    qsizetype last = 0;
    for (const auto& m : inequality.allMatches(duration.text)) {
        text += duration.text.mid(last, m.start - last);
        last = m.end;
    }
    text = trimmed(text + duration.text.mid(last));
    // The end stays where it was and the start moves right by the length cut off. "more than 3
    // days" at 10 with length 16 becomes "3 days" with length 6, so the start becomes 10 + 16 - 6
    // = 20 and the end is still 26.
    duration.start += duration.length - text.size();
    duration.length = text.size();
    duration.text = text;
    duration.data = QString();
}

}  // namespace

BaseDateExtractor::BaseDateExtractor(const BaseNumberParser& numberParser, const DurationExtractor& durationExtractor,
                                     const BaseHolidayExtractor& holidayExtractor)
    : numberParser_(numberParser), durationExtractor_(durationExtractor), holidayExtractor_(holidayExtractor) {}

// BaseDateParser::ParseBasicRegexMatch walks this same list and lets the first pattern that covers
// the text decide, so reordering it can change how a date is read as well as where it is found.
const std::vector<Regex>& BaseDateExtractor::dateRegExpList() {
    static const std::vector<Regex> list =
        regexList({u"DateExtractor1", u"DateExtractor3", u"DateExtractor4", u"DateExtractor6", u"DateExtractor7L",
                   u"DateExtractor7S", u"DateExtractor5", u"DateExtractor8", u"DateExtractor9L", u"DateExtractor9S",
                   u"DateExtractorA"});
    return list;
}

ExtractResults BaseDateExtractor::extractDateTime(const QString& text, const QDateTime& reference) const {
    // The memo key takes in this extractor as well as the text and reference, so two extractors in
    // one scope keep separate entries. With no scope open, current() is null and each call does
    // the full work.
    RecognitionMemo* memo = RecognitionScope::current();
    if (memo) {
        if (auto hit = memo->find(this, text, reference)) {
            return *hit;
        }
    }
    ExtractResults results = performExtraction(text, reference);
    if (memo) {
        memo->store(this, text, reference, results);
    }
    return results;
}

ExtractResults BaseDateExtractor::performExtraction(const QString& input, const QDateTime& reference) const {
    // Patterns see the lower-cased copy while the merge is given the original input, so lowerCase
    // must keep the length for token offsets to fit both.
    const QString text = lowerCase(input);
    std::vector<Token> tokens = basicRegExpMatch(text);
    for (auto part : {implicitDate(text), numberWithMonth(text, reference)}) {
        tokens.insert(tokens.end(), part.begin(), part.end());
    }
    const auto relative = extractRelativeDurationDate(text, tokens);
    tokens.insert(tokens.end(), relative.begin(), relative.end());
    return Token::mergeAllTokens(std::move(tokens), input, u"date"_qs);
}

std::vector<Token> BaseDateExtractor::basicRegExpMatch(const QString& text) const {
    std::vector<Token> tokens;
    const auto& list = dateRegExpList();
    for (const Regex& regex : list) {
        for (const NlpMatch& m : RegExpComposer::getMatchesSimple(*regex, text)) {
            if (!DateUtil::validateMatch(m, text, list, datePattern<u"BaseDateTime.RangeConnectorSymbolRegex">())) {
                continue;
            }
            // Without a day, a separator before the month ("week of march 5") is not part of
            // the date: the match starts at the month, so that a longer date there wins.
            qsizetype start = m.index;
            if (const NlpMatchGroup month = m.getGroup(u"month"_qs);
                month.success() && !m.getGroup(u"day"_qs).success() && !m.getGroup(u"weekday"_qs).success()) {
                start = month.index;
            }
            // Looks back from the match for a relative word. The last one counts, and just when
            // nothing but blanks lies between it and the date; the token then starts at that word,
            // which the parser uses to shift a year the text leaves open.
            const QString before = text.left(start);
            const auto relatives = datePattern<u"StrictRelativeRegex">().allMatches(before);
            if (!relatives.empty() && isBlank(QStringView(before).mid(relatives.back().end))) {
                tokens.push_back(Token{text, relatives.back().start, m.end(), std::nullopt});
            } else {
                tokens.push_back(Token{text, start, m.end(), std::nullopt});
            }
        }
    }
    return tokens;
}

// The spans come straight from the patterns with no calendar check. A misspelt weekday that a
// pattern lets through is found here and turned down in BaseDateParser::ParseImplicitDate, which
// needs a weekday number.
std::vector<Token> BaseDateExtractor::implicitDate(const QString& text) const {
    std::vector<Token> tokens;
    for (const Regex& regex : implicitDateRegexes()) {
        auto found = Token::getTokenFromRegex(*regex, text);
        tokens.insert(tokens.end(), found.begin(), found.end());
    }
    return tokens;
}

// Tries each number from 1 to 31 as a day of the month. The first four readings (a month before
// it, "for the", a weekday with "the", a weekday alone) each end the work on that number once they
// match. The three after them are independent, so one number may add a token from more than one of
// them.
std::vector<Token> BaseDateExtractor::numberWithMonth(const QString& text, const QDateTime& reference) const {
    std::vector<Token> tokens;
    ExtractResults numbers = OrdinalExtractor::getInstance().extract(text);
    const ExtractResults integers = IntegerExtractor::getInstance().extract(text);
    numbers.insert(numbers.end(), integers.begin(), integers.end());
    for (const ExtractResult& num : numbers) {
        const int day = ParseToInt(numberParser_, num).value_or(0);
        if (day < 1 || day > 31) {
            continue;
        }
        const QString before = text.left(num.start);
        if (datePattern<u"InvalidDayNumberPrefix">().hasMatch(before)) {
            continue;
        }
        // "june 5": a month word right before the number.
        if (auto m = RegExpComposer::firstMatch(datePattern<u"MonthEnd">(), before)) {
            const int month = monthOr(m->groupValue(u"month"_qs), reference);
            auto [start, end] = extendWithWeekdayAndYear(m->index, num.end(), month, day, text, reference);
            tokens.push_back(Token{text, start, end, std::nullopt});
            continue;
        }
        // "for the 25th", "on the 25th".
        bool added = false;
        for (const NlpMatch& m : RegExpComposer::getMatchesSimple(datePattern<u"ForTheRegex">(), text)) {
            if (m.groupValue(u"DayOfMonth"_qs) != num.text) {
                continue;
            }
            const NlpMatchGroup end = m.getGroup(u"end"_qs);
            // The `end` group is text the pattern needs to see after the day but that is no part
            // of the date, so its length is taken off.
            tokens.push_back(Token{text, m.index, m.end() - (end.success() ? end.length : 0), std::nullopt});
            added = true;
        }
        if (added) {
            continue;
        }
        // "thursday the 21st", when that day of the reference month is that weekday.
        for (const NlpMatch& m : RegExpComposer::getMatchesSimple(datePattern<u"WeekDayAndDayOfMonthRegex">(), text)) {
            const NlpMatchGroup dayOfMonth = m.getGroup(u"DayOfMonth"_qs);
            if (dayOfMonth.value != num.text || dayOfMonth.index != num.start) {
                continue;
            }
            const QDate date = carriedDate(reference.date().year(), reference.date().month(), day);
            // A weekday word the map lacks ("tueday") matches no date.
            if (weekdayNumber(m.groupValue(u"weekday"_qs)) == date.dayOfWeek()) {
                tokens.push_back(Token{text, m.index, m.end(), std::nullopt});
                added = true;
            }
        }
        if (added) {
            continue;
        }
        // "monday 21".
        for (const NlpMatch& m : RegExpComposer::getMatchesSimple(datePattern<u"WeekDayAndDayRegex">(), text)) {
            if (num.end() - m.index == m.length) {
                tokens.push_back(Token{text, m.index, num.end(), std::nullopt});
                added = true;
            }
        }
        if (added) {
            continue;
        }
        const QString rest = text.mid(num.end());
        // After "20th", the rest " of next month" has lead 1 and a match length of 13, so the span
        // below ends 14 characters past the number.
        const qsizetype lead = leadingWhitespace(rest);
        const QString restTrimmed = trimmed(rest);
        // "20th of next month": the span takes in a "the" directly before the number only.
        if (auto m = RegExpComposer::firstMatch(datePattern<u"RelativeMonthRegex">(), restTrimmed); m && m->index == 0) {
            qsizetype start = num.start;
            for (const auto& article : datePattern<u"PrefixArticleRegex">().allMatches(before)) {
                if (article.end == num.start) {
                    start = article.start;
                }
            }
            tokens.push_back(Token{text, start, num.end() + lead + m->length, std::nullopt});
        }
        // "second sunday".
        if (day <= 5 && num.type == u"builtin.num.ordinal") {
            // No weekday falls more than five times in a month, hence the limit of 5 above.
            auto m = RegExpComposer::firstMatch(datePattern<u"WeekDayRegex">(), restTrimmed);
            const QString ordinalText = trimmed(num.text);
            const bool ordinalIsWeekday = NlpRegExp::matchBegin(datePattern<u"WeekDayRegex">(), ordinalText) &&
                                          NlpRegExp::matchEnd(datePattern<u"WeekDayRegex">(), ordinalText);
            if (m && m->index == 0 && !ordinalIsWeekday && weekdayNumber(m->groupValue(u"weekday"_qs))) {
                tokens.push_back(Token{text, num.start, num.end() + lead + m->length, std::nullopt});
            }
        }
        // "twenty second of june".
        if (num.end() < text.size()) {
            if (auto m = RegExpComposer::firstMatch(datePattern<u"OfMonth">(), text.mid(num.end()))) {
                const int month = monthOr(m->groupValue(u"month"_qs), reference);
                auto [start, end] = extendWithWeekdayAndYear(num.start, num.end() + m->length, month, day, text, reference);
                tokens.push_back(Token{text, start, end, std::nullopt});
            }
        }
    }
    return tokens;
}

// Widens a month-and-day span to take in a year after it and a weekday beside it. A weekday joins
// just when it agrees with the computed date, so the result may be the span that came in.
std::pair<qsizetype, qsizetype> BaseDateExtractor::extendWithWeekdayAndYear(qsizetype start, qsizetype end, int month,
                                                                           int day, const QString& text,
                                                                           const QDateTime& reference) const {
    int year = reference.date().year();
    const QString suffix = text.mid(end);
    const QString prefix = text.left(start);
    if (auto m = RegExpComposer::firstMatch(datePattern<u"YearSuffix">(), suffix); m && m->index == 0) {
        year = getYearFromText(*m);
        // A year outside 1500 to 2100 stays out of the span, yet it is still the year the weekday
        // is tested in.
        if (year >= 1500 && year <= 2100) {
            end += m->length;
        }
    }
    if (year == DateTimeConstants::UnsetValue) {
        return {start, end};
    }
    const QDate date = carriedDate(year, month, day);
    if (!date.isValid()) {
        return {start, end};
    }
    if (auto m = RegExpComposer::firstMatch(datePattern<u"WeekDayEnd">(), prefix)) {
        if (weekdayNumber(m->groupValue(u"weekday"_qs)) == date.dayOfWeek()) {
            start = m->index;
        }
    } else if (auto m2 = RegExpComposer::firstMatch(datePattern<u"WeekDayStart">(), suffix)) {
        if (weekdayNumber(m2->groupValue(u"weekday"_qs)) == date.dayOfWeek()) {
            end += m2->length;
        }
    }
    return {start, end};
}

// Tries the digits of `year` first, then a year spelled in two parts, then `fullyear`. The order
// matters because a match can fill more than one of these groups.
int BaseDateExtractor::getYearFromText(const NlpMatch& match) const {
    auto twoDigitWindow = [](int y) {
        // Two digits go to a century by window: 85 becomes 1985 and 24 becomes 2024. 30 to 39 come
        // back unchanged, as do numbers above 99, so 35 stays 35.
        if (y >= 40 && y <= 99) {
            return y + 1900;
        }
        if (y >= 0 && y <= 29) {
            return y + 2000;
        }
        return y;
    };
    auto parse = [&](const NlpMatchGroup& g) {
        return ParseToInt(numberParser_, ExtractResult{g.index, g.length, QString(), g.value, {}, {}}).value_or(0);
    };
    const NlpMatchGroup year = match.getGroup(u"year"_qs);
    const NlpMatchGroup fullYear = match.getGroup(u"fullyear"_qs);
    if (year.success() && year.value != fullYear.value) {
        bool ok = false;
        const int y = year.value.toInt(&ok);
        return ok ? twoDigitWindow(y) : DateTimeConstants::UnsetValue;
    }
    const NlpMatchGroup first = match.getGroup(u"firsttwoyearnum"_qs);
    if (first.success()) {
        const int firstValue = parse(first);
        const NlpMatchGroup lastGroup = match.getGroup(u"lasttwoyearnum"_qs);
        const int lastValue = lastGroup.success() ? parse(lastGroup) : 0;
        const bool oneWord = !trimmed(lastGroup.value).contains(u' ');
        // Turns down parts that read as an ordinary number: 19 with nothing after it, or 20
        // followed by the single word "four". With "twenty four" after 20 the last part is two
        // words and the year is 2024.
        if ((firstValue < 100 && lastValue == 0) || (firstValue < 100 && firstValue % 10 == 0 && oneWord)) {
            return DateTimeConstants::UnsetValue;
        }
        // Two halves join, as 19 and 84 to 1984; a first part of 100 or more is already in place,
        // as 2000 and 10 make 2010.
        return firstValue < 100 ? firstValue * 100 + lastValue : firstValue + lastValue;
    }
    if (fullYear.success()) {
        return twoDigitWindow(parse(fullYear));
    }
    return DateTimeConstants::UnsetValue;
}

// For each duration, tries the ago/later reading first and, when nothing has been found so far, a
// duration joined by a connector to an already found date. `ret` is shared by all durations, so
// one find ends the search for anchors for those that follow.
std::vector<Token> BaseDateExtractor::extractRelativeDurationDate(const QString& text,
                                                                  const std::vector<Token>& tokens) const {
    std::vector<Token> ret;
    std::vector<Token> candidates = tokens;
    // Not const, because stripInequality edits the entries and the pass for the "in" prefix
    // further down has to see the shortened spans.
    ExtractResults durations = durationExtractor_.extract(text);
    for (ExtractResult& duration : durations) {
        const QString tag = duration.data.value_or(QString());
        if (tag.startsWith(u"multipleDuration") && tag != u"multipleDurationDate") {
            continue;
        }
        if (tag == u"more" || tag == u"less") {
            stripInequality(duration, datePattern<u"MoreThanRegex">());
            stripInequality(duration, datePattern<u"LessThanRegex">());
        }
        auto unit = datePattern<u"DateUnitRegex">().firstMatch(duration.text);
        if (!unit) {
            continue;
        }
        AgoLaterUtil::ExtractorDurationWithBeforeAndAfter(text, duration, ret);
        if (ret.empty()) {
            for (const ExtractResult& holiday : holidayExtractor_.extractDateTime(text, currentLocalTime())) {
                candidates.push_back(Token{text, holiday.start, holiday.end(), std::nullopt});
            }
        }
        // A text equal to its unit, such as "days", has no amount to count with.
        if (!ret.empty() || candidates.empty() || duration.text == unit->value) {
            continue;
        }
        const QString after = text.mid(duration.end());
        auto connector = datePattern<u"BeforeAfterRegex">().firstMatch(after);
        if (!connector || !isBlank(QStringView(after).left(connector->start))) {
            continue;
        }
        // In "2 weeks after tomorrow" the duration ends at 7 and the connector at 13. The token
        // for "tomorrow" starts at 14 with one blank between, so the new span runs from 0 to its
        // end at 22. At least one character must separate the two.
        const qsizetype gapStart = duration.end() + connector->end;
        for (const Token& candidate : candidates) {
            if (gapStart < candidate.start && candidate.start < text.size() &&
                isBlank(QStringView(text).mid(gapStart, candidate.start - gapStart))) {
                ret.push_back(Token{text, duration.start, candidate.end, std::nullopt});
            }
        }
    }
    for (const Token& t : extractRelativeDurationDateWithInPrefix(text, durations)) {
        const bool overlaps = std::any_of(ret.begin(), ret.end(),
                                          [&](const Token& r) { return r.start < t.end && t.start < r.end; });
        if (!overlaps) {
            ret.push_back(t);
        }
    }
    const auto withWeekday = extendWithWeekDay(ret, text);
    ret.insert(ret.end(), withWeekday.begin(), withWeekday.end());
    return ret;
}

std::vector<Token> BaseDateExtractor::extractRelativeDurationDateWithInPrefix(const QString& text,
                                                                              const ExtractResults& durations) const {
    std::vector<Token> result;
    for (const ExtractResult& d : durations) {
        if (!datePattern<u"DateUnitRegex">().hasMatch(d.text)) {
            continue;
        }
        const QString before = text.left(d.start);
        const QString after = text.mid(std::max(d.start, d.end()));
        if (isBlank(before) && isBlank(after)) {
            continue;
        }
        auto connector = NlpRegExp::matchEnd(datePattern<u"InConnectorRegex">(), before);
        if (!connector || !datePattern<u"RangeUnitRegex">().hasMatch(d.text)) {
            continue;
        }
        auto since = datePattern<u"SinceYearSuffixRegex">().firstMatch(after);
        result.push_back(Token{text, connector->start, d.end() + (since ? since->length() : 0), std::nullopt});
    }
    return result;
}

// A weekday right before the span wins over one right after. The metadata flag makes
// BaseDateParser::parseDateTime move the computed date to that weekday; without it that step is
// skipped.
std::vector<Token> BaseDateExtractor::extendWithWeekDay(const std::vector<Token>& tokens, const QString& text) {
    std::vector<Token> result;
    for (const Token& t : tokens) {
        auto before = datePattern<u"WeekDayEnd">().firstMatch(text.left(t.start));
        auto after = datePattern<u"WeekDayStart">().firstMatch(text.mid(t.end));
        if (!before && !after) {
            continue;
        }
        Metadata metadata;
        metadata.isDurationDateWithWeekday = true;
        result.push_back(Token{text, before ? before->start : t.start, t.end + (before ? 0 : after->end), metadata});
    }
    return result;
}

}  // namespace nlp
