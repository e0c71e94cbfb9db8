/*
 * Proposes a time of day from the due's local date and the current local hour.
 */
#include "ui/quillane/business_logic/tasks/models/reminders.h"

#include "ui/zyn_utils/local_date_time.h"

#include <algorithm>

namespace quillane::reminders {

TimeOfDay defaultDueTime(const std::optional<DueDate>& dueDate) {
    constexpr TimeOfDay nine{9, 0};
    const auto now = zyn::LocalDateTime::now();
    if (!dueDate || !(dueDate->asLocalDate() == now.toLocalDate())) return nine;
    if (now.hour() < 9) return nine;
    // Minutes are dropped: 14:20 gives 15:00, and 23:10 stays at 23:00.
    return TimeOfDay{std::min(now.hour() + 1, 23), 0};
}

}  // namespace quillane::reminders
