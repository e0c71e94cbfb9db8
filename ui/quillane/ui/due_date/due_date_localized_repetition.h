#pragma once

#include "ui/quillane/business_logic/tasks/models/task_due.h"

#include <QString>

namespace quillane {

class AppLocalizations;

// How a repeating due date repeats, in words: "Weekly on Friday", "Every 3 months on the 15th",
// "Yearly on May 3 at 17:00". Fails with StateError "Repetition cannot be null" for a due date
// without a repetition. `use24HourFormat` is the window's hour cycle.
QString getLocalizedRepetition(const DueDate& dueDate, const AppLocalizations& localizations, bool use24HourFormat);

}  // namespace quillane
