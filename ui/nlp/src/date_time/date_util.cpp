#include "ui/nlp/src/date_time/date_util.h"

#include <cmath>

namespace nlp {

namespace DateUtil {

QDateTime minValue() {
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::LocalTime);
}

bool isMinValue(const QDateTime& value) {
    return value.date() == QDate(1, 1, 1) && value.time() == QTime(0, 0);
}

QDateTime localDateTime(int year, int month, int day, int hour, int minute, int second) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

std::optional<QDateTime> tryParse(const QString& text) {
    const QDate date = QDate::fromString(text.left(10), u"yyyy-MM-dd");
    if (!date.isValid()) {
        return std::nullopt;
    }
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

bool isValidDate(int year, int month, int day) {
    return year >= 1 && year <= 9999 && QDate::isValid(year, month, day);
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return kDays[month - 1];
}

QDateTime createSafeDate(int year, int month, int day, int hour, int minute, int second) {
    if (year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= daysInMonth(year, month)) {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
    }
    return minValue();
}

}  // namespace DateUtil

namespace DateTimeExtensions {

QDateTime AddDays(const QDateTime& d, qint64 days) {
    return d.addDays(days);
}

QDateTime AddMonths(const QDateTime& d, int months) {
    int r = months % 12;
    if (r < 0) {
        r += 12;
    }
    int year = d.date().year() + (months - r) / 12;
    int month = d.date().month() + r;
    if (month > 12) {
        year += 1;
        month -= 12;
    }
    const int day = std::min(d.date().day(), DateUtil::daysInMonth(year, month));
    return QDateTime(QDate(year, month, day), d.time(), d.timeSpec());
}

QDateTime AddYears(const QDateTime& d, int years) {
    return AddMonths(d, 12 * years);
}

QDateTime AddHours(const QDateTime& d, double hours) {
    return d.addMSecs(std::llround(hours * 3600000.0));
}

QDateTime AddMinutes(const QDateTime& d, double minutes) {
    return d.addMSecs(std::llround(minutes * 60000.0));
}

QDateTime AddSeconds(const QDateTime& d, double seconds) {
    return d.addMSecs(std::llround(seconds * 1000.0));
}

int weekday(const QDateTime& d) {
    return d.date().dayOfWeek();
}

namespace {
int normal(int w) {
    return w == 0 ? 7 : w;
}
}  // namespace

QDateTime This(const QDateTime& d, int w) {
    return AddDays(d, normal(w) - weekday(d));
}

QDateTime Next(const QDateTime& d, int w) {
    return AddDays(d, normal(w) - weekday(d) + 7);
}

QDateTime Last(const QDateTime& d, int w) {
    return AddDays(d, normal(w) - weekday(d) - 7);
}

QDateTime Upcoming(const QDateTime& d, int w) {
    return weekday(d) < normal(w) ? This(d, w) : Next(d, w);
}

QDateTime Past(const QDateTime& d, int w) {
    return normal(w) < weekday(d) ? This(d, w) : Last(d, w);
}

QDateTime dateOnly(const QDateTime& d) {
    return QDateTime(d.date(), QTime(0, 0), d.timeSpec());
}

int dayOfYear(const QDateTime& d) {
    return d.date().dayOfYear();
}

}  // namespace DateTimeExtensions

namespace DateContext {

namespace {
bool isLeap(int year) {
    return QDate::isLeapYear(year);
}
// Built as the platform does: a day the month lacks rolls over into the next month.
QDateTime rolled(int year, int month, int day) {
    return QDateTime(QDate(year, month, 1).addDays(day - 1), QTime(0, 0), Qt::LocalTime);
}
}  // namespace

std::pair<QDateTime, QDateTime> GenerateDates(bool noYear, const QDateTime& reference, int year, int month, int day) {
    QDateTime future = DateUtil::createSafeDate(year, month, day);
    QDateTime past = future;
    if (!noYear) {
        return {future, past};
    }
    if (!(month == 2 && day == 29)) {
        if (future < reference && !DateUtil::isMinValue(future)) {
            future = rolled(year + 1, month, day);
        }
        if (!(reference > past) && !DateUtil::isMinValue(past)) {
            past = rolled(year - 1, month, day);
        }
    } else if (isLeap(year)) {
        if (future < reference) {
            future = rolled(year + 4, 2, 29);
        } else {
            past = rolled(year - 4, 2, 29);
        }
    } else {
        int pastYear = year - year % 4;
        if (!isLeap(pastYear)) {
            pastYear -= 4;
        }
        int futureYear = pastYear + 4;
        if (!isLeap(futureYear)) {
            futureYear = pastYear + 8;
        }
        future = rolled(futureYear, 2, 29);
        past = rolled(pastYear, 2, 29);
    }
    return {future, past};
}

}  // namespace DateContext

}  // namespace nlp
