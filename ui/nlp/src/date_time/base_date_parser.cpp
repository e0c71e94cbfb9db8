/*
 * Turns a date span into a timex string and two dates, one for the future reading and one for the
 * past. parseDateTime runs a fixed list of readings on the lower-cased text and stops at the first
 * success, so strict patterns come before looser ones and a bare number comes last. A reading
 * returns an unset Result to pass the text on. ParseDurationWithDate runs part of the same list
 * again on the text after its connector. Where the text leaves the year or month open, the two
 * dates are placed around the reference.
 */
#include "ui/nlp/src/date_time/base_date_parser.h"

#include "ui/nlp/src/date_time/ago_later_util.h"
#include "ui/nlp/src/date_time/date_time_format_util.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/english/english_date_time_maps.h"
#include "ui/nlp/src/numbers/number_extractors.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

namespace nlp {

namespace {

using namespace DateTimeExtensions;
using DateTimeFormatUtil::luisDateFromComponents;
using DateTimeFormatUtil::luisDateFromDateTime;

std::optional<int> lookupInt(const NumberMap& map, const QString& key) {
    auto v = lookup(map, key);
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}

std::optional<int> weekdayOf(const NlpMatch& m) {
    return lookupInt(EnglishDateTimeMaps::DayOfWeek(), m.groupValue(u"weekday"_qs));
}

void setValues(DateTimeResolutionResult& r, const QDateTime& future, const QDateTime& past) {
    r.futureValue = future;
    r.pastValue = past;
    r.success = true;
}

// Tests the previous words first, while getSwift tests the next words first. A text that matches
// both patterns gives -1 here and 1 there, so the two can't replace each other.
int getSwiftMonthOrYear(const QString& text) {
    const QString t = trimmed(text);
    if (datePattern<u"PreviousPrefixRegex">().hasMatch(t)) {
        return -1;
    }
    return datePattern<u"NextPrefixRegex">().hasMatch(t) ? 1 : 0;
}

int getSwift(const QString& text) {
    const QString t = trimmed(text);
    if (datePattern<u"NextPrefixRegex">().hasMatch(t)) {
        return 1;
    }
    return datePattern<u"PreviousPrefixRegex">().hasMatch(t) ? -1 : 0;
}

bool endsWithTerms(const QString& text, const QStringList& terms) {
    return std::any_of(terms.begin(), terms.end(), [&](const QString& t) { return text.endsWith(t); });
}

// The day of the reference month (or the neighbouring months when it lacks that day).
DateTimeResolutionResult dayOfReferenceMonth(int day, const QDateTime& reference) {
    DateTimeResolutionResult r;
    const int year = reference.date().year();
    const int month = reference.date().month();
    r.timex = luisDateFromComponents(-1, -1, day);
    QDateTime future;
    QDateTime past;
    if (DateUtil::isValidDate(year, month, day)) {
        future = past = DateUtil::createSafeDate(year, month, day);
        // With the reference on the 10th, the 12th gives this month as future and last month as
        // past; the 8th gives next month and this month. A date equal to the reference counts as
        // future.
        if (future < reference) {
            future = AddMonths(future, 1);
        }
        if (!(reference > past)) {
            past = AddMonths(past, -1);
        }
    } else {
        // Counting from the 1st keeps the month step exact when the day does not exist here. Day
        // 30 with a February reference gives March 30 and January 30. Both neighbours of a short
        // month have 31 days, so the check below fails just for days outside 1 to 31.
        const QDateTime first = DateUtil::createSafeDate(year, month, 1);
        const QDateTime next = AddMonths(first, 1);
        const QDateTime previous = AddMonths(first, -1);
        future = DateUtil::createSafeDate(next.date().year(), next.date().month(), day);
        past = DateUtil::createSafeDate(previous.date().year(), previous.date().month(), day);
    }
    if (DateUtil::isMinValue(future) || DateUtil::isMinValue(past)) {
        return {};
    }
    setValues(r, future, past);
    return r;
}

// Counts forward from the first matching weekday on or after the 1st. In a month that starts on a
// Saturday, the third Friday has 5 < 6, so Next moves to Friday the 7th, and 14 more days give the
// 21st. A fifth occurrence can run into the next month; callers compare the month and step back.
QDateTime computeDate(int cardinal, int weekday, int month, int year) {
    const QDateTime first = DateUtil::createSafeDate(year, month, 1);
    if (DateUtil::isMinValue(first)) {
        return first;
    }
    const int w = weekday == 0 ? 7 : weekday;
    QDateTime value = This(first, w);
    if (w < DateTimeExtensions::weekday(first)) {
        value = Next(first, w);
    }
    return AddDays(value, 7 * (cardinal - 1));
}

}  // namespace

BaseDateParser::BaseDateParser(DateTimeOptions options, const BaseNumberParser& numberParser,
                               const DurationExtractor& durationExtractor, const BaseDurationParser& durationParser,
                               const BaseDateExtractor& dateExtractor)
    : options_(options),
      numberParser_(numberParser),
      durationExtractor_(durationExtractor),
      durationParser_(durationParser),
      dateExtractor_(dateExtractor) {}

DateTimeParseResult BaseDateParser::parseDateTime(const ExtractResult& er, const QDateTime& reference) const {
    std::shared_ptr<DateTimeResolutionResult> value;
    if (er.type == u"date") {
        const QString text = lowerCase(er.text);
        using Case = Result (BaseDateParser::*)(const QString&, const QDateTime&) const;
        // The order decides between readings that fit the same text. ParseSingleNumber takes the
        // first number it finds and, month words aside, pays no heed to the words around it, so it
        // has to stay last.
        std::vector<Case> cases = {&BaseDateParser::ParseBasicRegexMatch, &BaseDateParser::ParseImplicitDate};
        if (options_.match(DateTimeOptions::TasksMode)) {
            cases.push_back(&BaseDateParser::ParseTasksModeDurationToDatePattern);
        }
        for (Case c : {&BaseDateParser::ParseWeekdayOfMonth, &BaseDateParser::ParseDurationWithAgoAndLater,
                       &BaseDateParser::ParseDurationWithDate, &BaseDateParser::ParseNumberWithMonth,
                       &BaseDateParser::ParseSingleNumber}) {
            cases.push_back(c);
        }
        Result r;
        for (Case c : cases) {
            r = (this->*c)(text, reference);
            if (r.success) {
                break;
            }
        }
        // The shift has to come before the resolution strings are made, because it replaces both
        // dates.
        if (r.success && er.metadata && er.metadata->isDurationDateWithWeekday) {
            r = SwiftResolutionByWeekday(std::move(r), text);
        }
        if (r.success) {
            r.futureResolution = StringMap{};
            r.futureResolution->set(u"date"_qs, DateTimeFormatUtil::formatDate(r.futureDate()));
            r.pastResolution = StringMap{};
            r.pastResolution->set(u"date"_qs, DateTimeFormatUtil::formatDate(r.pastDate()));
            value = std::make_shared<DateTimeResolutionResult>(std::move(r));
        }
    }
    return makeParseResult(er, std::move(value));
}

// Integers are looked for just when the text holds no ordinal. nullopt means no number at all,
// while a number found but not readable gives 0, which the caller's date check turns down.
std::optional<int> BaseDateParser::firstNumber(const QString& text) const {
    ExtractResults numbers = OrdinalExtractor::getInstance().extract(text);
    if (numbers.empty()) {
        numbers = IntegerExtractor::getInstance().extract(text);
    }
    if (numbers.empty()) {
        return std::nullopt;
    }
    return ParseToInt(numberParser_, numbers[0]).value_or(0);
}

int BaseDateParser::wholeNumber(const NlpMatchGroup& group) const {
    return ParseToInt(numberParser_, ExtractResult{group.index, group.length, QString(), group.value, {}, {}})
        .value_or(0);
}

BaseDateParser::Result BaseDateParser::ParseBasicRegexMatch(const QString& text, const QDateTime& reference) const {
    const QString t = trimmed(text);
    for (const Regex& p : BaseDateExtractor::dateRegExpList()) {
        qsizetype offset = 0;
        QString relative;
        auto m = RegExpComposer::firstMatch(*p, t);
        if (!m) {
            // A second try for patterns that want a leading "on". With the three added characters,
            // a match of the whole text starts at 3 and still has the length of t, which is what
            // `whole` tests.
            m = RegExpComposer::firstMatch(*p, u"on "_qs + t);
            if (m) {
                offset = 3;
                relative = m->groupValue(u"order"_qs);
            }
        }
        if (!m) {
            continue;
        }
        // The cut is clamped: an index found in the prefixed text can lie past the end of t.
        const QString before = t.left(std::min(m->index, t.size()));
        const auto relatives = datePattern<u"StrictRelativeRegex">().allMatches(before);
        std::optional<PlainMatch> strict;
        if (!relatives.empty() && isBlank(QStringView(before).mid(relatives.back().end))) {
            strict = relatives.back();
        }
        const bool whole = m->index == offset && m->length == t.size();
        const bool relativeThenDate = strict && m->index + m->length == t.size();
        if (!whole && !relativeThenDate) {
            continue;
        }
        if (m->index != offset && strict) {
            relative = strict->value;
        }
        // An accepted match decides this case, also when it names no real date ("june 31").
        return Match2Date(*m, reference, relative);
    }
    return {};
}

BaseDateParser::Result BaseDateParser::Match2Date(const NlpMatch& m, const QDateTime& reference,
                                                  const QString& relative) const {
    Result r;
    const QString monthText = m.groupValue(u"month"_qs);
    const QString dayText = m.groupValue(u"day"_qs);
    std::optional<int> month = monthText.isEmpty() ? std::nullopt : lookupInt(EnglishDateTimeMaps::MonthOfYear(), monthText);
    std::optional<int> day = dayText.isEmpty() ? std::nullopt : lookupInt(EnglishDateTimeMaps::DayOfMonth(), dayText);
    int year = 0;
    bool ambiguousCentury = false;
    // A year on its own is not taken here: without a month or day the year stays 0 and falls back
    // on the reference year.
    if (month || day) {
        const QString fullYear = m.groupValue(u"fullyear"_qs);
        const QString yearText = m.groupValue(u"year"_qs);
        if (!fullYear.isEmpty()) {
            year = dateExtractor_.getYearFromText(m);
        } else if (!yearText.isEmpty()) {
            const int y = yearText.toInt();
            if (y >= 40 && y <= 99) {
                year = y + 1900;
            } else if (y >= 0 && y <= 29) {
                year = y + 2000;
            } else if (y >= 30 && y <= 39) {
                year = y;
                ambiguousCentury = true;
            } else {
                year = y;
            }
        }
    }
    if (year == DateTimeConstants::UnsetValue) {
        year = 0;  // the invalid-year marker counts as no year
    }
    bool noYear = false;
    // Noted before the fallback fills in `year`, so that a year taken from the reference stays
    // open in the timex.
    const bool yearFromText = year != 0;
    if (year == 0) {
        year = reference.date().year();
        if (!relative.isEmpty()) {
            // With a weekday in the match the relative word is taken to belong to the weekday, and
            // the year stays. Otherwise "next" with a reference in 2024 gives 2025.
            if (m.groupValue(u"weekday"_qs).isEmpty()) {
                year += getSwiftMonthOrYear(relative);
            }
        } else {
            noYear = true;
        }
    }
    r.timex = luisDateFromComponents(yearFromText ? year : -1, month, month ? day : std::nullopt);
    // Without a year or relative word, both month and day are required. With one, a missing month
    // or day becomes 1 in the dates below while the timex leaves it open.
    if (noYear && (!month || !day)) {
        return {};
    }
    auto [future, past] = DateContext::GenerateDates(noYear, reference, year, month.value_or(1), day.value_or(1));
    if (DateUtil::isMinValue(future) || DateUtil::isMinValue(past)) {
        return {};  // a day the month lacks ("june 31")
    }
    setValues(r, future, past);
    if (ambiguousCentury) {
        // 22800 months are 1900 years and 24000 months are 2000, so a year written as 35 becomes
        // 1935 in the past value and 2035 in the future value.
        r.pastValue = AddMonths(past, 22800);
        r.futureValue = AddMonths(future, 24000);
        r.timex = TimexUtility::modifyAmbiguousCenturyTimex(r.timex);
    }
    return r;
}

BaseDateParser::Result BaseDateParser::ParseImplicitDate(const QString& text, const QDateTime& reference) const {
    // The patterns are tried from top to bottom and the first that matches decides. A match whose
    // weekday or day can't be looked up returns a failed result at once and does not fall through
    // to the later patterns. The first ones must cover the whole text, while the last three may
    // match anywhere in it.
    const QString t = trimmed(text);
    // "on 12", "the 12th".
    if (auto m = RegExpComposer::firstMatch(datePattern<u"OnRegex">(), u"on "_qs + t); m && m->index == 3 && m->length == t.size()) {
        auto day = lookupInt(EnglishDateTimeMaps::DayOfMonth(), m->groupValue(u"day"_qs));
        return day ? dayOfReferenceMonth(*day, reference) : Result{};
    }
    // "today", "the day after tomorrow".
    if (auto m = RegExpComposer::matchExact(datePattern<u"SpecialDayRegex">(), t)) {
        Result r;
        const QDateTime v = AddDays(reference, GetSwiftDay(m->value));
        r.timex = luisDateFromDateTime(v);
        setValues(r, v, v);
        return r;
    }
    // "two days from tomorrow".
    if (auto m = RegExpComposer::matchExact(datePattern<u"SpecialDayWithNumRegex">(), t)) {
        const int swift = GetSwiftDay(m->groupValue(u"day"_qs));
        const ExtractResults numbers = IntegerExtractor::getInstance().extract(t);
        const int n = numbers.empty() ? 0 : ParseToInt(numberParser_, numbers[0]).value_or(0);
        Result r;
        const QDateTime v = AddDays(reference, n + swift);
        r.timex = luisDateFromDateTime(v);
        setValues(r, dateOnly(v), dateOnly(v));
        return r;
    }
    // "two sundays from now".
    if (auto m = RegExpComposer::matchExact(datePattern<u"RelativeWeekDayRegex">(), t)) {
        const ExtractResults numbers = IntegerExtractor::getInstance().extract(t);
        int n = numbers.empty() ? 0 : ParseToInt(numberParser_, numbers[0]).value_or(0);
        auto w = weekdayOf(*m);
        if (!w) {
            return {};
        }
        if (*w < DateTimeExtensions::weekday(reference)) {
            --n;
        }
        QDateTime v = reference;
        for (int i = 0; i < n; ++i) {
            v = Next(v, *w);
        }
        Result r;
        r.timex = luisDateFromDateTime(v);
        setValues(r, dateOnly(v), dateOnly(v));
        return r;
    }
    // "next friday", "this friday", "last friday".
    struct Relative {
        const char16_t* regex;
        const char16_t* prefix;
        QDateTime (*plain)(const QDateTime&, int);
        QDateTime (*prefixed)(const QDateTime&, int);
    };
    // Each row names a pattern, an optional prefix and two date functions. The second function is
    // used when the text begins with the prefix; the middle row has no prefix, so its two
    // functions are the same.
    const Relative relatives[] = {{u"NextDateRegex", u"UpcomingPrefixRegex", &Next, &Upcoming},
                                  {u"ThisRegex", nullptr, &This, &This},
                                  {u"LastDateRegex", u"PastPrefixRegex", &Last, &Past}};
    for (const Relative& rel : relatives) {
        if (auto m = RegExpComposer::matchExact(datePattern(rel.regex), t)) {
            auto w = weekdayOf(*m);
            if (!w) {
                return {};  // a weekday word the map lacks ("tueday")
            }
            const bool prefixed = rel.prefix && NlpRegExp::matchBegin(datePattern(rel.prefix), t);
            const QDateTime v = (prefixed ? rel.prefixed : rel.plain)(reference, *w);
            Result r;
            r.timex = luisDateFromDateTime(v);
            setValues(r, dateOnly(v), dateOnly(v));
            return r;
        }
    }
    // "friday".
    if (auto m = RegExpComposer::matchExact(datePattern<u"WeekDayRegex">(), t)) {
        auto w = weekdayOf(*m);
        if (!w) {
            return {};
        }
        // On a Saturday, "friday" has 5 < 6, so v becomes the Friday of the next week, 6 days on,
        // and the past value is the day before the reference. On a Wednesday, v is the Friday two
        // days on and the past value lies 5 days back.
        QDateTime v = This(reference, *w);
        if (*w < DateTimeExtensions::weekday(reference)) {
            v = Next(reference, *w);
        }
        QDateTime future = v;
        QDateTime past = v;
        if (future < reference) {
            future = AddDays(future, 7);
        }
        if (!(reference > past)) {
            past = AddDays(past, -7);
        }
        Result r;
        // Just the weekday is known, so year and week stay open: Friday gives XXXX-WXX-5.
        r.timex = u"XXXX-WXX-"_qs + QString::number(*w);
        setValues(r, dateOnly(future), dateOnly(past));
        return r;
    }
    // "for the 27th", "on the 27th.".
    if (auto m = RegExpComposer::firstMatch(datePattern<u"ForTheRegex">(), text)) {
        const int day = wholeNumber(m->getGroup(u"DayOfMonth"_qs));
        return dayOfReferenceMonth(day, reference);
    }
    // "thursday the 21st".
    if (auto m = RegExpComposer::firstMatch(datePattern<u"WeekDayAndDayOfMonthRegex">(), text)) {
        // The weekday word is not compared with the date here; BaseDateExtractor::numberWithMonth
        // makes that comparison before it adds such a span. The timex is complete, with the
        // reference year and month.
        const int day = wholeNumber(m->getGroup(u"DayOfMonth"_qs));
        const int year = reference.date().year();
        const int month = reference.date().month();
        const QDateTime v = DateUtil::createSafeDate(year, month, day);
        if (DateUtil::isMinValue(v)) {
            return {};
        }
        Result r;
        r.timex = luisDateFromComponents(year, month, day);
        setValues(r, v, v);
        return r;
    }
    // "monday 21".
    if (auto m = RegExpComposer::firstMatch(datePattern<u"WeekDayAndDayRegex">(), text)) {
        if (NlpRegExp::matchBegin(datePattern<u"DateUnitRegex">(), text.mid(m->end()))) {
            return {};  // "monday 21 days" is a duration
        }
        const int day = wholeNumber(m->getGroup(u"day"_qs));
        auto w = weekdayOf(*m);
        if (!w) {
            return {};
        }
        // Day 31 with a June reference moves on to July. One step is enough because no two months
        // in a row are shorter than 31 days; a day outside 1 to 31 is caught at the pivot.
        QDateTime first = DateUtil::createSafeDate(reference.date().year(), reference.date().month(), 1);
        if (DateUtil::daysInMonth(first.date().year(), first.date().month()) < day) {
            first = AddMonths(first, 1);
        }
        const QDateTime pivot = DateUtil::createSafeDate(first.date().year(), first.date().month(), day);
        if (DateUtil::isMinValue(pivot)) {
            return {};
        }
        Result r;
        // The day number and weekday both fit the reference day, so the text means today and the
        // timex can be complete.
        if (day == reference.date().day() && DateTimeExtensions::weekday(pivot) == *w) {
            const QDateTime v =
                DateUtil::createSafeDate(reference.date().year(), reference.date().month(), day);
            r.timex = luisDateFromComponents(reference.date().year(), reference.date().month(), day);
            setValues(r, v, v);
            return r;
        }
        // Moves by whole months and puts the day back whenever the month has it. Going back from
        // July 31, June has no 31st, so d stays on an earlier day there; the next step reaches May
        // and restores 31.
        auto step = [&](QDateTime d, int months) {
            d = AddMonths(d, months);
            if (DateUtil::daysInMonth(d.date().year(), d.date().month()) >= day) {
                d = DateUtil::createSafeDate(d.date().year(), d.date().month(), day);
            }
            return d;
        };
        QDateTime future = pivot;
        // Walks month by month until the day number falls on the wanted weekday and the date is
        // not before the reference. The day test skips months that lack the day, and the guard
        // ends the walk after 400 months.
        for (int guard = 0; guard < 400 && !(DateTimeExtensions::weekday(future) == *w && future.date().day() == day &&
                                              !(future < reference));
             ++guard) {
            future = step(future, 1);
        }
        QDateTime past = pivot;
        for (int guard = 0; guard < 400 && !(DateTimeExtensions::weekday(past) == *w && past.date().day() == day &&
                                              !(reference < past));
             ++guard) {
            past = step(past, -1);
        }
        r.timex = u"XXXX-WXX-"_qs + QString::number(*w);
        setValues(r, future, past);
        return r;
    }
    return {};
}

// The two-day terms are tested before the one-day terms because the test looks at the end of the
// text: "the day after tomorrow" also ends in "tomorrow" and would otherwise give 1 in place of 2.
// A text that fits nothing gives 0, the same as the reference day.
int BaseDateParser::GetSwiftDay(const QString& text) {
    const QString t = trimmed(text);
    const bool relative = datePattern<u"RelativeDayRegex">().hasMatch(text);
    if (EnglishDateTimeMaps::SameDayTerms().contains(t)) {
        return 0;
    }
    if (endsWithTerms(t, EnglishDateTimeMaps::PlusTwoDayTerms())) {
        return 2;
    }
    if (endsWithTerms(t, EnglishDateTimeMaps::MinusTwoDayTerms())) {
        return -2;
    }
    if (endsWithTerms(t, EnglishDateTimeMaps::PlusOneDayTerms())) {
        return 1;
    }
    if (endsWithTerms(t, EnglishDateTimeMaps::MinusOneDayTerms())) {
        return -1;
    }
    return relative ? getSwift(text) : 0;
}

BaseDateParser::Result BaseDateParser::ParseTasksModeDurationToDatePattern(const QString& text,
                                                                           const QDateTime& reference) const {
    auto m = RegExpComposer::firstMatch(datePattern<u"TasksModeDurationToDatePatterns">(), trimmed(text));
    if (!m) {
        return {};
    }
    Result r;
    QDateTime value;
    // A week keeps the weekday by adding 7 days, while a month or year goes to its first day: from
    // mid-June, the month case gives July 1 and the year case January 1 of the next year.
    if (!trimmed(m->groupValue(u"week"_qs)).isEmpty()) {
        const QDateTime v = AddDays(reference, 7);
        r.timex = luisDateFromDateTime(v);
        value = dateOnly(v);
    } else if (!trimmed(m->groupValue(u"month"_qs)).isEmpty()) {
        const QDateTime n = AddMonths(reference, 1);
        r.timex = luisDateFromComponents(n.date().year(), n.date().month(), 1);
        value = DateUtil::createSafeDate(n.date().year(), n.date().month(), 1);
    } else if (!trimmed(m->groupValue(u"year"_qs)).isEmpty()) {
        const QDateTime n = AddMonths(reference, 12);
        r.timex = luisDateFromComponents(n.date().year(), 1, 1);
        value = DateUtil::createSafeDate(n.date().year(), 1, 1);
    } else {
        return {};
    }
    setValues(r, value, value);
    return r;
}

BaseDateParser::Result BaseDateParser::ParseWeekdayOfMonth(const QString& text, const QDateTime& reference) const {
    const QString t = trimmed(text);
    auto m = RegExpComposer::firstMatch(datePattern<u"WeekDayOfMonthRegex">(), t);
    if (!m) {
        return {};
    }
    const QString cardinalText = m->groupValue(u"cardinal"_qs);
    // "last" is asked for as the fifth occurrence and, where the month has just four, pulled back
    // a week below.
    std::optional<int> cardinal =
        trimmed(cardinalText) == u"last" ? 5 : lookupInt(EnglishDateTimeMaps::CardinalMap(), cardinalText);
    auto weekday = weekdayOf(*m);
    if (!cardinal || !weekday) {
        return {};
    }
    int month = 0;
    int year = reference.date().year();
    bool noYear = false;
    // A named month leaves the year open, so future and past may differ. Without one, the month
    // comes from the relative word in the text and both values are the same.
    if (const QString monthText = m->groupValue(u"month"_qs); !monthText.isEmpty()) {
        auto mo = lookupInt(EnglishDateTimeMaps::MonthOfYear(), monthText);
        if (!mo) {
            return {};
        }
        month = *mo;
        noYear = true;
    } else {
        const QDateTime shifted = AddMonths(reference, getSwiftMonthOrYear(t));
        month = shifted.date().month();
        year = shifted.date().year();
    }
    // Same sum for another year, where the weekday may occur four times instead of five. The fifth
    // occurrence falls on day 35 at the latest, so one week back is enough for it.
    auto inMonth = [&](int y) {
        QDateTime v = computeDate(*cardinal, *weekday, month, y);
        if (v.date().month() != month) {
            v = v.addSecs(-7 * 86400);
        }
        return v;
    };
    QDateTime value = computeDate(*cardinal, *weekday, month, year);
    int card = *cardinal;
    // If the first Friday is the 7th, the fifth would be day 35; a week back gives the 28th, and
    // `card` becomes 4 so that the timex names an occurrence that exists.
    if (value.date().month() != month) {
        value = value.addSecs(-7 * 86400);
        --card;
    }
    QDateTime future = value;
    if (noYear && value < reference) {
        future = inMonth(year + 1);
    }
    QDateTime past = value;
    if (noYear && !(reference > value)) {
        past = inMonth(year - 1);
    }
    Result r;
    // The fourth Friday of June gives XXXX-06-WXX-5-#4.
    r.timex = u"XXXX-"_qs + DateTimeFormatUtil::pad2(month) + u"-WXX-"_qs + QString::number(*weekday) + u"-#"_qs +
              QString::number(card);
    setValues(r, future, past);
    return r;
}

BaseDateParser::Result BaseDateParser::ParseDurationWithAgoAndLater(const QString& text,
                                                                    const QDateTime& reference) const {
    return AgoLaterUtil::ParseDurationWithAgoAndLater(text, reference, durationExtractor_, durationParser_,
                                                      numberParser_, datePattern<u"DateUnitRegex">(), &GetSwiftDay);
}

BaseDateParser::Result BaseDateParser::ParseDurationWithDate(const QString& text, const QDateTime& reference) const {
    Result result;
    for (const ExtractResult& d : durationExtractor_.extractDateTime(text, reference)) {
        if (RegExpComposer::getMatchesSimple(datePattern<u"DateUnitRegex">(), d.text).empty()) {
            continue;
        }
        const QString rest = text.mid(d.end());
        auto ba = RegExpComposer::firstMatch(datePattern<u"BeforeAfterRegex">(), rest);
        if (!ba || !isBlank(QStringView(rest).left(ba->index))) {
            continue;
        }
        const DateTimeParseResult dp = durationParser_.parseDateTime(d, reference);
        if (!dp.value) {
            continue;
        }
        const QString dateText = trimmed(QStringView(rest).mid(ba->end()));
        using Case = Result (BaseDateParser::*)(const QString&, const QDateTime&) const;
        // The duration readings are left out of this list, so the text after the connector must be
        // a plain date and the method does not call itself.
        std::vector<Case> cases = {&BaseDateParser::ParseBasicRegexMatch, &BaseDateParser::ParseImplicitDate};
        if (options_.match(DateTimeOptions::TasksMode)) {
            cases.push_back(&BaseDateParser::ParseTasksModeDurationToDatePattern);
        }
        for (Case c : {&BaseDateParser::ParseWeekdayOfMonth, &BaseDateParser::ParseNumberWithMonth,
                       &BaseDateParser::ParseSingleNumber}) {
            cases.push_back(c);
        }
        Result inner;
        for (Case c : cases) {
            inner = (this->*c)(dateText, reference);
            if (inner.success) {
                break;
            }
        }
        if (!inner.success) {
            continue;
        }
        const bool after = ba->getGroup(u"after"_qs).success();
        // Counts from the future reading of the anchor date: forward when the `after` group
        // matched, back otherwise.
        const QDateTime shifted = DurationParsingUtil::shiftDateTime(dp.timexStr, inner.futureDate(), after);
        Result r;
        r.timex = luisDateFromComponents(shifted.date().year(), shifted.date().month(), shifted.date().day());
        // Kept for SwiftResolutionByWeekday, which reads the unit from this entry's timex.
        r.subDateTimeEntities = {dp};
        setValues(r, shifted, shifted);
        result = std::move(r);
    }
    return result;
}

BaseDateParser::Result BaseDateParser::ParseNumberWithMonth(const QString& text, const QDateTime& reference) const {
    const QString t = trimmed(text);
    ExtractResults numbers = OrdinalExtractor::getInstance().extract(t);
    if (numbers.empty()) {
        numbers = IntegerExtractor::getInstance().extract(t);
    }
    if (numbers.empty()) {
        return {};
    }
    const int num = ParseToInt(numberParser_, numbers[0]).value_or(0);
    int month = 0;
    int day = 0;
    std::optional<int> year;
    bool ambiguous = true;
    bool matched = false;
    if (auto m = RegExpComposer::firstMatch(datePattern<u"MonthRegex">(), t)) {
        auto mo = lookupInt(EnglishDateTimeMaps::MonthOfYear(), trimmed(m->value));
        if (!mo) {
            return {};
        }
        matched = true;
        month = *mo;
        day = num;
        if (auto y = RegExpComposer::firstMatch(datePattern<u"YearSuffix">(), t.mid(numbers[0].end()))) {
            const int value = dateExtractor_.getYearFromText(*y);
            if (value != DateTimeConstants::UnsetValue) {  // an unreadable year counts as none
                year = value;
                ambiguous = false;
            }
        }
        if (!year) {
            year = reference.date().year();
        }
    } else if (auto m = RegExpComposer::firstMatch(datePattern<u"RelativeMonthRegex">(), t)) {
        matched = true;
        // "20th of next month" shifts the reference by 1 month. The year is taken from the shifted
        // date too, so a December reference gives January of the following year.
        const QDateTime shifted = AddMonths(reference, getSwiftMonthOrYear(m->groupValue(u"order"_qs)));
        month = shifted.date().month();
        year = shifted.date().year();
        day = num;
        ambiguous = false;
    } else if (auto m = RegExpComposer::firstMatch(datePattern<u"WeekDayRegex">(), t)) {
        auto wanted = weekdayOf(*m);
        if (!wanted) {
            return {};
        }
        matched = true;
        ambiguous = false;
        const int offset = 7 * (num - 1);
        // Day of the month of the first wanted weekday. If the 1st is a Saturday (6) and Friday
        // (5) is wanted, 1 - 1 + 7 gives the 7th; the second Friday adds an offset of 7 and is the
        // 14th.
        auto firstWanted = [&](const QDateTime& inMonth) {
            const QDateTime first = DateUtil::createSafeDate(inMonth.date().year(), inMonth.date().month(), 1);
            const int w = DateTimeExtensions::weekday(first);
            return 1 + (*wanted - w) + (*wanted < w ? 7 : 0);
        };
        year = reference.date().year();
        const int d = firstWanted(reference) + offset;
        // In tasks mode a day that has passed moves to the same occurrence in the next month; in
        // other modes it stays in the reference month even when past.
        if (options_.match(DateTimeOptions::TasksMode) && d < reference.date().day()) {
            const QDateTime next = AddMonths(reference, 1);
            month = next.date().month();
            year = next.date().year();
            day = firstWanted(next) + offset;
        } else {
            month = reference.date().month();
            day = d;
        }
    }
    if (!matched || day > 31 || month > 12) {
        return {};
    }
    QDateTime future = DateUtil::createSafeDate(*year, month, day);
    QDateTime past = future;
    if (DateUtil::isMinValue(future)) {
        return {};  // a day the month lacks
    }
    Result r;
    // With an August reference, "june 5" has its future value next year and its past value this
    // year; with a March reference they are this year and last year.
    if (ambiguous) {
        r.timex = luisDateFromComponents(-1, month, day);
        if (future < reference) {
            future = AddMonths(future, 12);
        }
        if (!(reference > past)) {
            past = AddYears(past, -1);
        }
    } else {
        r.timex = luisDateFromComponents(*year, month, day);
    }
    setValues(r, future, past);
    return r;
}

BaseDateParser::Result BaseDateParser::ParseSingleNumber(const QString& text, const QDateTime& reference) const {
    // A month word in the text belongs to the number-with-month reading; a day that month lacks
    // ("june 31") must not turn into that day of the reference month.
    if (datePattern<u"MonthRegex">().hasMatch(text)) {
        return {};
    }
    auto day = firstNumber(trimmed(text));
    if (!day) {
        return {};
    }
    const int year = reference.date().year();
    const int month = reference.date().month();
    // Unlike dayOfReferenceMonth, a day the reference month lacks fails here and is not carried to
    // the neighbouring months. An unreadable number arrives as 0 and fails too.
    if (!DateUtil::isValidDate(year, month, *day)) {
        return {};
    }
    Result r;
    r.timex = luisDateFromComponents(-1, -1, *day);
    QDateTime future = DateUtil::createSafeDate(year, month, *day);
    QDateTime past = future;
    if (future < reference) {
        future = AddMonths(future, 1);
    }
    if (!(reference > past)) {
        past = AddMonths(past, -1);
    }
    setValues(r, future, past);
    return r;
}

BaseDateParser::Result BaseDateParser::SwiftResolutionByWeekday(Result result, const QString& text) const {
    auto m = RegExpComposer::matchBegin(datePattern<u"WeekDayRegex">(), text);
    if (!m) {
        m = RegExpComposer::matchEnd(datePattern<u"WeekDayRegex">(), text);
    }
    if (!m) {
        return result;
    }
    const QDateTime value = result.futureDate();
    auto wanted = weekdayOf(*m);
    if (!wanted || !value.isValid()) {
        return result;
    }
    const int current = DateTimeExtensions::weekday(value);
    if (current == *wanted) {
        return result;
    }
    // Moves by the difference of the weekday numbers: from Wednesday (3), Friday (5) is 2 days on
    // and Monday (1) is 2 days back.
    int diff = *wanted - current;
    if (!result.subDateTimeEntities.empty()) {
        const QString timex = result.subDateTimeEntities.front().timexStr;
        // For a duration timex ending in M or Y, the shift must not fall back out of the month or
        // year reached. Thursday the 2nd with Monday wanted gives 1 - 4 = -3 and day -1, so 7 is
        // added and the result is Monday the 6th.
        if ((timex.endsWith(u'M') && diff + value.date().day() < 1) ||
            (timex.endsWith(u'Y') && diff + value.date().dayOfYear() < 1)) {
            diff += 7;
        }
    }
    const QDateTime v = AddDays(value, diff);
    // Both values and the timex are replaced together, so they name the same day.
    result.futureValue = result.pastValue = v;
    result.timex = luisDateFromComponents(v.date().year(), v.date().month(), v.date().day());
    return result;
}

}  // namespace nlp
