/*
 * Turns a completion request into one event on the sync engine, or none when a plain task already
 * has the requested state. The stored row decides which event: its repetition and due give the
 * next due of a repeating task. The review prompt comes last, after whichever event was sent.
 */
#include "ui/quillane/business_logic/tasks/use_cases/change_task_completed_use_case.h"

#include "kit/async/detached.h"
#include "ui/quillane/business_logic/analytics/track_event_use_case.h"
#include "ui/quillane/business_logic/app_services/review_use_cases.h"
#include "ui/quillane/business_logic/tasks/models/task_repetition.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/task_analytics_event.h"
#include "ui/quillane/utils/held_call.h"

namespace quillane {

QString TaskRescheduledNotification::toString() const { return QStringLiteral("UserNotification(nextDue: %1)").arg(nextDue.toString()); }

ChangeTaskCompletedUseCase::ChangeTaskCompletedUseCase(std::shared_ptr<SyncEngine<TaskEvent>> syncEngine,
                                                       std::shared_ptr<TasksRepository> tasks,
                                                       std::shared_ptr<UserNotificationService> notifications,
                                                       std::shared_ptr<TrackEventUseCase> trackEvent,
                                                       std::shared_ptr<CanRequestReviewUseCase> canRequestReview,
                                                       std::shared_ptr<RequestReviewUseCase> requestReview)
    : syncEngine_(std::move(syncEngine)), tasks_(std::move(tasks)), notifications_(std::move(notifications)),
      trackEvent_(std::move(trackEvent)), canRequestReview_(std::move(canRequestReview)), requestReview_(std::move(requestReview)) {}

QCoro::Task<> ChangeTaskCompletedUseCase::call(QString taskId, bool completed) const {
    std::optional<DueDate> next;
    const auto row = co_await tasks_->getTaskById(taskId);
    // A plain task stored as asked already (its completion sent again after the helper that
    // stored it went away before it answered) changes nothing: a second event would complete it
    // twice on every device.
    if (row && !row->repetition && row->completedAt.has_value() == completed) co_return;
    if (completed) {
        if (row && row->repetition) {
            // A repeating task without a due leaves next empty and is completed like a plain one.
            if (const auto due = TaskDueFactory::fromTask(*row)) {
                // The kind of due is kept: a date moves to a date, a date with time to a date with
                // time. isDate also picks which optional may be dereferenced.
                const TaskDue nextDue = due->isDate() ? TaskDue::date(getNextDueDate(*row->repetition, *due->getDueDate()))
                                                      : TaskDue::dateWithTime(getNextDueDateWithTime(*row->repetition, *due->getDueDateWithTime()));
                next = DueDate{nextDue, row->repetition};
            }
        }
    }
    // Also the way for reopening and for an id without a row, since the event needs only the id.
    if (!next) {
        auto event = completed ? TaskEvent::completed({.id = taskId}) : TaskEvent::uncompleted({.id = taskId});
        co_await syncEngine_->sendEvent(std::move(event));
    } else {
        TaskEvent::DueDateChanged moved;
        moved.id = taskId;
        moved.due = next->due;
        moved.repetition = next->repetition;
        auto event = TaskEvent::dueDateChanged(std::move(moved));
        co_await syncEngine_->sendEvent(std::move(event));
        // Runs after the awaited send, so a send that throws posts no notification, tracks nothing
        // and asks for no review.
        notifications_->post(std::make_shared<TaskRescheduledNotification>(next->due));
        startHeld(trackEvent_, TaskAnalyticsEvent::repeatingTaskCompleted(taskId));
    }
    // Reached after reopening too, but not after the early return above.
    const bool askForReview = co_await canRequestReview_->call();
    if (askForReview) co_await requestReview_->call();
}

}  // namespace quillane
