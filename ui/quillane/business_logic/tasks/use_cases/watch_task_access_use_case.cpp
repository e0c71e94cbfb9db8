/*
 * Reduces the task's row to a key of its id and completeness flag, and lets each new key choose
 * the source of the list: a constant empty one or the repository's live one.
 */
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_access_use_case.h"

#include "kit/async/stream_operators.h"
#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"
#include "ui/quillane/business_logic/tasks/use_cases/watch_task_by_id_use_case.h"

#include <utility>

namespace quillane {

kit::Stream<std::vector<TaskAccess>> WatchTaskAccessUseCase::call(QString taskId) const {
    using Key = std::pair<std::optional<QString>, std::optional<bool>>;
    // A new title leaves the key equal, so distinct drops it and the running access watch is not
    // restarted.
    auto keys = kit::distinct(kit::map(WatchTaskByIdUseCase(tasks_).call(std::move(taskId)), [](const std::optional<Task>& row) {
        return row ? Key{row->id, row->hasCompleteAccessInformation} : Key{};
    }));
    auto tasks = tasks_;
    return kit::switchMap(keys, [tasks](const Key& key) -> kit::Stream<std::vector<TaskAccess>> {
        // An unset flag counts as incomplete too, and a deleted task has the empty key.
        if (!key.first || key.second != true) return kit::Stream<std::vector<TaskAccess>>::value({});
        return tasks->watchAccessList(*key.first);
    });
}

}  // namespace quillane
