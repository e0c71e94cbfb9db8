/*
 * Turns a "datetimerange" span into begin and end date-times, in a future and a past reading, with
 * a timex string. parseDateTime checks the type, lets InternalParse try its strategies in a fixed
 * order until one succeeds, and writes the values out as startDateTime and endDateTime strings.
 * The strategies take their extractors and parsers from parts_ and report failure through a Result
 * without success, which lets the next one try. Hours that could be morning or afternoon carry the
 * comment "ampm", and several steps use it to decide whether to add 12 hours.
 */
#include "ui/nlp/src/date_time/base_date_time_period_parser.h"

#include "ui/nlp/src/core/nlp_log.h"

#include "ui/nlp/src/date_time/date_time_format_util.h"
#include "ui/nlp/src/date_time/date_util.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/english/english_date_time_maps.h"
#include "ui/nlp/src/numbers/number_extractors.h"
#include "ui/nlp/src/date_time/times_of_day.h"
#include "ui/nlp/src/date_time/timex_utility.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

namespace nlp {

namespace {

using Result = DateTimeResolutionResult;
using DateTimeExtensions::AddDays;

constexpr const char* kDateTimePeriodParserLogger = "BaseDateTimePeriodParser";

// Puts a clock time on the date of `day` and ignores the clock of `day` itself. Hours of 24 and
// more are allowed and run into the next day: 24 is the following midnight and 26 is 02:00. A
// clock time has no such hours, so they are added to midnight instead.
QDateTime onDay(const QDateTime& day, int hour, int minute = 0, int second = 0) {
    const QDate d = day.date();
    if (hour >= 24) {
        return DateTimeExtensions::AddHours(DateUtil::createSafeDate(d.year(), d.month(), d.day(), 0, minute, second), hour);
    }
    return DateUtil::createSafeDate(d.year(), d.month(), d.day(), hour, minute, second);
}

// `text` is taken by value because QString::remove changes the string in place. An empty part
// leaves the text as it is.
QString removeAll(QString text, const QString& part) {
    return part.isEmpty() ? text : text.remove(part);
}

// Hours of a bare range on a 24-hour clock. `comment` is "ampm" when the text names neither half
// of the day and both written hours are at most 12, and empty otherwise.
struct TimePeriodHours {
    QString comment;
    int beginHour = 0;
    int endHour = 0;
};

// Number words are looked up first and digits are converted after that. Text that is neither gives
// nullopt, which makes ParseTimePeriod give up on the range.
std::optional<int> hourOf(const QString& text) {
    if (auto n = lookup(EnglishDateTimeMaps::Numbers(), text)) {
        return static_cast<int>(*n);
    }
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? std::optional<int>(static_cast<int>(v)) : std::nullopt;
}

// Reads the two hours of a bare range and settles am or pm as far as the words allow. Returns
// nullopt if an hour is missing or unreadable.
std::optional<TimePeriodHours> ParseTimePeriod(const NlpMatch& m) {
    const NlpMatchGroup hours = m.getGroup(u"hour"_qs);
    // The same group captures both hours, so the first capture is the begin and the second the
    // end.
    if (hours.captures.size() < 2) {
        return std::nullopt;
    }
    const auto b = hourOf(hours.captures[0].value);
    const auto e = hourOf(hours.captures[1].value);
    if (!b || !e) {
        return std::nullopt;
    }
    TimePeriodHours h{QString(), *b, *e};
    bool am = false;
    bool pm = false;
    const QString leftDesc = trimmed(m.groupValue(u"leftDesc"_qs));
    const QString rightDesc = trimmed(m.groupValue(u"rightDesc"_qs));
    const QString desc = m.groupValue(u"desc"_qs);
    // With a marker on both sides each hour follows its own: "11am to 1pm" gives 11 and 13. The
    // hour 12 is the special case, as 12am becomes 0 and 12pm stays 12.
    if (!leftDesc.isEmpty() && !rightDesc.isEmpty()) {
        if (leftDesc.startsWith(u'a')) {
            h.beginHour -= h.beginHour >= 12 ? 12 : 0;
            am = true;
        } else if (leftDesc.startsWith(u'p')) {
            h.beginHour += h.beginHour < 12 ? 12 : 0;
            pm = true;
        }
        if (rightDesc.startsWith(u'a')) {
            h.endHour -= h.endHour >= 12 ? 12 : 0;
            am = true;
        } else if (rightDesc.startsWith(u'p')) {
            h.endHour += h.endHour < 12 ? 12 : 0;
            pm = true;
        }
    } else {
        // One marker applies to both hours, so "5 to 7pm" becomes 17 and 19.
        if (m.getGroup(u"am"_qs).success() || desc.startsWith(u'a')) {
            h.beginHour -= h.beginHour >= 12 ? 12 : 0;
            h.endHour -= h.endHour >= 12 ? 12 : 0;
            am = true;
        } else if (m.getGroup(u"pm"_qs).success() || desc.startsWith(u'p')) {
            h.beginHour += h.beginHour < 12 ? 12 : 0;
            h.endHour += h.endHour < 12 ? 12 : 0;
            pm = true;
        }
        // Corrects a begin that the shared marker pushed past the end. For "11 to 1pm" the step
        // above gives 23 and 13, and taking 12 off the begin yields 11 to 13.
        if (h.endHour < h.beginHour && h.beginHour >= 12) {
            h.beginHour -= 12;
        }
    }
    // Without a marker the range is only put in ascending order and marked as ambiguous. "10 to 2"
    // becomes 10 to 14, while "12 to 3" becomes 0 to 3 because a leading 12 is lowered instead of
    // raising the end.
    if (!am && !pm && h.beginHour <= 12 && h.endHour <= 12) {
        if (h.beginHour > h.endHour) {
            if (h.beginHour == 12) {
                h.beginHour = 0;
            } else {
                h.endHour += 12;
            }
        }
        h.comment = u"ampm"_qs;
    }
    return h;
}

// True for a part of the day that starts at noon or later ("this evening", "next afternoon").
bool partOfDayIsAfterNoon(const QString& text) {
    auto m = RegExpComposer::firstMatch(datePattern<u"PeriodTimeOfDayWithDateRegex">(), text);
    if (!m) {
        return false;
    }
    const TimeOfDayResolutionResult range = dateTimePeriodMatchedTimeRange(m->groupValue(u"timeOfDay"_qs), DateTimeOptions{});
    // An empty timex counts as no known part of the day, so its hours are not considered.
    return !range.timex.isEmpty() && range.beginHour >= 12;
}

}  // namespace

// Gives the number of days to move from the reference day: 1 for "next", -1 for "last", 0 for
// anything else such as "this evening" or "tonight". startsWith is case sensitive here, so the
// text is expected in lower case.
int BaseDateTimePeriodParser::GetSwiftPrefix(const QString& input) {
    const QString text = trimmed(input);
    if (text.startsWith(u"next")) return 1;
    if (text.startsWith(u"last")) return -1;
    return 0;
}

// `value` stays null when the type does not match, when no strategy succeeds, or when the result
// has an unexpected shape. The parse result is still built from `er` in these cases, so callers
// must test its value.
DateTimeParseResult BaseDateTimePeriodParser::parseDateTime(const ExtractResult& er, const QDateTime& reference) const {
    std::shared_ptr<Result> value;
    if (er.type != u"datetimerange") {
        logAt(kDateTimePeriodParserLogger, zyn::Level::INFO, [&] { return u"Mismatched parser name: "_qs + er.type + u" != datetimerange"_qs; });
    } else {
        Result r = InternalParse(er.text, reference);
        // The values carry the user's text: FINE, not INFO.
        logFine(kDateTimePeriodParserLogger, [&] { return u"Processing inner result: "_qs + r.toString(); });
        // The open-ended form made by ParseDateWithTimePeriodSuffix holds a single point. "monday
        // after 3pm" sets only startDateTime and "monday before 3pm" only endDateTime, so the
        // other key is absent.
        if (r.success && (r.mod == u"before" || r.mod == u"after") && std::holds_alternative<QDateTime>(r.futureValue)) {
            const QString key = r.mod == u"after" ? u"startDateTime"_qs : u"endDateTime"_qs;
            StringMap future;
            future.set(key, DateTimeFormatUtil::formatDateTime(r.futureDate()));
            StringMap past;
            past.set(key, DateTimeFormatUtil::formatDateTime(r.pastDate()));
            r.futureResolution = future;
            r.pastResolution = past;
            value = std::make_shared<Result>(std::move(r));
        } else if (r.success && std::holds_alternative<DateTimeRange>(r.futureValue) &&
            std::holds_alternative<DateTimeRange>(r.pastValue)) {
            // These names refer into `r`, so the maps must be filled before `r` is moved into
            // `value`.
            const auto& [fb, fe] = std::get<DateTimeRange>(r.futureValue);
            const auto& [pb, pe] = std::get<DateTimeRange>(r.pastValue);
            StringMap future;
            future.set(u"startDateTime"_qs, DateTimeFormatUtil::formatDateTime(fb));
            future.set(u"endDateTime"_qs, DateTimeFormatUtil::formatDateTime(fe));
            StringMap past;
            past.set(u"startDateTime"_qs, DateTimeFormatUtil::formatDateTime(pb));
            past.set(u"endDateTime"_qs, DateTimeFormatUtil::formatDateTime(pe));
            r.futureResolution = future;
            r.pastResolution = past;
            value = std::make_shared<Result>(std::move(r));
        }
        if (value) {
            logFine(kDateTimePeriodParserLogger, [&] { return u"Success: "_qs + value->toString(); });
        }
    }
    return makeParseResult(er, std::move(value));
}

// The first strategy that succeeds wins, so moving an entry changes how texts that fit several of
// them are read. If none succeeds, the failed result of the last one is returned.
Result BaseDateTimePeriodParser::InternalParse(const QString& text, const QDateTime& reference) const {
    using Case = Result (BaseDateTimePeriodParser::*)(const QString&, const QDateTime&) const;
    static const std::pair<Case, const char*> cases[] = {
        {&BaseDateTimePeriodParser::MergeDateWithSingleTimePeriod, "MergeDateWithSingleTimePeriod"},
        {&BaseDateTimePeriodParser::MergeTwoTimePoints, "MergeTwoTimePoints"},
        {&BaseDateTimePeriodParser::ParseSpecificTimeOfDay, "ParseSpecificTimeOfDay"},
        {&BaseDateTimePeriodParser::ParseDateWithPeriodPrefix, "ParseDateWithPeriodPrefix"},
        {&BaseDateTimePeriodParser::ParseDateWithTimePeriodSuffix, "ParseDateWithTimePeriodSuffix"},
        {&BaseDateTimePeriodParser::ParseDuration, "ParseDuration"},
        {&BaseDateTimePeriodParser::ParseRelativeUnit, "ParseRelativeUnit"},
    };
    Result r;
    for (const auto& entry : cases) {
        const Case c = entry.first;
        const char* const name = entry.second;
        r = (this->*c)(text, reference);
        if (r.success) {
            logAt(kDateTimePeriodParserLogger, zyn::Level::INFO, [&] { return u"Successful result from "_qs + QLatin1String(name); });
            break;
        }
    }
    return r;
}

// Handles a date with exactly one time period, as in "tomorrow 5-6pm". The date must account for
// the remaining words; otherwise the text goes on to ParsePureNumberCases, which is also the path
// for texts without a recognised period.
Result BaseDateTimePeriodParser::MergeDateWithSingleTimePeriod(const QString& input, const QDateTime& reference) const {
    const QString text = trimmed(input);
    const ExtractResults periods = parts_.timePeriodExtractor.extractDateTime(text, reference);
    if (periods.empty()) {
        logAt(kDateTimePeriodParserLogger, zyn::Level::INFO,
              [] { return u"Time period extractor returned no results, returning ParsePureNumberCases"_qs; });
        return ParsePureNumberCases(input, reference);
    }
    // With several periods there is no telling which belongs to the date, so the strategy declines
    // and does not try bare hours either.
    if (periods.size() > 1) {
        return {};
    }
    const ExtractResult& period = periods.front();
    const DateTimeParseResult tp = parts_.timePeriodParser.parseDateTime(period, reference);
    if (tp.value) {
        if (!TimexUtility::IsRangeTimex(tp.timexStr)) {
            return {};
        }
        ExtractResults dates = parts_.dateExtractor.extractDateTime(removeAll(text, period.text), reference);
        // A second attempt puts "on " before the words left of the period, for dates that the
        // extractor recognises only with that lead.
        if (dates.empty()) {
            dates = parts_.dateExtractor.extractDateTime(u"on "_qs + text.left(period.start), reference);
        }
        QString remainder = trimmed(removeAll(text, period.text));
        if (remainder.startsWith(u"on ")) {
            remainder = trimmed(remainder.remove(u"on "_qs));
        }
        // Whole-word "at" is removed, so "tomorrow at 5-6pm" leaves "tomorrow" to compare with the
        // date. The word boundaries keep words that contain these letters intact.
        static const Regex at = RegExpComposer::compile(uR"(\bat\b)"_qs);
        for (auto m = at->firstMatch(remainder); m; m = at->firstMatch(remainder)) {
            remainder.remove(m->start, m->length());
        }
        remainder = trimmed(remainder);
        // Comparing the whole remainder makes sure that no words are silently dropped: any
        // leftover beside the date rejects this reading.
        if (dates.size() == 1 && dates.front().text == remainder) {
            const DateTimeParseResult date = parts_.dateParser.parseDateTime(dates.front(), reference);
            const RangeTimexComponents parts = TimexUtility::GetRangeTimexComponents(tp.timexStr);
            if (date.value && parts.isValid) {
                Result r;
                // The date's timex is put in front of both clock parts of the period, while the
                // duration is taken over unchanged.
                r.timex = TimexUtility::GenerateDateTimePeriodTimex(date.timexStr + parts.beginTimex,
                                                                    date.timexStr + parts.endTimex, parts.durationTimex);
                const auto& [tb, te] = std::get<DateTimeRange>(tp.value->futureValue);
                // Combines the day of the date with the clock time of the period, whose own day
                // comes from the reference.
                auto at = [](const QDateTime& day, const QDateTime& time) {
                    return onDay(day, time.time().hour(), time.time().minute(), time.time().second());
                };
                const QDateTime fd = date.value->futureDate();
                const QDateTime pd = date.value->pastDate();
                // A range that runs past midnight keeps its end on the next day.
                const qint64 endDay = tb.date().daysTo(te.date());
                r.futureValue = DateTimeRange{at(fd, tb), at(AddDays(fd, endDay), te)};
                r.pastValue = DateTimeRange{at(pd, tb), at(AddDays(pd, endDay), te)};
                // The hours count as ambiguous only while both ends lie before noon. A range that
                // reaches 12 or later has its half of the day settled, so the mark is not passed
                // on.
                if (tp.value->comment == u"ampm" && tb.time().hour() < 12 && te.time().hour() < 12) {
                    r.comment = u"ampm"_qs;
                }
                r.success = true;
                r.subDateTimeEntities = {date, tp};
                return r;
            }
        }
    }
    return ParsePureNumberCases(input, reference);
}

// Reads a range whose ends are two date-times, or a date-time and a plain time that borrows its
// day. The numbers of extracted results decide which case applies, and other combinations are
// declined.
Result BaseDateTimePeriodParser::MergeTwoTimePoints(const QString& text, const QDateTime& reference) const {
    const ExtractResults times = parts_.timeExtractor.extractDateTime(text, reference);
    const ExtractResults dateTimes = parts_.dateTimeExtractor.extractDateTime(text, reference);
    enum class Kind { BothDateTimes, DateTimeThenTime, TimeThenDateTime } kind;
    DateTimeParseResult first;
    DateTimeParseResult second;
    auto dt = [&](const ExtractResult& er) { return parts_.dateTimeParser.parseDateTime(er, reference); };
    auto tm = [&](const ExtractResult& er) { return parts_.timeParser.parseDateTime(er, reference); };
    if (dateTimes.size() == 2) {
        first = dt(dateTimes[0]);
        second = dt(dateTimes[1]);
        kind = Kind::BothDateTimes;
    } else if (dateTimes.size() == 1 && times.size() == 2) {
        // A date-time contains a time that the time extractor finds again. If the first time
        // overlaps the date-time, the date-time comes first and the second time is the other end;
        // if not, the first time is the begin.
        if (dateTimes[0].isOverlap(times[0])) {
            first = dt(dateTimes[0]);
            second = tm(times[1]);
            kind = Kind::DateTimeThenTime;
        } else {
            first = tm(times[0]);
            second = dt(dateTimes[0]);
            kind = Kind::TimeThenDateTime;
        }
    } else if (dateTimes.size() == 1 && times.size() == 1) {
        // A single time is either a separate end of the range or the clock part of the date-time
        // itself. The overlap test below rejects the second case, since there would be just one
        // point.
        if (times[0].start < dateTimes[0].start) {
            first = tm(times[0]);
            second = dt(dateTimes[0]);
            kind = Kind::TimeThenDateTime;
        } else if (times[0].start < dateTimes[0].end()) {
            return {};
        } else {
            first = dt(dateTimes[0]);
            second = tm(times[0]);
            kind = Kind::DateTimeThenTime;
        }
    } else {
        return {};
    }
    if (!first.value || !second.value) {
        return {};
    }
    QDateTime f1 = first.value->futureDate();
    QDateTime p1 = first.value->pastDate();
    QDateTime f2 = second.value->futureDate();
    QDateTime p2 = second.value->pastDate();
    const bool ampm1 = first.value->comment == u"ampm";
    const bool ampm2 = second.value->comment == u"ampm";
    // Exactly one side is ambiguous. If the range then runs backwards within a day, the end is
    // moved to the afternoon: "3pm to 5" starts as 15:00 and 05:00 and becomes 15:00 to 17:00.
    // Future and past readings are corrected separately.
    if (ampm1 != ampm2) {
        if (f1 > f2 && f1.date().day() == f2.date().day()) {
            f2 = DateTimeExtensions::AddHours(f2, 12);
        }
        if (p1 > p2 && p1.date().day() == p2.date().day()) {
            p2 = DateTimeExtensions::AddHours(p2, 12);
        }
    }
    QString t1 = first.timexStr;
    QString t2 = second.timexStr;
    auto withTime = [](const QDateTime& day, const QDateTime& clock) {
        return onDay(day, clock.time().hour(), clock.time().minute(), clock.time().second());
    };
    if (kind == Kind::BothDateTimes) {
        const QDateTime p1Before = p1;
        // The two sides resolve on their own and may land in different weeks. Said on a Wednesday,
        // "monday 5pm to friday 5pm" can give next Monday and this Friday as future values; the
        // begin then falls back to its past value. In the same way a past end before the past
        // begin is replaced by the future end.
        if (f1 > f2) {
            f1 = p1;
        }
        if (p2 < p1Before) {
            p2 = f2;
        }
    } else if (kind == Kind::DateTimeThenTime) {
        // A plain time was resolved against the reference, so its day is replaced by the day of
        // the date-time. This comes before the timex is combined, because the new value is passed
        // along.
        f2 = withTime(f1, f2);
        p2 = withTime(p1, p2);
        t2 = TimexUtility::CombineDateTimeTimex(t2, t1, f2);
    } else {
        // The mirror case: the begin is a plain time and takes its day from the date-time at the
        // end.
        f1 = withTime(f2, f1);
        p1 = withTime(p2, p1);
        t1 = TimexUtility::CombineDateTimeTimex(t1, t2, p1);
    }
    Result r;
    // The duration is measured after the corrections above, so that it agrees with the reported
    // begin and end.
    r.timex = TimexUtility::GenerateDateTimePeriodTimex(t1, t2, BaseTimePeriodParser::luisTimeSpan(f1.secsTo(f2)));
    if (first.value->comment.endsWith(u"ampm") && second.value->comment.endsWith(u"ampm")) {
        r.comment = u"ampm"_qs;
    }
    r.futureValue = DateTimeRange{f1, f2};
    r.pastValue = DateTimeRange{p1, p2};
    r.subDateTimeEntities = {first, second};
    r.success = true;
    return r;
}

// Reads bare hours such as "tomorrow 5 to 7" or "tonight 8 to 10". The day comes from a date in
// the rest of the text or, if there is none, from a relative part of the day; with neither the
// text is declined.
Result BaseDateTimePeriodParser::ParsePureNumberCases(const QString& input, const QDateTime& reference) const {
    const QString text = trimmed(input);
    auto m = RegExpComposer::firstMatch(datePattern<u"PureNumFromTo">(), text);
    if (m) {
        logFine(kDateTimePeriodParserLogger, [&] { return u"Matched using PureNumberFromToRegex: "_qs + m->value; });
    } else {
        m = RegExpComposer::firstMatch(datePattern<u"PureNumBetweenAnd">(), text);
    }
    if (!m) {
        return {};
    }
    logFiner(kDateTimePeriodParserLogger, [&] { return u"Found match: "_qs + m->value; });
    // The hours must touch at least one end of the text. Words on both sides mean that something
    // is said that this reading would ignore.
    if (m->index != 0 && m->end() != text.size()) {
        return {};
    }
    if (auto h = RegExpComposer::firstMatch(datePattern<u"HyphenDateRegex">(), text); h && h->index >= m->index && h->end() >= m->end()) {
        return {};
    }
    auto hours = ParseTimePeriod(*m);
    if (!hours) {
        return {};
    }
    Result r;
    r.comment = hours->comment;
    ExtractResults dates = parts_.dateExtractor.extractDateTime(removeAll(text, m->value), reference);
    // The same second attempt with "on " as in MergeDateWithSingleTimePeriod, here on the words
    // before the hours.
    if (dates.empty()) {
        dates = parts_.dateExtractor.extractDateTime(u"on "_qs + text.left(m->index), reference);
    }
    QDateTime futureDay;
    QDateTime pastDay;
    QString dateTimex;
    if (!dates.empty()) {
        const DateTimeParseResult date = parts_.dateParser.parseDateTime(dates.front(), reference);
        if (!date.value) {
            return {};
        }
        futureDay = date.value->futureDate();
        pastDay = date.value->pastDate();
        dateTimex = date.timexStr;
    } else {
        auto specific = RegExpComposer::firstMatch(datePattern<u"SpecificTimeOfDayRegex">(), text);
        if (!specific) {
            return {};
        }
        // The part of the day settles the half of the day, so the result no longer carries the
        // mark. hours->comment keeps it, since the test further down still needs it.
        r.comment.clear();
        const QDateTime day = AddDays(reference, GetSwiftPrefix(specific->value));
        dateTimex = DateTimeFormatUtil::formatDate(day);
        futureDay = pastDay = onDay(day, 0);
        // Hours given without am or pm are read in the part of the day they are said with:
        // "this evening 7-9" is 19:00 to 21:00, as "tonight 8 to 10" is 20:00 to 22:00.
        const bool ambiguous = hours->comment == u"ampm";
        if (specific->getGroup(u"pm"_qs).success() || (ambiguous && partOfDayIsAfterNoon(specific->value))) {
            // For "tonight 9 to 12" the hours become 21 and 24, and onDay turns 24 into the
            // midnight that ends the day. Hours above 12 are already on the 24-hour clock and are
            // left alone.
            if (hours->beginHour <= 12) {
                hours->beginHour += 12;
            }
            if (hours->endHour <= 12) {
                hours->endHour += 12;
            }
        }
    }
    // Built after the shift to the afternoon, so that the timex and the values show the same
    // hours.
    r.timex = TimexUtility::GenerateDateTimePeriodTimex(
        dateTimex + DateTimeFormatUtil::ShortTime(hours->beginHour), dateTimex + DateTimeFormatUtil::ShortTime(hours->endHour),
        TimexUtility::GenerateDurationTimex(u"H"_qs, hours->endHour - hours->beginHour));
    r.futureValue = DateTimeRange{onDay(futureDay, hours->beginHour), onDay(futureDay, hours->endHour)};
    r.pastValue = DateTimeRange{onDay(pastDay, hours->beginHour), onDay(pastDay, hours->endHour)};
    r.success = true;
    return r;
}

// Reads a part of the day, alone or with a date, and optionally with a time range inside it. It
// finds the hours of the part first, then cuts the part and any range out of the text, and looks
// for the date in what is left.
Result BaseDateTimePeriodParser::ParseSpecificTimeOfDay(const QString& input, const QDateTime& reference) const {
    const QString t = trimmed(input);
    Result r;
    QString part = t;
    bool early = false;
    bool late = false;
    // The three patterns are tried from the most specific to the least. If none matches, the whole
    // trimmed text is used as the name of the part.
    auto m = RegExpComposer::firstMatch(datePattern<u"PeriodTimeOfDayWithDateRegex">(), t);
    if (m) {
        part = m->groupValue(u"timeOfDay"_qs);
        if (m->getGroup(u"early"_qs).success()) {
            r.comment = u"early"_qs;
            r.mod = u"start"_qs;
            early = true;
        } else if (m->getGroup(u"late"_qs).success()) {
            r.comment = u"late"_qs;
            r.mod = u"end"_qs;
            late = true;
        }
    } else if (auto am = datePattern<u"AmDescRegex">().firstMatch(t)) {
        part = am->value;
    } else if (auto pm = datePattern<u"PmDescRegex">().firstMatch(t)) {
        part = pm->value;
    }
    const TimeOfDayResolutionResult range = dateTimePeriodMatchedTimeRange(part, DateTimeOptions{});
    if (range.timex.isEmpty()) {
        return {};
    }
    int beginHour = range.beginHour;
    int endHour = range.endHour;
    int endMin = range.endMin;
    // "early" keeps the first two hours and "late" drops them: a part from 16:00 to 20:00 becomes
    // 16:00 to 18:00 or 18:00 to 20:00. An end minute of 59 is cleared for "early", as the new end
    // is a full hour.
    if (early) {
        endHour = beginHour + 2;
        if (endMin == 59) {
            endMin = 0;
        }
    } else if (late) {
        beginHour += 2;
    }
    // The whole text is a relative part of the day, so the day is the reference day moved by at
    // most one. The timex names the full part, while an "early" or "late" shows in the hours and
    // in r.mod.
    if (NlpRegExp::matchExact(datePattern<u"SpecificTimeOfDayRegex">(), t, true)) {
        const QDateTime day = AddDays(reference, GetSwiftPrefix(t));
        r.timex = DateTimeFormatUtil::formatDate(day) + range.timex;
        // The end minute also serves as the second, so a part that ends at minute 59 runs to 59
        // minutes and 59 seconds.
        r.futureValue = r.pastValue = DateTimeRange{onDay(day, beginHour), onDay(day, endHour, endMin, endMin)};
        r.success = true;
        return r;
    }
    // Tries the patterns in the same order as above, so the words cut out here are those that gave
    // the hours.
    std::optional<PlainMatch> where = datePattern<u"PeriodTimeOfDayWithDateRegex">().firstMatch(t);
    if (!where) where = datePattern<u"AmDescRegex">().firstMatch(t);
    if (!where) where = datePattern<u"PmDescRegex">().firstMatch(t);
    if (!where) {
        return {};
    }
    QString before = trimmed(QStringView(t).left(where->start));
    QString after = trimmed(QStringView(t).mid(where->end));
    // A time range on either side ("tomorrow evening from 7 to 9") is taken out of the text
    // that must hold the date.
    auto cutPeriod = [&](QString& side) {
        ExtractResults found = parts_.timePeriodExtractor.extractDateTime(side, reference);
        if (!found.empty()) {
            // `side` is changed in place, so `before` and `after` lose the range while the caller
            // keeps the found result. This way the clock time does not get in the way of the date.
            side = trimmed(side.left(found.front().start) + side.mid(found.front().end()));
        }
        return found;
    };
    // The left side is searched first, and the right side stays untouched once a range is found
    // there.
    ExtractResults periods = cutPeriod(before);
    if (periods.empty()) {
        periods = cutPeriod(after);
    }
    // Bare hours ("tomorrow evening from 7 to 9") are a time range too.
    auto cutHours = [&](QString& side) -> std::optional<TimePeriodHours> {
        auto m = RegExpComposer::firstMatch(datePattern<u"PureNumFromTo">(), side);
        if (!m) {
            m = RegExpComposer::firstMatch(datePattern<u"PureNumBetweenAnd">(), side);
        }
        auto hours = m ? ParseTimePeriod(*m) : std::nullopt;
        // The hours are cut out only if they could be read; otherwise the side keeps its words.
        if (hours) {
            side = trimmed(side.left(m->index) + side.mid(m->end()));
        }
        return hours;
    };
    std::optional<TimePeriodHours> bareHours;
    // Bare hours are a fallback, as a recognised time period already gives the range.
    if (periods.empty()) {
        bareHours = cutHours(before);
        if (!bareHours) {
            bareHours = cutHours(after);
        }
    }
    // The blank keeps the last word before the part of the day from running into the first word
    // after it.
    ExtractResults dates = parts_.dateExtractor.extractDateTime(before + u' ' + after, reference);
    if (dates.empty()) {
        // A relative part of the day with a time range or bare hours ("this evening from 7 to 9").
        auto specific = RegExpComposer::firstMatch(datePattern<u"SpecificTimeOfDayRegex">(), t);
        if (!specific) {
            // A time range said with a bare part of the day ("5-7pm, in the evening", "evening,
            // 7-9pm") is on the reference day, as the range alone would be.
            if (periods.empty()) {
                return {};
            }
            // The hours are fitted to the named part of the day even though no date is given, and
            // the reference day then carries them.
            const auto period = periodWithinPartOfDay(periods.front(), reference, range, beginHour, endHour);
            if (!period) {
                return {};
            }
            return rangeOnDay(reference, DateTimeFormatUtil::formatDate(reference), *period);
        }
        const QDateTime day = AddDays(reference, GetSwiftPrefix(specific->value));
        const QString dt = DateTimeFormatUtil::formatDate(day);
        const DateTimeParseResult tp = periods.empty() ? DateTimeParseResult{}
                                                       : parts_.timePeriodParser.parseDateTime(periods.front(), reference);
        // With a relative part of the day but no recognised period, the whole input goes to
        // ParsePureNumberCases, which reads bare hours and computes the day in the same way.
        if (!tp.value) {
            return ParsePureNumberCases(input, reference);
        }
        const RangeTimexComponents components = TimexUtility::GetRangeTimexComponents(tp.timexStr);
        if (!components.isValid || !std::holds_alternative<DateTimeRange>(tp.value->futureValue)) {
            return {};
        }
        const auto& [tb, te] = std::get<DateTimeRange>(tp.value->futureValue);
        int bh = tb.time().hour();
        int eh = te.time().hour();
        QString bt = dt + components.beginTimex;
        QString et = dt + components.endTimex;
        // Moves an hour to the afternoon in the number and in the timex together, so the two
        // cannot drift apart. It replaces the two digits after 'T': "T07:30" with hour 7 becomes
        // "T19:30".
        auto toPm = [&](int& hour, QString& timex) {
            if (hour <= 12) {
                hour += 12;
                const qsizetype at = timex.indexOf(u'T');
                timex = timex.left(at) + u'T' + QString::number(hour) + timex.mid(at + 3);
            }
        };
        if (specific->getGroup(u"pm"_qs).success()) {
            toPm(bh, bt);
            toPm(eh, et);
        }
        r.timex = TimexUtility::GenerateDateTimePeriodTimex(bt, et, components.durationTimex);
        r.futureValue = r.pastValue = DateTimeRange{onDay(day, bh, tb.time().minute(), tb.time().second()),
                                                    onDay(day, eh, te.time().minute(), te.time().second())};
        r.success = true;
        return r;
    }
    bool accepted = false;
    // The date must account for the words before the part of the day. Either it is at least as
    // long as they are, or it starts the text and leaves just blanks and commas, as with
    // "tomorrow," where the comma is ignored.
    if (!dates.empty() && dates.front().length >= before.size()) {
        accepted = true;
    } else if (!dates.empty() && dates.front().start == 0 &&
               isBlank(QString(before.mid(dates.front().end())).replace(u',', u' '))) {
        accepted = true;
    } else {
        // The date is extracted again from `after` alone, since the earlier positions refer to the
        // joined text. It must reach the end of `after`, with nothing but blanks and commas in
        // front.
        dates = parts_.dateExtractor.extractDateTime(after, reference);
        if (!dates.empty()) {
            const ExtractResult& d = dates.front();
            accepted = d.length == after.size() ||
                       (d.end() == after.size() && isBlank(QString(after.left(d.start)).replace(u',', u' ')));
        }
    }
    if (!accepted) {
        return {};
    }
    std::optional<DateTimeRange> period;
    if (!periods.empty()) {
        // A range that cannot be resolved rejects the whole reading, so the stated hours are not
        // lost in favour of the full part of the day.
        period = periodWithinPartOfDay(periods.front(), reference, range, beginHour, endHour);
        if (!period) {
            return {};
        }
    } else if (bareHours) {
        // The reference day is just a carrier here: rangeOnDay later takes the clock times alone
        // and puts them on the date that was found.
        period = readWithinPartOfDay({onDay(reference, bareHours->beginHour), onDay(reference, bareHours->endHour)},
                                     bareHours->comment, range);
    }
    const DateTimeParseResult date = parts_.dateParser.parseDateTime(dates.front(), reference);
    if (!date.value) {
        return {};
    }
    if (period) {
        // rangeOnDay fills both readings from one day, so it is called a second time for the past
        // day and that value replaces the past reading. The timex is the same for both.
        Result onDate = rangeOnDay(date.value->futureDate(), date.timexStr, *period);
        onDate.pastValue = rangeOnDay(date.value->pastDate(), date.timexStr, *period).futureValue;
        return onDate;
    }
    // No range was given, so the period is the part of the day itself, with "early" or "late"
    // already worked into the hours.
    r.timex = date.timexStr + range.timex;
    r.futureValue = DateTimeRange{onDay(date.value->futureDate(), beginHour), onDay(date.value->futureDate(), endHour, endMin, endMin)};
    r.pastValue = DateTimeRange{onDay(date.value->pastDate(), beginHour), onDay(date.value->pastDate(), endHour, endMin, endMin)};
    r.success = true;
    return r;
}

// Resolves a time range said together with a part of the day. `beginHour` and `endHour` are the
// bounds after "early" or "late", while `partOfDay` holds the full part. Returns nullopt if the
// range does not resolve to two begin and end pairs.
std::optional<DateTimeRange> BaseDateTimePeriodParser::periodWithinPartOfDay(const ExtractResult& period,
                                                                            const QDateTime& reference,
                                                                            const TimeOfDayResolutionResult& partOfDay,
                                                                            int beginHour, int endHour) const {
    const DateTimeParseResult tp = parts_.timePeriodParser.parseDateTime(period, reference);
    if (!tp.value || !std::holds_alternative<DateTimeRange>(tp.value->futureValue) ||
        !std::holds_alternative<DateTimeRange>(tp.value->pastValue)) {
        return std::nullopt;
    }
    const auto& future = std::get<DateTimeRange>(tp.value->futureValue);
    const auto& pastPair = std::get<DateTimeRange>(tp.value->pastValue);
    // The past reading is used if the two readings differ and the future one sticks out of the
    // part of the day on both sides. Sticking out on one side keeps the future reading.
    const bool past = future != pastPair && future.first.time().hour() < beginHour &&
                      endHour < future.second.time().hour();
    return readWithinPartOfDay(past ? pastPair : future, tp.value->comment, partOfDay);
}

DateTimeRange BaseDateTimePeriodParser::readWithinPartOfDay(const DateTimeRange& hours, const QString& comment,
                                                           const TimeOfDayResolutionResult& partOfDay) {
    // Hours that could be morning or afternoon ("7 to 9") are read in an afternoon, evening or
    // night: "tomorrow evening from 7 to 9" is 19:00 to 21:00.
    if (comment == u"ampm" && partOfDay.beginHour >= 12 && hours.first.time().hour() < 12 &&
        hours.second.time().hour() < 12) {
        return {DateTimeExtensions::AddHours(hours.first, 12), DateTimeExtensions::AddHours(hours.second, 12)};
    }
    return hours;
}

// Uses just the clock times of `hours`; their dates are dropped in favour of `day`. Future and
// past are set alike, so a caller whose date has two readings must set the past value itself.
DateTimeResolutionResult BaseDateTimePeriodParser::rangeOnDay(const QDateTime& day, const QString& dateTimex,
                                                              const DateTimeRange& hours) {
    auto at = [&](const QDateTime& time) {
        return onDay(day, time.time().hour(), time.time().minute(), time.time().second());
    };
    Result r;
    r.timex = dateTimePeriodTimex(dateTimex, hours.first.time(), hours.second.time());
    r.futureValue = r.pastValue = DateTimeRange{at(hours.first), at(hours.second)};
    r.success = true;
    return r;
}

// Writes the begin, the end and the duration in brackets. 19:00 to 21:30 gives "T19" and "T21:30"
// after the date, with "PT2H30M"; minutes appear only when they are not zero.
QString BaseDateTimePeriodParser::dateTimePeriodTimex(const QString& date, const QTime& begin, const QTime& end) {
    auto clock = [&](const QTime& time) {
        QString text = date + u'T' + DateTimeFormatUtil::pad2(time.hour());
        if (time.minute() != 0) {
            text += u':' + DateTimeFormatUtil::pad2(time.minute());
        }
        return text;
    };
    // Adding a day before taking the remainder keeps the duration from going negative when the end
    // is earlier on the clock: 22:00 to 02:00 is -1200 minutes, which becomes 240 and so "PT4H".
    const int minutes = (begin.secsTo(end) / 60 + 24 * 60) % (24 * 60);
    QString duration = u"PT"_qs;
    // The hour part is left out only for durations under an hour, so 45 minutes is "PT45M". A zero
    // duration still needs one part and is written as "PT0H".
    if (minutes / 60 != 0 || minutes % 60 == 0) {
        duration += QString::number(minutes / 60) + u'H';
    }
    if (minutes % 60 != 0) {
        duration += QString::number(minutes % 60) + u'M';
    }
    return u'(' + clock(begin) + u',' + clock(end) + u',' + duration + u')';
}

// Reads a prefix such as "early" before a date as a slice of that day. The last date in the text
// is used, and the prefix is looked for in the words before it.
Result BaseDateTimePeriodParser::ParseDateWithPeriodPrefix(const QString& text, const QDateTime& reference) const {
    const ExtractResults dates = parts_.dateExtractor.extractDateTime(text, reference);
    if (dates.empty()) {
        return {};
    }
    const ExtractResult& last = dates.back();
    const QString before = trimmedEnd(QStringView(text).left(last.start));
    auto m = RegExpComposer::firstMatch(datePattern<u"PrefixDayRegex">(), before);
    if (!m) {
        return {};
    }
    const DateTimeParseResult date = parts_.dateParser.parseDateTime(last, reference);
    if (!date.value) {
        return {};
    }
    // The clock is reset to midnight so that the hours added below count from the start of the
    // day.
    const QDateTime day = onDay(date.value->futureDate(), 0);
    Result r;
    // The slices overlap on purpose of the ranges used: early is 0:00 to 12:00, mid is 10:00 to
    // 14:00 and late is 12:00 to the next midnight.
    if (m->getGroup(u"EarlyPrefix"_qs).success()) {
        r.futureValue = DateTimeRange{day, DateTimeExtensions::AddHours(day, 12)};
        r.mod = u"start"_qs;
    } else if (m->getGroup(u"MidPrefix"_qs).success()) {
        r.futureValue = DateTimeRange{DateTimeExtensions::AddHours(day, 10), DateTimeExtensions::AddHours(day, 14)};
        r.mod = u"mid"_qs;
    } else if (m->getGroup(u"LatePrefix"_qs).success()) {
        r.futureValue = DateTimeRange{DateTimeExtensions::AddHours(day, 12), DateTimeExtensions::AddHours(day, 24)};
        r.mod = u"end"_qs;
    } else {
        return {};
    }
    // The timex names the whole day, and r.mod tells which slice of it is meant. The past value
    // repeats the future one.
    r.timex = date.timexStr;
    r.pastValue = r.futureValue;
    r.success = true;
    return r;
}

// Reads "monday before 3pm" or "monday after 3pm" as a range with one open end. It stores a single
// point and sets r.mod, from which parseDateTime chooses the key to write.
Result BaseDateTimePeriodParser::ParseDateWithTimePeriodSuffix(const QString& text, const QDateTime& reference) const {
    const ExtractResults dates = parts_.dateExtractor.extractDateTime(text, reference);
    const ExtractResults times = parts_.timeExtractor.extractDateTime(text, reference);
    if (dates.empty() || times.empty()) {
        return {};
    }
    const ExtractResult& date = dates.front();
    const ExtractResult& time = times.front();
    // The date must come first with at least one character between it and the time, because the
    // connector is read from that gap.
    if (date.end() >= time.start) {
        return {};
    }
    const QString connector = trimmed(QStringView(text).mid(date.end(), time.start - date.end()));
    QString mod;
    if (RegExpComposer::matchExact(datePattern<u"BeforeRegex">(), connector)) {
        mod = u"before"_qs;
    } else if (RegExpComposer::matchExact(datePattern<u"AfterRegex">(), connector)) {
        mod = u"after"_qs;
    } else {
        return {};
    }
    const DateTimeParseResult d = parts_.dateParser.parseDateTime(date, reference);
    const DateTimeParseResult t = parts_.timeParser.parseDateTime(time, reference);
    if (!d.value || !t.value) {
        return {};
    }
    Result r;
    r.comment = t.value->comment;
    r.timex = d.timexStr + t.timexStr;
    auto at = [](const QDateTime& day, const QDateTime& clock) {
        return onDay(day, clock.time().hour(), clock.time().minute(), clock.time().second());
    };
    // The day comes from the date and the clock from the time, in the future and the past reading
    // separately.
    r.futureValue = at(d.value->futureDate(), t.value->futureDate());
    r.pastValue = at(d.value->pastDate(), t.value->pastDate());
    r.mod = mod;
    r.subDateTimeEntities = {d, t};
    r.success = true;
    return r;
}

// Turns a duration with a direction word into a range that begins or ends at the reference time.
// "next 2 hours" at 10:00 gives 10:00 to 12:00, and "last 2 hours" gives 08:00 to 10:00.
Result BaseDateTimePeriodParser::ParseDuration(const QString& text, const QDateTime& reference) const {
    // Texts with a "rest of" phrase are left to ParseRelativeUnit, which comes later in the order.
    if (datePattern<u"RestOfDateTimeRegex">().hasMatch(text)) {
        return {};
    }
    const ExtractResults durations = parts_.durationExtractor.extractDateTime(text, reference);
    logFiner(kDateTimePeriodParserLogger, [&] { return QStringLiteral("DurationExtractor extracted %1 results").arg(durations.size()); });
    if (durations.size() != 1) {
        return {};
    }
    DateTimeParseResult d = parts_.durationParser.parseDateTime(durations.front(), reference);
    logFiner(kDateTimePeriodParserLogger, [&] { return u"DurationParser returned "_qs + d.toString() + u" from first extraction result"_qs; });
    QString before = trimmed(QStringView(text).left(d.start));
    const QString after = trimmed(QStringView(text).mid(d.start + d.length));
    const ExtractResults numbers = CardinalExtractor::getInstance().extract(before);
    // Counterpart of the number rule in the extractor's MatchDuration. For "2 next hours" the
    // duration is "hours" and the number stands apart, so "2 hours" is parsed instead and `before`
    // shrinks to "next", which the exact matches below need.
    if (!numbers.empty() && CardinalExtractor::getInstance().extract(durations.front().text).empty()) {
        const ExtractResult& n = numbers.front();
        const ExtractResults joined = parts_.durationExtractor.extractDateTime(n.text + u' ' + durations.front().text, reference);
        if (!joined.empty()) {
            d = parts_.durationParser.parseDateTime(joined.front(), reference);
            before = trimmed(QStringView(before).mid(n.end()));
        }
    }
    if (!d.value) {
        return {};
    }
    // Without a numeric length in both readings the shift is 0 seconds, and begin and end stay at
    // the reference time.
    const qint64 seconds = std::holds_alternative<double>(d.value->futureValue) && std::holds_alternative<double>(d.value->pastValue)
                               ? static_cast<qint64>(std::get<double>(d.value->futureValue))
                               : 0;
    QDateTime begin = reference;
    QDateTime end = reference;
    QString mod;
    auto exact = [](const char16_t* pattern, const QString& part) {
        return NlpRegExp::matchExact(datePattern(pattern), part, true).has_value();
    };
    // The tests run one after another and not as alternatives. Those that set `end` count from
    // `begin`, which an earlier match may already have moved back; with no match at all the range
    // is empty at the reference time.
    if (exact(u"PreviousPrefixRegex", before)) {
        begin = DateTimeExtensions::AddSeconds(reference, -seconds);
        mod = u"before"_qs;
    }
    if (exact(u"WithinNextPrefixRegex", before)) {
        end = DateTimeExtensions::AddSeconds(begin, seconds);
    }
    if (exact(u"NextPrefixRegex", before)) {
        end = DateTimeExtensions::AddSeconds(begin, seconds);
        mod = u"after"_qs;
    }
    if (exact(u"PreviousPrefixRegex", after)) {
        begin = DateTimeExtensions::AddSeconds(reference, -seconds);
        mod = u"before"_qs;
    }
    if (exact(u"NextPrefixRegex", after) || exact(u"FutureSuffixRegex", after)) {
        end = DateTimeExtensions::AddSeconds(begin, seconds);
        mod = u"after"_qs;
    }
    Result r;
    r.timex = u'(' + DateTimeFormatUtil::luisDateFromDateTime(begin) + u'T' + DateTimeFormatUtil::luisTime(begin) + u',' +
              DateTimeFormatUtil::luisDateFromDateTime(end) + u'T' + DateTimeFormatUtil::luisTime(end) + u',' + d.timexStr +
              u')';
    r.futureValue = r.pastValue = DateTimeRange{begin, end};
    if (!mod.isEmpty()) {
        // The direction is stored on the duration entity and not on `r`, whose value is a range
        // with both ends known.
        d.value->mod = mod;
    }
    r.subDateTimeEntities = {d};
    r.success = true;
    return r;
}

// Reads a single unit without a number, such as "next hour", or the rest of the day. The length is
// always one unit, except for a day, which runs from the reference time to 23:59:59.
Result BaseDateTimePeriodParser::ParseRelativeUnit(const QString& text, const QDateTime& reference) const {
    auto m = RegExpComposer::firstMatch(datePattern<u"RelativeTimeUnitRegex">(), text);
    if (!m) {
        m = RegExpComposer::firstMatch(datePattern<u"RestOfDateTimeRegex">(), text);
    }
    if (!m) {
        return {};
    }
    const auto unit = EnglishDateTimeMaps::UnitMap().get(m->groupValue(u"unit"_qs));
    if (!unit) {
        return {};
    }
    // Forward is the default; a previous word anywhere in the text turns the direction round.
    const int swift = datePattern<u"PreviousPrefixRegex">().hasMatch(text) ? -1 : 1;
    QDateTime begin = reference;
    QDateTime end = reference;
    if (*unit == u"D") {
        end = onDay(reference, 23, 59, 59);
    } else if (*unit == u"H") {
        end = DateTimeExtensions::AddHours(reference, swift);
    } else if (*unit == u"M") {
        end = DateTimeExtensions::AddMinutes(reference, swift);
    } else if (*unit == u"S") {
        end = DateTimeExtensions::AddSeconds(reference, swift);
    } else {
        return {};
    }
    QString duration;
    if (*unit == u"D") {
        // The rest of the day has no fixed length, so it is written in seconds with one decimal:
        // from 22:00:00 it is "PT7199.0S".
        duration = u"PT"_qs + QString::number(static_cast<double>(begin.msecsTo(end)) / 1000.0, 'f', 1) + u'S';
    } else {
        // Going back, `end` was set before the reference time. The swap puts that earlier moment
        // into `begin`, so "past hour" at 10:00 becomes 09:00 to 10:00.
        if (swift < 1) {
            std::swap(begin, end);
            end = reference;
        }
        duration = u"PT1"_qs + *unit;
    }
    Result r;
    r.timex = TimexUtility::GenerateDateTimePeriodTimexFromDateTime(begin, end, duration);
    r.futureValue = r.pastValue = DateTimeRange{begin, end};
    r.success = true;
    return r;
}

}  // namespace nlp
