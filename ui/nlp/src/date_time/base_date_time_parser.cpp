/*
 * Resolves a "datetime" span to a timex string and a future and a past value. The cases are tried
 * in a fixed order and the first success wins, so their order decides how an ambiguous text is
 * read. The merging case finds the date and the time again inside the span, has each parsed by its
 * own parser and then joins the two timex strings and values. The remaining cases cover now words,
 * a time within a part of today, the end of a day and durations counted from the reference.
 */
#include "ui/nlp/src/date_time/base_date_time_parser.h"

#include "ui/nlp/src/date_time/ago_later_util.h"
#include "ui/nlp/src/date_time/date_time_format_util.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/english/english_date_time_maps.h"
#include "ui/nlp/src/numbers/number_extractors.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

namespace nlp {

namespace {

using DateTimeFormatUtil::pad2;

// The only result of extracting from the text, or of the text behind a prefix ("on ", "at ")
// moved back by the prefix's length.
std::optional<ExtractResult> single(const DateTimeExtractor& extractor, const QString& text, const QString& prefix,
                                    const QDateTime& reference, bool firstOfMany) {
    // With `firstOfMany` the first of several results is taken; without it, several results lead
    // to the retry behind the prefix. With the prefix "on ", a result at position 3 is moved back
    // to 0.
    ExtractResults results = extractor.extractDateTime(text, reference);
    if (!results.empty() && (firstOfMany || results.size() == 1)) {
        return results.front();
    }
    results = extractor.extractDateTime(prefix + text, reference);
    if (results.size() != 1) {
        return std::nullopt;
    }
    ExtractResult r = results.front();
    r.start -= prefix.size();
    return r;
}

// Day offset from the reference: 1 for a next prefix, -1 for a previous one, otherwise 0. It also
// serves as the callback for durations with an anchor day.
int getSwiftDay(const QString& text) {
    const QString t = trimmed(text);
    if (NlpRegExp::matchBegin(datePattern<u"NextPrefixRegex">(), t)) {
        return 1;
    }
    return NlpRegExp::matchBegin(datePattern<u"PreviousPrefixRegex">(), t) ? -1 : 0;
}

// Fits a clock hour to the part of the day named at the end of the text. In the morning, 12
// becomes 0. Elsewhere an hour below 12 is moved to the second half of the day, so "tonight at 8"
// gives 20; but at night hours 0 to 5 stay, as they are after midnight.
int getHour(const QString& text, int hour) {
    const QString t = trimmed(text);
    const bool am = NlpRegExp::matchEnd(datePattern<u"AmTimeRegex">(), t).has_value();
    if (am && hour >= 12) {
        return hour - 12;
    }
    if (!am && hour < 12) {
        if (NlpRegExp::matchEnd(datePattern<u"NightTimeRegex">(), t) && hour < 6) {
            return hour;
        }
        return hour + 12;
    }
    return hour;
}

DateTimeResolutionResult resolveEndOfDay(const QString& timex, const QDateTime& future, const QDateTime& past) {
    DateTimeResolutionResult r;
    auto endOfDay = [](const QDateTime& d) {
        // Goes to the next midnight and back one second, which agrees with the T23:59:59 in the
        // timex.
        return DateTimeExtensions::dateOnly(d).addDays(1).addSecs(-1);
    };
    r.timex = timex + u"T23:59:59"_qs;
    r.futureValue = endOfDay(future);
    r.pastValue = endOfDay(past);
    r.success = true;
    return r;
}

// Removes the "ampm" marker that can end a time's timex, so that it doesn't land inside a joined
// one: "T05ampm" becomes "T05".
QString withoutAmPm(QString timex) {
    if (timex.endsWith(u"ampm")) {
        timex.chop(4);
    }
    return timex;
}

}  // namespace

// A span of another type, or one that no case resolves, still gives a parse result, but with a
// null value. Callers must check the value before using it.
DateTimeParseResult BaseDateTimeParser::parseDateTime(const ExtractResult& er, const QDateTime& reference) const {
    std::shared_ptr<DateTimeResolutionResult> value;
    if (er.type == u"datetime") {
        const QString text = lowerCase(er.text);
        using Case = Result (BaseDateTimeParser::*)(const QString&, const QDateTime&) const;
        std::vector<Case> cases = {&BaseDateTimeParser::MergeDateAndTime};
        if (options_.match(DateTimeOptions::TasksMode)) {
            // In TasksMode holidays come second, after ordinary dates and before the cases that
            // need no separate day.
            cases.push_back(&BaseDateTimeParser::MergeHolidayAndTime);
        }
        for (Case c : {&BaseDateTimeParser::ParseBasicRegex, &BaseDateTimeParser::ParseTimeOfToday,
                       &BaseDateTimeParser::ParseSpecialTimeOfDate, &BaseDateTimeParser::ParserDurationWithAgoAndLater}) {
            cases.push_back(c);
        }
        Result r;
        for (Case c : cases) {
            r = (this->*c)(text, reference);
            if (r.success) {
                break;
            }
        }
        if (r.success) {
            // The resolution maps are filled in once here for whichever case succeeded, so the
            // cases only have to set the timex and the two values.
            r.futureResolution = StringMap{};
            r.futureResolution->set(u"dateTime"_qs, DateTimeFormatUtil::formatDateTime(r.futureDate()));
            r.pastResolution = StringMap{};
            r.pastResolution->set(u"dateTime"_qs, DateTimeFormatUtil::formatDateTime(r.pastDate()));
            value = std::make_shared<DateTimeResolutionResult>(std::move(r));
        }
    }
    return makeParseResult(er, std::move(value));
}

// Looks for times directly, then behind "at ", then among bare integers after the anchor. Returns
// no value rather than an empty list, so a caller may use front() on what it gets.
std::optional<ExtractResults> BaseDateTimeParser::timesIn(const QString& text, const QDateTime& reference,
                                                          qsizetype anchorEnd, bool oneAnchor) const {
    ExtractResults times = parts_.timeExtractor.extractDateTime(text, reference);
    if (!times.empty()) {
        return times;
    }
    times = parts_.timeExtractor.extractDateTime(u"at "_qs + text, reference);
    if (times.size() == 1) {
        // Takes the three characters of "at " off again, so that the position fits the text
        // without the prefix.
        times.front().start -= 3;
        return times;
    }
    if (times.size() > 1) {
        return times;
    }
    // A bare number after the date ("tomorrow 5") is the time.
    const ExtractResults numbers = IntegerExtractor::getInstance().extract(text);
    // With several dates it is unclear which one a bare number belongs to, so numbers count only
    // beside a single anchor.
    if (numbers.empty() || !oneAnchor) {
        return std::nullopt;
    }
    for (ExtractResult number : numbers) {
        // Numbers before or inside the date, such as its day, are not times.
        if (number.start < anchorEnd) {
            continue;
        }
        // The stretch always starts at the anchor's end. In "tomorrow 5 6" it is empty for the 5,
        // but it is "5" for the 6, which then needs a connector match to count.
        const QString between = trimmed(QStringView(text).mid(anchorEnd, number.start - anchorEnd));
        if (between.isEmpty() || datePattern<u"DateNumberConnectorRegex">().hasMatch(between)) {
            // The number is relabelled as a time because it is handed to the time parser next.
            number.type = u"time"_qs;
            times.push_back(number);
        }
    }
    if (times.empty()) {
        return std::nullopt;
    }
    return times;
}

// Takes the first date and the first time that doesn't overlap it, parses both and joins them. The
// future and past values share the clock time and can differ only in the day. Returns an
// unsuccessful result as soon as a part is missing, so the next case gets its turn.
BaseDateTimeParser::Result BaseDateTimeParser::MergeDateAndTime(const QString& text, const QDateTime& reference) const {
    ExtractResults dates = parts_.dateExtractor.extractDateTime(text, reference);
    std::optional<ExtractResult> date;
    bool oneDate = dates.size() == 1;
    if (!dates.empty()) {
        date = dates.front();
    } else {
        date = single(parts_.dateExtractor, text, u"on "_qs, reference, false);
        oneDate = date.has_value();
    }
    if (!date) {
        return {};
    }
    auto times = timesIn(text, reference, date->end(), oneDate);
    if (!times) {
        return {};
    }
    // The time extractor may read part of the date as a time, so a time that shares characters
    // with the date is passed over.
    auto chosen = std::find_if(times->begin(), times->end(), [&](const ExtractResult& t) { return !t.isOverlap(*date); });
    if (chosen == times->end()) {
        return {};
    }
    DateTimeParseResult dateResult = parts_.dateParser.parseDateTime(*date, reference);
    DateTimeParseResult timeResult = parts_.timeParser.parseDateTime(*chosen, reference);
    if (!dateResult.value || !timeResult.value) {
        return {};
    }
    const QDateTime timeValue = timeResult.value->futureDate();
    int hour = timeValue.time().hour();
    const int minute = timeValue.time().minute();
    const int second = timeValue.time().second();
    // The marker is looked for in the whole text, since it may stand apart from the time. A pm
    // match wins over an am match: pm turns 5 into 17 and leaves 12 alone, while am turns 12:30
    // into 0:30.
    const bool pm = datePattern<u"PmTimeRegex">().hasMatch(text);
    const bool am = !pm && datePattern<u"AmTimeRegex">().hasMatch(text);
    if (pm && hour < 12) {
        hour += 12;
    } else if (am && (hour > 12 || (hour == 12 && (minute > 0 || second > 0)))) {
        hour -= 12;
    }
    const QString timePart = withoutAmPm(timeResult.timexStr);
    // mid(3) drops the "T" and the two hour digits but keeps the rest, so "T05:30" with a pm
    // marker becomes "T17:30". This relies on the hour having two digits.
    const QString newTimePart = u'T' + pad2(hour) + timePart.mid(3);
    Result r;
    r.timex = dateResult.timexStr + newTimePart;
    // Without a marker, an hour up to 12 may belong to either half of the day. The comment is set
    // only if the time parser left one too.
    if (hour <= 12 && !pm && !am && !timeResult.value->comment.isEmpty()) {
        r.comment = u"ampm"_qs;
    }
    const QDateTime futureDate = dateResult.value->futureDate();
    const QDateTime pastDate = dateResult.value->pastDate();
    // The year is a separate argument so that the year correction below can reuse the same month,
    // day and clock time.
    auto at = [&](const QDateTime& d, int year) {
        return DateUtil::createSafeDate(year, d.date().month(), d.date().day(), hour, minute, second);
    };
    r.futureValue = at(futureDate, futureDate.date().year());
    r.pastValue = at(pastDate, pastDate.date().year());
    // A year after the time that repeats the year after the date fixes an open year.
    if (auto y1Match = RegExpComposer::firstMatch(datePattern<u"YearRegex">(), text.mid(times->front().end()));
        y1Match && futureDate.date().year() != pastDate.date().year()) {
        const int y1 = parts_.dateExtractor.getYearFromText(*y1Match);
        auto y2Match = RegExpComposer::firstMatch(datePattern<u"YearRegex">(), text.mid(date->end()));
        const int y2 = y2Match ? parts_.dateExtractor.getYearFromText(*y2Match) : DateTimeConstants::UnsetValue;
        if (y1 >= 1500 && y1 <= 2100 && y1 == y2) {
            r.futureValue = at(futureDate, y1);
            r.pastValue = at(pastDate, y1);
            // mid(4) cuts the four-character year placeholder, so "XXXX-05-07" becomes
            // "2018-05-07" before the time part is added.
            r.timex = QString::number(y1) + dateResult.timexStr.mid(4) + newTimePart;
        }
    }
    r.success = true;
    // The time entity gets the adjusted hour too, so it agrees with the merged timex. That string
    // no longer has its "ampm" ending, so the ambiguity is passed on in the comment.
    timeResult.timexStr = newTimePart;
    if (r.comment == u"ampm") {
        timeResult.value->comment = u"ampm"_qs;
    }
    r.subDateTimeEntities = {dateResult, timeResult};
    return r;
}

BaseDateTimeParser::Result BaseDateTimeParser::MergeHolidayAndTime(const QString& text,
                                                                   const QDateTime& reference) const {
    ExtractResults holidays = parts_.holidayExtractor.extractDateTime(text, reference);
    std::optional<ExtractResult> holiday;
    if (!holidays.empty()) {
        holiday = holidays.front();
    } else {
        holiday = single(parts_.holidayExtractor, text, u"on "_qs, reference, false);
    }
    if (!holiday) {
        return {};
    }
    // Zero direct results also count as one anchor, because the holiday then came from the retry
    // behind "on ", which accepts exactly one.
    auto times = timesIn(text, reference, holiday->end(), holidays.size() <= 1);
    if (!times) {
        return {};
    }
    if (std::none_of(times->begin(), times->end(), [&](const ExtractResult& t) { return !t.isOverlap(*holiday); })) {
        return {};
    }
    throw UnimplementedError("merging a holiday with a time is not provided");
}

// The whole text must be a now phrase. The three kinds differ only in their timex, as both values
// are the reference itself.
BaseDateTimeParser::Result BaseDateTimeParser::ParseBasicRegex(const QString& text, const QDateTime& reference) const {
    const QString t = trimmed(text);
    if (!NlpRegExp::matchExact(datePattern<u"NowRegex">(), t, true)) {
        return {};
    }
    Result r;
    if (NlpRegExp::matchEnd(datePattern<u"NowTimeRegex">(), t)) {
        r.timex = u"PRESENT_REF"_qs;
    } else if (NlpRegExp::matchExact(datePattern<u"RecentlyTimeRegex">(), t, true)) {
        r.timex = u"PAST_REF"_qs;
    } else if (NlpRegExp::matchExact(datePattern<u"AsapTimeRegex">(), t, true)) {
        r.timex = u"FUTURE_REF"_qs;
    } else {
        return {};  // a now word without a timex
    }
    r.futureValue = r.pastValue = reference;
    r.success = true;
    return r;
}

// Needs a time and a word for a part of a day. The simple patterns give the hour from their own
// groups; otherwise the text must hold exactly one time. The named part of the day then settles
// both the day and the half of the day.
BaseDateTimeParser::Result BaseDateTimeParser::ParseTimeOfToday(const QString& text, const QDateTime& reference) const {
    const QString t = trimmed(text);
    int hour = 0;
    int minute = 0;
    int second = 0;
    QString timePart;
    auto m = RegExpComposer::matchExact(datePattern<u"SimpleTimeOfTodayAfterRegex">(), t);
    if (!m) {
        m = RegExpComposer::matchExact(datePattern<u"SimpleTimeOfTodayBeforeRegex">(), t);
    }
    if (m) {
        const QString hourText = m->groupValue(u"hour"_qs);
        if (!hourText.isEmpty()) {
            hour = hourText.toInt();
        } else {
            // An hour written as a word is looked up in the number map; an unknown word ends this
            // case.
            auto n = lookup(EnglishDateTimeMaps::Numbers(), m->groupValue(u"hournum"_qs));
            if (!n) {
                return {};
            }
            hour = static_cast<int>(*n);
        }
        timePart = u'T' + pad2(hour);
    } else {
        ExtractResults times = parts_.timeExtractor.extractDateTime(text, reference);
        std::optional<ExtractResult> time;
        if (times.size() == 1) {
            time = times.front();
        } else {
            time = single(parts_.timeExtractor, text, u"at "_qs, reference, false);
        }
        if (!time) {
            return {};
        }
        const DateTimeParseResult parsed = parts_.timeParser.parseDateTime(*time, reference);
        if (!parsed.value) {
            return {};
        }
        const QDateTime v = parsed.value->futureDate();
        hour = v.time().hour();
        minute = v.time().minute();
        second = v.time().second();
        timePart = parsed.timexStr;
    }
    auto specific = datePattern<u"SpecificTimeOfDayRegex">().firstMatch(t);
    if (!specific) {
        return {};
    }
    const QDateTime day = DateTimeExtensions::AddDays(reference, getSwiftDay(specific->value));
    const int hour2 = getHour(specific->value, hour);
    Result r;
    // The adjusted hour replaces the one in the time's timex and the minutes are kept: "T08:30" in
    // "tonight at 8:30" becomes "T20:30".
    r.timex = DateTimeFormatUtil::formatDate(day) + u'T' + pad2(hour2) + withoutAmPm(timePart).mid(3);
    // The day is fixed relative to the reference, so the future and past readings are the same.
    r.futureValue = r.pastValue =
        DateUtil::createSafeDate(day.date().year(), day.date().month(), day.date().day(), hour2, minute, second);
    r.success = true;
    return r;
}

BaseDateTimeParser::Result BaseDateTimeParser::ParseSpecialTimeOfDate(const QString& text,
                                                                      const QDateTime& reference) const {
    // Tested first because such a phrase needs no date and stands for the end of the reference
    // day.
    if (datePattern<u"UnspecificEndOfRegex">().hasMatch(text)) {
        return resolveEndOfDay(DateTimeFormatUtil::formatDate(reference), reference, reference);
    }
    const ExtractResults dates = parts_.dateExtractor.extractDateTime(text, reference);
    // With several dates it would be unclear whose end is meant, so exactly one is required.
    if (dates.size() != 1) {
        return {};
    }
    const ExtractResult& date = dates.front();
    if (!datePattern<u"SpecificEndOfRegex">().hasMatch(text.left(date.start)) &&
        !datePattern<u"SpecificEndOfRegex">().hasMatch(text.mid(date.end()))) {
        return {};
    }
    const DateTimeParseResult parsed = parts_.dateParser.parseDateTime(date, reference);
    if (!parsed.value) {
        return {};
    }
    // The date's future and past readings are kept apart, each moved to the last second of its
    // day.
    return resolveEndOfDay(parsed.value->timex, parsed.value->futureDate(), parsed.value->pastDate());
}

BaseDateTimeParser::Result BaseDateTimeParser::ParserDurationWithAgoAndLater(const QString& text,
                                                                             const QDateTime& reference) const {
    // TimeUnitRegex is also what the extractor uses to admit a duration, so both sides agree on
    // which units count as time.
    return AgoLaterUtil::ParseDurationWithAgoAndLater(text, reference, parts_.durationExtractor, parts_.durationParser,
                                                      parts_.numberParser, datePattern<u"TimeUnitRegex">(), &getSwiftDay);
}

}  // namespace nlp
