#pragma once

#include "kit/json/json.h"

#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace quillane {

enum class ReminderOffsetType { minute, hour, day, week };

// How far from its due a task's reminder fires; negative values lie before the due.
struct ReminderOffset {
    ReminderOffsetType type = ReminderOffsetType::minute;
    std::int64_t value = 0;

    // The largest whole unit of m minutes (weeks, days, hours, else minutes), remainders taken
    // non-negative so negative offsets work alike; 0 is 0 weeks.
    static ReminderOffset fromMinutes(std::int64_t minutes);
    std::int64_t inMinutes() const;
    std::chrono::microseconds asDuration() const;

    // {"type": "minute" | "hour" | "day" | "week", "value": n}
    kit::Json toJson() const;
    static ReminderOffset fromJson(const kit::Json& json);
    // "ReminderOffset(type: day, value: 1)"
    QString toString() const;
    // Equal offsets span the same number of minutes (1 hour equals 60 minutes) and hash alike.
    std::size_t hash() const;
    friend bool operator==(const ReminderOffset& a, const ReminderOffset& b) { return a.inMinutes() == b.inMinutes(); }
};

QString reminderOffsetTypeName(ReminderOffsetType type);

}  // namespace quillane
