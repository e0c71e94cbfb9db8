/*
 * Builds timex strings for dates, periods, durations and sets, and reads them back into named
 * fields. The builders join small formatted pieces, writing X where a part of the date is unknown,
 * and the range builders put begin, end and duration in parentheses. Reading goes the other way: a
 * kind selects lists of regular expressions, which are run over the timex while their named groups
 * gather in one map. The pattern table is the only state kept between calls.
 */
#include "ui/nlp/src/date_time/timex_utility.h"

#include "ui/nlp/src/regular_expressions/regexp_composer.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace nlp {

namespace {

using DateTimeFormatUtil::pad2;
using DateTimeFormatUtil::pad4;

// The shortest text that reads back as the same double, with ".0" when it is whole.
QString decimal(double v) {
    // The 'f' format keeps exponents out of the timex: 3 becomes "3.0" and 1.5 stays "1.5".
    QString text = QString::number(v, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.')) {
        text += u".0"_qs;
    }
    return text;
}

// The minimum date stands for a missing one, so both are treated alike by the builders below.
bool noDate(const std::optional<QDateTime>& date) {
    return !date || DateUtil::isMinValue(*date);
}

}  // namespace

namespace TimexUtility {

QString DatePeriodTimexTypeToTimexSuffix(DatePeriodTimexType type) {
    switch (type) {
        case DatePeriodTimexType::ByDay:
            return u"D"_qs;
        case DatePeriodTimexType::ByWeek:
        // A fortnight is written in weeks, matching GetDatePeriodTimexUnitCount, which divides its
        // days by 7: 14 days give "2.0" and "W".
        case DatePeriodTimexType::ByFortnight:
            return u"W"_qs;
        case DatePeriodTimexType::ByMonth:
            return u"M"_qs;
        case DatePeriodTimexType::ByYear:
            return u"Y"_qs;
    }
    return {};
}

QString CombineDateAndTimeTimex(const QString& dateTimex, const QString& timeTimex) {
    return dateTimex + timeTimex;
}

QString CombineDateTimeTimex(const QString& timeTimex, const QString& dateTimex, const QDateTime& dateTime) {
    // A reference to the present has no date part to cut out, so date and time both come from
    // dateTime and timeTimex is not used.
    if (dateTimex == u"PRESENT_REF") {
        return DateTimeFormatUtil::luisDateFromDateTime(dateTime) + DateTimeFormatUtil::FormatShortTime(dateTime);
    }
    // Drops a time the date timex already carries: "2016-11-07T08" with "T15" gives
    // "2016-11-07T15". Without a T the whole date timex is kept.
    return dateTimex.section(u'T', 0, 0) + timeTimex;
}

bool IsRangeTimex(const QString& timex) {
    return !timex.isEmpty() && timex.startsWith(u'(');
}

// Takes "(begin,end,duration)" apart. Empty parts are skipped before counting, so a range lacking
// its duration has two parts and returns the default components.
RangeTimexComponents GetRangeTimexComponents(const QString& rangeTimex) {
    QString text = rangeTimex;
    text.remove(u'(');
    text.remove(u')');
    const QStringList parts = text.split(u',', Qt::SkipEmptyParts);
    if (parts.size() != 3) {
        return {};
    }
    return {parts[0], parts[1], parts[2], true};
}

QString GenerateDateTimePeriodTimex(const QString& beginTimex, const QString& endTimex, const QString& durationTimex) {
    return u'(' + beginTimex + u',' + endTimex + u',' + durationTimex + u')';
}

QString GenerateDateTimePeriodTimexFromDateTime(const QDateTime& begin, const QDateTime& end, const QString& duration) {
    return GenerateDateTimePeriodTimex(DateTimeFormatUtil::luisDateTime(begin), DateTimeFormatUtil::luisDateTime(end),
                                       duration);
}

// The "PT" prefix makes this fit for time units only; the unit is cut to its first letter, so 3
// with "H" gives "PT3.0H".
QString GenerateDurationTimex(const QString& unit, double value) {
    return u"PT"_qs + decimal(value) + unit.left(1);
}

QString GenerateSetTimex(const QString& unit, double value, double multiplier) {
    // Rounding to three decimals removes binary noise: 0.1 times 3 is written 0.3. Whole numbers
    // get no ".0" here, so 2 times 1 with "W" gives "P2W".
    const double product = std::round(value * multiplier * 1000.0) / 1000.0;
    return u'P' + QString::number(product, 'f', QLocale::FloatingPointShortest) + unit;
}

QString GenerateWeekTimexFromWeekNum(int week) {
    return u'W' + pad2(week);
}

QString GenerateWeekOfYearTimex(int year, int week) {
    return DateTimeFormatUtil::luisDateFromYear(year) + u'-' + GenerateWeekTimexFromWeekNum(week);
}

QString GenerateWeekOfMonthTimex(int year, int month, int week) {
    return DateTimeFormatUtil::luisDateFromComponents(year, month) + u'-' + GenerateWeekTimexFromWeekNum(week);
}

QString GenerateWeekendTimex(const std::optional<QDateTime>& date) {
    return noDate(date) ? u"XXXX-WXX-WE"_qs : DateTimeFormatUtil::toIsoWeekTimex(*date) + u"-WE"_qs;
}

QString GenerateMonthTimex(const std::optional<QDateTime>& date) {
    return noDate(date) ? u"XXXX-XX"_qs : pad4(date->date().year()) + u'-' + pad2(date->date().month());
}

QString GenerateYearTimex(const std::optional<QDateTime>& date, const QString& prefix) {
    return prefix + (noDate(date) ? u"XXXX"_qs : pad4(date->date().year()));
}

QString GenerateYearTimexFromYear(int year, const QString& prefix) {
    return prefix + DateTimeFormatUtil::luisDateFromYear(year);
}

QString GetDatePeriodTimexUnitCount(const QDateTime& begin, const QDateTime& end, DatePeriodTimexType type) {
    // Evens out a clock change between the two dates. Seven local days over a change from +1 to +2
    // hours last 167 hours, which would count as 6 days; the added hour makes it 168, hence 7.
    const qint64 shiftHours = end.offsetFromUtc() / 3600 - begin.offsetFromUtc() / 3600;
    const QDateTime endShifted = end.addSecs(shiftHours * 3600);
    const qint64 days = begin.secsTo(endShifted) / 86400;
    switch (type) {
        case DatePeriodTimexType::ByDay:
            return QString::number(days);
        case DatePeriodTimexType::ByWeek:
        case DatePeriodTimexType::ByFortnight:
            return decimal(static_cast<double>(days) / 7.0);
        case DatePeriodTimexType::ByMonth:
            // Compares calendar months and ignores the day, so January 31 to February 1 counts as
            // 1.
            return QString::number((end.date().year() - begin.date().year()) * 12 + end.date().month() -
                                   begin.date().month());
        case DatePeriodTimexType::ByYear:
            // Months count as twelfths of a year: January 2016 to July 2017 is 1 + 6/12, written
            // "1.5".
            return decimal((end.date().year() - begin.date().year()) +
                           (end.date().month() - begin.date().month()) / 12.0);
    }
    return {};
}

QString GenerateDatePeriodTimex(const QDateTime& begin, const QDateTime& end, DatePeriodTimexType type,
                                const std::optional<QDateTime>& alternativeBegin,
                                const std::optional<QDateTime>& alternativeEnd, bool hasYear) {
    const QString suffix = DatePeriodTimexTypeToTimexSuffix(type);
    // With no year known, -1 is passed in place of the year, yet the count still comes from the
    // real dates. The alternative dates play no part here.
    if (!hasYear) {
        return u'(' + DateTimeFormatUtil::luisDateFromComponents(-1, begin.date().month(), begin.date().day()) + u',' +
               DateTimeFormatUtil::luisDateFromComponents(-1, end.date().month(), end.date().day()) + u",P"_qs +
               GetDatePeriodTimexUnitCount(begin, end, type) + suffix + u')';
    }
    QString count;
    // The alternative dates are a second reading of the same period. The count is written only if
    // both readings last equally long or one of them is incomplete; 7 days against 8 gives "XX".
    if (noDate(alternativeBegin) || noDate(alternativeEnd) ||
        begin.msecsTo(end) == alternativeBegin->msecsTo(*alternativeEnd)) {
        count = GetDatePeriodTimexUnitCount(begin, end, type);
    } else {
        count = u"XX"_qs;
    }
    // An alternative holding the minimum date is passed on as absent, so that the formatter is not
    // handed a placeholder as a real date.
    return u'(' + DateTimeFormatUtil::luisDateFromDateTime(begin, noDate(alternativeBegin) ? std::nullopt : alternativeBegin) +
           u',' + DateTimeFormatUtil::luisDateFromDateTime(end, noDate(alternativeEnd) ? std::nullopt : alternativeEnd) +
           u",P"_qs + count + suffix + u')';
}

QString GenerateDecadeTimex(int beginYear, int totalYears, int decade, bool inputCentury) {
    QString begin;
    QString end;
    if (inputCentury) {
        begin = DateTimeFormatUtil::luisDateFromComponents(beginYear, 1, 1);
        end = DateTimeFormatUtil::luisDateFromComponents(beginYear + totalYears, 1, 1);
    } else {
        // With the century unknown only two digits of the year are written. The modulo wraps the
        // end: decade 90 with 10 years gives "(XX90-01-01,XX00-01-01,P10Y)".
        begin = u"XX"_qs + pad2(decade) + u"-01-01"_qs;
        end = u"XX"_qs + pad2((totalYears + decade) % 100) + u"-01-01"_qs;
    }
    return u'(' + begin + u',' + end + u",P"_qs + QString::number(totalYears) + u"Y)"_qs;
}

QString luisTimeSpan(std::chrono::microseconds duration) {
    using namespace std::chrono;
    QString text = u"PT"_qs;
    // Zero and negative spans give a bare "PT", as does a positive span below one second, because
    // fractions are dropped.
    if (duration.count() <= 0) {
        return text;
    }
    const auto d = duration_cast<days>(duration);
    const auto h = duration_cast<hours>(duration - d);
    const auto m = duration_cast<minutes>(duration - d - h);
    const auto s = duration_cast<seconds>(duration - d - h - m);
    if (d.count() > 0 || h.count() > 0) {
        // Days are folded into hours, so one day and two hours become "PT26H". Parts that are zero
        // are left out.
        text += QString::number(d.count() * 24 + h.count()) + u'H';
    }
    if (m.count() > 0) {
        text += QString::number(m.count()) + u'M';
    }
    if (s.count() > 0) {
        text += QString::number(s.count()) + u'S';
    }
    return text;
}

}  // namespace TimexUtility

