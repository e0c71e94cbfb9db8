#pragma once

#include "ui/quillane/business_logic/app_services/user_notification_service.h"
#include "ui/quillane/business_logic/event_sourcing/sync_engine.h"
#include "ui/quillane/business_logic/tasks/event_sourcing/task_event.h"
#include "ui/quillane/business_logic/tasks/models/task_due.h"

#include <qcoro/qcorotask.h>

#include <memory>

namespace quillane {

class CanRequestReviewUseCase;
class RequestReviewUseCase;
class TasksRepository;
class TrackEventUseCase;

// Posted when completing a repeating task moved it to its next due.
class TaskRescheduledNotification final : public UserNotification {
public:
    explicit TaskRescheduledNotification(TaskDue nextDue) : nextDue(std::move(nextDue)) {}
    // "UserNotification(nextDue: <nextDue>)"
    QString toString() const override;
    const TaskDue nextDue;
};

// Completes or reopens a task. A repeating task with a due is not completed: it moves to its next
// due (a due-date change), a notification says so, and the move is tracked.
class ChangeTaskCompletedUseCase {
public:
    ChangeTaskCompletedUseCase(std::shared_ptr<SyncEngine<TaskEvent>> syncEngine, std::shared_ptr<TasksRepository> tasks,
                               std::shared_ptr<UserNotificationService> notifications, std::shared_ptr<TrackEventUseCase> trackEvent,
                               std::shared_ptr<CanRequestReviewUseCase> canRequestReview,
                               std::shared_ptr<RequestReviewUseCase> requestReview);

    QCoro::Task<> call(QString taskId, bool completed) const;

private:
    std::shared_ptr<SyncEngine<TaskEvent>> syncEngine_;
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<UserNotificationService> notifications_;
    std::shared_ptr<TrackEventUseCase> trackEvent_;
    std::shared_ptr<CanRequestReviewUseCase> canRequestReview_;
    std::shared_ptr<RequestReviewUseCase> requestReview_;
};

}  // namespace quillane
