#include "ui/quillane/utils/due_date_window.h"

namespace quillane {
namespace {

constexpr int kSaturday = 6;
constexpr int kDaysPerWeek = 7;

}  // namespace

DueDateWindow DueDateWindow::fromDate(const std::optional<zyn::LocalDate>& date) {
    if (!date) return none;
    const zyn::LocalDate today = zyn::LocalDate::today();
    if (date->isBefore(today)) return overdue;
    if (*date == today) return DueDateWindow::today;
    if (*date == today.addDays(1)) return tomorrow;

    // Days ahead (at least 2) against the days left until the coming Saturday. On Sunday the
    // week starting tomorrow is the following week, so Saturday counts as already past.
    const int ahead = date->differenceInDays(today);
    const int weekday = today.weekday();
    const int untilSaturday = weekday == kDaysPerWeek ? -1 : kSaturday - weekday;
    if (ahead < untilSaturday) return thisWeek;
    if (ahead <= untilSaturday + 1) return thisWeekend;
    if (ahead <= untilSaturday + kDaysPerWeek - 1) return nextWeek;
    return later;
}

QString DueDateWindow::localizedName(const AppLocalizations& l10n) const {
    switch (value_) {
        case overdue:
            return l10n.dueDateWindowOverdue();
        case today:
            return l10n.dueDateWindowToday();
        case tomorrow:
            return l10n.dueDateWindowTomorrow();
        case thisWeek:
            return l10n.dueDateWindowThisWeek();
        case thisWeekend:
            return l10n.dueDateWindowThisWeekend();
        case nextWeek:
            return l10n.dueDateWindowNextWeek();
        case later:
            return l10n.dueDateWindowLater();
        case none:
            break;
    }
    return l10n.orderingOptionDueDateNoMatch();
}

}  // namespace quillane
