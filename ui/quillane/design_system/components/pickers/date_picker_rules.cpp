/*
 * Converts between zyn::LocalDate and QDate, and holds the picker's decisions on range, reporting
 * and row heights as functions without state.
 */
#include "ui/quillane/design_system/components/pickers/date_picker_rules.h"

#include <algorithm>

namespace quillane::date_picker {

QDate toQDate(const zyn::LocalDate& date) { return QDate(date.year(), date.month(), date.day()); }

zyn::LocalDate fromQDate(const QDate& date) { return zyn::LocalDate(date.year(), date.month(), date.day()); }

Qt::DayOfWeek firstDayOfWeek(const QLocale& locale) { return locale.firstDayOfWeek(); }

QDate maximumDate(const zyn::LocalDate& initialDate) { return QDate(initialDate.year() + 10, 12, 31); }

Report reportFor(const std::optional<zyn::LocalDate>& picked, const std::optional<zyn::LocalDate>& ownersSelection) {
    if (picked == ownersSelection) return Report::nothing;
    return picked ? Report::selected : Report::cleared;
}

// With 220 pixels, 6 weeks and a 30-pixel weekday row, 190 remain: 190 / 6 is 31 with 4 over, so
// four weeks get 32 and two get 31. With no weeks nothing is divided.
std::vector<int> rowHeights(int total, int weeks, int weekdayRow) {
    total = std::max(0, total);
    std::vector<int> heights;
    heights.push_back(std::min(weekdayRow, total));
    const int rest = total - heights.front();
    for (int week = 0; week < weeks; ++week) heights.push_back(rest / weeks + (week < rest % weeks ? 1 : 0));
    return heights;
}

}  // namespace quillane::date_picker
