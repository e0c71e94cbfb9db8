#pragma once

#include "ui/quillane/business_logic/tasks/models/task_due.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillane {

enum class TaskDueState { overdue, today, future };
// "TaskDueState.overdue"
QString toString(TaskDueState state);

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// Short texts of dues in the catalogue's locale (never the machine's): Yesterday, Today,
// Tomorrow, "3 days ago", "Mar 05", "Mar 05, 2026", with ", 14:30" or ", 2:30 PM" for a time.
// "Now" and today are read from the clock of the current context.
struct TaskDueFormatter {
    static QString relativeDueString(const TaskDue& due, bool use24HourFormat = true);
    static QString relativeDateString(const zyn::LocalDate& date);
    static QString relativeDateTimeString(const zyn::UtcDateTime& instant, bool use24HourFormat);
    static QString timeString(const zyn::UtcDateTime& instant, bool use24HourFormat);
    static QString timeOfDayString(const TimeOfDay& time, bool use24HourFormat);
    // A timed due earlier today is today, not overdue.
    static TaskDueState stateFor(const TaskDue& due);
};

struct TaskDueParser {
    // "9", "930", "9:30 pm", "12am", "7p" ...; nothing for a text that is not a time of day.
    static std::optional<TimeOfDay> tryParseTimeOfDay(const QString& text);
};

struct TimePickerUtils {
    // 09:00, 09:30, ... 23:30, 00:00, ... 08:30.
    static std::vector<TimeOfDay> generatePredefinedTimes();
    // The first equal time, else the closest (the later of two equally close); fails with
    // StateError on an empty list.
    static std::size_t indexOfClosestTime(const TimeOfDay& time, const std::vector<TimeOfDay>& list);
};

struct TaskItemModelsSorter {
    // By the due's comparison instant, models without a due last in both directions; stable.
    static std::vector<TaskItemModel> sortedByNormalizedDueTime(std::vector<TaskItemModel> models, bool ascending = true);
    // The same order over shared models, the values left where they are.
    static SharedTaskItemModels sortedByNormalizedDueTime(SharedTaskItemModels models, bool ascending = true);
};

}  // namespace quillane
