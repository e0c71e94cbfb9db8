/*
 * Builds the sentence in two parts, a base that says how often and an optional hint that says on
 * which day, and adds the clock time after the hint when the due date has one.
 */
#include "ui/quillane/ui/due_date/due_date_localized_repetition.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/utils/ordinal_extension.h"

#include <QDateTime>

#include <variant>

namespace quillane {

QString getLocalizedRepetition(const DueDate& dueDate, const AppLocalizations& l, bool use24HourFormat) {
    if (!dueDate.repetition) throw kit::StateError(QStringLiteral("Repetition cannot be null"));
    const zyn::LocalDate day = dueDate.asLocalDate();
    const QDateTime dayAsDateTime = day.toCoreLocal();
    QString base;
    QString hint;
    const TaskRepetition& repetition = *dueDate.repetition;
    if (const auto* monthly = std::get_if<MonthlyRepetition>(&repetition)) {
        const int count = int(monthly->every);
        // Years are stored as multiples of twelve months, so 12 reads as yearly with 1 and 24 as
        // yearly with 2, while 3 or 18 stay counts of months.
        base = count % 12 == 0 ? l.taskRepetitionYearly(count / 12) : l.taskRepetitionMonthly(count);
        // A month's last day still reads as its ordinal, as the date it is due on.
        hint = count == 12 ? l.taskRepetitionYearlyHint(dayAsDateTime)
                           : l.taskRepetitionMonthlyHint(OrdinalExtension::ordinalEn(day.day()));
    } else if (const auto* weekly = std::get_if<WeeklyRepetition>(&repetition)) {
        base = l.taskRepetitionWeekly(int(weekly->every));
        hint = l.taskRepetitionWeeklyHint(dayAsDateTime);
    } else if (std::holds_alternative<DaysOfWeekRepetition>(repetition)) {
        base = l.taskRepetitionWeekdays();
    } else if (const auto* daily = std::get_if<DailyRepetition>(&repetition)) {
        base = l.taskRepetitionDaily(int(daily->every));
    }
    // The weekday and daily branches set no hint, so their text ends here and a time on the due
    // date is not shown for them.
    if (hint.isEmpty()) return base;
    const QString text = base + u' ' + hint;
    const std::optional<zyn::UtcDateTime> at = dueDate.getDueDateWithTime();
    if (!at) return text;
    // The localization joins date and time, so word order stays with the language.
    return l.dateFormatDateAtTime(text, TaskDueFormatter::timeString(*at, use24HourFormat));
}

}  // namespace quillane
