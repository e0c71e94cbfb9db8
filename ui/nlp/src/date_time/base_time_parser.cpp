/*
 * Turns the text of one time result into a clock time on the reference date. The text is tried as
 * an "at" phrase, then as a bare hour, then against the extractor's patterns, and the first that
 * fits decides. A regex match is read into a small clock state in a fixed sequence: hour and
 * minute, am or pm description, prefix, suffix, day correction, timex. That sequence matters
 * because the steps test and change the same hour. Hours from 1 to 12 whose half of the day stays
 * open get the comment "ampm", which the range parser uses to decide whether it may move them by
 * twelve hours.
 */
#include "ui/nlp/src/date_time/base_time_parser.h"

#include "ui/nlp/src/core/nlp_log.h"
#include "ui/nlp/src/date_time/base_time_extractor.h"
#include "ui/nlp/src/date_time/date_time_format_util.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/english/english_date_time_maps.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

namespace nlp {

namespace {

std::optional<int> number(const QString& word) {
    auto n = lookup(EnglishDateTimeMaps::Numbers(), word);
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

// The separate flag is needed because toInt returns 0 on failure, and 0 is also a valid hour or
// minute.
std::optional<int> integer(const QString& text) {
    bool ok = false;
    const int v = text.toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

// Working state of Match2Time. The am and pm flags say that the half of the day is settled, which
// the hour alone cannot show. The hour may be negative for a while after a "to" prefix.
struct Clock {
    int hour = 0;
    int minute = 0;
    bool minuteGiven = false;
    bool am = false;
    bool pm = false;
};

// "half past", "quarter to", "ten minutes to": moves the minutes (and the hour when they wrap).
bool adjustByPrefix(const QString& prefixText, Clock& c) {
    const QString p = trimmed(prefixText);
    int move = 0;
    if (datePattern<u"HalfTokenRegex">().hasMatch(p)) {
        move = 30;
    } else if (datePattern<u"QuarterTokenRegex">().hasMatch(p)) {
        move = 15;
    } else if (datePattern<u"ThreeQuarterTokenRegex">().hasMatch(p)) {
        move = 45;
    } else if (auto m = RegExpComposer::firstMatch(datePattern<u"LessThanOneHour">(), p)) {
        // Digits and number words sit in separate groups. A number word can come with a tens word,
        // and the two are added: 20 and 5 give 25. A word that is not in the number map fails the
        // whole parse.
        std::optional<int> minutes = m->getGroup(u"deltamin"_qs).success() ? integer(m->groupValue(u"deltamin"_qs))
                                                                          : number(m->groupValue(u"deltaminnum"_qs));
        if (!minutes) {
            return false;
        }
        move = *minutes;
        if (m->getGroup(u"tens"_qs).success()) {
            auto tens = number(m->groupValue(u"tens"_qs));
            if (!tens) {
                return false;
            }
            move += *tens;
        }
    }
    if (datePattern<u"ToTokenRegex">().hasMatch(p)) {
        move = -move;
    }
    c.minute += move;
    // A quarter to 5 gives minute -15, which becomes 45 while the hour drops to 4. From hour 0 the
    // hour becomes -1, which Match2Time turns into the day before.
    if (c.minute < 0) {
        c.minute += 60;
        c.hour -= 1;
    }
    c.minuteGiven = true;
    return true;
}

void adjustBySuffix(const QString& suffix, Clock& c) {
    // The suffix has to match as a whole. An o'clock suffix says nothing about the half of the
    // day, so the hour and the flags stay as they are.
    auto m = RegExpComposer::matchExact(datePattern<u"TimeSuffixFull">(), suffix);
    if (!m || m->getGroup(u"oclock"_qs).success()) {
        return;
    }
    int delta = 0;
    if (m->getGroup(u"am"_qs).success()) {
        // 12 with an am suffix becomes 0. It needs no am flag, because hour 0 is not marked "ampm"
        // anyway.
        if (c.hour >= 12) {
            delta = -12;
        } else {
            c.am = true;
        }
    }
    if (const NlpMatchGroup pmGroup = m->getGroup(u"pm"_qs); pmGroup.success()) {
        if (c.hour < 12) {
            delta = 12;
        }
        if (datePattern<u"LunchRegex">().hasMatch(pmGroup.value)) {
            // Lunch lies on both sides of noon. 11 stays 11 and counts as am, 12 stays 12 and
            // counts as pm, while 1 gets the twelve hours and becomes 13.
            if (c.hour >= 10 && c.hour <= 12) {
                delta = 0;
                (c.hour == 12 ? c.pm : c.am) = true;
            } else {
                c.pm = true;
            }
        } else if (datePattern<u"NightRegex">().hasMatch(pmGroup.value)) {
            // Night lies on both sides of midnight. 12 becomes 0 and hours up to 3 stay in the
            // early morning, while 9 becomes 21.
            if (c.hour <= 3 || c.hour == 12) {
                if (c.hour == 12) {
                    c.hour = 0;
                }
                delta = 0;
                c.am = true;
            } else {
                c.pm = true;
            }
        } else {
            c.pm = true;
        }
    }
    // In C++ the remainder of a negative number is negative, so 24 is added before the second
    // modulo: -1 gives 23.
    c.hour = ((c.hour + delta) % 24 + 24) % 24;
}

}  // namespace

DateTimeParseResult BaseTimeParser::parseDateTime(const ExtractResult& er, const QDateTime& reference) const {
    std::shared_ptr<DateTimeResolutionResult> value;
    // Another type, or a text that cannot be read, is passed on with a null value, so callers have
    // to test the value before they use it.
    if (er.type == u"time") {
        DateTimeResolutionResult r = ParseBasicRegexMatch(er.text, reference);
        if (r.success) {
            r.futureResolution = StringMap{};
            r.futureResolution->set(u"time"_qs, DateTimeFormatUtil::formatTime(r.futureDate()));
            r.pastResolution = StringMap{};
            r.pastResolution->set(u"time"_qs, DateTimeFormatUtil::formatTime(r.pastDate()));
            value = std::make_shared<DateTimeResolutionResult>(std::move(r));
        }
    }
    return makeParseResult(er, std::move(value));
}

DateTimeResolutionResult BaseTimeParser::ParseBasicRegexMatch(const QString& input, const QDateTime& reference) const {
    const QString text = lowerCase(input);
    const QString t = trimmed(text);
    const NlpRegex& at = datePattern<u"AtRegex">();
    qsizetype offset = 0;
    auto m = RegExpComposer::firstMatch(at, t);
    if (!m) {
        // A text in which the pattern finds nothing gets "at " put in front, so that a lone "7"
        // can be read the same way. The match must then begin behind the three added characters
        // and cover the whole of t; a match of only a part is not used.
        m = RegExpComposer::firstMatch(at, u"at "_qs + t);
        offset = 3;
    }
    if (m && m->index == offset && m->length == t.size()) {
        return Match2Time(*m, reference);
    }
    std::optional<int> bare = number(text);
    if (!bare) {
        bare = integer(text);
    }
    // As a bare hour 24 is taken as 0. Hours 1 to 12 could lie in either half of the day, so 7
    // gives T07 with the comment "ampm", while 15 gives T15 without it.
    if (bare && *bare >= 0 && *bare <= 24) {
        DateTimeResolutionResult r;
        const int hour = *bare == 24 ? 0 : *bare;
        if (hour >= 1 && hour <= 12) {
            r.comment = u"ampm"_qs;
        }
        r.timex = u'T' + DateTimeFormatUtil::pad2(hour);
        r.futureValue = r.pastValue = DateUtil::createSafeDate(reference.date().year(), reference.date().month(),
                                                               reference.date().day(), hour, 0, 0);
        r.success = true;
        return r;
    }
    for (const Regex& regex : BaseTimeExtractor::timeRegexList()) {
        // The first pattern that matches the whole text wins, so the order of the list decides
        // between patterns that both fit.
        if (auto exact = RegExpComposer::matchExact(*regex, t)) {
            return Match2Time(*exact, reference);
        }
    }
    return {};
}

DateTimeResolutionResult BaseTimeParser::Match2Time(const NlpMatch& match, const QDateTime& reference) const {
    logFine("BaseTimeParser", [&] {
        return QStringLiteral("Converting match %1 to time using reference: %2")
            .arg(match.toString(), reference.toString(Qt::ISODate));
    });
    DateTimeResolutionResult r;
    Clock c;
    int second = 0;
    bool secondGiven = false;
    bool mid = false;
    if (match.getGroup(u"writtentime"_qs).success()) {
        auto hour = number(match.groupValue(u"hournum"_qs));
        if (!hour) {
            return r;
        }
        c.hour = *hour;
        if (match.getGroup(u"minnum"_qs).success()) {
            auto minute = number(match.groupValue(u"minnum"_qs));
            auto tens = match.getGroup(u"tens"_qs).success() ? number(match.groupValue(u"tens"_qs)) : std::optional<int>(0);
            if (!minute || !tens) {
                return r;
            }
            c.minute = *minute + *tens;
            c.minuteGiven = true;
        }
    } else if (match.getGroup(u"mid"_qs).success()) {
        // The flag keeps a named middle of the day from being marked "ampm" further down, although
        // its hour, such as 10 or 12, lies between 1 and 12.
        mid = true;
        if (match.getGroup(u"midnight"_qs).success()) {
            c.hour = 0;
        } else if (match.getGroup(u"midmorning"_qs).success()) {
            c.hour = 10;
        } else if (match.getGroup(u"midafternoon"_qs).success()) {
            c.hour = 14;
        } else if (match.getGroup(u"midday"_qs).success()) {
            c.hour = 12;
        }
    } else {
        const NlpMatchGroup hourGroup = match.getGroup(u"hour"_qs);
        std::optional<int> hour;
        if (hourGroup.success()) {
            // Digits are tried before number words. If neither gives an hour, r is returned with
            // success still unset.
            hour = integer(hourGroup.value);
            if (!hour) {
                hour = number(hourGroup.value);
            }
        } else {
            hour = number(match.groupValue(u"hournum"_qs));
        }
        if (!hour) {
            logFine("BaseTimeParser", [&] {
                return QStringLiteral("Hour text %1 not matched to a number, returning %2")
                    .arg(hourGroup.success() ? hourGroup.value : match.groupValue(u"hournum"_qs), r.toString());
            });
            return r;
        }
        c.hour = *hour;
        if (match.getGroup(u"min"_qs).success()) {
            c.minute = integer(match.groupValue(u"min"_qs)).value_or(0);
            c.minuteGiven = true;
        } else if (match.getGroup(u"minnum"_qs).success()) {
            auto minute = number(match.groupValue(u"minnum"_qs));
            if (!minute) {
                return r;
            }
            c.minute = *minute;
            c.minuteGiven = true;
            if (match.getGroup(u"tens"_qs).success()) {
                auto tens = number(match.groupValue(u"tens"_qs));
                if (!tens) {
                    return r;
                }
                c.minute += *tens;
            }
        }
        if (match.getGroup(u"sec"_qs).success()) {
            second = integer(match.groupValue(u"sec"_qs)).value_or(0);
            secondGiven = true;
        }
    }
    const QString desc = match.groupValue(u"desc"_qs);
    const bool ampmDesc = datePattern<u"AmPmDescRegex">().hasMatch(desc) && !desc.isEmpty();
    if ((!desc.isEmpty() && (datePattern<u"AmDescRegex">().hasMatch(desc) || ampmDesc)) ||
        match.getGroup(u"iam"_qs).success()) {
        // 12am becomes 0. A description that matches AmPmDescRegex lowers the hour in the same way
        // but leaves the am flag unset, so an hour from 1 to 11 keeps its "ampm" comment.
        if (c.hour >= 12) {
            c.hour -= 12;
        }
        if (!ampmDesc) {
            c.am = true;
        }
    } else if ((!desc.isEmpty() && datePattern<u"PmDescRegex">().hasMatch(desc)) || match.getGroup(u"ipm"_qs).success()) {
        if (c.hour < 12) {
            c.hour += 12;
        }
        c.pm = true;
    }
    // The prefix must come after am and pm are applied. A quarter to 12pm is counted back from
    // 12:00 and gives 11:45; with the steps swapped, 11:45 would get twelve hours more and end up
    // at 23:45.
    if (const NlpMatchGroup prefix = match.getGroup(u"prefix"_qs); prefix.success()) {
        if (!adjustByPrefix(prefix.value, c)) {
            return r;
        }
    }
    if (const NlpMatchGroup suffix = match.getGroup(u"suffix"_qs); suffix.success()) {
        adjustBySuffix(suffix.value, c);
    }
    if (c.hour == 24) {
        c.hour = 0;
    }
    // Only a negative hour moves the date. 12am is hour 0, a quarter to it gives hour -1 and
    // minute 45, and the result is T23:45 on the day before the reference.
    QDateTime day = reference;
    if (c.hour < 0) {
        // "quarter to twelve" past midnight read backwards: 23:xx of the day before.
        c.hour += 24;
        day = DateTimeExtensions::AddDays(reference, -1);
    }
    r.timex = u'T' + DateTimeFormatUtil::pad2(c.hour);
    // What counts is whether minutes were given, not whether they differ from 0: "5:00" gives
    // T05:00 and "5" gives T05.
    if (c.minuteGiven) {
        r.timex += u':' + DateTimeFormatUtil::pad2(c.minute);
    }
    if (secondGiven) {
        r.timex += u':' + DateTimeFormatUtil::pad2(second);
    }
    if (c.hour >= 1 && c.hour <= 12 && !c.pm && !c.am && !mid) {
        r.comment = u"ampm"_qs;
    }
    r.futureValue = r.pastValue =
        DateUtil::createSafeDate(day.date().year(), day.date().month(), day.date().day(), c.hour, c.minute, second);
    r.success = true;
    logFine("BaseTimeParser", [&] { return u"Successful match, returning "_qs + r.toString(); });
    return r;
}

}  // namespace nlp
