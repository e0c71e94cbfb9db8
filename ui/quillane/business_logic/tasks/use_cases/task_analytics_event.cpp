/*
 * Builds the named analytics events for repeating tasks, each with the task id in its JSON. The
 * repetition events also carry a scheme name derived from the repetition's active alternative.
 */
#include "ui/quillane/business_logic/tasks/use_cases/task_analytics_event.h"

namespace quillane {

namespace {

QString schemeOf(const std::optional<TaskRepetition>& repetition) {
    if (!repetition) return QStringLiteral("none");
    // There is no catch-all overload, so a new repetition type fails to compile until it gets a
    // name here.
    struct Visitor {
        QString operator()(const DailyRepetition&) const { return QStringLiteral("daily"); }
        QString operator()(const DaysOfWeekRepetition&) const { return QStringLiteral("daysOfWeek"); }
        QString operator()(const WeeklyRepetition&) const { return QStringLiteral("weekly"); }
        QString operator()(const MonthlyRepetition&) const { return QStringLiteral("monthly"); }
    };
    return std::visit(Visitor{}, *repetition);
}

}  // namespace

AnalyticsEvent TaskAnalyticsEvent::repeatingTaskCompleted(const QString& taskId) {
    return {QStringLiteral("Repeating Task Completed"), kit::Json{{"task_id", taskId}}};
}

AnalyticsEvent TaskAnalyticsEvent::taskRepetitionSet(const std::optional<TaskRepetition>& repetition, const QString& taskId) {
    return {QStringLiteral("Task Repetition Set"), kit::Json{{"task_id", taskId}, {"repetition_scheme", schemeOf(repetition)}}};
}

// Also covers a repetition that was removed: an empty value is reported with scheme "none".
AnalyticsEvent TaskAnalyticsEvent::taskRepetitionUpdated(const std::optional<TaskRepetition>& repetition, const QString& taskId) {
    return {QStringLiteral("Task Repetition Updated"), kit::Json{{"task_id", taskId}, {"repetition_scheme", schemeOf(repetition)}}};
}

}  // namespace quillane
