/*
 * Turns each list of rows from the repository into reminders: every row gets its due and
 * notification time, then the list is filtered, sorted and cut, and the stream drops repeats. The
 * clock is read once per incoming list, so all its rows are measured against the same instant.
 */
#include "ui/quillane/business_logic/tasks/use_cases/watch_notifiable_tasks_use_case.h"

#include "kit/async/exception.h"
#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"

#include <QHashFunctions>

#include <algorithm>

namespace quillane {

QString ReminderNotifiableTask::toString() const {
    return QStringLiteral("ReminderNotifiableTask{id: %1, title: %2, due: %3, notifyAt: %4}").arg(id, title, due.toString(), notifyAt.toString());
}

std::size_t ReminderNotifiableTask::hash() const { return qHashMulti(0, id, title, due.hash(), notifyAt); }

kit::Stream<std::vector<NotifiableTask>> WatchNotifiableTasksUseCase::call(int limit) const {
    auto lists = kit::map(tasks_->watchNotifiableTasks(), [limit](const std::vector<Task>& rows) {
        const auto now = zyn::UtcDateTime::now();
        std::vector<NotifiableTask> tasks;
        for (const auto& row : rows) {
            const auto due = TaskDueFactory::fromTask(row);
            // One row without a due or an offset throws and no list is built, so
            // watchNotifiableTasks() has to deliver only rows with both.
            if (!due) throw kit::StateError(QStringLiteral("due == null"));
            if (!row.reminderOffsetInMinutes) throw kit::StateError(QStringLiteral("reminderOffsetInMinutes == null"));
            const auto notifyAt = due->normalizedReminderTime(ReminderOffset::fromMinutes(*row.reminderOffsetInMinutes));
            // A reminder due exactly now is kept.
            if (notifyAt.isBefore(now)) continue;
            tasks.push_back({row.id, row.title, *due, notifyAt});
        }
        std::stable_sort(tasks.begin(), tasks.end(), [](const auto& a, const auto& b) { return a.notifyAt.isBefore(b.notifyAt); });
        // Cutting after the sort keeps the earliest: with limit 2 and five tasks, the last three
        // go. A negative limit keeps all, 0 none.
        if (limit >= 0 && tasks.size() > std::size_t(limit)) tasks.erase(tasks.begin() + limit, tasks.end());
        return tasks;
    });
    return kit::distinct(lists);
}

}  // namespace quillane
