/*
 * Writes dates, times, weeks and durations as timex strings, and rewrites finished timex strings,
 * for example to move their hours by twelve. The functions keep no state between calls, and the
 * larger ones build on the padding and component helpers. Fields that are not known are passed as
 * sentinel values, which become X in dates and are left out or filled with zero in times. Week
 * texts follow the ISO rule that a week belongs to the year of its Thursday.
 */
#include "ui/nlp/src/date_time/date_time_format_util.h"

#include "ui/nlp/src/core/nlp_log.h"
#include "ui/nlp/src/regular_expressions/regexp_composer.h"

#include <QLocale>
#include <QStringList>

#include <cmath>

namespace nlp {

namespace DateTimeFormatUtil {

// The width is a minimum: 7 gives "07", while a longer number is written in full.
QString pad2(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString pad4(int n) {
    return QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0'));
}

QString formatDate(const QDateTime& d) {
    return pad4(d.date().year()) + u'-' + pad2(d.date().month()) + u'-' + pad2(d.date().day());
}

QString formatTime(const QDateTime& d) {
    return pad2(d.time().hour()) + u':' + pad2(d.time().minute()) + u':' + pad2(d.time().second());
}

QString formatDateTime(const QDateTime& d) {
    return formatDate(d) + u' ' + formatTime(d);
}

namespace {
// Two markers count as unknown: the shared unset constant, and -1, which luisDateFromDateTime
// passes for a field that differs between its two dates.
bool unspecified(int v) {
    return v == -1 || v == DateTimeConstants::UnsetValue;
}
}  // namespace

// An absent optional shortens the text, while an unknown value keeps its place as X: (-1, 5, 3)
// gives "XXXX-05-03", but (2024, nullopt, 3) gives just "2024".
QString luisDateFromComponents(int year, std::optional<int> month, std::optional<int> day) {
    QString text = unspecified(year) ? u"XXXX"_qs : pad4(year);
    if (month) {
        text += u'-' + (unspecified(*month) ? u"XX"_qs : pad2(*month));
        if (day) {
            text += u'-' + (unspecified(*day) ? u"XX"_qs : pad2(*day));
        }
    }
    return text;
}

QString luisDateFromDateTime(const QDateTime& d, const std::optional<QDateTime>& alternative) {
    int year = d.date().year();
    int month = d.date().month();
    int day = d.date().day();
    // Only the fields on which both dates agree are kept: 2017-05-09 with alternative 2018-05-09
    // gives "XXXX-05-09".
    if (alternative) {
        year = year != alternative->date().year() ? -1 : year;
        month = month != alternative->date().month() ? -1 : month;
        day = day != alternative->date().day() ? -1 : day;
    }
    return luisDateFromComponents(year, month, day);
}

QString luisDateFromYear(int year) {
    return year == DateTimeConstants::UnsetValue ? u"XXXX"_qs : pad4(year);
}

// Only the second may be unset; hour and minute are written as they come.
QString luisTimeFromComponents(int hour, int minute, int second) {
    QString text = pad2(hour) + u':' + pad2(minute);
    if (second != DateTimeConstants::UnsetValue) {
        text += u':' + pad2(second);
    }
    return text;
}

QString luisTime(const QDateTime& d) {
    return luisTimeFromComponents(d.time().hour(), d.time().minute(), d.time().second());
}

QString luisDateTime(const QDateTime& d) {
    return luisDateFromDateTime(d) + u'T' + luisTime(d);
}

QString ShortTime(int hour, int minute, int second) {
    const int unset = DateTimeConstants::UnsetValue;
    if (minute == unset && second == unset) {
        return u'T' + pad2(hour);
    }
    if (second == unset) {
        return u'T' + pad2(hour) + u':' + pad2(minute);
    }
    // A second without a minute still needs the minute's place, so it is filled with zero: hour 5
    // and second 20 give "T05:00:20".
    return u'T' + pad2(hour) + u':' + pad2(minute == unset ? 0 : minute) + u':' + pad2(second);
}

QString FormatShortTime(const QDateTime& d) {
    const int unset = DateTimeConstants::UnsetValue;
    const int m = d.time().minute();
    const int s = d.time().second();
    // Zero counts as not given, which yields the shortest form: 17:00:00 gives "T17", 17:30:00
    // gives "T17:30" and 17:00:05 gives "T17:00:05".
    return ShortTime(d.time().hour(), m == 0 ? unset : m, s == 0 ? unset : s);
}

int numOfWeeks(int year) {
    // December 28 always lies in the last ISO week of its year, so its week number is the count.
    // In 2020 it is day 363 and a Monday: (363 - 1 + 10) / 7 = 53.
    const QDate dec28(year, 12, 28);
    return (dec28.dayOfYear() - dec28.dayOfWeek() + 10) / 7;
}

int weekNumber(const QDateTime& d) {
    const QDate date = d.date();
    // Gives 0 for days that belong to the last week of the year before, and a number past the last
    // week for days of the next year's week 1. 2021-01-01, a Friday, gives (1 - 5 + 10) / 7 = 0
    // and so week 53 of 2020; 2024-12-30 gives 53, above that year's 52, and so week 1.
    int week = (date.dayOfYear() - date.dayOfWeek() + 10) / 7;
    if (week < 1) {
        week = numOfWeeks(date.year() - 1);
    } else if (week > numOfWeeks(date.year())) {
        week = 1;
    }
    return week;
}

QString toIsoWeekTimex(const QDateTime& d) {
    // Moving to the Thursday of the same week makes the year and the week number agree. 2021-01-01
    // moves to 2020-12-31 and gives "2020-W53", not "2021-W53".
    const QDateTime thursday = DateTimeExtensions::AddDays(d, 4 - d.date().dayOfWeek());
    return pad4(thursday.date().year()) + u"-W"_qs + pad2(weekNumber(thursday));
}

QString toPm(const QString& text) {
    QString rest = text;
    const bool hasT = rest.startsWith(u'T');
    if (hasT) {
        rest.remove(0, 1);
    }
    QStringList parts = rest.split(u':');
    bool ok = false;
    const int hour = parts[0].toInt(&ok);
    // Text without a leading whole-number hour, including empty text, throws rather than returning
    // unchanged.
    if (!ok) {
        throw std::invalid_argument("toPm: not a time: " + text.toStdString());
    }
    // Hours from 12 up go down by 12, so a second call on an hour from 0 to 23 restores it.
    // Minutes and seconds stay as they are.
    parts[0] = pad2(hour < 12 ? hour + 12 : hour - 12);
    const QString result = (hasT ? u"T"_qs : QString()) + parts.join(u':');
    logFine("DateTimeFormatUtil", [&] { return QStringLiteral("toPm() converted \"%1\" to \"%2\"").arg(text, result); });
    return result;
}

// Cuts the timex into hour pieces and the text between them, converts the hours and joins
// everything again: "(T05,T07,PT2H)" becomes "(T17,T19,PT2H)".
QString allStringToPm(const QString& timex) {
    // The lookbehind keeps durations out: the "T12" in "PT12H" is a length, not an hour of the
    // day.
    static const Regex hourPattern = RegExpComposer::compile(uR"((?<!P)T(\d{2}))"_qs);
    static const Regex weekdayPattern = RegExpComposer::compile(uR"(XXXX-WXX-(\d))"_qs);
    QStringList pieces;
    qsizetype last = 0;
    for (const auto& m : hourPattern->allMatches(timex)) {
        if (m.start > last) {
            pieces << timex.mid(last, m.start - last);
        }
        pieces << m.value;
        last = m.end;
    }
    if (last < timex.size()) {
        pieces << timex.mid(last);
    }
    for (QString& piece : pieces) {
        auto m = hourPattern->firstMatch(piece);
        if (m && m->start == 0) {
            piece = toPm(piece);
        }
    }
    // Handles a range on one weekday whose end passes midnight once converted. It relies on the
    // order text, hour, text, hour: "(XXXX-WXX-5T08,XXXX-WXX-5T12,PT4H)" has its hours turned into
    // 20 and 00, so the end day becomes 6.
    if (pieces.size() >= 4) {
        // The prefix is the number of fixed characters before the digits: 9 for "XXXX-WXX-" and 1
        // for "T".
        auto digitAfter = [](const NlpRegex& pattern, const QString& text, qsizetype prefix) -> std::optional<int> {
            auto m = pattern.firstMatch(text);
            if (!m) {
                return std::nullopt;
            }
            bool ok = false;
            const int v = text.mid(m->start + prefix, m->length() - prefix).toInt(&ok);
            return ok ? std::optional<int>(v) : std::nullopt;
        };
        auto w0 = digitAfter(*weekdayPattern, pieces[0], 9);
        auto w2 = digitAfter(*weekdayPattern, pieces[2], 9);
        auto h1 = digitAfter(*hourPattern, pieces[1], 1);
        auto h3 = digitAfter(*hourPattern, pieces[3], 1);
        if (w0 && w2 && h1 && h3 && *h3 < *h1 && *w0 == *w2) {
            auto m = weekdayPattern->firstMatch(pieces[2]);
            const qsizetype digitAt = m->start + 9;
            // ISO weekdays run from 1 to 7, so the day after 7 is 1.
            pieces[2] = pieces[2].left(digitAt) + QString::number(*w2 == 7 ? 1 : *w2 + 1) + pieces[2].mid(digitAt + 1);
        }
    }
    const QString result = pieces.join(QString());
    logFine("DateTimeFormatUtil",
            [&] { return QStringLiteral("allStringToPm() converted \"%1\" to: \"%2\"").arg(timex, result); });
    return result;
}

}  // namespace DateTimeFormatUtil

namespace TimexUtility {

QString generateWeekTimex(const std::optional<QDateTime>& date) {
    // A missing date and the minimum date both mean that no week is known.
    if (!date || DateUtil::isMinValue(*date)) {
        return u"XXXX-WXX"_qs;
    }
    return DateTimeFormatUtil::toIsoWeekTimex(*date);
}

QString modifyAmbiguousCenturyTimex(const QString& timex) {
    // Replaces the first two characters, so the text must start with a four-digit year: "1990-05"
    // becomes "XX90-05".
    return u"XX"_qs + timex.mid(2);
}

QString MergeTimexAlternatives(const QString& first, const QString& second) {
    return first == second ? first : first + u'|' + second;
}

QString generateDurationTimex(const QString& unitCode, bool lessThanDay, double number) {
    // The first letter is enough for plain units. The codes below would be cut to "B", "1" or "2",
    // so they are handled by name, and multiples are scaled to the base unit: 3 of "2W" gives
    // "P6W".
    QString unit = unitCode.left(1);
    if (unitCode == u"BD") {
        unit = u"BD"_qs;
    } else if (unitCode == u"10Y") {
        unit = u"Y"_qs;
        number *= 10;
    } else if (unitCode == u"2W") {
        unit = u"W"_qs;
        number *= 2;
    }
    return u'P' + (lessThanDay ? u"T"_qs : QString()) + formatNumber(number) + unit;
}

QString generateCompoundDurationTimex(const std::vector<QString>& parts) {
    QString timex = u"P"_qs;
    bool timeStarted = false;
    for (const QString& part : parts) {
        // Only the first time part writes the "T": "P1D", "PT3H" and "PT20M" give "P1DT3H20M". A
        // date part placed after a time part would land behind the "T" and be read as time, so the
        // order of the parts matters.
        if (part.startsWith(u"PT")) {
            if (!timeStarted) {
                timex += u'T';
                timeStarted = true;
            }
            timex += part.mid(2);
        } else {
            timex += part.mid(1);
        }
    }
    return timex;
}

}  // namespace TimexUtility

QString formatNumber(double value) {
    // Whole values are written without a fraction. The size limit keeps the cast within the range
    // of qint64 and sends infinity to the general branch.
    if (value == std::floor(value) && std::abs(value) < 1e15) {
        return QString::number(static_cast<qint64>(value));
    }
    return QString::number(value, 'f', QLocale::FloatingPointShortest);
}

}  // namespace nlp
