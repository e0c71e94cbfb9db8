/*
 * Turns the text of a "timerange" result into a begin and an end on or near the reference date.
 * Parsers for single shapes are tried in order, and an unsuccessful result hands the text on to
 * the next. Much of the work lies in placing hours that have no am or pm of their own: they are
 * moved by twelve hours where the other side makes that plausible, and an end that still comes
 * first can move to the next day. Separately found times go through the time parser, whose "ampm"
 * comment tells which of them may move. Named parts of the day are tried last.
 */
#include "ui/nlp/src/date_time/base_time_period_parser.h"

#include "ui/nlp/src/date_time/date_time_format_util.h"
#include "ui/nlp/src/date_time/date_util.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/english/english_date_time_maps.h"
#include "ui/nlp/src/date_time/times_of_day.h"
#include "ui/nlp/src/numbers/number_extractors.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

#include <algorithm>

namespace nlp {

namespace {

using DateTimeExtensions::AddDays;
using DateTimeExtensions::AddHours;
using DateTimeFormatUtil::pad2;

// The hour of a word or digits: the number-word map first, then the integer.
std::optional<int> hourValue(const QString& text) {
    if (auto n = lookup(EnglishDateTimeMaps::Numbers(), text)) {
        return static_cast<int>(*n);
    }
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// A time on the reference date; hours from 24 on run into the next day.
QDateTime onDate(const QDateTime& reference, int hour, int minute = 0, int second = 0) {
    const QDate d = reference.date();
    // QTime has no hour 24, so the time is built at hour 0 and the hours are added: 24 gives
    // midnight of the next day and 26 gives 02:00.
    if (hour >= 24) {
        return AddHours(DateUtil::createSafeDate(d.year(), d.month(), d.day(), 0, minute, second), hour);
    }
    return DateUtil::createSafeDate(d.year(), d.month(), d.day(), hour, minute, second);
}

// Both sides of a range capture into the same groups, so only the position tells which side a
// capture belongs to.
bool inside(const Capture& c, const NlpMatchGroup& span) {
    return c.index >= span.index && c.index + c.length <= span.index + span.length;
}

qint64 hoursBetween(const QDateTime& from, const QDateTime& to) {
    // The division drops the started hour, so 11 hours and 59 minutes count as 11.
    return from.secsTo(to) / 3600;
}

}  // namespace

QString BaseTimePeriodParser::luisTimeSpan(qint64 seconds) {
    QString out = u"PT"_qs;
    // 5400 seconds give 1 hour and 30 minutes, so PT1H30M. Parts that are zero are left out,
    // leftover seconds are dropped, and a span of 0 gives just "PT".
    const qint64 hours = seconds / 3600;
    const qint64 minutes = (seconds % 3600) / 60;
    if (hours != 0) {
        out += QString::number(hours) + u'H';
    }
    if (minutes != 0) {
        out += QString::number(minutes) + u'M';
    }
    return out;
}

DateTimeParseResult BaseTimePeriodParser::parseDateTime(const ExtractResult& er, const QDateTime& reference) const {
    std::shared_ptr<DateTimeResolutionResult> value;
    if (er.type == u"timerange") {
        DateTimeResolutionResult r = InternalParse(er.text, reference);
        if (r.success) {
            // std::get throws if the value is not a range, so any case that reports success must
            // have stored a DateTimeRange. The names refer into r, which is why the strings are
            // made before r is moved.
            const auto& [begin, end] = std::get<DateTimeRange>(r.futureValue);
            StringMap resolution;
            resolution.set(u"startTime"_qs, DateTimeFormatUtil::formatTime(begin));
            resolution.set(u"endTime"_qs, DateTimeFormatUtil::formatTime(end));
            r.futureResolution = resolution;
            r.pastResolution = resolution;
            value = std::make_shared<DateTimeResolutionResult>(std::move(r));
        }
    }
    return makeParseResult(er, std::move(value));
}

DateTimeResolutionResult BaseTimePeriodParser::firstSuccess(std::initializer_list<Case> cases, const QString& text,
                                                            const QDateTime& reference) const {
    DateTimeResolutionResult r;
    // When no case succeeds, the result of the last one is returned, with success unset.
    for (Case c : cases) {
        r = (this->*c)(text, reference);
        if (r.success) {
            break;
        }
    }
    return r;
}

DateTimeResolutionResult BaseTimePeriodParser::InternalParse(const QString& text, const QDateTime& reference) const {
    // The order matters. ParseTimeOfDay accepts a match anywhere in the text, so if it came first,
    // a range of hours followed by "in the morning" could be read as the whole morning.
    return firstSuccess({&BaseTimePeriodParser::ParseSimpleCases, &BaseTimePeriodParser::MergeTwoTimePoints,
                         &BaseTimePeriodParser::ParseTimeOfDay},
                        text, reference);
}

DateTimeResolutionResult BaseTimePeriodParser::ParseSimpleCases(const QString& text, const QDateTime& reference) const {
    // The strict shapes come first: whole hours with am or pm, then full clock times, and last
    // hours and minutes written without a separator.
    return firstSuccess({&BaseTimePeriodParser::ParsePureNumCases, &BaseTimePeriodParser::ParseSpecificTimeCases,
                         &BaseTimePeriodParser::ParsePureDigitNumCases},
                        text, reference);
}

DateTimeResolutionResult BaseTimePeriodParser::ParsePureNumCases(const QString& input, const QDateTime& reference) const {
    const QString text = trimmed(input);
    auto m = RegExpComposer::matchBegin(datePattern<u"PureNumFromTo">(), text);
    if (!m) {
        m = RegExpComposer::matchBegin(datePattern<u"PureNumBetweenAnd">(), text);
    }
    if (!m) {
        return {};
    }
    const NlpMatchGroup hours = m->getGroup(u"hour"_qs);
    // The hour group matches once for each side, and its captures are read in text order: begin
    // first, then end.
    if (hours.captures.size() < 2) {
        return {};
    }
    std::optional<int> values[2];
    for (int i = 0; i < 2; ++i) {
        const Capture& c = hours.captures[static_cast<size_t>(i)];
        // A colon behind an hour means that minutes follow which this case would lose, so the text
        // is left to the next one.
        if (trimmed(QStringView(text).mid(c.index + c.length)).startsWith(u':')) {
            return {};
        }
        values[i] = hourValue(c.value);
        if (!values[i]) {
            return {};
        }
    }
    int beginHour = *values[0];
    int endHour = *values[1];
    // Here a single am or pm is applied to both hours. A description on the left needs its own
    // handling, which ParseSpecificTimeCases has.
    if (m->getGroup(u"leftDesc"_qs).success()) {
        return {};
    }
    const NlpMatchGroup rightDesc = m->getGroup(u"rightDesc"_qs);
    const bool rightAm = rightDesc.success() && datePattern<u"AmDescRegex">().hasMatch(rightDesc.value);
    const bool rightPm = rightDesc.success() && datePattern<u"PmDescRegex">().hasMatch(rightDesc.value);
    if (m->getGroup(u"am"_qs).success() || rightAm) {
        if (endHour > 12) {
            endHour -= 12;
        }
        if (beginHour > 12 && beginHour - 12 < endHour) {
            beginHour -= 12;
        }
        // The am belongs to the end, so a later begin is taken from the evening before. "10 to 2
        // am" turns 10 into 22 and gives (T22,T02,PT4H).
        if (beginHour < 12 && endHour < beginHour) {
            beginHour += 12;
        }
    } else if (m->getGroup(u"pm"_qs).success() || rightPm) {
        // 12pm is noon: only hours before 12 move into the afternoon.
        if (endHour < 12) {
            endHour += 12;
        }
        // The begin follows into the afternoon only if it then still lies before the end. "3 to 5
        // pm" gives 15 and 17, while in "11 to 2 pm" 23 would pass 14, so 11 stays in the morning.
        if (beginHour + 12 < endHour) {
            beginHour += 12;
        }
    } else {
        // Without am or pm the hours are not settled here, and the text goes on to the later
        // cases.
        return {};
    }
    // An end hour below the begin hour lies past midnight, so 24 is added: 22 to 2 is 2 - 22 + 24
    // = 4 hours.
    const int span = endHour - beginHour + (endHour < beginHour ? 24 : 0);
    const QString timex = u"(T"_qs + pad2(beginHour) + u",T"_qs + pad2(endHour) + u",PT"_qs + QString::number(span) + u"H)"_qs;
    return rangeResolution(timex, onDate(reference, beginHour), onDate(reference, endHour));
}

DateTimeResolutionResult BaseTimePeriodParser::ParseSpecificTimeCases(const QString& text, const QDateTime& reference) const {
    auto m = RegExpComposer::matchExact(datePattern<u"SpecificTimeFromTo">(), text);
    if (!m) {
        m = RegExpComposer::matchExact(datePattern<u"SpecificTimeBetweenAnd">(), text);
    }
    // A prefix such as "half past" shifts the minutes, which this case does not work out.
    // Rejecting it lets MergeTwoTimePoints hand the times to the time parser, which does.
    if (!m || m->getGroup(u"prefix"_qs).success()) {
        return {};
    }
    const NlpMatchGroup hours = m->getGroup(u"hour"_qs);
    if (hours.captures.size() < 2) {
        return {};
    }
    const auto beginValue = hourValue(hours.captures[0].value);
    const auto endValue = hourValue(hours.captures[1].value);
    if (!beginValue || !endValue) {
        return {};
    }
    const int beginHour = *beginValue;
    const int endHour = *endValue;
    const NlpMatchGroup time1 = m->getGroup(u"time1"_qs);
    const NlpMatchGroup time2 = m->getGroup(u"time2"_qs);
    // Unset is kept apart from 0, because the choice of sub-entities below depends on whether
    // minutes or seconds were written. Only the dates treat unset as 0.
    int beginMinute = DateTimeConstants::UnsetValue;
    int endMinute = DateTimeConstants::UnsetValue;
    int beginSecond = DateTimeConstants::UnsetValue;
    int endSecond = DateTimeConstants::UnsetValue;
    // The loop over captures with a position test is needed because the minutes may be present on
    // one side only, so the first capture is not always the begin.
    for (const Capture& c : m->getGroup(u"min"_qs).captures) {
        if (inside(c, time1)) {
            beginMinute = c.value.toInt();
        } else if (inside(c, time2)) {
            endMinute = c.value.toInt();
        }
    }
    for (const Capture& c : m->getGroup(u"sec"_qs).captures) {
        if (inside(c, time1)) {
            beginSecond = c.value.toInt();
        } else if (inside(c, time2)) {
            endSecond = c.value.toInt();
        }
    }
    QString leftDesc = m->groupValue(u"leftDesc"_qs);
    QString rightDesc = m->groupValue(u"rightDesc"_qs);
    // The side-specific groups take precedence; a general description only fills a side that is
    // still empty.
    for (const Capture& c : m->getGroup(u"desc"_qs).captures) {
        if (inside(c, time1) && leftDesc.isEmpty()) {
            leftDesc = c.value;
        } else if (inside(c, time2) && rightDesc.isEmpty()) {
            rightDesc = c.value;
        }
    }
    auto orZero = [](int v) { return v == DateTimeConstants::UnsetValue ? 0 : v; };
    QDateTime begin = onDate(reference, beginHour, orZero(beginMinute), orZero(beginSecond));
    QDateTime end = onDate(reference, endHour, orZero(endMinute), orZero(endSecond));
    leftDesc = trimmed(leftDesc);
    rightDesc = trimmed(rightDesc);
    // startsWith is case-sensitive, so the descriptions must be lower case; "PM" would leave its
    // side unmarked.
    const bool leftAm = leftDesc.startsWith(u'a');
    const bool leftPm = leftDesc.startsWith(u'p');
    const bool rightAm = rightDesc.startsWith(u'a');
    const bool rightPm = rightDesc.startsWith(u'p');
    DateTimeResolutionResult r;
    const bool leftMarked = leftAm || leftPm;
    const bool rightMarked = rightAm || rightPm;
    // With both sides marked neither needs a guess, so each is converted from its own description
    // alone.
    if (leftMarked && rightMarked) {
        if (leftAm && beginHour >= 12) {
            begin = AddHours(begin, -12);
        } else if (leftPm && beginHour < 12) {
            begin = AddHours(begin, 12);
        }
        if (rightAm && endHour > 12) {
            end = AddHours(end, -12);
        } else if (rightPm && endHour < 12) {
            end = AddHours(end, 12);
        }
    } else if (leftMarked || rightMarked) {
        if (leftAm) {
            if (beginHour >= 12) {
                begin = AddHours(begin, -12);
            }
            // In "10:30am to 1:15" the end lies before the begin, so it moves to 13:15.
            if (endHour < 12 && end < begin) {
                end = AddHours(end, 12);
            }
        } else if (leftPm) {
            if (beginHour < 12) {
                begin = AddHours(begin, 12);
            }
            if (endHour < 12 && end < begin) {
                // The end takes the nearest later reading. After 1:30pm an end of 3:15 is 10 hours
                // back, so twelve hours more give 15:15. After 10:30pm an end of 1:15 is 21 hours
                // back, and only a full day puts it behind the begin.
                end = AddHours(end, hoursBetween(end, begin) < 12 ? 12 : 24);
            }
        } else if (rightAm) {
            if (endHour > 12) {
                end = AddHours(end, -12);
            }
            // The am fixes the end, so the begin has to move back: "10:30 to 1:15am" starts at
            // 22:30 on the evening before.
            if (beginHour < 12 && end < begin) {
                begin = AddHours(begin, -12);
            }
        } else {
            // 12pm is noon: only an end before 12 moves into the afternoon.
            if (endHour < 12) {
                end = AddHours(end, 12);
            }
            if (beginHour < 12) {
                if (end < begin) {
                    begin = AddHours(begin, -12);
                } else if (hoursBetween(begin, end) > 12) {
                    begin = AddHours(begin, 12);
                }
            }
        }
    } else if (beginHour <= 12 && endHour <= 12) {
        // With nothing marked, the shorter reading is taken. "11:30 to 1:15" moves the end to
        // 13:15, while "12:30 to 1:15" moves the begin to 0:30, since 12 is then the hour after
        // midnight. The comment records that both could also lie twelve hours later.
        if (endHour < beginHour) {
            if (beginHour == 12) {
                begin = AddHours(begin, -12);
            } else {
                end = AddHours(end, 12);
            }
        }
        r.comment = u"ampm"_qs;
    }
    // An end that is still earlier belongs to the next day: 11pm to 1am starts as 23:00 and 1:00
    // on one date and becomes a span of 2 hours. This must come before the timex, which contains
    // that span.
    if (end < begin) {
        end = AddHours(end, 24);
    }
    // The hours are taken from the shifted times, while minutes and seconds are passed as read,
    // including unset ones.
    r.timex = u"("_qs + DateTimeFormatUtil::ShortTime(begin.time().hour(), beginMinute, beginSecond) + QString(u',') +
              DateTimeFormatUtil::ShortTime(end.time().hour(), endMinute, endSecond) + QString(u',') +
              luisTimeSpan(begin.secsTo(end)) + u')';
    r.futureValue = DateTimeRange{begin, end};
    r.pastValue = DateTimeRange{begin, end};
    r.success = true;
    auto sub = [&](const NlpMatchGroup& span) {
        // The type has to be "time", because the time parser gives no value for another type.
        ExtractResult er{span.index, span.length, u"time"_qs, text.mid(span.index, span.length), {}, {}};
        r.subDateTimeEntities.push_back(timeParser_.parseDateTime(er, reference));
    };
    // A side becomes an entity of its own only if it has more than a bare hour, namely am, pm,
    // minutes or seconds.
    if (leftMarked || beginMinute != DateTimeConstants::UnsetValue || beginSecond != DateTimeConstants::UnsetValue) {
        sub(time1);
    }
    if (rightMarked || endMinute != DateTimeConstants::UnsetValue || endSecond != DateTimeConstants::UnsetValue) {
        sub(time2);
    }
    return r;
}

DateTimeResolutionResult BaseTimePeriodParser::ParsePureDigitNumCases(const QString& input, const QDateTime& reference) const {
    const QString text = trimmed(input);
    auto m = RegExpComposer::matchBegin(datePattern<u"PureNumBetweenAnd">(), text);
    if (!m) {
        return {};
    }
    const NlpMatchGroup hours = m->getGroup(u"hour"_qs);
    const NlpMatchGroup minutes = m->getGroup(u"min"_qs);
    // Both sides need an hour and a minute here; with fewer or more captures it would be unclear
    // which belong together.
    if (hours.captures.size() != 2 || minutes.captures.size() != 2) {
        return {};
    }
    for (size_t i = 0; i < 2; ++i) {
        // The minutes must start exactly where the hour ends, as in 730 read as 7 and 30. Any
        // character between them rules this case out.
        if (hours.captures[i].index + hours.captures[i].length != minutes.captures[i].index) {
            return {};
        }
    }
    const auto beginHour = hourValue(hours.captures[0].value);
    const auto beginMinute = hourValue(minutes.captures[0].value);
    const auto endHour = hourValue(hours.captures[1].value);
    const auto endMinute = hourValue(minutes.captures[1].value);
    if (!beginHour || !beginMinute || !endHour || !endMinute) {
        return {};
    }
    QDateTime begin = onDate(reference, *beginHour, *beginMinute);
    QDateTime end = onDate(reference, *endHour, *endMinute);
    DateTimeResolutionResult r;
    // Unmarked hours follow the same rule as in ParseSpecificTimeCases: 11 to 1 moves the end to
    // 13, and 12 to 1 moves the begin to 0.
    if (*beginHour <= 12 && *endHour <= 12) {
        if (*endHour < *beginHour) {
            if (*beginHour == 12) {
                begin = AddHours(begin, -12);
            } else {
                end = AddHours(end, 12);
            }
        }
        r.comment = u"ampm"_qs;
    }
    if (end < begin) {
        end = AddHours(end, 24);
    }
    r.timex = u"("_qs + DateTimeFormatUtil::ShortTime(begin.time().hour(), *beginMinute) + QString(u',') +
              DateTimeFormatUtil::ShortTime(end.time().hour(), *endMinute) + QString(u',') + luisTimeSpan(begin.secsTo(end)) +
              u')';
    r.futureValue = DateTimeRange{begin, end};
    r.pastValue = DateTimeRange{begin, end};
    r.success = true;
    return r;
}

DateTimeResolutionResult BaseTimePeriodParser::MergeTwoTimePoints(const QString& text, const QDateTime& reference) const {
    ExtractResults found = timeExtractor_.extractDateTime(text, reference);
    if (found.size() == 1) {
        // Copied rather than referenced, because adding to found below may move its elements.
        const ExtractResult point = found.front();
        bool paired = false;
        for (ExtractResult number : IntegerExtractor::getInstance().extract(text)) {
            const bool numberFirst = number.start < point.start;
            const qsizetype from = numberFirst ? number.end() : point.end();
            const qsizetype to = numberFirst ? point.start : number.start;
            // The middle is the text between the number and the time, whichever comes first. It is
            // empty when they overlap, as for a number that is part of the time itself.
            const QString middle = to > from ? text.mid(from, to - from) : QString();
            if (datePattern<u"TillRegex">().hasMatch(middle)) {
                // The number is made to look like a time result so that the time parser accepts
                // it. Its data belongs to the number extractor and is dropped.
                number.data.reset();
                number.type = u"time"_qs;
                found.push_back(number);
                paired = true;
                break;
            }
        }
        if (!paired) {
            return {};
        }
        // The number was appended at the end but may come first in the text, and the code below
        // takes found[0] as the begin.
        std::stable_sort(found.begin(), found.end(), [](const ExtractResult& a, const ExtractResult& b) { return a.start < b.start; });
    } else if (found.size() != 2) {
        return {};
    }
    DateTimeParseResult first = timeParser_.parseDateTime(found[0], reference);
    DateTimeParseResult second = timeParser_.parseDateTime(found[1], reference);
    // Both times must be readable. Two equal texts are not treated as a range.
    if (!first.value || !second.value || first.text == second.text) {
        return {};
    }
    const QString comment1 = first.value->comment;
    const QString comment2 = second.value->comment;
    QDateTime begin = first.value->futureDate();
    QDateTime end = second.value->futureDate();
    // Moves a point and rebuilds its timex together, so that the range timex and the sub-entities
    // show the hour that was chosen. Minutes are written only if they are not 0.
    auto retimex = [](DateTimeParseResult& pr, const QDateTime& moved) {
        pr.value->futureValue = moved;
        const QTime t = moved.time();
        pr.timexStr = u'T' + pad2(t.hour()) + (t.minute() != 0 ? u':' + pad2(t.minute()) : QString());
    };
    // An open end moves by twelve hours if that puts it behind the begin. In "1pm to 3" the end
    // becomes 15:00; in "10pm to 2" 14:00 would still be too early, so it stays and moves a day
    // further down.
    if (comment2.endsWith(u"ampm") && end <= begin && AddHours(end, 12) > begin) {
        end = AddHours(end, 12);
        retimex(second, end);
    }
    // An open begin moves closer to the end when more than twelve hours lie between them. "3 to
    // 5pm" becomes 15:00 to 17:00, while "10 to 2pm" is 4 hours long and stays. This uses the end
    // as corrected above.
    if (comment1.endsWith(u"ampm") && end > AddHours(begin, 12)) {
        begin = AddHours(begin, 12);
        retimex(first, begin);
    }
    if (end < begin) {
        end = AddDays(end, 1);
    }
    // Adding a day before the second modulo keeps the span between 0 and 86399 seconds, even if
    // the difference were negative.
    const qint64 seconds = ((begin.secsTo(end) % 86400) + 86400) % 86400;
    const qint64 wholeHours = seconds / 3600;
    const qint64 wholeMinutes = (seconds % 3600) / 60;
    DateTimeResolutionResult r;
    r.timex = u'(' + first.timexStr + u',' + second.timexStr + u",PT"_qs +
              (wholeHours >= 1 ? QString::number(wholeHours) + u'H' : QString()) +
              (wholeMinutes >= 1 ? QString::number(wholeMinutes) + u'M' : QString()) + u')';
    r.futureValue = DateTimeRange{begin, end};
    r.pastValue = DateTimeRange{begin, end};
    r.success = true;
    // The range stays open only if both sides were; one settled side has already decided the
    // other.
    if (comment1.endsWith(u"ampm") && comment2.endsWith(u"ampm")) {
        r.comment = u"ampm"_qs;
    }
    r.subDateTimeEntities = {first, second};
    return r;
}

DateTimeResolutionResult BaseTimePeriodParser::ParseTimeOfDay(const QString& input, const QDateTime& reference) const {
    QString text = input;
    auto m = RegExpComposer::firstMatch(datePattern<u"TimeOfDayRegex">(), text);
    if (!m) {
        return {};
    }
    DateTimeResolutionResult r;
    const NlpMatchGroup early = m->getGroup(u"early"_qs);
    const NlpMatchGroup late = m->getGroup(u"late"_qs);
    // The early or late word is taken out so that the lookup below sees only the part of the day.
    // QString::remove deletes each occurrence of it, not just the matched one.
    if (early.success()) {
        text.remove(early.value);
        r.comment = u"early"_qs;
        r.mod = u"start"_qs;
    } else if (late.success()) {
        text.remove(late.value);
        r.comment = u"late"_qs;
        r.mod = u"end"_qs;
    }
    TimeOfDayResolutionResult range = timePeriodMatchedTimeRange(text, DateTimeOptions{});
    // An empty timex means that the lookup knows no hours for this part of the day.
    if (range.timex.isEmpty()) {
        return {};
    }
    // Early keeps the first two hours and late drops them: a part from 8 to 12 becomes 8 to 10 or
    // 10 to 12. The timex stays that of the whole part, and only mod and comment show the
    // difference.
    if (early.success()) {
        range.endHour = range.beginHour + 2;
        // A minute of 59 belongs to the original end of the part. The new end is a full hour, so
        // it is cleared.
        if (range.endMin == 59) {
            range.endMin = 0;
        }
    } else if (late.success()) {
        range.beginHour += 2;
    }
    r.timex = range.timex;
    const QDateTime begin = onDate(reference, range.beginHour);
    // The end minute also serves as the second, so 59 puts the end at the last second of its hour.
    const QDateTime end = onDate(reference, range.endHour, range.endMin, range.endMin);
    r.futureValue = DateTimeRange{begin, end};
    r.pastValue = DateTimeRange{begin, end};
    r.success = true;
    return r;
}

}  // namespace nlp
