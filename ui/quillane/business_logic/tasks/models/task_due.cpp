/*
 * Implements a due that holds either a calendar date or an instant, together with its JSON,
 * protobuf, text and hash forms. Nearly every method first asks which of the two is held and takes
 * its own path for each. A bare date gets a clock time only when an instant is needed, for the
 * normalized due and reminder times. The factory and the protobuf converter bridge to forms that
 * keep the two kinds in separate optional fields.
 */
#include "ui/quillane/business_logic/tasks/models/task_due.h"

#include "kit/async/exception.h"
#include "kit/json/json_fields.h"
#include "kit/json/json_union.h"
#include "ui/quillane/business_logic/tasks/models/task_repetition.h"
#include "ui/zyn_proto/proto/tasks/events.pb.h"
#include "ui/zyn_utils/date_converters.h"

#include <QHashFunctions>

namespace quillane {

namespace {

constexpr std::string_view kTaskDueClassName = "TaskDue";
constexpr int kDateDueHour = 9;

zyn::UtcDateTime nineInTheMorning(const zyn::LocalDate& date) {
    // Nine o'clock is local wall-clock time, so the resulting instant depends on the time zone.
    return zyn::LocalDateTime(date.year(), date.month(), date.day(), kDateDueHour).toUtcDateTime();
}

}  // namespace

zyn::LocalDate TaskDue::asLocalDate() const {
    if (const auto* date = std::get_if<zyn::LocalDate>(&value_)) return *date;
    return std::get<zyn::UtcDateTime>(value_).toLocalDate();
}

// Empty for a due with a time, even though such a due has a day too; asLocalDate answers for both
// kinds.
std::optional<zyn::LocalDate> TaskDue::getDueDate() const {
    if (const auto* date = std::get_if<zyn::LocalDate>(&value_)) return *date;
    return std::nullopt;
}

std::optional<zyn::UtcDateTime> TaskDue::getDueDateWithTime() const {
    if (const auto* instant = std::get_if<zyn::UtcDateTime>(&value_)) return *instant;
    return std::nullopt;
}

zyn::UtcDateTime TaskDue::normalizedDueTime() const {
    if (const auto* date = std::get_if<zyn::LocalDate>(&value_)) return nineInTheMorning(*date);
    return std::get<zyn::UtcDateTime>(value_);
}

// For a bare date the unit of the offset matters, not just its length. With a due on 10 March, -1
// day gives 09:00 on 9 March and -1 week gives 09:00 on 3 March, while -24 hours or -30 minutes
// leave it at 09:00 on 10 March, although -24 hours compares equal to -1 day.
zyn::UtcDateTime TaskDue::normalizedReminderTime(const ReminderOffset& offset) const {
    if (const auto* date = std::get_if<zyn::LocalDate>(&value_)) {
        if (offset.type == ReminderOffsetType::day || offset.type == ReminderOffsetType::week) {
            // Whole days move the wall-clock day, so 09:00 stays 09:00 across a clock change.
            const std::int64_t days = offset.type == ReminderOffsetType::week ? offset.value * 7 : offset.value;
            return nineInTheMorning(date->addDays(int(days)));
        }
        return nineInTheMorning(*date);
    }
    // With a time set, every unit counts as minutes: -1 day is 1440 minutes earlier.
    return std::get<zyn::UtcDateTime>(value_).add(offset.asDuration());
}

kit::Json TaskDue::toJson() const {
    if (const auto* date = std::get_if<zyn::LocalDate>(&value_)) {
        // The runtimeType tag is what fromJson goes by to pick the kind, so it must match the
        // strings compared there.
        return kit::Json{{"date", date->toString()}, {"runtimeType", "date"}};
    }
    return kit::Json{{"dateWithTime", std::get<zyn::UtcDateTime>(value_).toIso8601String()}, {"runtimeType", "dateWithTime"}};
}

TaskDue TaskDue::fromJson(const kit::Json& json) {
    const kit::Json* tag = kit::detail::findRuntimeType(json, kTaskDueClassName);
    if (tag && *tag == "date") return date(zyn::LocalDateSerializer::fromJson(kit::readField<QString>(json, "date", kTaskDueClassName)));
    if (tag && *tag == "dateWithTime") {
        return dateWithTime(zyn::UtcDateTime::fromIso8601String(kit::readField<QString>(json, "dateWithTime", kTaskDueClassName)));
    }
    // Reached with a missing tag as well as an unknown one. No return follows, so this call must
    // not come back.
    kit::detail::throwUnknownUnionCase(kTaskDueClassName, tag);
}

QString TaskDue::toString() const {
    if (const auto* date = std::get_if<zyn::LocalDate>(&value_)) return QStringLiteral("TaskDue.date(date: %1)").arg(date->toString());
    return QStringLiteral("TaskDue.dateWithTime(dateWithTime: %1)").arg(std::get<zyn::UtcDateTime>(value_).toString());
}

std::size_t TaskDue::hash() const {
    // The second argument, 0 here and 1 below, marks the kind, so that a date and an instant whose
    // own hashes agree still feed different input to the combined hash.
    if (const auto* date = std::get_if<zyn::LocalDate>(&value_)) return qHashMulti(0, 0, *date);
    return qHashMulti(0, 1, std::get<zyn::UtcDateTime>(value_));
}

std::optional<TaskDue> TaskDueFactory::fromParts(const std::optional<zyn::LocalDate>& date,
                                                 const std::optional<zyn::UtcDateTime>& dateWithTime) {
    // The two fields exclude each other: both set throws, neither set means the task has no due.
    if (date && dateWithTime) {
        throw kit::ArgumentError(std::nullopt, QString(), QStringLiteral("Cannot have both \"date\" and \"dateWithTime\"!"));
    }
    if (date) return TaskDue::date(*date);
    if (dateWithTime) return TaskDue::dateWithTime(*dateWithTime);
    return std::nullopt;
}

std::optional<TaskDue> TaskDueFactory::fromTask(const Task& task) { return fromParts(task.dueDate, task.dueDateWithTime); }

tasks::Due TaskDueProtoConverter::toProto(const TaskDue& value) {
    tasks::Due message;
    if (const auto date = value.getDueDate()) {
        message.set_date(date->toString().toStdString());
    } else {
        // Without a date the due holds an instant, so this optional has a value.
        message.set_date_with_time(value.getDueDateWithTime()->toIso8601String().toStdString());
    }
    return message;
}

TaskDue TaskDueProtoConverter::fromProto(const tasks::Due& message) {
    // The date is looked at first, and a message with neither field throws instead of yielding a
    // default due.
    if (message.has_date()) return TaskDue::date(zyn::LocalDate::fromString(QString::fromStdString(message.date())));
    if (message.has_date_with_time()) {
        return TaskDue::dateWithTime(zyn::UtcDateTime::fromIso8601String(QString::fromStdString(message.date_with_time())));
    }
    throw kit::ArgumentError(QString::fromStdString(message.ShortDebugString()), QStringLiteral("proto"),
                             QStringLiteral("TaskDue must have either date or date with time"));
}

std::optional<DueDate> DueDate::fromDueAndRepetition(const std::optional<TaskDue>& due,
                                                     const std::optional<TaskRepetition>& repetition) {
    // A repetition without a due is dropped, since there is no date for it to repeat from.
    if (!due) return std::nullopt;
    return DueDate{*due, repetition};
}

QString DueDate::toString() const {
    return QStringLiteral("DueDate(due: %1, repetition: %2)")
        .arg(due.toString(), repetition ? taskRepetitionToString(*repetition) : QStringLiteral("null"));
}

}  // namespace quillane
