#include "ui/quillane/ui/tasks/task_notifications_scheduler.h"

#include "kit/async/detached.h"
#include "kit/async/fake_clock.h"
#include "ui/quillane/business_logic/notifications/local_notifications_service.h"
#include "ui/quillane/business_logic/tasks/models/task_due_formatter.h"

namespace quillane {

std::shared_ptr<TaskNotificationsScheduler> TaskNotificationsScheduler::create(Services services) {
    if (!services.clock) services.clock = &kit::currentClock();
    if (!services.timers) services.timers = &kit::currentTimers();
    return std::shared_ptr<TaskNotificationsScheduler>(new TaskNotificationsScheduler(std::move(services)));
}

TaskNotificationsScheduler::~TaskNotificationsScheduler() { dispose(); }

void TaskNotificationsScheduler::initialize(bool use24HourFormat) {
    if (disposed_) return;
    use24HourFormat_ = use24HourFormat;
    subscription_ = {};
    std::weak_ptr<TaskNotificationsScheduler> weak = weak_from_this();
    subscription_ = services_.watchNotifiableTasks(kLimit).listen([weak](const std::vector<NotifiableTask>& tasks) {
        auto self = weak.lock();
        if (!self || self->disposed_) return;
        self->tasks_ = tasks;
        self->scheduleRun();
    });
}

void TaskNotificationsScheduler::dispose() {
    disposed_ = true;
    subscription_ = {};
    if (timer_) timer_->cancel();
    timer_.reset();
}

void TaskNotificationsScheduler::scheduleRun() {
    if (timer_) timer_->cancel();
    std::weak_ptr<TaskNotificationsScheduler> weak = weak_from_this();
    timer_ = services_.timers->startTimer(kQuietTime, [weak] {
        auto self = weak.lock();
        if (!self || self->disposed_) return;
        self->timer_.reset();
        // Runs one after the other: each takes the latest list when it starts, so the last run
        // leaves the pending notifications of the latest list.
        std::function<QCoro::Task<>()> running = [self] { return self->run(); };
        kit::startDetached(self->runs_.protect(std::move(running)));
    });
}

ScheduleNotificationData TaskNotificationsScheduler::notificationFor(const NotifiableTask& task, bool use24HourFormat) {
    ScheduleNotificationData data;
    data.title = task.title;
    {
        // "Today" and "Tomorrow" as read on the day the notification shows.
        kit::FakeClock atReminder(task.notifyAt.microsecondsSinceEpoch());
        kit::ClockScope scope(atReminder, kit::currentTimers());
        data.body = TaskDueFormatter::relativeDueString(task.due, use24HourFormat);
    }
    data.notifyAt = task.notifyAt;
    data.payload = NotificationPayload{QStringLiteral("/tasks/") + task.id};
    return data;
}

QCoro::Task<> TaskNotificationsScheduler::run() {
    std::shared_ptr<TaskNotificationsScheduler> self = shared_from_this();
    const std::vector<NotifiableTask> tasks = self->tasks_;
    const bool format = self->use24HourFormat_;
    std::shared_ptr<LocalNotificationsService> service = self->services_.notifications;
    try {
        auto cancelling = service->cancelPendingNotifications();
        co_await std::move(cancelling);
    } catch (...) {
        kit::reportError(std::current_exception());
    }
    for (const NotifiableTask& task : tasks) {
        // A scheduler disposed meanwhile (its home page went, at a sign-out say) schedules
        // nothing more: a reminder written after the sign-out had cleared the pending ones would
        // stay pending for an account that is gone.
        if (self->disposed_) co_return;
        // A reminder that passed since the list came is no longer due: it is skipped, and one
        // refused notification does not keep the later ones from being scheduled.
        if (task.notifyAt.microsecondsSinceEpoch() <= self->services_.clock->nowMicros()) continue;
        std::exception_ptr failure;
        try {
            auto scheduling = service->scheduleNotification(notificationFor(task, format));
            co_await std::move(scheduling);
        } catch (...) {
            failure = std::current_exception();
        }
        // Refused because the account signed out meanwhile: nothing to report.
        if (failure && !self->disposed_) kit::reportError(failure);
    }
}

}  // namespace quillane
