#pragma once

#include "ui/zyn_utils/local_date.h"

#include <QDate>
#include <QLocale>

#include <optional>
#include <vector>

namespace quillane {

// The calendar rules of the date picker, as plain functions.
namespace date_picker {

QDate toQDate(const zyn::LocalDate& date);
zyn::LocalDate fromQDate(const QDate& date);

// The first day of the week of a locale.
Qt::DayOfWeek firstDayOfWeek(const QLocale& locale);

// The latest selectable day: 31 December of the initial date's year + 10.
QDate maximumDate(const zyn::LocalDate& initialDate);

// What a change of the calendar's own selection reports to the picker's owner: nothing when it
// equals the owner's selection (a repeat, or the echo of the owner's own update), a clearing
// when it became empty, else the new date.
enum class Report { nothing, selected, cleared };
Report reportFor(const std::optional<zyn::LocalDate>& picked, const std::optional<zyn::LocalDate>& ownersSelection);

// The heights of the calendar's rows in a table `total` pixels high: the weekday row first at
// `weekdayRow` (less when the table is smaller), then the weeks sharing the rest, the first weeks
// taking the leftover pixels.
std::vector<int> rowHeights(int total, int weeks, int weekdayRow = 30);

}  // namespace date_picker

}  // namespace quillane
