/*
 * Turns dues and times of day into short display texts, reads typed times back, supplies picker
 * times and sorts task models by due. A due goes through relativeDueString to a day text, and one
 * that holds an instant gets its clock text appended, both taken from the local side of that
 * instant. The clock texts share one formatter, and the two sort overloads share one template that
 * differs only in how it reaches the task. Only the locale object is kept between calls; today is
 * read afresh wherever it is needed.
 */
#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"

#include "kit/async/exception.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/l10n/message_format.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace quillane {

namespace {

// The catalogue's locale: its texts are English, and so are its dates.
const QLocale& catalogueLocale() {
    // Built on first use and alive until the program ends, so the returned reference stays valid
    // for callers.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QString format(const zyn::LocalDateTime& local, const char16_t* pattern) {
    const QDateTime value(QDate(local.year(), local.month(), local.day()), QTime(local.hour(), local.minute(), local.second()));
    return formatDate(value, QStringView(pattern), catalogueLocale());
}

// The sign of the gap is dropped here, so the caller has to add the direction. Limits are tested
// in rising order and counts are rounded, not cut: 75 days is 2.5 months of 30 days and reads "3
// months", and 119 hours still reads "5 days".
QString relativePhrase(std::chrono::microseconds elapsed) {
    const double seconds = std::abs(double(elapsed.count()) / 1e6);
    const double minutes = seconds / 60, hours = minutes / 60, days = hours / 24;
    const auto n = [](double value) { return QString::number(std::llround(value)); };
    if (seconds < 45) return QStringLiteral("a moment");
    if (seconds < 90) return QStringLiteral("a minute");
    if (minutes < 45) return n(minutes) + QStringLiteral(" minutes");
    if (minutes < 90) return QStringLiteral("about an hour");
    if (hours < 24) return n(hours) + QStringLiteral(" hours");
    if (hours < 48) return QStringLiteral("a day");
    if (days < 30) return n(days) + QStringLiteral(" days");
    if (days < 60) return QStringLiteral("about a month");
    if (days < 365) return n(days / 30) + QStringLiteral(" months");
    if (days < 730) return QStringLiteral("about a year");
    return n(days / 365) + QStringLiteral(" years");
}

// Only the clock fields are printed, so the date is a fixed filler. The 12-hour form leaves out
// zero minutes: 14:00 reads "2 PM" and 14:30 reads "2:30 PM", while the 24-hour form keeps
// "14:00".
QString timeText(int hour, int minute, bool use24HourFormat) {
    const zyn::LocalDateTime local(2000, 1, 1, hour, minute);
    if (use24HourFormat) return format(local, u"HH:mm");
    return format(local, minute != 0 ? u"h:mm a" : u"h a");
}

}  // namespace

QString toString(TaskDueState state) {
    switch (state) {
        case TaskDueState::overdue: return QStringLiteral("TaskDueState.overdue");
        case TaskDueState::today: return QStringLiteral("TaskDueState.today");
        case TaskDueState::future: return QStringLiteral("TaskDueState.future");
    }
    // Reached only by a value outside the enumerators, which gives a null string.
    return {};
}

QString TaskDueFormatter::relativeDueString(const TaskDue& due, bool use24HourFormat) {
    if (const auto instant = due.getDueDateWithTime()) return relativeDateTimeString(*instant, use24HourFormat);
    // A due holds exactly one of its two kinds, so without an instant the day is present and may
    // be dereferenced.
    return relativeDateString(*due.getDueDate());
}

