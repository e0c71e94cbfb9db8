#pragma once

#include "kit/async/operation_errors.h"
#include "kit/json/json.h"
#include "kit/sql/sql_value.h"
#include "ui/quillane/database/task_values.h"
#include "ui/zyn_utils/local_date.h"

#include <QString>

#include <cstddef>
#include <optional>

namespace quillane {

namespace tasks {
class Repetition;
}

// The rules, text forms and stored forms of a task's repetition (the cases themselves live with
// the tasks table's row, which stores them).

// "TaskRepetition.daily(every: 2)", "TaskRepetition.daysOfWeek(daysOfWeek: [1, 2, 3])", ...
QString taskRepetitionToString(const TaskRepetition& value);
std::size_t taskRepetitionHash(const TaskRepetition& value);

// The next due day after a completion of a task due on `current`; today is read once, from the
// clock of the current context. A days-of-week rule with no days or a day outside 1..7 fails with
// StateError "No suitable days of week in repetition: [..]". A step below 1 (a rule read from
// storage or the server that this model does not allow) is taken as 1, with a warning, so the
// rule always advances.
zyn::LocalDate getNextDueDate(const TaskRepetition& repetition, const zyn::LocalDate& current);
// The same local wall-clock time on the next due day of the instant's local day.
zyn::UtcDateTime getNextDueDateWithTime(const TaskRepetition& repetition, const zyn::UtcDateTime& current);

// The JSON form with the case checked first: a "runtimeType" that names no case fails with the
// union decoding error of class "TaskRepetition".
kit::Json taskRepetitionJson(const TaskRepetition& value);
TaskRepetition readTaskRepetitionJson(const kit::Json& json);

// The repetition column: NULL, or the compact JSON text of the case.
struct TaskRepetitionConverter {
    static kit::SqlValue toSql(const std::optional<TaskRepetition>& value);
    static std::optional<TaskRepetition> fromSql(const kit::SqlValue& value);
};

// The wire message: exactly one scheme set; reading a message with none fails with
// UnimplementedError "Cannot parse from protocol buffer: <message>".
struct TaskRepetitionProtoConversion {
    static tasks::Repetition toProto(const TaskRepetition& value);
    static TaskRepetition fromProto(const tasks::Repetition& message);
};

}  // namespace quillane
