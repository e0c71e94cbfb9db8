#pragma once

// Keeps the desktop's pending notifications equal to the next reminders of the user's tasks:
// after every change of the upcoming reminders (at most 64) and a quiet half second, it cancels
// the pending ones and schedules one per reminder. Owned by the home page.

#include "kit/async/clock.h"
#include "kit/async/mutex.h"
#include "kit/async/stream.h"
#include "kit/async/subscription.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_notifiable_tasks_use_case.h"

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace quillane {

class LocalNotificationsService;
struct ScheduleNotificationData;

class TaskNotificationsScheduler : public std::enable_shared_from_this<TaskNotificationsScheduler> {
public:
    static constexpr int kLimit = 64;
    static constexpr kit::Micros kQuietTime{500'000};

    struct Services {
        std::function<kit::Stream<std::vector<NotifiableTask>>(int limit)> watchNotifiableTasks;
        std::shared_ptr<LocalNotificationsService> notifications;
        // The window's clock and timers.
        kit::Clock* clock = nullptr;
        kit::TimerFactory* timers = nullptr;
    };

    static std::shared_ptr<TaskNotificationsScheduler> create(Services services);
    ~TaskNotificationsScheduler();

    // (Re)starts watching with times worded in the given clock format.
    void initialize(bool use24HourFormat);
    void dispose();

    // The notification of a reminder: its title, the due worded as on the reminder's own day,
    // and the path of the task's details.
    static ScheduleNotificationData notificationFor(const NotifiableTask& task, bool use24HourFormat);

private:
    explicit TaskNotificationsScheduler(Services services) : services_(std::move(services)) {}
    void scheduleRun();
    QCoro::Task<> run();

    Services services_;
    bool use24HourFormat_ = true;
    std::vector<NotifiableTask> tasks_;
    kit::Subscription subscription_;
    std::shared_ptr<kit::Timer> timer_;
    kit::Mutex runs_;
    bool disposed_ = false;
};

}  // namespace quillane
