#pragma once

#include "ui/zyn_utils/local_date.h"

#include <QDate>
#include <QLocale>

#include <optional>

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

}  // namespace date_picker

}  // namespace quillane
