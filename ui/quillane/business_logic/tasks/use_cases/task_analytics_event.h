#pragma once

#include "ui/quillane/business_logic/analytics/analytics_event.h"
#include "ui/quillane/database/task_values.h"

#include <QString>

#include <optional>

namespace quillane {

// The analytics events of task edits.
struct TaskAnalyticsEvent {
    // "Repeating Task Completed" {"task_id"}
    static AnalyticsEvent repeatingTaskCompleted(const QString& taskId);
    // "Task Repetition Set" / "Task Repetition Updated" {"task_id", "repetition_scheme": the
    // case name, "none" without one}
    static AnalyticsEvent taskRepetitionSet(const std::optional<TaskRepetition>& repetition, const QString& taskId);
    static AnalyticsEvent taskRepetitionUpdated(const std::optional<TaskRepetition>& repetition, const QString& taskId);
};

}  // namespace quillane