namespace TimexRegex {

namespace {

const std::vector<Regex>& patterns(const QString& kind) {
    // Compiled once, on the first call, and never changed afterwards, so references to its lists
    // stay valid; extract() keeps pointers to them.
    static const std::map<QString, std::vector<Regex>> table = [] {
        auto compile = [](std::initializer_list<const char16_t*> sources) {
            std::vector<Regex> list;
            for (const char16_t* s : sources) {
                list.push_back(RegExpComposer::sanitizeGroupsAndCompile(QString::fromUtf16(s)));
            }
            return list;
        };
        std::map<QString, std::vector<Regex>> t;
        // The date patterns are anchored at the start but not at the end, so several can match one
        // timex and each adds its part.
        t[u"date"_qs] = compile({uR"(^(XXXX|(?<year>\d\d\d\d))-(?<month>\d\d)(-(?<dayOfMonth>\d\d))?)",
                                 uR"(^XXXX-WXX-(?<dayOfWeek>\d))", uR"(^XXXX-XX-(?<dayOfMonth>\d\d))",
                                 uR"(^(?<year>\d\d\d\d))",
                                 uR"(^(XXXX|(?<year>\d\d\d\d))-(?<month>\d\d)-W(?<weekOfMonth>\d\d))",
                                 uR"(^(XXXX|(?<year>\d\d\d\d))-(?<month>\d\d)-WXX-(?<weekOfMonth>\d{1,2})(-(?<dayOfWeek>\d))?)",
                                 uR"(^(?<season>SP|SU|FA|WI))", uR"(^(XXXX|(?<year>\d\d\d\d))-(?<season>SP|SU|FA|WI))",
                                 uR"(^(XXXX|(?<year>\d\d\d\d))-W(?<weekOfYear>\d\d)(-(?<dayOfWeek>\d)|-(?<weekend>WE))?)"});
        // Anchored at the end, so that they also find the time behind a date, except the
        // part-of-day pattern, which must fit the whole text.
        t[u"time"_qs] = compile({uR"(T(?<hour>\d\d)Z?$)", uR"(T(?<hour>\d\d):(?<minute>\d\d)Z?$)",
                                 uR"(T(?<hour>\d\d):(?<minute>\d\d):(?<second>\d\d)Z?$)",
                                 uR"(^T(?<partOfDay>DT|NI|MO|AF|EV)$)"});
        // The PT patterns pull out one unit apiece: "PT1H30M" gives hourAmount 1 from the second
        // and minuteAmount 30 from the third. The closing $ in the first lets "WE" match in full
        // instead of stopping at "W".
        t[u"period"_qs] = compile({uR"(P(?<amount>\d*\.?\d+)(?<dateUnit>Y|M|W|D|WE|WD)$)",
                                   uR"(^PT(?<hourAmount>\d*\.?\d+)H(\d*\.?\d+(M|S)){0,2}$)",
                                   uR"(^PT(\d*\.?\d+H)?(?<minuteAmount>\d*\.?\d+)M(\d*\.?\d+S)?$)",
                                   uR"(^PT(\d*\.?\d+(H|M)){0,2}(?<secondAmount>\d*\.?\d+)S$)"});
        return t;
    }();
    // at() throws for an unknown kind, so callers must pass one of the three keys above.
    return table.at(kind);
}

bool tryExtract(const NlpRegex& pattern, const QString& timex, std::map<QString, QString>& fields) {
    auto m = RegExpComposer::firstMatch(pattern, timex);
    if (!m) {
        return false;
    }
    for (const auto& [name, group] : m->groups) {
        // Overwrites a field of the same name, so where two patterns share a group name the later
        // match wins.
        fields[name] = group.value;
    }
    return true;
}

}  // namespace

// Adds to the caller's map without clearing it. The kind is compared in lower case; an unknown
// kind selects no list, returns false and leaves the map as it was.
bool extract(const QString& kindText, const QString& timex, std::map<QString, QString>& fields) {
    const QString kind = kindText.toLower();
    std::vector<const std::vector<Regex>*> lists;
    if (kind == u"datetime" || kind == u"date") {
        lists.push_back(&patterns(u"date"_qs));
    }
    if (kind == u"datetime" || kind == u"time") {
        lists.push_back(&patterns(u"time"_qs));
    }
    if (kind == u"period") {
        lists.push_back(&patterns(u"period"_qs));
    }
    bool any = false;
    for (const auto* list : lists) {
        for (const Regex& p : *list) {
            // The call stands before the "or" so that it runs even after a hit. "2016-11-W02"
            // needs this: the first date pattern gives year and month, the fifth adds weekOfMonth
            // 02.
            any = tryExtract(*p, timex, fields) || any;
        }
    }
    return any;
}

}  // namespace TimexRegex

}  // namespace nlp
