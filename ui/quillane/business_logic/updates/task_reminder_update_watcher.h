#pragma once

#include "kit/async/behavior_subject.h"
#include "kit/async/clock.h"
#include "kit/async/stream.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_notifiable_tasks_use_case.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace quillane {

class TasksRepository;

// The tasks whose reminder time has come, for the feed's reminder entries: a map from task id to
// the task, rebuilt from every new list of tasks with a reminder, and extended by a timer at each
// reminder time still ahead (weeks ahead too). One per engine; the home page initialises and
// disposes it.
class TaskReminderUpdateWatcher {
public:
    using Reminded = std::map<QString, NotifiableTask>;

    explicit TaskReminderUpdateWatcher(std::shared_ptr<TasksRepository> tasks) : tasks_(std::move(tasks)) {}
    ~TaskReminderUpdateWatcher();
    TaskReminderUpdateWatcher(const TaskReminderUpdateWatcher&) = delete;
    TaskReminderUpdateWatcher& operator=(const TaskReminderUpdateWatcher&) = delete;

    // Starts watching the tasks; again restarts the watch.
    void initialize();
    // The current map first, then every different one.
    kit::Stream<Reminded> watch();
    // Cancels every timer, stops watching and ends every listener's stream; a later watch or
    // initialize starts anew from the empty map.
    void dispose();

private:
    void ensureSubject();
    void rebuild(const std::vector<NotifiableTask>& tasks);
    void cancelTimers();

    std::shared_ptr<TasksRepository> tasks_;
    kit::Subscription watching_;
    Reminded current_;
    std::map<QString, std::shared_ptr<kit::Timer>> timers_;
    std::shared_ptr<kit::BehaviorSubject<Reminded>> subject_;
    // Every timer callback checks it, so a callback of a cancelled round never acts.
    std::shared_ptr<int> generation_ = std::make_shared<int>(0);
};

}  // namespace quillane
