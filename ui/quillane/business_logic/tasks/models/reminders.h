#pragma once

// The time of day proposed when the user adds a time to a due.
#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"

#include <optional>

namespace quillane::reminders {

// 09:00, unless the due is today and it is 09:00 or later now (local time, context clock): then
// the next full hour, at most 23:00.
TimeOfDay defaultDueTime(const std::optional<DueDate>& dueDate);

}  // namespace quillane::reminders
