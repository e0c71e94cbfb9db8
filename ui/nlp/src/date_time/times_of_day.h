#pragma once

#include "ui/nlp/src/core/date_time_options.h"

#include <QString>

namespace nlp {

// A part of the day: its code ("TMO", "TEV", ...) and its hour range.
struct TimeOfDayResolutionResult {
    QString timex;
    int beginHour = 0;
    int endHour = 0;
    int endMin = 0;
    bool operator==(const TimeOfDayResolutionResult&) const = default;
};

namespace TimexUtility {
TimeOfDayResolutionResult ResolveTimeOfDay(const QString& code);
}  // namespace TimexUtility

namespace TasksModeProcessing {
TimeOfDayResolutionResult TasksModeResolveTimeOfDay(const QString& code);
// Begin hour, end hour and end minute for due times (the timex is left empty).
TimeOfDayResolutionResult GetMatchedTimeRangeForTasksMode(const QString& text, const QString& code);
}  // namespace TasksModeProcessing

// The part of the day a text names, as the time-period parser reads it ("mornings", "lunch").
TimeOfDayResolutionResult timePeriodMatchedTimeRange(const QString& text, DateTimeOptions options);
// The part of the day at the start or end of a text, as the date-time-period parser reads it.
TimeOfDayResolutionResult dateTimePeriodMatchedTimeRange(const QString& text, DateTimeOptions options);

}  // namespace nlp
