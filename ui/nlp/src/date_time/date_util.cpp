/*
 * Does calendar arithmetic on local date-times and works out years for dates whose text names
 * none. The first day of year 1 serves as the shared marker for "no date": impossible dates turn
 * into it, and the steps that shift or replace years pass it through. A DateContext with a year
 * writes it into timex strings and values, while one without a year leaves them alone and only
 * aligns the two ends of a period around 29 February.
 */
#include "ui/nlp/src/date_time/date_util.h"

#include "ui/nlp/src/core/extract_result.h"
#include "ui/nlp/src/date_time/date_time_format_util.h"

#include <cmath>

namespace nlp {

namespace DateUtil {

QDateTime minValue() {
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), Qt::LocalTime);
}

// Compares calendar date and clock time only, so the time zone has no influence.
bool isMinValue(const QDateTime& value) {
    return value.date() == QDate(1, 1, 1) && value.time() == QTime(0, 0);
}

// Unlike createSafeDate, a date that does not exist gives an invalid QDateTime here, not
// minValue().
QDateTime localDateTime(int year, int month, int day, int hour, int minute, int second) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime);
}

// Reads only the first ten characters, so "2024-03-05 09:00:00" gives midnight of 5 March. Empty
// text gives none.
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

// The month must be 1 to 12, because it indexes the table unchecked. Century years are leap only
// when divisible by 400: 2000 is, 1900 is not.
int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return kDays[month - 1];
}

QDateTime createSafeDate(int year, int month, int day, int hour, int minute, int second) {
    // The month is tested before daysInMonth is called, which protects its table index. 30
    // February ends up as minValue().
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

// Splits the shift into whole years and 0 to 11 months, so negative shifts work too: -1 from
// January 2024 becomes r = 11 and one year back, giving December 2023.
QDateTime AddMonths(const QDateTime& d, int months) {
    int r = months % 12;
    if (r < 0) {
        r += 12;
    }
    // months - r is an exact multiple of 12, so the division never rounds.
    int year = d.date().year() + (months - r) / 12;
    int month = d.date().month() + r;
    if (month > 12) {
        year += 1;
        month -= 12;
    }
    // 31 January plus one month gives 29 February in 2024 and 28 February in 2023.
    const int day = std::min(d.date().day(), DateUtil::daysInMonth(year, month));
    return QDateTime(QDate(year, month, day), d.time(), d.timeSpec());
}

// Going through months applies the same clamp: 29 February 2024 plus one year is 28 February 2025.
QDateTime AddYears(const QDateTime& d, int years) {
    return AddMonths(d, 12 * years);
}

// Adds elapsed time, rounded to milliseconds (1.5 hours is 5400000), so the clock reading can jump
// where the local offset changes; AddDays keeps it.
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
// Accepts 0 as well as 7 for Sunday, to fit the Monday-based numbering of weekday().
int normal(int w) {
    return w == 0 ? 7 : w;
}
}  // namespace

// Stays within the Monday to Sunday week of d, so the result may lie before d: from a Wednesday,
// Monday is two days back.
QDateTime This(const QDateTime& d, int w) {
    return AddDays(d, normal(w) - weekday(d));
}

// Means the following calendar week, not the nearest such day: from a Wednesday, Friday is 9 days
// ahead.
QDateTime Next(const QDateTime& d, int w) {
    return AddDays(d, normal(w) - weekday(d) + 7);
}

QDateTime Last(const QDateTime& d, int w) {
    return AddDays(d, normal(w) - weekday(d) - 7);
}

// The nearest such weekday strictly after d: from a Wednesday, Friday is 2 days ahead and
// Wednesday 7.
QDateTime Upcoming(const QDateTime& d, int w) {
    return weekday(d) < normal(w) ? This(d, w) : Next(d, w);
}

// The mirror of Upcoming, strictly before d; the same weekday gives 7 days back.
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

namespace {
bool isLeap(int year) {
    return QDate::isLeapYear(year);
}
// Built as the platform does: a day the month lacks rolls over into the next month.
QDateTime rolled(int year, int month, int day) {
    return QDateTime(QDate(year, month, 1).addDays(day - 1), QTime(0, 0), Qt::LocalTime);
}
}  // namespace

