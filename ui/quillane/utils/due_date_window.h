#pragma once

#include "ui/quillane/l10n/app_localizations.h"
#include "ui/zyn_utils/local_date.h"

#include <QString>

#include <array>
#include <optional>

namespace quillane {

// The section of a task list that a due date falls in. The declaration order is the index.
class DueDateWindow {
public:
    enum Value { overdue, today, tomorrow, thisWeek, thisWeekend, nextWeek, later, none };
    static constexpr std::array<Value, 8> values{overdue,     today,    tomorrow, thisWeek,
                                                 thisWeekend, nextWeek, later,    none};

    constexpr DueDateWindow(Value value) : value_(value) {}
    constexpr operator Value() const { return value_; }
    constexpr int index() const { return static_cast<int>(value_); }

    // The window of `date` relative to today by the context clock: before today overdue; the
    // rest of the working week thisWeek; the coming Saturday and Sunday thisWeekend; Monday to
    // Friday of the following week nextWeek; everything after later; no date none.
    static DueDateWindow fromDate(const std::optional<zyn::LocalDate>& date);

    // The section title from the catalogue ("Overdue" ... "No due date").
    QString localizedName(const AppLocalizations& l10n = AppLocalizations::english()) const;

private:
    Value value_;
};

}  // namespace quillane
