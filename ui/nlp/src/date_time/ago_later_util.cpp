/*
 * Resolves a duration that points back or ahead into a moment. ParseDurationWithAgoAndLater takes
 * the first duration in the text, has it parsed to a timex, and splits the rest into what stands
 * before and after it. getAgoLaterResult reads the direction from those parts, and shiftDateTime
 * moves the reference by the units that resolveDurationTimex reads from the timex. A phrase that
 * moves nothing comes back without success, so callers must check that flag.
 */
#include "ui/nlp/src/date_time/ago_later_util.h"

#include "ui/nlp/src/date_time/date_time_format_util.h"
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"
#include "ui/nlp/src/date_time/extraction_utils.h"
#include "ui/nlp/src/regular_expressions/text_utility.h"

#include <cmath>

namespace nlp {

namespace {

qint64 nearest(double x) {
    return static_cast<qint64>(std::round(x));  // halves away from zero
}

bool isAsciiLetter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

namespace DurationParsingUtil {

// Pairs come in the order written, which shiftDateTime then follows. P1Y2M gives Y 1 and MON 2;
// PT1H30M gives H 1 and M 30, as M means minutes after the T. A number that cannot be read ends
// the scan, keeping the pairs found so far.
std::vector<std::pair<QString, double>> resolveDurationTimex(const QString& timex) {
    std::vector<std::pair<QString, double>> map;
    auto set = [&](const QString& code, double v) {
        for (auto& entry : map) {
            if (entry.first == code) {
                entry.second = v;
                return;
            }
        }
        map.emplace_back(code, v);
    };
    QString s = timex;
    s.remove(u'P');
    // Business days are taken whole, since the scan below works on single letters and would file
    // the number under B. P5BD gives BD 5.
    if (s.endsWith(u"BD")) {
        bool ok = false;
        const double v = s.chopped(2).toDouble(&ok);
        if (ok) {
            set(u"BD"_qs, v);
        }
        return map;
    }
    qsizetype start = 0;
    bool time = false;
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (!isAsciiLetter(c)) {
            continue;
        }
        if (c == u'T') {
            time = true;
        } else {
            bool ok = false;
            const double v = s.mid(start, i - start).toDouble(&ok);
            if (!ok) {
                break;
            }
            const QString code = (c == u'M' && !time) ? u"MON"_qs : QString(c);
            set(code, v);
        }
        start = i + 1;
    }
    return map;
}

QDateTime getNextBusinessDay(const QDateTime& date, bool future) {
    QDateTime d = date;
    do {
        // Steps at least once, then on over Saturday (6) and Sunday (7): Friday goes ahead to
        // Monday, and Monday goes back to Friday.
        d = d.addSecs(future ? 86400 : -86400);
    } while (d.date().dayOfWeek() >= 6);
    return d;
}

NthBusinessDayResult getNthBusinessDay(const QDateTime& date, int count, bool future) {
    // The list starts with the date itself, so a count of 3 gives four dates; a count of zero
    // returns the date unchanged.
    NthBusinessDayResult r{date, {date}};
    for (int i = 0; i < count; ++i) {
        r.result = getNextBusinessDay(r.result, future);
        r.dateList.push_back(r.result);
    }
    if (!future) {
        // Going back collects the latest day first; reversing puts the list in ascending order.
        std::reverse(r.dateList.begin(), r.dateList.end());
    }
    return r;
}

bool isMultipleDuration(const QString& timex) {
    return resolveDurationTimex(timex).size() > 1;
}

bool isDateDuration(const QString& timex) {
    const auto map = resolveDurationTimex(timex);
    // True as well when no unit could be read, as none_of holds for an empty list.
    return std::none_of(map.begin(), map.end(),
                        [](const auto& e) { return e.first == u"H" || e.first == u"M" || e.first == u"S"; });
}

QDateTime shiftDateTime(const QString& timex, const QDateTime& reference, bool future) {
    const int sign = future ? 1 : -1;
    QDateTime date = reference;
    for (const auto& [code, value] : resolveDurationTimex(timex)) {
        if (code == u"D") {
            // Days, months and years round to whole units, so 1.5 days moves by 2 either way; the
            // units from seconds to weeks keep fractions down to the millisecond.
            date = DateTimeExtensions::AddDays(date, nearest(value * sign));
        } else if (code == u"MON") {
            date = DateTimeExtensions::AddMonths(date, static_cast<int>(nearest(value * sign)));
        } else if (code == u"Y") {
            const int year = date.date().year() + static_cast<int>(nearest(value * sign));
            // Counting from the first of the month keeps the date valid: 29 February 2024 plus one
            // year becomes 1 March 2025.
            const QDate target = QDate(year, date.date().month(), 1).addDays(date.date().day() - 1);
            date = QDateTime(target, date.time(), date.timeSpec());
        } else if (code == u"H" || code == u"M" || code == u"S" || code == u"W") {
            const double unitMs = code == u"H" ? 3600000.0 : code == u"M" ? 60000.0 : code == u"S" ? 1000.0 : 604800000.0;
            date = date.addMSecs(nearest(value * sign * unitMs));
        } else if (code == u"BD") {
            date = getNthBusinessDay(date, static_cast<int>(nearest(value)), future).result;
        } else {
            break;
        }
    }
    return date;
}

}  // namespace DurationParsingUtil

namespace AgoLaterUtil {

namespace {

// Needs dp.value to be set, and writes the direction into its mod. The reference is a copy because
// a since-year phrase replaces it.
DateTimeResolutionResult getAgoLaterResult(DateTimeParseResult& dp, const QString& after, const QString& before,
                                           QDateTime reference, const BaseNumberParser& numberParser, bool dateTimeMode,
                                           const SwiftDay& swiftDay) {
    DateTimeResolutionResult ret;
    QDateTime result = reference;
    const QString timex = dp.timexStr;
    // Saved before the direction overwrites this mod below.
    if (dp.value->mod == u"more" || dp.value->mod == u"less") {
        ret.mod = dp.value->mod;
    }
    bool matched = false;
    bool later = false;
    QString day;
    for (const char16_t* name : {u"AgoRegex", u"LaterRegex"}) {
        const NlpRegex& p = datePattern(name);
        if (MatchingUtil::GetAgoLaterIndex(after, p)) {
            matched = true;
            later = QStringView(name) == u"LaterRegex";
            auto matches = RegExpComposer::getMatchesSimple(p, after);
            day = matches.empty() ? QString() : matches.front().groupValue(u"day"_qs);
            break;
        }
    }
    // A connector before the duration counts only when nothing after it gave a direction, and it
    // means later.
    if (!matched && MatchingUtil::ContainsTermIndex(before, datePattern<u"InConnectorRegex">())) {
        matched = true;
        later = true;
        auto m = RegExpComposer::firstMatch(datePattern<u"LaterRegex">(), after);
        day = m ? m->groupValue(u"day"_qs) : QString();
    }
    if (matched) {
        const int swift = day.isEmpty() ? 0 : swiftDay(day);
        if (later) {
            // The year's first day becomes the starting point: 2010 with P5Y gives 1 January 2015.
            if (auto m = RegExpComposer::firstMatch(datePattern<u"SinceYearSuffixRegex">(), after)) {
                const NlpMatchGroup year = m->getGroup(u"year"_qs);
                const int y = ParseToInt(numberParser, ExtractResult{m->index, m->length, QString(), year.value, {}, {}})
                                  .value_or(0);
                reference = DateUtil::localDateTime(y, 1, 1);
            }
        }
        // The day word's offset applies first: with an offset of 1 and P2D, later lands three days
        // after the reference and ago one day before it.
        result = DurationParsingUtil::shiftDateTime(timex, DateTimeExtensions::AddDays(reference, swift), later);
        dp.value->mod = later ? u"after"_qs : u"before"_qs;
    }
    // Covers both no direction found and a shift of zero; success stays false, though mod may be
    // set.
    if (result == reference) {
        return ret;
    }
    ret.timex = dateTimeMode ? DateTimeFormatUtil::luisDateTime(result) : DateTimeFormatUtil::luisDateFromDateTime(result);
    ret.futureValue = ret.pastValue = result;
    ret.subDateTimeEntities = {dp};
    ret.success = true;
    return ret;
}

}  // namespace

DateTimeResolutionResult ParseDurationWithAgoAndLater(const QString& text, const QDateTime& reference,
                                                      const DurationExtractor& durationExtractor,
                                                      const BaseDurationParser& durationParser,
                                                      const BaseNumberParser& numberParser, const NlpRegex& unitRegex,
                                                      const SwiftDay& swiftDay) {
    const ExtractResults durations = durationExtractor.extractDateTime(text, reference);
    if (durations.empty()) {
        return {};
    }
    DateTimeParseResult dp = durationParser.parseDateTime(durations[0], reference);
    if (RegExpComposer::getMatchesSimple(unitRegex, text).empty()) {
        return {};
    }
    const QString after = trimmed(QStringView(text).mid(durations[0].end()));
    const QString before = trimmed(QStringView(text).left(durations[0].start));
    const bool dateTimeMode = dp.timexStr.contains(u'T');
    // getAgoLaterResult reads dp.value unchecked, so an unresolved duration must stop here.
    if (!dp.value) {
        return {};
    }
    return getAgoLaterResult(dp, after, before, reference, numberParser, dateTimeMode, swiftDay);
}

}  // namespace AgoLaterUtil

}  // namespace nlp
