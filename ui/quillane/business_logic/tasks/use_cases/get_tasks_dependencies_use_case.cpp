/*
 * Loads all links of the chosen kind once, then walks them in memory level by level from the given
 * tasks.
 */
#include "ui/quillane/business_logic/tasks/use_cases/get_tasks_dependencies_use_case.h"

#include "ui/quillane/business_logic/tasks/repositories/tasks_repository.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace quillane {

QCoro::Task<QStringList> GetTasksDependenciesUseCase::call(QStringList taskIds, std::optional<DateTime> deletedAt) const {
    SubtaskMap links;
    if (deletedAt) {
        links = co_await tasks_->getSubtaskIdsByDeletedAt(*deletedAt);
    } else {
        links = co_await tasks_->getSubtaskIdsThatHaveNotBeenDeleted();
    }
    QHash<QString, QStringList> subtasksOf;
    for (const auto& [parent, subtasks] : links) subtasksOf.insert(parent, subtasks);

    QStringList found;
    QSet<QString> expanded;
    QStringList level = taskIds;
    while (true) {
        QStringList next;
        for (const auto& id : level) {
            // An id is expanded once: a link back to it adds nothing new and the search ends.
            if (expanded.contains(id)) continue;
            expanded.insert(id);
            // An id without subtasks yields an empty list here, which ends its branch.
            for (const auto& subtask : subtasksOf.value(id)) {
                if (!next.contains(subtask)) next << subtask;
            }
        }
        for (const auto& id : next) {
            // An id keeps the place of its first, shallowest find. With links A to B and B to A,
            // starting from A, found becomes B, A, so a loop can bring a starting id into the
            // result.
            if (!found.contains(id)) found << id;
        }
        if (next.isEmpty()) break;
        level = next;
    }
    std::reverse(found.begin(), found.end());
    co_return found;
}

}  // namespace quillane
