#include "ui/quillane/design_system/components/pickers/date_picker_rules.h"

namespace quillane::date_picker {

QDate toQDate(const zyn::LocalDate& date) { return QDate(date.year(), date.month(), date.day()); }

zyn::LocalDate fromQDate(const QDate& date) { return zyn::LocalDate(date.year(), date.month(), date.day()); }

Qt::DayOfWeek firstDayOfWeek(const QLocale& locale) { return locale.firstDayOfWeek(); }

QDate maximumDate(const zyn::LocalDate& initialDate) { return QDate(initialDate.year() + 10, 12, 31); }

Report reportFor(const std::optional<zyn::LocalDate>& picked, const std::optional<zyn::LocalDate>& ownersSelection) {
    if (picked == ownersSelection) return Report::nothing;
    return picked ? Report::selected : Report::cleared;
}

}  // namespace quillane::date_picker
