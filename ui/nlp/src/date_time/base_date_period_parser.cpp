/*
 * Turns a piece of text that names a range of days into a timex string and two readings of that
 * range, one that looks forward from a reference date and one that looks back. parseDateTime hands
 * the text to an ordered list of cases in ParseBaseDatePeriod and, when none of them succeeds, to
 * ParseComplexDatePeriod, which splits it in two and sends its ends back through dates, now words
 * and the same list. A case that does not apply returns a Result without success, so failure is an
 * ordinary outcome. The dates, durations and numbers inside the text are read by the helpers held
 * in parts_. inclusiveEndPeriod_ decides whether a range stops on its last day or on the day after
 * it.
 */
#include "ui/nlp/src/date_time/base_date_period_parser.h"

#include "ui/nlp/src/core/nlp_log.h"
#include "ui/nlp/src/date_time/ago_later_util.h"
#include "ui/nlp/src/date_time/date_time_format_util.h"
#include "ui/nlp/src/date_time/date_util.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/english/english_date_time_maps.h"
#include "ui/nlp/src/date_time/mod_and_date_result.h"
#include "ui/nlp/src/date_time/timex_utility.h"
#include "ui/nlp/src/numbers/number_extractors.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

namespace nlp {

namespace {

using DateTimeExtensions::AddDays;
using DateTimeExtensions::AddMonths;
using DateTimeExtensions::AddYears;
using DateTimeExtensions::This;
using DateUtil::createSafeDate;
using Result = DateTimeResolutionResult;

// Weekday numbers handed to This. They run from 1 on Monday to 7 on Sunday, as in Qt's own day
// numbering, so Sunday closes a week and week arithmetic starts from Monday.
constexpr int kMonday = 1;
constexpr int kTuesday = 2;
constexpr int kWednesday = 3;
constexpr int kThursday = 4;
constexpr int kFriday = 5;
constexpr int kSaturday = 6;
constexpr int kSunday = 7;

// Looks a word up and narrows the stored number to int. A word that is not in the map gives
// nullopt, which lets a caller fail its case instead of computing with a made-up zero.
std::optional<int> mapped(const NumberMap& map, const QString& key) {
    auto v = lookup(map, key);
    return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}

// Ends with the term, or holds it with blanks around and an "after next".
bool termTest(const QString& input, const QStringList& terms) {
    const QString text = trimmed(input);
    for (const QString& term : terms) {
        // Testing the end of the text keeps "week" apart from "weekend": "this weekend" does not
        // end in "week".
        if (text.endsWith(term)) {
            return true;
        }
    }
    for (const QString& term : terms) {
        // Covers wording in which the term is not last, such as "the week after next". The blanks
        // on both sides keep the term from matching inside a longer word.
        if (text.contains(u' ' + term + u' ') && datePatternFound(u"AfterNextSuffixRegex", text)) {
            return true;
        }
    }
    return false;
}

// Rebuilds the value from year, month and day alone, so the reference's time of day does not get
// into range bounds that should fall on whole days.
QDateTime dateOf(const QDateTime& d) {
    return createSafeDate(d.date().year(), d.date().month(), d.date().day());
}

// ParseWeekOfMonth, ParseWeekOfYear and ParseWhichWeek pass in a day from the week of a first or
// last Thursday. Under the ISO rule a week belongs to the period that holds its Thursday, so the
// Monday returned may lie in the month or year before.
QDateTime mondayOf(const QDateTime& d) {
    return dateOf(This(d, kMonday));
}

// Asks for the month's length instead of assuming one, so February 2024 gives the 29th.
QDateTime lastDay(int year, int month) {
    return createSafeDate(year, month, DateUtil::daysInMonth(year, month));
}

// The last Thursday of the month, and a day in the week of its first Thursday.
QDateTime lastThursday(int year, int month = 12) {
    // The Thursday in the week of the last day can fall in the next month, and then the one before
    // it is wanted. December 2024 ends on a Tuesday: that week's Thursday is 2 January 2025, so
    // seven days are taken off and 26 December remains.
    const QDateTime t = dateOf(This(lastDay(year, month), kThursday));
    return t.date().month() == month ? t : AddDays(t, -7);
}

QDateTime firstThursday(int year, int month = 1) {
    const QDateTime first = createSafeDate(year, month, 1);
    const QDateTime t = dateOf(This(first, kThursday));
    // When the week's Thursday belongs to the month before, the first plus seven days is returned,
    // which lies in the right week but need not be a Thursday. March 2024 starts on a Friday, so
    // the result is 8 March, in the week of Thursday the 7th. Callers therefore pass it through
    // mondayOf.
    return t.date().month() == month ? t : AddDays(first, 7);
}

// Compares whole lower-case words. The codes become the season part of a timex such as "2024-SU",
// and nullopt makes ParseSeason fail.
std::optional<QString> seasonCode(const QString& word) {
    if (word == u"spring") return u"SP"_qs;
    if (word == u"summer") return u"SU"_qs;
    if (word == u"fall" || word == u"autumn") return u"FA"_qs;
    if (word == u"winter") return u"WI"_qs;
    return std::nullopt;
}

// Both limits are included, so 1500 and 2100 pass. The test keeps small numbers that a year
// pattern may pick up, such as the day in "june 31", from becoming years.
bool validYear(int year) {
    return year >= 1500 && year <= 2100;
}

}  // namespace

// Expects the last day that belongs to the range, never the day after it. For 31 January it
// returns 31 January with inclusive ends and 1 February otherwise, so a caller that adds the day
// itself would count it twice.
QDateTime BaseDatePeriodParser::exclusiveEnd(const QDateTime& lastDay) const {
    return inclusiveEndPeriod_ ? lastDay : AddDays(lastDay, 1);
}

// Expects a Monday. Six days on is the Sunday of that week, which exclusiveEnd turns into the
// following Monday when ends are exclusive.
QDateTime BaseDatePeriodParser::weekEnd(const QDateTime& monday) const {
    return exclusiveEnd(AddDays(monday, 6));
}

// Gives the offset in units that a relative word stands for: 2, 1, -1 or 0. The value -10 says
// that no such word was found and must not be used as an offset, which is why callers test for
// values below -1.
int BaseDatePeriodParser::GetSwiftYear(const QString& input) {
    const QString text = trimmed(input);
    // Tested before the plain "next" pattern, because "after next" also contains "next" and would
    // otherwise risk being counted as 1.
    if (datePatternFound(u"AfterNextSuffixRegex", text)) return 2;
    if (datePatternFound(u"NextPrefixRegex", text)) return 1;
    if (datePatternFound(u"PreviousPrefixRegex", text)) return -1;
    if (datePatternFound(u"ThisPrefixRegex", text)) return 0;
    return -10;
}

// Treats the absence of a relative word as the present one, so a bare "week" means this week. Use
// GetSwiftYear instead where a caller has to tell "this" from no word at all.
int BaseDatePeriodParser::GetSwiftDayOrMonth(const QString& input) {
    const int swift = GetSwiftYear(input);
    return swift == -10 ? 0 : swift;
}

bool BaseDatePeriodParser::IsWeekOnly(const QString& text) {
    return termTest(text, {u"week"_qs});
}

bool BaseDatePeriodParser::IsWeekend(const QString& text) {
    return termTest(text, {u"weekend"_qs});
}

bool BaseDatePeriodParser::IsFortnight(const QString& text) {
    return termTest(text, {u"fortnight"_qs, u"fourtenight"_qs});
}

bool BaseDatePeriodParser::IsMonthOnly(const QString& text) {
    return termTest(text, {u"month"_qs});
}

bool BaseDatePeriodParser::IsYearOnly(const QString& text) {
    // The second condition admits short forms that end in "y" without the word "year", provided
    // UnspecificEndOfRangeRegex finds them. ParseOneWordPeriod then handles them in its year
    // branch.
    return termTest(text, {u"year"_qs}) ||
           (trimmed(text).endsWith(u'y') && datePatternFound(u"UnspecificEndOfRangeRegex", trimmed(text)));
}

// Another type than "daterange", or a text that no case can read, still yields a result for the
// span, but with a null value.
DateTimeParseResult BaseDatePeriodParser::parseDateTime(const ExtractResult& er, const QDateTime& reference) const {
    std::shared_ptr<Result> value;
    if (er.type == u"daterange") {
        Result r = ParseBaseDatePeriod(er.text, reference);
        if (!r.success) {
            r = ParseComplexDatePeriod(er.text, reference);
        }
        if (r.success) {
            StringMap future;
            StringMap past;
            // The cases that set these two mods store a single date instead of a pair, so one
            // bound is written: "before" gives an endDate and "after" a startDate. The range
            // branch below would find no pair to unpack.
            if (r.mod == u"before" || r.mod == u"after") {
                const QString key = r.mod == u"before" ? u"endDate"_qs : u"startDate"_qs;
                future.set(key, DateTimeFormatUtil::formatDate(r.futureDate()));
                past.set(key, DateTimeFormatUtil::formatDate(r.pastDate()));
            } else if (std::holds_alternative<DateTimeRange>(r.futureValue) &&
                       std::holds_alternative<DateTimeRange>(r.pastValue)) {
                const auto& [fb, fe] = std::get<DateTimeRange>(r.futureValue);
                const auto& [pb, pe] = std::get<DateTimeRange>(r.pastValue);
                future.set(u"startDate"_qs, DateTimeFormatUtil::formatDate(fb));
                future.set(u"endDate"_qs, DateTimeFormatUtil::formatDate(fe));
                past.set(u"startDate"_qs, DateTimeFormatUtil::formatDate(pb));
                past.set(u"endDate"_qs, DateTimeFormatUtil::formatDate(pe));
            }
            // For a value that holds no range, as with a season or a fiscal year, both maps are
            // still empty here. The result nevertheless counts as a success and goes out with its
            // timex.
            r.futureResolution = future;
            r.pastResolution = past;
            value = std::make_shared<Result>(std::move(r));
        }
    }
    DateTimeParseResult pr = makeParseResult(er, std::move(value));
    pr.metadata = er.metadata;
    return pr;
}

// The optional context carries a year that was written once for two ends. ParseComplexDatePeriod
// passes it when it reads one of its ends as a period; parseDateTime passes none.
Result BaseDatePeriodParser::ParseBaseDatePeriod(const QString& text, const QDateTime& reference,
                                                 const DateContext* dateContext) const {
    using Case = Result (BaseDatePeriodParser::*)(const QString&, const QDateTime&) const;
    Result r;
    // The order is a priority, since the first success ends the loop. The first three cases
    // require their pattern to match the whole text, while ParseDuration accepts the first
    // duration found anywhere in it and so stands near the end. Moving a loose case forward would
    // let it take texts that a stricter one reads in full.
    for (Case c : {&BaseDatePeriodParser::ParseMonthWithYear, &BaseDatePeriodParser::ParseSimpleCases,
                   &BaseDatePeriodParser::ParseOneWordPeriod, &BaseDatePeriodParser::MergeTwoTimePoints,
                   &BaseDatePeriodParser::ParseYear, &BaseDatePeriodParser::ParseWeekOfMonth,
                   &BaseDatePeriodParser::ParseWeekOfYear, &BaseDatePeriodParser::ParseHalfYear,
                   &BaseDatePeriodParser::ParseQuarter, &BaseDatePeriodParser::ParseSeason,
                   &BaseDatePeriodParser::ParseWhichWeek, &BaseDatePeriodParser::ParseWeekOfDate,
                   &BaseDatePeriodParser::ParseMonthOfDate, &BaseDatePeriodParser::ParseDecade,
                   &BaseDatePeriodParser::ParseDatePointWithAgoAndLater, &BaseDatePeriodParser::ParseDuration,
                   &BaseDatePeriodParser::ParseOrdinalNumberWithCenturySuffix}) {
        r = (this->*c)(text, reference);
        if (r.success) {
            break;
        }
    }
    // The context is applied to pairs alone. A result that carries just a timex or a single date
    // has no begin and end to adjust.
    if (r.success && dateContext && std::holds_alternative<DateTimeRange>(r.futureValue) &&
        std::holds_alternative<DateTimeRange>(r.pastValue)) {
        dateContext->ProcessDatePeriodEntityResolution(r);
    }
    return r;
}

// Finds the one year that both ends of a range may share, as in "from march to may 2020", where
// the first end has none of its own.
DateContext BaseDatePeriodParser::GetYearContext(const QString& startText, const QString& endText, const QString& text) const {
    const NlpRegex& yearRegex = datePattern<u"YearRegex">();
    auto endYear = RegExpComposer::firstMatch(yearRegex, endText);
    // True when the end text is nothing but a year, which is then an end in its own right and not
    // a year to lend to the start.
    const bool endIsYear = endYear && endYear->length == endText.size();
    const bool relative = datePatternFound(u"RelativeRegex", startText) || datePatternFound(u"RelativeRegex", endText);
    DateContext context;
    // A relative word on either side, such as "next", already ties that side to the reference, so
    // no year is lent and the context keeps its default.
    if (!endIsYear && !relative) {
        int year = DateTimeConstants::UnsetValue;
        for (const NlpMatch& m : RegExpComposer::getMatchesSimple(yearRegex, text)) {
            auto inner = RegExpComposer::firstMatch(yearRegex, m.value);
            if (!inner) {
                continue;
            }
            const int y = parts_.dateExtractor.getYearFromText(*inner);
            if (y == DateTimeConstants::UnsetValue) {
                continue;
            }
            // The same year written twice still counts as one. "march 2020 to may 2020" gives
            // 2020, while "march 2020 to may 2021" gives no shared year.
            if (year == DateTimeConstants::UnsetValue) {
                year = y;
            } else if (year != y) {
                // Leaving the loop is essential here. With the year reset and the loop still
                // running, a third year would be taken as if it were the first.
                year = DateTimeConstants::UnsetValue;
                break;
            }
        }
        context.year = year;
    }
    return context;
}

// Reads one end of a range as a date or, if no date is found in it, as a now word. The timex it
// returns starts with an open parenthesis, which ParseComplexDatePeriod strips again.
Result BaseDatePeriodParser::ParseSingleTimePoint(const QString& text, const QDateTime& reference,
                                                  const DateContext& context) const {
    const ExtractResults dates = parts_.dateExtractor.extractDateTime(text, reference);
    Result r;
    if (!dates.empty()) {
        ExtractResult date = dates.front();
        // "next week from monday to friday": each weekday is read in that week.
        if (const QString week = weekOfWeekDayRange(text); !week.isEmpty()) {
            date.text = week + u' ' + date.text;
        }
        const DateTimeParseResult pr = parts_.dateParser.parseDateTime(date, reference);
        if (!pr.value) {
            return {};  // a date without a value fails this end
        }
        r.timex = u'(' + pr.timexStr;
        r.futureValue = pr.value->futureValue;
        r.pastValue = pr.value->pastValue;
        r.success = true;
        // Looks at the text as it was extracted, without the week that may have been put in front
        // above. Dates that SpecialDayRegex recognises keep the year the date parser gave them.
        if (!datePatternFound(u"SpecialDayRegex", dates.front().text)) {
            context.ProcessDateEntityResolution(r);
        }
        return r;
    }
    // Reached when the text holds no date. The year context is not applied, because a now word
    // already stands for one definite day.
    const DateTimeParseResult now = ParseNowAsDate(text, reference);
    if (!now.value) {
        return {};
    }
    r.timex = u'(' + now.timexStr;
    r.futureValue = now.value->futureValue;
    r.pastValue = now.value->pastValue;
    r.success = true;
    return r;
}

// Returns the week words of a weekday range, or an empty string when the pattern does not match.
// Callers test for empty before they put the words in front of a weekday.
QString BaseDatePeriodParser::weekOfWeekDayRange(const QString& text) {
    const auto week = RegExpComposer::firstMatch(datePattern<u"WeekWithWeekDayRangeRegex">(), text);
    return week ? week->groupValue(u"week"_qs) : QString();
}

// A result with a null value means that no now word was found. Position and length are filled in
// because MergeTwoTimePoints uses them to order the two points and to detect an overlap.
DateTimeParseResult BaseDatePeriodParser::ParseNowAsDate(const QString& text, const QDateTime& reference) const {
    DateTimeParseResult result;
    auto now = RegExpComposer::firstMatch(datePattern<u"NowRegex">(), text);
    if (!now) {
        return result;
    }
    const QDateTime date = dateOf(reference);
    result.start = now->index;
    result.length = now->length;
    result.text = now->value;
    result.type = u"date"_qs;
    result.timexStr = DateTimeFormatUtil::luisDateFromDateTime(date);
    auto value = std::make_shared<Result>();
    value->timex = result.timexStr;
    // Both readings are the same day: unlike "march 5", a now word leaves no choice of year.
    value->futureValue = value->pastValue = date;
    result.value = std::move(value);
    return result;
}

// Reads ranges whose ends may be whole periods, such as two months. Each end becomes one day per
// reading, then bounds in the wrong order are adjusted, and finally the timex is built from the
// finished dates.
Result BaseDatePeriodParser::ParseComplexDatePeriod(const QString& text, const QDateTime& reference) const {
    auto m = RegExpComposer::firstMatch(datePattern<u"ComplexDatePeriodRegex">(), text);
    if (!m) {
        return {};
    }
    const QString s = trimmed(m->groupValue(u"start"_qs));
    const QString e = trimmed(m->groupValue(u"end"_qs));
    const DateContext context = GetYearContext(s, e, text);
    // The begin (index 0) or end (index 1) of a period, moved by "end of" or "middle of".
    auto shift = [&](const DateTimeRange& pair, size_t index) {
        const NlpMatchGroup endOf = m->getGroup(u"EndOf"_qs);
        const NlpMatchGroup middleOf = m->getGroup(u"MiddleOf"_qs);
        // Captures are addressed by side, 0 for the start and 1 for the end. With fewer than two
        // captures there is no telling which side the word belongs to, so the group is ignored.
        if (endOf.captures.size() > 1 && !endOf.captures[index].value.isEmpty()) {
            return pair.second;
        }
        if (middleOf.captures.size() > 1 && !middleOf.captures[index].value.isEmpty()) {
            // Whole days from the begin to half the length, rounded down. For 1 June to 1 July
            // that is 30 / 2 = 15 days, which gives 16 June.
            return AddDays(pair.first, pair.first.daysTo(pair.second) / 2);
        }
        // Without one of those words each side stands for the first day of its period, so "from
        // march to may" runs from 1 March to 1 May.
        return pair.first;
    };
    struct End {
        QDateTime future;
        QDateTime past;
        bool point = false;
        bool week = false;
        QString timex;
    };
    auto resolveEnd = [&](const QString& part, size_t index) -> std::optional<End> {
        // The date reading is tried before the period reading and wins if it yields a single day.
        // mid(1) then removes the parenthesis that ParseSingleTimePoint put in front.
        Result point = ParseSingleTimePoint(part, reference, context);
        if (point.success && std::holds_alternative<QDateTime>(point.futureValue)) {
            return End{point.futureDate(), point.pastDate(), true, false, point.timex.mid(1)};
        }
        // Goes to the list of simple cases and not back to this method, so an end cannot itself be
        // split into two ends.
        Result period = ParseBaseDatePeriod(part, reference, &context);
        // An end with a timex but no range of days (a season, a fiscal year) cannot bound a range.
        if (!period.success || !std::holds_alternative<DateTimeRange>(period.futureValue) ||
            !std::holds_alternative<DateTimeRange>(period.pastValue)) {
            return std::nullopt;
        }
        // The "-W" in a timex such as "2024-W12" marks the period as a week, which later helps to
        // choose the unit of the combined timex.
        return End{shift(std::get<DateTimeRange>(period.futureValue), index),
                   shift(std::get<DateTimeRange>(period.pastValue), index), false, period.timex.contains(u"-W"),
                   period.timex};
    };
    const auto begin = resolveEnd(s, 0);
    const auto end = begin ? resolveEnd(e, 1) : std::nullopt;
    if (!begin || !end) {
        return {};
    }
    QDateTime futureBegin = begin->future;
    QDateTime pastBegin = begin->past;
    QDateTime futureEnd = end->future;
    QDateTime pastEnd = end->past;
    const bool hasContext = context.year != DateTimeConstants::UnsetValue;
    // With no year given and a reference in April 2024, march reads as 2025 or 2024 and may as
    // 2024 or 2023. The future begin then lies after its end and falls back to March 2024. The
    // past end, May 2023, lies before March 2024 and takes the future end, so both readings become
    // 1 March to 1 May 2024.
    if (futureBegin > futureEnd) {
        futureBegin = hasContext ? DateContext::SwiftDateObject(futureBegin, futureEnd) : pastBegin;
    }
    if (pastEnd < pastBegin) {
        if (hasContext) {
            pastBegin = DateContext::SwiftDateObject(pastBegin, pastEnd);
        } else {
            pastEnd = futureEnd;
        }
    }
    // A single day on either side forces days. Weeks need a week on both sides, and other
    // mixtures, such as a week and a month, are counted in months.
    const DatePeriodTimexType unit = begin->point || end->point ? DatePeriodTimexType::ByDay
                                     : begin->week && end->week ? DatePeriodTimexType::ByWeek
                                                                : DatePeriodTimexType::ByMonth;
    // The year is left open only if both ends leave it open; one definite year is enough to write
    // years into the timex.
    const bool hasYear = !(begin->timex.startsWith(u"XXXX") && end->timex.startsWith(u"XXXX"));
    Result r;
    r.timex = TimexUtility::GenerateDatePeriodTimex(futureBegin, futureEnd, unit, pastBegin, pastEnd, hasYear);
    r.futureValue = DateTimeRange{futureBegin, futureEnd};
    r.pastValue = DateTimeRange{pastBegin, pastEnd};
    r.success = true;
    return r;
}

// Reads a month tied to a year, either by name or by its place in the year. Two patterns are
// tried, and each must cover the whole text.
Result BaseDatePeriodParser::ParseMonthWithYear(const QString& text, const QDateTime& reference) const {
    auto m = RegExpComposer::matchExact(datePattern<u"MonthWithYear">(), text);
    if (!m) {
        m = RegExpComposer::matchExact(datePattern<u"MonthNumWithYear">(), text);
    }
    if (!m) {
        return {};
    }
    std::optional<int> month;
    if (m->getGroup(u"month"_qs).success()) {
        month = mapped(EnglishDateTimeMaps::MonthOfYear(), m->groupValue(u"month"_qs));
    } else {
        const QString cardinal = m->groupValue(u"cardinal"_qs);
        // "last" is settled before the map is consulted and means December, as in "last month of
        // 2020".
        month = cardinal == u"last" ? std::optional<int>(12) : mapped(EnglishDateTimeMaps::CardinalMap(), cardinal);
    }
    if (!month) {
        return {};  // a matched word outside its vocabulary fails this case only
    }
    int year = parts_.dateExtractor.getYearFromText(*m);
    // Without a year in digits or words, an order word must supply it, so "march next year" counts
    // from the reference's year. With neither, the case fails and ParseOneWordPeriod can offer its
    // two readings.
    if (year == DateTimeConstants::UnsetValue) {
        const int swift = GetSwiftYear(m->groupValue(u"order"_qs));
        if (swift < -1) {
            return {};
        }
        year = reference.date().year() + swift;
    } else if (!validYear(year)) {
        return {};  // "june 31" is no month of the year 31
    }
    const QDateTime begin = createSafeDate(year, *month, 1);
    // Going to the next month and one day back finds the last day whatever the month's length. For
    // February 2024 the steps are 1 March, then 29 February, which exclusiveEnd may turn into 1
    // March again.
    const QDateTime next = AddMonths(begin, 1);
    const QDateTime end = exclusiveEnd(AddDays(next, -1));
    return rangeResolution(DateTimeFormatUtil::luisDateFromComponents(year, *month), begin, end);
}

// Reads two day numbers that share one month, such as "from 3 to 7 march". The month may be named,
// relative or left out, in which case the reference's month is used.
Result BaseDatePeriodParser::ParseSimpleCases(const QString& text, const QDateTime& reference) const {
    logFine("BaseDatePeriodParser", [&] {
        return QStringLiteral("Parsing simple cases from \"%1\" (reference: %2)").arg(text, reference.toString(Qt::ISODate));
    });
    std::optional<NlpMatch> m;
    // Patterns are tried in this order and the first that covers the whole text wins, so the order
    // matters for a text that fits more than one.
    for (const char16_t* name : {u"MonthFrontBetweenRegex", u"BetweenRegex", u"MonthFrontSimpleCasesRegex", u"SimpleCasesRegex"}) {
        m = RegExpComposer::matchExact(datePattern(name), text);
        if (m) {
            break;
        }
    }
    if (!m) {
        return {};
    }
    const NlpMatchGroup days = m->getGroup(u"day"_qs);
    const NlpMatchGroup ordinals = m->getGroup(u"ordinal"_qs);
    // Both ends are taken from repeated captures of the same group, so fewer than two captures
    // leave no range to build.
    if (days.captures.size() < 2) {
        return {};
    }
    auto dayOf = [&](const Capture& day, const Capture* ordinal) -> std::optional<int> {
        // An ordinal is recognised by having the same text as the day capture. It goes to the
        // number parser under the ordinal type, while other days are looked up in the DayOfMonth
        // map.
        if (ordinal && ordinal->value == day.value) {
            const ParseResult number = parts_.numberParser.parse(
                ExtractResult{ordinal->index, ordinal->length, u"builtin.num.ordinal"_qs, ordinal->value, {}, {}});
            return number.value ? std::optional<int>(static_cast<int>(*number.value)) : std::nullopt;
        }
        return mapped(EnglishDateTimeMaps::DayOfMonth(), day.value);
    };
    const Capture* firstOrdinal = ordinals.captures.empty() ? nullptr : &ordinals.captures.front();
    // With one ordinal in the text, first and last point to the same capture, and the comparison
    // in dayOf sorts out whose it is. In "3 to 7th" the "3" differs from "7th" and goes to the
    // map, while "7th" goes to the number parser.
    const Capture* lastOrdinal = ordinals.captures.empty() ? nullptr : &ordinals.captures.back();
    const auto beginDay = dayOf(days.captures.front(), firstOrdinal);
    const auto endDay = dayOf(days.captures[1], lastOrdinal);
    if (!beginDay || !endDay) {
        return {};
    }
    int year = parts_.dateExtractor.getYearFromText(*m);
    bool noYear = false;
    if (year == DateTimeConstants::UnsetValue) {
        year = reference.date().year();
        noYear = true;
    }
    int month = reference.date().month();
    if (m->getGroup(u"month"_qs).success()) {
        const auto named = mapped(EnglishDateTimeMaps::MonthOfYear(), m->groupValue(u"month"_qs));
        if (!named) {
            return {};
        }
        month = *named;
    } else {
        const QString relmonth = trimmed(m->groupValue(u"relmonth"_qs));
        const int swift = GetSwiftDayOrMonth(relmonth);
        if (swift == -1) {
            month = month == 1 ? 12 : month - 1;
            // Reads the month after it was changed: in this branch 12 can only have come from
            // January. The "next" branch below relies on the same idea with 1, which can only have
            // come from December.
            year = month == 12 ? year - 1 : year;
        } else if (swift == 1) {
            month = month == 12 ? 1 : month + 1;
            year = month == 1 ? year + 1 : year;
        }
        // "This month" and "next month" settle the year through the reference, so the year is
        // treated as known and written to the timex.
        if (relmonth.startsWith(u"this") || relmonth.startsWith(u"next")) {
            noYear = false;
        }
    }
    // A year that the text did not settle is passed on as -1 instead of the reference's year, so
    // the timex does not state a year nobody wrote.
    const int timexYear = noYear ? -1 : year;
    Result r;
    // The length is the plain difference of the two day numbers, so the end day is not counted: 5
    // to 7 gives P2D.
    r.timex = u'(' + DateTimeFormatUtil::luisDateFromComponents(timexYear, month, *beginDay) + u',' +
              DateTimeFormatUtil::luisDateFromComponents(timexYear, month, *endDay) + u",P"_qs +
              QString::number(*endDay - *beginDay) + u"D)"_qs;
    // Each call yields a pair with the future date first and the past date second. The two ends
    // are then regrouped into one range per reading.
    const auto begin = DateContext::GenerateDates(noYear, reference, year, month, *beginDay);
    const auto end = DateContext::GenerateDates(noYear, reference, year, month, *endDay);
    r.futureValue = DateTimeRange{begin.first, end.first};
    r.pastValue = DateTimeRange{begin.second, end.second};
    r.success = true;
    return r;
}

// Reads a single named period: a month, week, weekend, fortnight or year, possibly with an early,
// mid or late part or a relative word. The variable t holds the words that the later tests look
// at. Weeks, weekends and years return from their own branch, while months run on to the shared
// code at the bottom.
Result BaseDatePeriodParser::ParseOneWordPeriod(const QString& text, const QDateTime& reference) const {
    const int y = reference.date().year();
    const int m = reference.date().month();
    QString t = trimmed(text);
    Result r;
    bool referencePeriod = false;
    auto match = RegExpComposer::matchExact(datePattern<u"OneWordPeriodRegex">(), t);
    if (!match) {
        match = RegExpComposer::matchExact(datePattern<u"LaterEarlyPeriodRegex">(), t);
    }
    if (!match) {
        match = RegExpComposer::matchExact(datePattern<u"ReferenceDatePeriodRegex">(), t);
        if (match) {
            // Texts that reach this third pattern get timexes made of X marks further down, since
            // the words do not say which period is meant. The dates are still worked out from the
            // reference.
            r.mod = u"ref_undef"_qs;
            referencePeriod = true;
        }
    }
    if (!match) {
        return {};
    }
    bool early = false;
    bool mid = false;
    bool late = false;
    if (match->getGroup(u"EarlyPrefix"_qs).success()) {
        // From here on t is just the period without its prefix, so the tests for week, month or
        // year and the search for a relative word do not see "early" or "late".
        t = match->groupValue(u"suffix"_qs);
        r.mod = u"start"_qs;
        early = true;
    } else if (match->getGroup(u"LatePrefix"_qs).success()) {
        t = match->groupValue(u"suffix"_qs);
        r.mod = u"end"_qs;
        late = true;
    } else if (match->getGroup(u"MidPrefix"_qs).success()) {
        t = match->groupValue(u"suffix"_qs);
        r.mod = u"mid"_qs;
        mid = true;
    }
    const bool hasMonth = match->getGroup(u"month"_qs).success();
    // For a month name the answer "no relative word" has to survive, because it leads to two
    // possible years. For the other periods it simply means the present one. The value is worked
    // out again below, once t is final.
    int swift = hasMonth ? GetSwiftYear(t) : GetSwiftDayOrMonth(t);
    if (datePatternFound(u"UnspecificEndOfRangeRegex", match->value)) {
        r.mod = u"end"_qs;
        // Goes back to the whole match in place of a suffix, as the end-of-range wording itself
        // tells IsYearOnly and its siblings which unit is meant.
        t = match->value;
        late = true;
    }
    bool earlier = false;
    bool later = false;
    if (match->getGroup(u"RelEarly"_qs).success()) {
        earlier = true;
        // For the current period the mod is dropped, since the range will be cut at the reference
        // itself instead of at a fixed part. For other periods the mod stays.
        if (swift == 0) r.mod.clear();
    } else if (match->getGroup(u"RelLate"_qs).success()) {
        later = true;
        if (swift == 0) r.mod.clear();
    }
    // Ends at the reference with its time of day and does not pass through exclusiveEnd, because
    // the range stops at this moment and not at a day's end.
    if (t == u"year to date") {
        r.timex = DateTimeFormatUtil::pad4(y);
        r.futureValue = r.pastValue = DateTimeRange{createSafeDate(y, 1, 1), reference};
        r.success = true;
        return r;
    }
    if (t == u"month to date") {
        r.timex = DateTimeFormatUtil::pad4(y) + u'-' + DateTimeFormatUtil::pad2(m);
        r.futureValue = r.pastValue = DateTimeRange{createSafeDate(y, m, 1), reference};
        r.success = true;
        return r;
    }
    // Stores one point and the mod "before", so parseDateTime writes an endDate and no startDate.
    if (match->getGroup(u"toDate"_qs).success()) {
        r.timex = u"PRESENT_REF"_qs;
        r.futureValue = r.pastValue = reference;
        r.mod = u"before"_qs;
        r.success = true;
        return r;
    }
    int month = m;
    int futureYear = y;
    int pastYear = y;
    if (hasMonth) {
        swift = GetSwiftYear(t);
        const auto named = mapped(EnglishDateTimeMaps::MonthOfYear(), match->groupValue(u"month"_qs));
        if (!named) {
            return {};
        }
        month = *named;
        // A relative word settles the year, so "next march" with a reference in 2024 is 2025-03 in
        // both readings. The limit of -1 shuts out the -10 that stands for no such word.
        if (swift >= -1) {
            r.timex = DateTimeFormatUtil::pad4(y + swift) + u'-' + DateTimeFormatUtil::pad2(month);
            futureYear = pastYear = y + swift;
        } else {
            r.timex = u"XXXX-"_qs + DateTimeFormatUtil::pad2(month);
            // The reference's own month counts as future. In April 2024, march gives 2025 and
            // 2024, whereas april gives 2024 and 2023.
            futureYear = month < m ? y + 1 : y;
            pastYear = month >= m ? y - 1 : y;
        }
    } else {
        swift = GetSwiftDayOrMonth(t);
        const bool business = match->getGroup(u"business"_qs).success();
        const bool fortnight = IsFortnight(t);
        if (business || IsWeekOnly(t) || fortnight) {
            const qint64 beginShift = fortnight ? 14 * swift : 7 * swift;
            // A fortnight moves in steps of 14 days and its end lies a week further on. With an
            // offset of 1 it begins 14 days after this Monday and ends 21 days after this Sunday,
            // which makes 14 days in all.
            const qint64 endShift = fortnight ? 14 * swift + 7 : 7 * swift;
            const QDateTime monday = AddDays(dateOf(This(reference, kMonday)), beginShift);
            QDateTime begin = monday;
            // A business week stops on Friday, the others on Sunday. The parts below are Monday to
            // Wednesday for early, Tuesday to Friday for mid and Thursday to the usual end for
            // late, so mid and late overlap.
            QDateTime end = exclusiveEnd(AddDays(dateOf(This(reference, business ? kFriday : kSunday)), endShift));
            if (early) {
                end = exclusiveEnd(AddDays(dateOf(This(reference, kWednesday)), endShift));
            } else if (mid) {
                begin = AddDays(dateOf(This(reference, kTuesday)), beginShift);
                end = exclusiveEnd(AddDays(dateOf(This(reference, kFriday)), endShift));
            } else if (late) {
                begin = AddDays(dateOf(This(reference, kThursday)), beginShift);
            }
            // "Earlier" and "later" cut the current period at the reference, and just when that
            // shortens it. A bound that already lies on the right side of the reference is kept.
            if (earlier && swift == 0 && end > reference) {
                end = reference;
            } else if (later && swift == 0 && begin < reference) {
                begin = reference;
            }
            if (fortnight) {
                r.timex = TimexUtility::GenerateDatePeriodTimex(begin, end, DatePeriodTimexType::ByFortnight);
            } else {
                // Built from the week's Monday and not from begin, so the timex names the whole
                // week even if the range was narrowed to a part of it.
                r.timex = referencePeriod ? u"XXXX-WXX"_qs : TimexUtility::generateWeekTimex(monday);
            }
            if (late && swift != 0) {
                r.mod = u"end"_qs;
            }
            r.futureValue = r.pastValue = DateTimeRange{begin, end};
            r.success = true;
            return r;
        }
        if (IsWeekend(t)) {
            // A weekend is the Saturday and Sunday of the reference's week, moved by whole weeks.
            const QDateTime begin = AddDays(dateOf(This(reference, kSaturday)), 7 * swift);
            const QDateTime end = exclusiveEnd(AddDays(dateOf(This(reference, kSunday)), 7 * swift));
            r.timex = referencePeriod ? u"XXXX-WXX-WE"_qs : TimexUtility::GenerateWeekendTimex(begin);
            r.futureValue = r.pastValue = DateTimeRange{begin, end};
            r.success = true;
            return r;
        }
        if (IsMonthOnly(t)) {
            // Does not return here: it settles month and year and leaves the range to monthRange
            // below. Taking both from the moved date carries the year over, so "next month" in
            // December lands in January of the next year.
            const QDateTime d = AddMonths(reference, swift);
            r.timex = referencePeriod ? u"XXXX-XX"_qs : TimexUtility::GenerateMonthTimex(d);
            month = d.date().month();
            futureYear = pastYear = d.date().year();
        } else if (IsYearOnly(t)) {
            QDateTime d = AddYears(reference, swift);
            const int year = d.date().year();
            const NlpMatchGroup special = match->getGroup(u"special"_qs);
            // A fiscal or school year has no calendar dates here, so the case succeeds with a
            // timex alone. ParseComplexDatePeriod refuses such a result as an end for that reason.
            if (special.success()) {
                const QString word = special.value.toLower();
                const QString prefix = word == u"fiscal" || word == u"fy" ? u"FY"_qs : u"SY"_qs;
                // GetSwiftYear is asked again because swift has already turned "no relative word"
                // into 0. Without such a word the minimum date goes to the formatter, so that the
                // current year is not claimed.
                if (GetSwiftYear(t) < -1) {
                    d = DateUtil::minValue();
                }
                r.timex = TimexUtility::GenerateYearTimex(d, prefix);
                r.success = true;
                return r;
            }
            QDateTime begin = createSafeDate(year, 1, 1);
            QDateTime end = exclusiveEnd(createSafeDate(year, 12, 31));
            // Relative years are cut in halves: early is January to June, late is July to
            // December, and mid runs from April to September across both.
            if (early) {
                end = exclusiveEnd(createSafeDate(year, 6, 30));
            } else if (mid) {
                begin = createSafeDate(year, 4, 1);
                end = exclusiveEnd(createSafeDate(year, 9, 30));
            } else if (late) {
                begin = createSafeDate(year, 7, 1);
            }
            if (earlier && swift == 0 && end > reference) {
                end = reference;
            } else if (later && swift == 0 && begin < reference) {
                begin = reference;
            }
            r.timex = referencePeriod ? u"XXXX"_qs : TimexUtility::GenerateYearTimex(d);
            r.futureValue = r.pastValue = DateTimeRange{begin, end};
            r.success = true;
            return r;
        } else if (match->getGroup(u"FourDigitYear"_qs).success()) {
            // Reached when t names no week, weekend, month or year, which leaves a year written in
            // digits.
            const int year = match->groupValue(u"FourDigitYear"_qs).toInt();
            QDateTime begin = createSafeDate(year, 1, 1);
            QDateTime end = exclusiveEnd(createSafeDate(year, 12, 31));
            // Years in digits are cut in thirds and not in halves as above: January to April, May
            // to August, September to December.
            if (early) {
                end = exclusiveEnd(createSafeDate(year, 4, 30));
            } else if (mid) {
                begin = createSafeDate(year, 5, 1);
                end = exclusiveEnd(createSafeDate(year, 8, 31));
            } else if (late) {
                begin = createSafeDate(year, 9, 1);
            }
            r.timex = referencePeriod ? u"XXXX"_qs : TimexUtility::GenerateYearTimex(begin);
            r.futureValue = r.pastValue = DateTimeRange{begin, end};
            r.success = true;
            return r;
        }
    }
    // Takes the year as an argument because the two readings may need different ones, but reads
    // month from outside, so it must run after the branches above have settled it. Early is day 1
    // to 15, mid is 10 to 20 and late starts on the 16th.
    auto monthRange = [&](int year) {
        QDateTime begin = createSafeDate(year, month, 1);
        QDateTime end = exclusiveEnd(createSafeDate(year, month, DateUtil::daysInMonth(year, month)));
        if (early) {
            end = exclusiveEnd(createSafeDate(year, month, 15));
        } else if (mid) {
            begin = createSafeDate(year, month, 10);
            end = exclusiveEnd(createSafeDate(year, month, 20));
        } else if (late) {
            begin = createSafeDate(year, month, 16);
        }
        return DateTimeRange{begin, end};
    };
    DateTimeRange future = monthRange(futureYear);
    DateTimeRange past = monthRange(pastYear);
    // Equal bounds mean that the year is settled. Then the cut at the reference applies, and only
    // if the period is not yet over. A bare month name has two different years and is left whole.
    if (earlier && future.second == past.second) {
        if (future.second > reference) {
            future.second = past.second = reference;
        }
    } else if (later && future.first == past.first) {
        if (future.first < reference) {
            future.first = past.first = reference;
        }
    }
    r.futureValue = future;
    r.pastValue = past;
    r.success = true;
    return r;
}

// Reads a range from two dates found in the text, or from one date and a now word. The cases
// differ in how first and second are filled; the ordering of bounds and the timex at the end are
// common to both.
Result BaseDatePeriodParser::MergeTwoTimePoints(const QString& text, const QDateTime& reference) const {
    ExtractResults ers = parts_.dateExtractor.extractDateTime(text, reference);
    DateTimeParseResult first;
    DateTimeParseResult second;
    if (ers.size() < 2) {
        // Some dates are found only behind a preposition, so the search is repeated with "on " in
        // front. Its three characters are then taken off the starts, which makes them fit the
        // given text again.
        ExtractResults prefixed = parts_.dateExtractor.extractDateTime(u"on "_qs + text, reference);
        if (prefixed.size() >= 2) {
            ers = prefixed;
            for (size_t i = 0; i < 2; ++i) {
                ers[i].start -= 3;
            }
        } else {
            const DateTimeParseResult nowResult = ParseNowAsDate(text, reference);
            // A now word inside the date ("2 weeks from now") is not a second point.
            if (!nowResult.value || ers.empty() || nowResult.isOverlap(ers[0])) {
                return {};
            }
            DateTimeParseResult pr = parts_.dateParser.parseDateTime(ers[0], reference);
            if (!pr.value) {
                return {};
            }
            // The point that stands first in the text becomes the begin. Both now have values, so
            // the block for two extracted dates below is skipped.
            first = pr.start < nowResult.start ? pr : nowResult;
            second = pr.start < nowResult.start ? nowResult : pr;
        }
    }
    if (!first.value) {
        if (ers.size() < 2) {
            return {};
        }
        // In "next monday to friday" the word "next" is meant for both days, so it is copied to
        // the second unless that has one of its own. Otherwise friday would be read without regard
        // to next week.
        if (auto next = RegExpComposer::firstMatch(datePattern<u"NextPrefixRegex">(), ers[0].text);
            next && !datePattern<u"NextPrefixRegex">().hasMatch(ers[1].text)) {
            ers[1].text = next->value + u' ' + ers[1].text;
        }
        if (const QString week = weekOfWeekDayRange(text); !week.isEmpty()) {
            for (size_t i = 0; i < 2; ++i) {
                // A date that already contains the week words keeps its text, so they are not
                // doubled.
                if (!ers[i].text.contains(week)) {
                    ers[i].text = week + u' ' + ers[i].text;
                }
            }
        }
        // Worked out after the words above were added, since GetYearContext looks for relative
        // words in these two texts.
        const DateContext context = GetYearContext(ers[0].text, ers[1].text, text);
        first = parts_.dateParser.parseDateTime(ers[0], reference);
        second = parts_.dateParser.parseDateTime(ers[1], reference);
        if (!first.value || !second.value) {
            return {};
        }
        // 29 February exists in leap years alone, so its reading may lie years away from the other
        // end's. With no shared year to settle the matter, the two ends are brought into line
        // first.
        if (context.year == DateTimeConstants::UnsetValue &&
            (DateContext::IsFeb29thDate(first.value->futureDate()) || DateContext::IsFeb29thDate(second.value->futureDate()))) {
            context.SyncYear(first, second);
        }
        for (DateTimeParseResult* pr : {&first, &second}) {
            if (!datePatternFound(u"SpecialDayRegex", pr->text)) {
                context.ProcessDateEntityParsingResult(*pr);
            }
        }
    }
    QDateTime futureBegin = first.value->futureDate();
    const QDateTime futureEnd = second.value->futureDate();
    const QDateTime pastBegin = first.value->pastDate();
    QDateTime pastEnd = second.value->pastDate();
    // If the begin reads as 2025 or 2024 and the end as 2024 or 2023, the future begin drops to
    // 2024 and the past end rises to 2024. Both readings then describe the same range, the one
    // that surrounds the reference.
    if (futureBegin > futureEnd) {
        futureBegin = pastBegin;
    }
    if (pastEnd < pastBegin) {
        pastEnd = futureEnd;
    }
    Result r;
    // The day count depends on the dates passed in, while the two ends keep the timex they were
    // written with. The same words can therefore give different lengths for different years.
    auto timexOf = [&](const QDateTime& b, const QDateTime& e) {
        return u'(' + first.timexStr + u',' + second.timexStr + u",P"_qs + QString::number(b.daysTo(e)) + u"D)"_qs;
    };
    r.timex = timexOf(futureBegin, futureEnd);
    // With the year left open, a range across the end of February has no fixed length: 28 February
    // to 1 March is 2 days in 2024 but 1 day in 2023. The future and the past form are then both
    // kept in one timex.
    if (first.timexStr.startsWith(u"XXXX") && futureBegin <= createSafeDate(futureBegin.date().year(), 2, 28) &&
        futureEnd >= createSafeDate(futureBegin.date().year(), 3, 1)) {
        r.comment = u"doubleTimex"_qs;
        r.timex = TimexUtility::MergeTimexAlternatives(r.timex, timexOf(pastBegin, pastEnd));
    }
    r.subDateTimeEntities = {first, second};
    r.futureValue = DateTimeRange{futureBegin, futureEnd};
    r.pastValue = DateTimeRange{pastBegin, pastEnd};
    r.success = true;
    return r;
}

// Reads a duration with words around it that anchor it, such as "next 3 days", "past 2 weeks" or
// "rest of the month". begin and end both start at the reference and are moved by the words found;
// if nothing moves them, the case fails.
Result BaseDatePeriodParser::ParseDuration(const QString& text, const QDateTime& reference) const {
    QDateTime begin = reference;
    QDateTime end = reference;
    QString timexPart;
    std::vector<DateTimeParseResult> subs;
    std::vector<QDateTime> dateList;
    const ExtractResults durations = parts_.durationExtractor.extractDateTime(text, reference);
    if (!durations.empty()) {
        DateTimeParseResult pr = parts_.durationParser.parseDateTime(durations.front(), reference);
        QString before = trimmed(QStringView(text).left(pr.start));
        const QString after = trimmed(QStringView(text).mid(pr.start + pr.length));
        // "3 past weeks": the number stands before the prefix word.
        const ExtractResults numbers = CardinalExtractor::getInstance().extract(before);
        // Applies if the number stands before the prefix and the duration has none of its own. "3
        // past weeks" is read again as "3 weeks", and the words in front shrink to "past" so that
        // the prefix tests below can match them.
        if (!numbers.empty() && CardinalExtractor::getInstance().extract(durations.front().text).empty()) {
            const ExtractResults counted = parts_.durationExtractor.extractDateTime(
                numbers.front().text + u' ' + durations.front().text, reference);
            if (!counted.empty()) {
                pr = parts_.durationParser.parseDateTime(counted.front(), reference);
                before = trimmed(QStringView(before).mid(numbers.front().start + numbers.front().length));
            }
        }
        if (pr.value) {
            QString d = pr.value->timex;
            if (d.isEmpty()) {
                return {};
            }
            ModAndDateResult mad{reference, reference, {}, {}};
            bool matched = false;
            // Moves only the begin. The end stays at the reference, so "past 3 days" runs up to
            // now.
            if (datePatternFound(u"PreviousPrefixRegex", before) || datePatternFound(u"PreviousPrefixRegex", after)) {
                mad = ModAndDateResult::GetModAndDate(reference, reference, d, false);
                begin = mad.BeginDate;
            }
            if (NlpRegExp::matchExact(datePattern<u"WithinNextPrefixRegex">(), before, true) &&
                DurationParsingUtil::isDateDuration(d) && after.isEmpty()) {
                mad = ModAndDateResult::GetModAndDate(reference, reference, d, true);
                // The same window as for a plain "next", moved one day earlier at both ends. It is
                // limited to durations counted in dates with nothing written after them.
                begin = AddDays(mad.BeginDate, -1);
                end = AddDays(mad.EndDate, -1);
                matched = true;
            }
            if (NlpRegExp::matchExact(datePattern<u"NextPrefixRegex">(), before, true)) {
                mad = ModAndDateResult::GetModAndDate(end, reference, d, true);
                begin = mad.BeginDate;
                end = mad.EndDate;
                matched = true;
            }
            if (datePatternFound(u"FutureSuffixRegex", after)) {
                mad = ModAndDateResult::GetModAndDate(end, reference, d, true);
                begin = mad.BeginDate;
                end = mad.EndDate;
            }
            // "in 3 days" is the third day from the reference.
            if (!matched && NlpRegExp::matchEnd(datePattern<u"InConnectorRegex">(), before) &&
                !DurationParsingUtil::isMultipleDuration(d)) {
                mad = ModAndDateResult::GetModAndDate(end, reference, d, true);
                // Keeps the unit and sets the count to one: P3D becomes P1D and P2W becomes P1W.
                // The period is thus the last single unit before the computed end, and the
                // sub-entity's timex is changed along with it. A duration of several units has no
                // single last unit, hence the test above.
                d = u"P1"_qs + d.back();
                pr.value->timex = d;
                begin = DurationParsingUtil::shiftDateTime(d, mad.EndDate, false);
                end = mad.EndDate;
            }
            // May replace both bounds for phrases such as "first 3 weeks of 2024". It returns
            // false when the year in such a phrase cannot be settled, and then the whole case
            // fails.
            if (!firstOrLastOfYear(before, after, d, reference, begin, end)) {
                return {};
            }
            if (!mad.Mod.isEmpty()) {
                pr.value->mod = mad.Mod;
            }
            subs.push_back(pr);
            timexPart = d;
            dateList = std::move(mad.DateList);
        }
    }
    // Reads begin, end and timexPart at the moment of the call, so it must be called after their
    // last change.
    auto finish = [&] {
        Result r = rangeResolution(u'(' + DateTimeFormatUtil::luisDateFromDateTime(begin) + u',' +
                                   DateTimeFormatUtil::luisDateFromDateTime(end) + u',' + timexPart + u')',
                               begin, end);
        r.subDateTimeEntities = subs;
        r.list = dateList;
        return r;
    };
    // Stands outside the block above, so it also works when no duration was extracted. It replaces
    // the end and the length whatever was found before.
    if (auto rest = RegExpComposer::firstMatch(datePattern<u"RestOfDateRegex">(), text)) {
        // The rest of a unit ends on its last day, today included.
        const QString unit = EnglishDateTimeMaps::UnitMap().get(rest->groupValue(u"duration"_qs)).value_or(QString());
        QDateTime last;
        if (unit == u"W") {
            const int w = DateTimeExtensions::weekday(begin);
            // With weekday 3, a Wednesday, this is four days on, the Sunday of the same week.
            last = AddDays(begin, 7 - w);
        } else if (unit == u"MON") {
            last = createSafeDate(begin.date().year(), begin.date().month(), DateUtil::daysInMonth(begin.date().year(), begin.date().month()));
        } else if (unit == u"Y") {
            last = createSafeDate(begin.date().year(), 12, 31);
        }
        // A unit other than week, month or year leaves the date invalid, and the text then goes
        // through the general checks below.
        if (last.isValid()) {
            // The extra day counts today itself. On 28 June the rest of the month is the 28th,
            // 29th and 30th: 2 + 1 gives P3D.
            const qint64 days = begin.date().daysTo(last.date()) + 1;
            timexPart = u'P' + QString::number(days) + u'D';
            // The end takes over the begin's time of day, so the range still covers whole
            // multiples of a day.
            end = exclusiveEnd(createSafeDate(last.date().year(), last.date().month(), last.date().day(),
                                              begin.time().hour(), begin.time().minute(), begin.time().second()));
            return finish();
        }
    }
    // No duration, or none of the words that place it in time. A bare "3 days" is a length and not
    // a range, so it is left to the next case.
    if (subs.empty() || begin == end) {
        return {};
    }
    // The end computed so far is the day after the range. The branch for the rest of a unit does
    // not come here, having gone through exclusiveEnd already.
    if (inclusiveEndPeriod_) {
        end = AddDays(end, -1);
    }
    return finish();
}

// Places a duration at the start or the end of a year. It returns true both when it has set the
// bounds and when the phrase is absent, in which case they stay untouched; false means an unknown
// year.
bool BaseDatePeriodParser::firstOrLastOfYear(const QString& before, const QString& after, const QString& duration,
                                             const QDateTime& reference, QDateTime& begin, QDateTime& end) const {
    const auto firstLast = RegExpComposer::firstMatch(datePattern<u"FirstLastRegex">(), before);
    const auto ofYear = firstLast ? RegExpComposer::firstMatch(datePattern<u"OfYearRegex">(), after) : std::nullopt;
    if (!ofYear) {
        return true;
    }
    int year = parts_.dateExtractor.getYearFromText(*ofYear);
    if (year == DateTimeConstants::UnsetValue) {
        const int swift = GetSwiftYear(ofYear->groupValue(u"order"_qs));
        if (swift < -1) {
            return false;
        }
        year = reference.date().year() + swift;
    }
    // Weeks count ISO weeks of the year.
    if (duration.endsWith(u'W')) {
        // For 2024 the first Thursday is 4 January and the last 26 December, so the year's weeks
        // run from Monday 1 January up to Monday 30 December, the end not included. "Last 2 weeks
        // of 2024" then begins on 16 December.
        begin = mondayOf(firstThursday(year));
        end = AddDays(mondayOf(lastThursday(year)), 7);
    } else {
        begin = createSafeDate(year, 1, 1);
        end = createSafeDate(year + 1, 1, 1);
    }
    // One edge of the year stays fixed and the other bound is measured from it: forward from the
    // start for "first", back from the exclusive end for "last".
    if (firstLast->getGroup(u"first"_qs).success()) {
        end = DurationParsingUtil::shiftDateTime(duration, begin, true);
    } else {
        begin = DurationParsingUtil::shiftDateTime(duration, end, false);
    }
    return true;
}

// Returns two flags, the first for "within" or "less than" and the second for "more than". It
// serves dates counted from today or now.
std::pair<bool, bool> BaseDatePeriodParser::MatchWithinNextPrefix(const QString& text, bool isAgo) {
    bool within = false;
    if (auto m = RegExpComposer::firstMatch(datePattern<u"WithinNextPrefixRegex">(), text)) {
        // "next" looks forward and "ago" looks back, so the two together do not count as a within
        // phrase.
        within = !(m->getGroup(u"next"_qs).success() && isAgo);
    }
    within = within || datePatternFound(u"LessThanRegex", text);
    return {within, datePatternFound(u"MoreThanRegex", text)};
}

// Reads a limit set before a counted date, such as "within 3 days from now" or "more than 2 weeks
// ago". The first gives a range between the anchor and the date, the second an open range with the
// date as its one bound.
Result BaseDatePeriodParser::ParseDatePointWithAgoAndLater(const QString& text, const QDateTime& reference) const {
    const ExtractResults dates = parts_.dateExtractor.extractDateTime(text, reference);
    if (dates.empty()) {
        return {};
    }
    const ExtractResult& er = dates.front();
    const QString before = trimmed(QStringView(text).left(er.start));
    const bool ago = datePatternFound(u"AgoRegex", er.text);
    const bool later = datePatternFound(u"LaterRegex", er.text);
    // With nothing in front, the text is a plain counted date and no period.
    if (before.isEmpty() || (!ago && !later)) {
        return {};
    }
    const auto [within, more] = datePatternFound(u"TodayNowRegex", er.text)
                                    ? MatchWithinNextPrefix(before, ago)
                                    : std::pair{datePatternFound(u"LessThanRegex", before), datePatternFound(u"MoreThanRegex", before)};
    const DateTimeParseResult pr = parts_.dateParser.parseDateTime(er, reference);
    const ExtractResults durations = parts_.durationExtractor.extractDateTime(er.text, reference);
    if (!pr.value || durations.empty()) {
        return {};  // a date or duration without a value fails the case
    }
    const DateTimeParseResult duration = parts_.durationParser.parseDateTime(durations.front(), reference);
    // The arithmetic below needs the length as a number of seconds. Any other kind of value fails
    // the case instead of making std::get throw.
    if (!duration.value || !std::holds_alternative<double>(duration.value->pastValue)) {
        return {};
    }
    const auto seconds = static_cast<qint64>(std::get<double>(duration.value->pastValue));
    if (within) {
        // The duration is counted back from a later date and forward from an earlier one, so both
        // ranges lie between the anchor and the date. For 2 days from now, 172800 seconds are
        // taken off and the range begins at the anchor.
        const QDateTime begin = later ? pr.value->futureDate().addSecs(-seconds) : pr.value->pastDate();
        const QDateTime end = later ? pr.value->futureDate() : begin.addSecs(seconds);
        // Very long durations can push a date beyond what QDateTime can hold.
        if (!begin.isValid() || !end.isValid()) {
            return {};
        }
        return rangeResolution(u'(' + DateTimeFormatUtil::luisDateFromDateTime(begin) + u',' +
                               DateTimeFormatUtil::luisDateFromDateTime(end) + u',' + duration.value->timex + u')',
                           begin, end);
    }
    if (!more) {
        return {};
    }
    Result r;
    // "More than 2 weeks ago" lies before the computed date and "more than 2 weeks from now" after
    // it. The mod makes parseDateTime write that one bound.
    r.mod = later ? u"after"_qs : u"before"_qs;
    r.timex = pr.timexStr;
    r.futureValue = pr.value->futureValue;
    r.pastValue = pr.value->pastValue;
    r.success = true;
    return r;
}

// Reads one year or a span of two. The reference is not needed, since relative years belong to
// other cases.
Result BaseDatePeriodParser::ParseYear(const QString& text, const QDateTime&) const {
    const auto period = RegExpComposer::firstMatch(datePattern<u"YearPeriodRegex">(), text);
    const bool monthYear = datePatternFound(u"MonthWithYear", text);
    QDateTime begin;
    QDateTime end;
    Result r;
    // A month with a year can look like a year period too, so finding one sends the text to the
    // strict single-year patterns.
    if (!period || monthYear) {
        int year = DateTimeConstants::UnsetValue;
        if (auto m = RegExpComposer::matchExact(datePattern<u"YearRegex">(), text)) {
            year = parts_.dateExtractor.getYearFromText(*m);
            if (!validYear(year)) {
                return {};
            }
        } else if (auto p = RegExpComposer::matchExact(datePattern<u"YearPlusNumberRegex">(), text)) {
            year = parts_.dateExtractor.getYearFromText(*p);
            const NlpMatchGroup special = p->getGroup(u"special"_qs);
            // A special year keeps its prefix in the timex and gets no dates, as its start is not
            // known here.
            if (special.success()) {
                const QString word = special.value.toLower();
                const QString prefix = word == u"fiscal" || word == u"fy" ? u"FY"_qs : u"SY"_qs;
                r.timex = TimexUtility::GenerateYearTimexFromYear(year, prefix);
                r.success = true;
                return r;
            }
            if (year == DateTimeConstants::UnsetValue) {
                return {};
            }
        } else {
            return {};
        }
        begin = createSafeDate(year, 1, 1);
        end = exclusiveEnd(createSafeDate(year, 12, 31));
        return rangeResolution(DateTimeFormatUtil::luisDateFromYear(year), begin, end);
    }
    const auto years = RegExpComposer::getMatchesSimple(datePattern<u"YearRegex">(), text);
    // Anything but exactly two years leaves it open which ones bound the span.
    if (years.size() != 2) {
        return {};
    }
    const int first = parts_.dateExtractor.getYearFromText(years[0]);
    const int second = parts_.dateExtractor.getYearFromText(years[1]);
    if (!validYear(first) || !validYear(second)) {
        return {};
    }
    begin = createSafeDate(first, 1, 1);
    // The second year marks the end and is not itself included: 2010 to 2014 stops on 1 January
    // 2014, or on 31 December 2013 with inclusive ends.
    end = createSafeDate(second, 1, 1);
    if (inclusiveEndPeriod_) {
        end = AddDays(end, -1);
    }
    return rangeResolution(TimexUtility::GenerateDatePeriodTimex(begin, end, DatePeriodTimexType::ByYear), begin, end);
}

// Reads a numbered or last week of a month. The month is either named, with or without a year, or
// relative to the reference.
Result BaseDatePeriodParser::ParseWeekOfMonth(const QString& text, const QDateTime& reference) const {
    auto m = RegExpComposer::matchExact(datePattern<u"WeekOfMonthRegex">(), text);
    if (!m) {
        return {};
    }
    int month = 0;
    int year = 0;
    bool noYear = false;
    if (m->getGroup(u"month"_qs).success()) {
        const auto named = mapped(EnglishDateTimeMaps::MonthOfYear(), m->groupValue(u"month"_qs));
        if (!named) {
            return {};
        }
        month = *named;
        year = parts_.dateExtractor.getYearFromText(*m);
        if (year == DateTimeConstants::UnsetValue) {
            year = reference.date().year();
            noYear = true;
        }
    } else {
        const QString relmonth = m->groupValue(u"relmonth"_qs);
        // If no relative month was captured, the whole text is searched for the relative word.
        // Without one it is the reference's own month.
        const QDateTime d = AddMonths(reference, GetSwiftDayOrMonth(relmonth.isEmpty() ? text : relmonth));
        month = d.date().month();
        year = d.date().year();
    }
    const QString cardinal = m->groupValue(u"cardinal"_qs);
    const bool last = cardinal == u"last";
    // The 5 goes only into the timex. The dates of a last week come from the month's last
    // Thursday, so they hold for months with four Thursdays too.
    const std::optional<int> n = last ? std::optional<int>(5) : mapped(EnglishDateTimeMaps::CardinalMap(), cardinal);
    if (!n) {
        return {};
    }
    auto mondayIn = [&](int y) {
        // Weeks are counted from the one with the month's first Thursday. In March 2024 that week
        // starts on Monday the 4th, so the second week starts on the 11th.
        return last ? mondayOf(lastThursday(y, month)) : AddDays(mondayOf(firstThursday(y, month)), 7 * (*n - 1));
    };
    const QDateTime monday = mondayIn(year);
    // With no year written, a week whose Monday has passed is moved to next year for the future
    // reading, and one still to come is moved to last year for the past reading. The Monday is
    // computed anew for that year, as a shift by whole years would miss it.
    const QDateTime future = noYear && monday < reference ? mondayIn(year + 1) : monday;
    const QDateTime past = noYear && !(reference > monday) ? mondayIn(year - 1) : monday;
    Result r;
    r.timex = TimexUtility::GenerateWeekOfMonthTimex(noYear ? DateTimeConstants::UnsetValue : year, month, *n);
    r.futureValue = DateTimeRange{future, weekEnd(future)};
    r.pastValue = DateTimeRange{past, weekEnd(past)};
    r.success = true;
    return r;
}

Result BaseDatePeriodParser::ParseWeekOfYear(const QString& text, const QDateTime& reference) const {
    auto m = RegExpComposer::matchExact(datePattern<u"WeekOfYearRegex">(), text);
    if (!m) {
        return {};
    }
    int year = parts_.dateExtractor.getYearFromText(*m);
    if (year == DateTimeConstants::UnsetValue) {
        // Without a year or an order word the case fails, as there would be no year to count the
        // weeks in.
        const int swift = GetSwiftYear(m->groupValue(u"order"_qs));
        if (swift < -1) {
            return {};
        }
        year = reference.date().year() + swift;
    }
    const QString cardinal = m->groupValue(u"cardinal"_qs);
    QDateTime begin;
    QString timex;
    if (cardinal == u"last") {
        begin = mondayOf(lastThursday(year));
        timex = TimexUtility::generateWeekTimex(begin);
    } else {
        const auto n = mapped(EnglishDateTimeMaps::CardinalMap(), cardinal);
        if (!n) {
            return {};
        }
        // In 2021 the first of January is a Friday, so the week that holds it belongs to 2020. The
        // first week of 2021 starts on Monday 4 January and the following ones are counted from
        // there.
        begin = AddDays(mondayOf(firstThursday(year)), 7 * (*n - 1));
        timex = TimexUtility::GenerateWeekOfYearTimex(year, *n);
    }
    return rangeResolution(timex, begin, weekEnd(begin));
}

Result BaseDatePeriodParser::ParseWhichWeek(const QString& text, const QDateTime& reference) const {
    auto m = RegExpComposer::matchExact(datePattern<u"WhichWeekRegex">(), text);
    if (!m) {
        return {};
    }
    // toInt gives 0 for text that is no number, and week 0 does not exist, so both fail here.
    const int n = m->groupValue(u"number"_qs).toInt();
    if (n == 0) {
        return {};
    }
    int year = parts_.dateExtractor.getYearFromText(*m);
    if (year == DateTimeConstants::UnsetValue) {
        const int swift = GetSwiftYear(m->groupValue(u"order"_qs));
        // Unlike ParseWeekOfYear, this takes the reference's year when no year or order word is
        // given, so a bare "week 10" is accepted.
        year = reference.date().year() + (swift >= -1 ? swift : 0);
    }
    // Week 10 of 2024 begins 9 * 7 = 63 days after Monday 1 January, on 4 March.
    const QDateTime begin = AddDays(mondayOf(firstThursday(year)), 7 * (n - 1));
    return rangeResolution(DateTimeFormatUtil::pad4(year) + u"-W"_qs + DateTimeFormatUtil::pad2(n), begin, AddDays(begin, 7));
}

// Shared first half of ParseWeekOfDate and ParseMonthOfDate. It demands exactly one date, since
// with two it would be open which week or month is meant.
std::optional<DateTimeParseResult> BaseDatePeriodParser::singleDateAfter(const char16_t* phrase, const QString& text,
                                                                          const QDateTime& reference) const {
    if (!datePatternFound(phrase, text)) {
        return std::nullopt;
    }
    const ExtractResults dates = parts_.dateExtractor.extractDateTime(text, reference);
    if (dates.size() != 1) {
        return std::nullopt;
    }
    DateTimeParseResult pr = parts_.dateParser.parseDateTime(dates.front(), reference);
    if (!pr.value) {
        return std::nullopt;  // a date without a value fails the case
    }
    return pr;
}

Result BaseDatePeriodParser::ParseWeekOfDate(const QString& text, const QDateTime& reference) const {
    const auto date = singleDateAfter(u"WeekOfRegex", text, reference);
    if (!date) {
        return {};
    }
    const DateTimeParseResult& pr = *date;
    Result r;
    // The timex stays that of the single date. The comment "WeekOf" is what tells a reader of the
    // result that the whole week around it is meant.
    r.timex = pr.timexStr;
    r.comment = u"WeekOf"_qs;
    const QDateTime future = mondayOf(pr.value->futureDate());
    const QDateTime past = mondayOf(pr.value->pastDate());
    // Each reading gets its own week, because the same day and month fall on different weekdays in
    // different years.
    r.futureValue = DateTimeRange{future, weekEnd(future)};
    r.pastValue = DateTimeRange{past, weekEnd(past)};
    r.success = true;
    return r;
}

Result BaseDatePeriodParser::ParseMonthOfDate(const QString& text, const QDateTime& reference) const {
    const auto date = singleDateAfter(u"MonthOfRegex", text, reference);
    if (!date) {
        return {};
    }
    const DateTimeParseResult& pr = *date;
    // Widens a date to its whole month by way of the first day of the next one, so month lengths
    // need no table. It runs once per reading, as the two dates may lie in different years.
    auto monthRange = [this](const QDateTime& d) {
        const QDateTime begin = createSafeDate(d.date().year(), d.date().month(), 1);
        const QDateTime next = AddMonths(begin, 1);
        return DateTimeRange{begin, exclusiveEnd(AddDays(next, -1))};
    };
    Result r;
    r.timex = pr.timexStr;
    r.comment = u"MonthOf"_qs;
    r.futureValue = monthRange(pr.value->futureDate());
    r.pastValue = monthRange(pr.value->pastDate());
    r.success = true;
    return r;
}

Result BaseDatePeriodParser::ParseHalfYear(const QString& text, const QDateTime& reference) const {
    auto m = RegExpComposer::matchExact(datePattern<u"AllHalfYearRegex">(), text);
    if (!m) {
        return {};
    }
    int year = parts_.dateExtractor.getYearFromText(*m);
    if (year == DateTimeConstants::UnsetValue) {
        const int swift = GetSwiftYear(m->groupValue(u"order"_qs));
        year = reference.date().year() + (swift >= -1 ? swift : 0);
    }
    // The half is taken from digits if there are any and otherwise from a word. A number outside 1
    // and 2 fails below, which also covers digits that could not be read.
    std::optional<int> n = m->getGroup(u"number"_qs).success() ? std::optional<int>(m->groupValue(u"number"_qs).toInt())
                                                                : mapped(EnglishDateTimeMaps::CardinalMap(), m->groupValue(u"cardinal"_qs));
    if (!n || *n < 1 || *n > 2) {
        return {};
    }
    // The first half starts in month 6 * 1 - 5 = 1 and the second in month 7. The end is the first
    // day after month 6 or 12, so 1 July or 1 January.
    const QDateTime begin = createSafeDate(year, 6 * *n - 5, 1);
    const QDateTime end = AddMonths(createSafeDate(year, 6 * *n, 1), 1);
    return rangeResolution(TimexUtility::GenerateDatePeriodTimex(begin, end, DatePeriodTimexType::ByMonth), begin, end);
}

// Reads a quarter by number, by ordinal word or relative to the current one. In q the last quarter
// of the range is kept and in k how many more lie before it.
Result BaseDatePeriodParser::ParseQuarter(const QString& text, const QDateTime& reference) const {
    auto m = RegExpComposer::matchExact(datePattern<u"QuarterRegex">(), text);
    if (!m) {
        m = RegExpComposer::matchExact(datePattern<u"QuarterRegexYearFront">(), text);
    }
    if (!m) {
        return {};
    }
    const bool relative = m->getGroup(u"orderQuarter"_qs).success();
    int year = parts_.dateExtractor.getYearFromText(*m);
    bool noYear = false;
    if (year == DateTimeConstants::UnsetValue) {
        // In a relative quarter the order word moves the quarter, so it must not move the year as
        // well.
        int swift = relative ? 0 : GetSwiftYear(m->groupValue(u"order"_qs));
        if (swift < -1) {
            swift = 0;
            noYear = true;
        }
        year = reference.date().year() + swift;
    }
    int q = 0;
    int k = 0;
    if (m->getGroup(u"number"_qs).success()) {
        q = m->groupValue(u"number"_qs).toInt();
    } else if (!relative) {
        const auto cardinal = mapped(EnglishDateTimeMaps::CardinalMap(), m->groupValue(u"cardinal"_qs));
        if (!cardinal) {
            return {};
        }
        q = *cardinal;
    } else {
        // Months 1 to 3 give 1 and months 4 to 6 give 2: January is 3 / 3 and April 6 / 3, in
        // whole numbers.
        const int current = (reference.date().month() + 2) / 3;
        const int swift = GetSwiftYear(m->groupValue(u"orderQuarter"_qs));
        q = current + swift;
        const ExtractResults numbers = IntegerExtractor::getInstance().extract(m->groupValue(u"num"_qs));
        if (numbers.size() == 1) {
            // One quarter is counted by q already, so k is the number less one, and never below
            // zero.
            k = std::max(0, static_cast<int>(numbers.front().text.toInt()) - 1);
        }
        if (k > 0 && swift >= 0) {
            // Looking ahead, q is pushed to the last quarter of the span; looking back it is the
            // last one already. From the second quarter, "next 3 quarters" gives 2 + 1 + 2 = 5,
            // which the wrap below turns into the first quarter of the next year.
            q += k;
        }
        if (q <= 0) {
            q += 4;
            --year;
        } else if (q > 4) {
            // The year has to be raised before q is wrapped, since it is computed from the
            // unwrapped value: for 5 it adds 4 / 4 = 1, and q then becomes 1.
            year += (q - 1) / 4;
            q = (q - 1) % 4 + 1;
        }
    }
    // Also catches an order word that GetSwiftYear does not know: its -10 stays negative even
    // after the four quarters added above.
    if (q < 1 || q > 4) {
        return {};
    }
    // Quarter q starts in month 3 * q - 2, and k earlier quarters move that back by three months
    // each. For the first quarter with k = 2 the begin is 1 July of the year before and the end 1
    // April.
    const QDateTime begin = AddMonths(createSafeDate(year, 3 * q - 2, 1), -3 * k);
    const QDateTime end = AddMonths(createSafeDate(year, 3 * q, 1), 1);
    Result r;
    if (noYear) {
        DateTimeRange same{begin, end};
        // With no year written, a quarter that is over supplies the past reading and next year's
        // the future one; otherwise it is the other way round with last year's. In May 2024 the
        // first quarter ended on 1 April, so the past is 2024 and the future 2025.
        DateTimeRange other = end < reference ? DateTimeRange{AddYears(begin, 1), AddYears(end, 1)}
                                              : DateTimeRange{AddYears(begin, -1), AddYears(end, -1)};
        if (end < reference) {
            r.pastValue = same;
            r.futureValue = other;
        } else if (end == reference) {
            r.futureValue = r.pastValue = same;
        } else {
            r.futureValue = same;
            r.pastValue = other;
        }
        r.timex = TimexUtility::GenerateDatePeriodTimex(begin, end, DatePeriodTimexType::ByMonth, std::nullopt, std::nullopt, false);
    } else {
        r.futureValue = r.pastValue = DateTimeRange{begin, end};
        r.timex = TimexUtility::GenerateDatePeriodTimex(begin, end, DatePeriodTimexType::ByMonth);
    }
    r.success = true;
    return r;
}

// Yields a timex and no dates, since the days on which a season begins are not defined here. The
// range maps in parseDateTime therefore stay empty.
Result BaseDatePeriodParser::ParseSeason(const QString& text, const QDateTime& reference) const {
    auto m = RegExpComposer::matchExact(datePattern<u"SeasonRegex">(), text);
    if (!m) {
        return {};
    }
    const auto code = seasonCode(m->groupValue(u"seas"_qs));
    if (!code) {
        return {};
    }
    Result r;
    if (m->getGroup(u"EarlyPrefix"_qs).success()) {
        r.mod = u"start"_qs;
    } else if (m->getGroup(u"MidPrefix"_qs).success()) {
        r.mod = u"mid"_qs;
    } else if (m->getGroup(u"LatePrefix"_qs).success()) {
        r.mod = u"end"_qs;
    }
    const int year = parts_.dateExtractor.getYearFromText(*m);
    if (year != DateTimeConstants::UnsetValue) {
        // A written year comes first, then a relative word counted from the reference's year. With
        // neither, the timex is the bare code, such as "SU".
        r.timex = DateTimeFormatUtil::pad4(year) + u'-' + *code;
    } else if (const int swift = GetSwiftYear(text); swift >= -1) {
        r.timex = DateTimeFormatUtil::pad4(reference.date().year() + swift) + u'-' + *code;
    } else {
        r.timex = *code;
    }
    r.success = true;
    return r;
}

// Reads a decade written in digits, with or without its century, or one or more decades relative
// to the reference. Both forms are reduced to a first year and a length.
Result BaseDatePeriodParser::ParseDecade(const QString& text, const QDateTime& reference) const {
    int century = reference.date().year() / 100;
    int decade = 0;
    bool centuryStated = false;
    int count = 1;
    const QString t = trimmed(text);
    if (auto m = RegExpComposer::matchExact(datePattern<u"DecadeWithCenturyRegex">(), t)) {
        const QString decadeText = m->groupValue(u"decade"_qs);
        bool ok = false;
        decade = decadeText.toInt(&ok);
        if (!ok) {
            return {};  // written decades are not read here
        }
        if (m->getGroup(u"century"_qs).success()) {
            bool centuryOk = false;
            century = m->groupValue(u"century"_qs).toInt(&centuryOk);
            if (!centuryOk) {
                return {};
            }
            centuryStated = true;
        }
    } else if (auto rel = RegExpComposer::matchExact(datePattern<u"RelativeDecadeRegex">(), t)) {
        // The sign gives the direction and the size the number of decades, so "last 2 decades" is
        // -2.
        count = GetSwiftDayOrMonth(t);
        const ExtractResults numbers = IntegerExtractor::getInstance().extract(rel->groupValue(u"number"_qs));
        if (numbers.size() == 1) {
            count *= numbers.front().text.toInt();
        }
        const int yearInCentury = reference.date().year() % 100;
        // Backwards it goes to the first decade of the span, forwards to the one after the current
        // decade. With 2024 as reference, "last 2 decades" gives 10 * (2 - 2) = 0, so 2000 to
        // 2020, and "next 2 decades" gives 30, so 2030 to 2050.
        decade = 10 * (yearInCentury / 10 + (count < 0 ? count : (count > 0 ? 1 : 0)));
        centuryStated = true;
    } else {
        return {};
    }
    // For "this decade" the offset 0 has done its work in the line for decade, but the length
    // computed below still needs one decade.
    if (count == 0) {
        count = 1;
    }
    // decade may be negative and then reaches into the century before: from 2005, "last decade"
    // gives 2000 - 10 = 1990.
    const int beginYear = 100 * century + decade;
    const int length = 10 * std::abs(count);
    Result r;
    r.timex = TimexUtility::GenerateDecadeTimex(beginYear, length, decade, centuryStated);
    int futureYear = beginYear;
    int pastYear = beginYear;
    // Without a century the decade is first placed in the reference's own. In 2024 "90s" reads as
    // 2090 ahead and 1990 behind, while "20s" reads as 2120 and 2020, because 1 January 2020 has
    // passed.
    if (!centuryStated) {
        const QDateTime jan1 = createSafeDate(beginYear, 1, 1);
        if (jan1 < reference) futureYear += 100;
        if (!(reference > jan1)) pastYear -= 100;
    }
    // The end is 1 January after the last year, so a single decade from 1990 stops on 1 January
    // 2000.
    r.futureValue = DateTimeRange{createSafeDate(futureYear, 1, 1), createSafeDate(futureYear + length, 1, 1)};
    r.pastValue = DateTimeRange{createSafeDate(pastYear, 1, 1), createSafeDate(pastYear + length, 1, 1)};
    r.success = true;
    return r;
}

Result BaseDatePeriodParser::ParseOrdinalNumberWithCenturySuffix(const QString& text, const QDateTime&) const {
    const ExtractResults ordinals = OrdinalExtractor::getInstance().extract(text);
    // Some text has to follow the ordinal, because the word that makes it a century is looked for
    // there.
    if (ordinals.empty() || ordinals.front().end() >= text.size()) {
        return {};
    }
    const ExtractResult& er = ordinals.front();
    if (!datePattern<u"CenturySuffixRegex">().hasMatch(trimmed(QStringView(text).mid(er.end())))) {
        return {};
    }
    const ParseResult number = parts_.numberParser.parse(er);
    if (!number.value) {
        return {};
    }
    const int n = static_cast<int>(*number.value);
    // Century n covers the hundred years before the year 100 * n: the 19th gives 1800 to 1900,
    // with the end not included, which agrees with the fixed length of 100 years in the timex.
    const QDateTime begin = createSafeDate(100 * n - 100, 1, 1);
    const QDateTime end = createSafeDate(100 * n, 1, 1);
    return rangeResolution(u'(' + DateTimeFormatUtil::luisDateFromDateTime(begin) + u',' +
                           DateTimeFormatUtil::luisDateFromDateTime(end) + u",P100Y)"_qs,
                       begin, end);
}

}  // namespace nlp