// The three named days are settled first, then phrases, then dates. With today at 2025-03-10,
// 2025-03-05 reads "5 days ago", 2025-03-17 "7 days from now", 2025-03-18 "Mar 18" and 2026-01-02
// "Jan 02, 2026".
QString TaskDueFormatter::relativeDateString(const zyn::LocalDate& date) {
    const zyn::LocalDate today = zyn::LocalDate::today();
    const auto& texts = AppLocalizations::current();
    if (date == today.addDays(-1)) return texts.generalYesterday();
    if (date == today) return texts.generalToday();
    if (date == today.addDays(1)) return texts.generalTomorrow();
    const auto midnight = [](const zyn::LocalDate& d) { return zyn::LocalDateTime(d.year(), d.month(), d.day()).toUtcDateTime(); };
    const zyn::LocalDateTime local(date.year(), date.month(), date.day());
    // There is no lower limit, so past days of this year get a phrase however old they are. The
    // year test comes first: on 30 December a day in early January is written as a date with its
    // year.
    if (date.year() == today.year() && !date.isAfter(today.addDays(7))) {
        const auto elapsed = midnight(date).difference(midnight(today));
        return relativePhrase(elapsed) + (date.isBefore(today) ? QStringLiteral(" ago") : QStringLiteral(" from now"));
    }
    if (date.year() == today.year()) return format(local, u"MMM dd");
    return format(local, u"MMM dd, yyyy");
}

QString TaskDueFormatter::relativeDateTimeString(const zyn::UtcDateTime& instant, bool use24HourFormat) {
    return relativeDateString(instant.toLocalDate()) + QStringLiteral(", ") + timeString(instant, use24HourFormat);
}

QString TaskDueFormatter::timeString(const zyn::UtcDateTime& instant, bool use24HourFormat) {
    const auto local = instant.toLocalDateTime();
    return timeText(local.hour(), local.minute(), use24HourFormat);
}

// Prints the hour and minute as given, with no time zone step, unlike timeString.
QString TaskDueFormatter::timeOfDayString(const TimeOfDay& time, bool use24HourFormat) {
    return timeText(time.hour, time.minute, use24HourFormat);
}

TaskDueState TaskDueFormatter::stateFor(const TaskDue& due) {
    const auto day = due.asLocalDate();
    const auto today = zyn::LocalDate::today();
    if (day.isBefore(today)) return TaskDueState::overdue;
    if (day.isAfter(today)) return TaskDueState::future;
    return TaskDueState::today;
}

// Takes off one am/pm marker, splits the rest into hour and minute texts, then converts and checks
// them. "7p" becomes "7" with pm and ends as 19:00.
std::optional<TimeOfDay> TaskDueParser::tryParseTimeOfDay(const QString& input) {
    QString text = input.toLower().trimmed();
    enum class Marker { none, am, pm } marker = Marker::none;
    // The two-letter tokens must come before their single letters: if "a" were tried first, "9am"
    // would leave "9m", which is not a number.
    for (const auto& [token, kind] : {std::pair{QStringLiteral("am"), Marker::am}, std::pair{QStringLiteral("a"), Marker::am},
                                       std::pair{QStringLiteral("pm"), Marker::pm}, std::pair{QStringLiteral("p"), Marker::pm}}) {
        if (text.contains(token)) {
            text = text.remove(token).trimmed();
            marker = kind;
            break;
        }
    }
    QString hourText, minuteText;
    if (text.contains(QLatin1Char(':'))) {
        const auto parts = text.split(QLatin1Char(':'));
        if (parts.size() != 2) return std::nullopt;
        hourText = parts[0].trimmed();
        // "9:" counts as 9:00, while an empty hour as in ":30" stays empty and fails the
        // conversion below.
        minuteText = parts[1].trimmed().isEmpty() ? QStringLiteral("0") : parts[1].trimmed();
    } else if (text.size() == 4) {
        // Without a colon the last two characters are the minutes: "1230" is 12 and 30, and "930"
        // below is 9 and 30.
        hourText = text.left(2), minuteText = text.right(2);
    } else if (text.size() == 3) {
        hourText = text.left(1), minuteText = text.right(2);
    } else if (text.size() == 2 || text.size() == 1) {
        hourText = text, minuteText = QStringLiteral("0");
    } else {
        return std::nullopt;
    }
    bool hourOk = false, minuteOk = false;
    int hour = hourText.toInt(&hourOk);
    const int minute = minuteText.toInt(&minuteOk);
    if (!hourOk || !minuteOk) return std::nullopt;
    // 12 pm is already right, and hours from 13 up are left as they are, so "14 pm" gives 14:00.
    if (marker == Marker::pm && hour >= 1 && hour <= 11) hour += 12;
    if (marker == Marker::am && hour == 12) hour = 0;
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return std::nullopt;
    return TimeOfDay{hour, minute};
}

