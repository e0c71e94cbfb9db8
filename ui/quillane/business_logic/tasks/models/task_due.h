#pragma once

#include "kit/json/json.h"
#include "ui/quillane/business_logic/tasks/models/reminder_offset.h"
#include "ui/quillane/database/task.h"
#include "ui/zyn_utils/local_date.h"
#include "ui/zyn_utils/utc_date_time.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <variant>

namespace quillane {

namespace tasks {
class Due;
}
struct TaskItemModel;

// When a task is due: a calendar day without a time, or an instant.
class TaskDue {
public:
    static TaskDue date(zyn::LocalDate date) { return TaskDue(Value(std::in_place_index<0>, date)); }
    static TaskDue dateWithTime(zyn::UtcDateTime instant) { return TaskDue(Value(std::in_place_index<1>, instant)); }

    bool isDate() const { return value_.index() == 0; }
    // The day of a date due; the local day of a timed due's instant.
    zyn::LocalDate asLocalDate() const;
    std::optional<zyn::LocalDate> getDueDate() const;
    std::optional<zyn::UtcDateTime> getDueDateWithTime() const;
    // The instant dues are compared by: a timed due's own, 09:00 local time of a date due.
    zyn::UtcDateTime normalizedDueTime() const;
    // When a reminder with this offset fires. A date due counts from 09:00 local time and moves
    // by whole days or weeks only: minute and hour offsets stay at 09:00 of the due day.
    zyn::UtcDateTime normalizedReminderTime(const ReminderOffset& offset) const;

    // {"date": "2025-03-10", "runtimeType": "date"} / {"dateWithTime": "...Z", "runtimeType": "dateWithTime"}
    kit::Json toJson() const;
    static TaskDue fromJson(const kit::Json& json);
    // "TaskDue.date(date: 2025-03-10)"
    QString toString() const;
    std::size_t hash() const;
    friend bool operator==(const TaskDue&, const TaskDue&) = default;

private:
    using Value = std::variant<zyn::LocalDate, zyn::UtcDateTime>;
    explicit TaskDue(Value value) : value_(std::move(value)) {}
    Value value_;
};

struct TaskDueFactory {
    // None for neither part; both fail with ArgumentError "Cannot have both "date" and "dateWithTime"!".
    static std::optional<TaskDue> fromParts(const std::optional<zyn::LocalDate>& date,
                                            const std::optional<zyn::UtcDateTime>& dateWithTime);
    static std::optional<TaskDue> fromTask(const Task& task);
};

// The wire message Due: a date text read strictly, or the ISO-8601 UTC text.
struct TaskDueProtoConverter {
    static tasks::Due toProto(const TaskDue& value);
    static TaskDue fromProto(const tasks::Due& message);
};

// A due and its repetition, as the due-date editors hand them to the use cases.
struct DueDate {
    TaskDue due;
    std::optional<TaskRepetition> repetition;

    static std::optional<DueDate> fromDueAndRepetition(const std::optional<TaskDue>& due,
                                                       const std::optional<TaskRepetition>& repetition);
    static std::optional<DueDate> fromTaskItemModel(const TaskItemModel& model);
    zyn::LocalDate asLocalDate() const { return due.asLocalDate(); }
    std::optional<zyn::UtcDateTime> getDueDateWithTime() const { return due.getDueDateWithTime(); }
    // "DueDate(due: <due>, repetition: <repetition or null>)"
    QString toString() const;
    friend bool operator==(const DueDate&, const DueDate&) = default;
};

}  // namespace quillane

template <>
struct std::hash<quillane::TaskDue> {
    std::size_t operator()(const quillane::TaskDue& value) const noexcept { return value.hash(); }
};