// With a known year both readings are the same date. Otherwise they surround the reference: 5
// March seen from 10 June 2024 gives 2025 as future and 2024 as past.
std::pair<QDateTime, QDateTime> DateContext::GenerateDates(bool noYear, const QDateTime& reference, int year, int month, int day) {
    QDateTime future = DateUtil::createSafeDate(year, month, day);
    QDateTime past = future;
    if (!noYear) {
        return {future, past};
    }
    if (!(month == 2 && day == 29)) {
        if (future < reference && !DateUtil::isMinValue(future)) {
            future = rolled(year + 1, month, day);
        }
        // A date equal to the reference stays as the future reading, so the past one moves back a
        // year.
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
        // Finds the leap years on either side: 2023 gives 2020 and 2024. The extra checks step
        // over century years without a leap day, so 2100 gives 2096 and 2104.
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

QDateTime DateContext::SwiftDateObject(const QDateTime& date, const QDateTime& reference) {
    return date > reference ? DateTimeExtensions::AddYears(date, -1) : date;
}

bool DateContext::IsFeb29thDate(const QDateTime& date) {
    return date.date().month() == 2 && date.date().day() == 29;
}

// A y of -1 selects the context's own year. The time of day is reset to midnight, and 29 February
// moved to a common year becomes minValue().
QDateTime DateContext::SetDateWithContext(const QDateTime& date, int y) const {
    if (DateUtil::isMinValue(date)) {
        return date;
    }
    return DateUtil::createSafeDate(y == -1 ? year : y, date.date().month(), date.date().day());
}

std::pair<QDateTime, QDateTime> DateContext::SetDateRangeWithContext(const std::pair<QDateTime, QDateTime>& range) const {
    return {SetDateWithContext(range.first), SetDateWithContext(range.second)};
}

namespace {
// Fills the year placeholder: "XXXX-03-05" with 2024 becomes "2024-03-05".
QString timexWithYear(const QString& timex, int year) {
    QString result = timex;
    return result.replace(u"XXXX"_qs, DateTimeFormatUtil::pad4(year));
}
}  // namespace

DateTimeResolutionResult& DateContext::ProcessDateEntityResolution(DateTimeResolutionResult& resolution) const {
    if (year == DateTimeConstants::UnsetValue) {
        return resolution;
    }
    resolution.timex = timexWithYear(resolution.timex, year);
    // Only a value that holds a single date is changed; other alternatives stay as they are.
    if (const auto* f = std::get_if<QDateTime>(&resolution.futureValue)) {
        resolution.futureValue = SetDateWithContext(*f);
    }
    if (const auto* p = std::get_if<QDateTime>(&resolution.pastValue)) {
        resolution.pastValue = SetDateWithContext(*p);
    }
    return resolution;
}

DateTimeResolutionResult& DateContext::ProcessDatePeriodEntityResolution(DateTimeResolutionResult& resolution) const {
    if (year == DateTimeConstants::UnsetValue) {
        return resolution;
    }
    resolution.timex = timexWithYear(resolution.timex, year);
    if (const auto* f = std::get_if<DateTimeRange>(&resolution.futureValue)) {
        resolution.futureValue = SetDateRangeWithContext(*f);
    }
    if (const auto* p = std::get_if<DateTimeRange>(&resolution.pastValue)) {
        resolution.pastValue = SetDateRangeWithContext(*p);
    }
    return resolution;
}

DateTimeParseResult& DateContext::ProcessDateEntityParsingResult(DateTimeParseResult& parseResult) const {
    if (year == DateTimeConstants::UnsetValue) {
        return parseResult;
    }
    // The timex is stored both here and inside the value, so both copies need the year.
    parseResult.timexStr = timexWithYear(parseResult.timexStr, year);
    if (parseResult.value) {
        ProcessDateEntityResolution(*parseResult.value);
    }
    return parseResult;
}

void DateContext::SyncDateEntityResolutionInFeb29th(DateTimeResolutionResult& resolution, int futureYear, int pastYear) {
    // A context without a year is enough, because the year is passed explicitly in each call.
    const DateContext none;
    if (const auto* f = std::get_if<QDateTime>(&resolution.futureValue)) {
        resolution.futureValue = none.SetDateWithContext(*f, futureYear);
    }
    if (const auto* p = std::get_if<QDateTime>(&resolution.pastValue)) {
        resolution.pastValue = none.SetDateWithContext(*p, pastYear);
    }
}

// Applies only when the text names no year. If one end is 29 February with readings 2028 and 2024,
// the other end takes the same two years, so the period does not straddle different ones.
void DateContext::SyncYear(DateTimeParseResult& first, DateTimeParseResult& second) const {
    if (year != DateTimeConstants::UnsetValue || !first.value || !second.value) {
        return;
    }
    auto sync = [](DateTimeResolutionResult& from, DateTimeResolutionResult& to) {
        const QDateTime future = from.futureDate();
        if (!future.isValid() || !IsFeb29thDate(future)) {
            return false;
        }
        SyncDateEntityResolutionInFeb29th(to, future.date().year(), from.pastDate().date().year());
        return true;
    };
    // The second end sets the years only when the first is not 29 February, so the two never
    // overwrite each other.
    if (!sync(*first.value, *second.value)) {
        sync(*second.value, *first.value);
    }
}

}  // namespace nlp