std::vector<TimeOfDay> TimePickerUtils::generatePredefinedTimes() {
    std::vector<TimeOfDay> times;
    for (int i = 0; i < 24; ++i) {
        // The modulo carries the list past midnight: i = 15 gives hour 0 and i = 23 gives hour 8.
        const int hour = (9 + i) % 24;
        times.push_back({hour, 0});
        times.push_back({hour, 30});
    }
    return times;
}

std::size_t TimePickerUtils::indexOfClosestTime(const TimeOfDay& time, const std::vector<TimeOfDay>& list) {
    // Without this test an empty list would yield index 0, which names no element.
    if (list.empty()) throw kit::StateError(QStringLiteral("No element"));
    // Exact matches need their own pass: the search below prefers later entries on a tie and would
    // return the last of several equal times.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == time) return i;
    }
    const auto minutes = [](const TimeOfDay& t) { return t.hour * 60 + t.minute; };
    std::size_t best = 0;
    for (std::size_t i = 1; i < list.size(); ++i) {
        // 9:15 is 555 minutes, 15 away from both 9:00 and 9:30; the "or equal" moves best on to
        // 9:30.
        if (std::abs(minutes(list[i]) - minutes(time)) <= std::abs(minutes(list[best]) - minutes(time))) best = i;
    }
    return best;
}

namespace {

// `models` in the order of their dues' comparison instants, models without a due last in both
// directions, stable. Each due's instant is worked out once (it goes through the time zone's
// rules), not at each of the sort's comparisons.
template <class Model, class Access>
std::vector<Model> sortedByDueInstant(std::vector<Model> models, bool ascending, Access taskOf) {
    // Entry i belongs to models[i], so the models must stay in place until the sort is done.
    std::vector<std::optional<zyn::UtcDateTime>> instants;
    instants.reserve(models.size());
    for (const Model& model : models) {
        const TaskItemModel& task = taskOf(model);
        instants.push_back(task.due ? std::optional(task.due->normalizedDueTime()) : std::nullopt);
    }
    std::vector<std::size_t> order(models.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const auto& ka = instants[a];
        const auto& kb = instants[b];
        // Two models without a due compare as equal, which the sort's ordering rules require and
        // which keeps their input order.
        if (!ka || !kb) return ka.has_value() && !kb.has_value();
        // Descending swaps the operands instead of negating the result, so equal instants remain
        // equal and stay in input order.
        return ascending ? ka->isBefore(*kb) : kb->isBefore(*ka);
    });
    std::vector<Model> sorted;
    sorted.reserve(models.size());
    // The order holds each index once, so no model is moved from twice.
    for (const std::size_t at : order) sorted.push_back(std::move(models[at]));
    return sorted;
}

}  // namespace

std::vector<TaskItemModel> TaskItemModelsSorter::sortedByNormalizedDueTime(std::vector<TaskItemModel> models, bool ascending) {
    return sortedByDueInstant(std::move(models), ascending, [](const TaskItemModel& model) -> const TaskItemModel& { return model; });
}

// Only the pointers move. Each one is dereferenced for its due, so none may be null.
SharedTaskItemModels TaskItemModelsSorter::sortedByNormalizedDueTime(SharedTaskItemModels models, bool ascending) {
    return sortedByDueInstant(std::move(models), ascending, [](const SharedTaskItemModel& model) -> const TaskItemModel& { return *model; });
}

}  // namespace quillane
