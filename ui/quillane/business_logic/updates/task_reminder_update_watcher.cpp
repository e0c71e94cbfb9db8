/*
 * Turns the list of tasks with a reminder into a map of those whose moment has come, and lets the
 * clock extend it. Each distinct list from the repository goes through `remindersOf` to `rebuild`,
 * which drops the earlier timers, fills the map with the tasks already due and starts a timer for
 * each later one. A timer that fires adds its task to `current_` and publishes the whole map
 * through `subject_`. The subject is made on first need, so `watch` and `initialize` may come in
 * either order.
 */
#include "ui/quillane/business_logic/updates/task_reminder_update_watcher.h"

#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"

namespace quillane {

namespace {

// One row without a due or an offset throws, and then no list comes out at all, so the query must
// select tasks having both.
std::vector<NotifiableTask> remindersOf(const std::vector<Task>& rows) {
    std::vector<NotifiableTask> tasks;
    tasks.reserve(rows.size());
    for (const auto& row : rows) {
        const auto due = TaskDueFactory::fromTask(row);
        if (!due) throw kit::StateError(QStringLiteral("Task %1 has a null due").arg(row.id));
        if (!row.reminderOffsetInMinutes) throw kit::StateError(QStringLiteral("Task %1 has a null reminderOffsetInMinutes").arg(row.id));
        const auto notifyAt = due->normalizedReminderTime(ReminderOffset::fromMinutes(*row.reminderOffsetInMinutes));
        tasks.push_back({row.id, row.title, *due, notifyAt});
    }
    return tasks;
}

}  // namespace

TaskReminderUpdateWatcher::~TaskReminderUpdateWatcher() {
    cancelTimers();
    watching_.cancel();
}

void TaskReminderUpdateWatcher::ensureSubject() {
    if (!subject_) subject_ = std::make_shared<kit::BehaviorSubject<Reminded>>(Reminded{});
}

void TaskReminderUpdateWatcher::initialize() {
    ensureSubject();
    watching_.cancel();
    watching_ = kit::distinct(kit::map(tasks_->watchNotifiableTasks(), remindersOf))
                    .listen([this](const std::vector<NotifiableTask>& tasks) { rebuild(tasks); });
}

kit::Stream<TaskReminderUpdateWatcher::Reminded> TaskReminderUpdateWatcher::watch() {
    ensureSubject();
    return kit::distinct(subject_->stream());
}

void TaskReminderUpdateWatcher::cancelTimers() {
    // Raised first, so a callback already on its way finds another round number and returns.
    ++*generation_;
    for (auto& [id, timer] : timers_) timer->cancel();
    timers_.clear();
}

void TaskReminderUpdateWatcher::rebuild(const std::vector<NotifiableTask>& tasks) {
    cancelTimers();
    const zyn::UtcDateTime now = zyn::UtcDateTime::now();
    Reminded reminded;
    for (const auto& task : tasks) {
        // A time equal to now counts as come, so no timer of zero length is started.
        if (!now.isBefore(task.notifyAt)) {
            reminded.emplace(task.id, task);
            continue;
        }
        const kit::Micros delay(task.notifyAt.microsecondsSinceEpoch() - now.microsecondsSinceEpoch());
        // Weak, so a callback that outlives the watcher finds the count gone and returns before
        // touching `this`.
        std::weak_ptr<int> generation = generation_;
        const int round = *generation_;
        timers_[task.id] = kit::currentTimers().startTimer(delay, [this, generation, round, task] {
            const auto live = generation.lock();
            if (!live || *live != round) return;
            timers_.erase(task.id);
            Reminded next = current_;
            next.insert_or_assign(task.id, task);
            current_ = next;
            if (subject_) subject_->add(std::move(next));
        });
    }
    current_ = reminded;
    if (subject_) subject_->add(std::move(reminded));
}

void TaskReminderUpdateWatcher::dispose() {
    cancelTimers();
    current_.clear();
    watching_.cancel();
    if (subject_) subject_->close();
    subject_.reset();
}

}  // namespace quillane
