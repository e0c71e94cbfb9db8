#pragma once

#include "kit/json/json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

namespace quillane {

// The least of the task model's scheduling values that the tasks table stores; the task model
// owns their meaning.

struct DailyRepetition {
    std::int64_t every = 1;
    bool operator==(const DailyRepetition&) const = default;
};
struct WeeklyRepetition {
    std::int64_t every = 1;
    std::int64_t dayOfWeek = 1;
    bool operator==(const WeeklyRepetition&) const = default;
};
struct MonthlyRepetition {
    std::int64_t every = 1;
    std::int64_t day = 1;
    bool operator==(const MonthlyRepetition&) const = default;
};
struct DaysOfWeekRepetition {
    std::vector<std::int64_t> daysOfWeek;
    bool operator==(const DaysOfWeekRepetition&) const = default;
};
using TaskRepetition = std::variant<DailyRepetition, WeeklyRepetition, MonthlyRepetition, DaysOfWeekRepetition>;

// {"every", "runtimeType": "daily"} and the like; an unknown "runtimeType" fails with
// "Invalid union type \"<x>\"!".
kit::Json taskRepetitionToJson(const TaskRepetition& value);
TaskRepetition taskRepetitionFromJson(const kit::Json& json);

// Where a task was captured from.
struct ExternalSource {
    QString sourceAppId;
    std::optional<QString> title;
    std::optional<QString> url;
    std::optional<QString> userId;
    bool operator==(const ExternalSource&) const = default;
};

kit::Json externalSourceToJson(const ExternalSource& value);
ExternalSource externalSourceFromJson(const kit::Json& json);

}  // namespace quillane
