#include "ui/quillane/ui/due_date/due_date_localized_repetition.h"

#include "kit/async/exception.h"
#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"
#include "ui/quillane/l10n/app_localizations.h"
#include "ui/quillane/utils/ordinal_extension.h"

#include <QDateTime>

#include <variant>

namespace quillane {

namespace {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

QString getLocalizedRepetition(const DueDate& dueDate, const AppLocalizations& l, bool use24HourFormat) {
    if (!dueDate.repetition) throw kit::StateError(QStringLiteral("Repetition cannot be null"));
    const zyn::LocalDate day = dueDate.asLocalDate();
    const QDateTime dayAsDateTime = day.toCoreLocal();
    QString base;
    QString hint;
    std::visit(Overloaded{
                   [&](const MonthlyRepetition& r) {
                       const int count = int(r.every);
                       if (count % 12 == 0) {
                           base = l.taskRepetitionYearly(count / 12);
                       } else {
                           base = l.taskRepetitionMonthly(count);
                       }
                       // A month's last day still reads as its ordinal, as the date it is due on.
                       hint = count == 12 ? l.taskRepetitionYearlyHint(dayAsDateTime)
                                          : l.taskRepetitionMonthlyHint(OrdinalExtension::ordinalEn(day.day()));
                   },
                   [&](const WeeklyRepetition& r) {
                       base = l.taskRepetitionWeekly(int(r.every));
                       hint = l.taskRepetitionWeeklyHint(dayAsDateTime);
                   },
                   [&](const DaysOfWeekRepetition&) { base = l.taskRepetitionWeekdays(); },
                   [&](const DailyRepetition& r) { base = l.taskRepetitionDaily(int(r.every)); },
               },
               *dueDate.repetition);
    if (hint.isEmpty()) return base;
    const QString text = base + u' ' + hint;
    const std::optional<zyn::UtcDateTime> at = dueDate.getDueDateWithTime();
    if (!at) return text;
    return l.dateFormatDateAtTime(text, TaskDueFormatter::timeString(*at, use24HourFormat));
}

}  // namespace quillane
