#pragma once

// The order of the tasks a search shows. The first list of all tasks puts the open tasks before
// the completed ones; later lists only add new tasks and drop gone ones, so a task completed or
// retitled while it is shown keeps its place under the user's pointer.
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"

#include <QStringList>

#include <vector>

namespace quillane {

// Ids of the open tasks in list order, then of the completed ones in list order.
QStringList searchTaskOrder(const std::vector<TaskItemModel>& tasks);

// `current` changed only by removing the ids missing from `next` and inserting the ids new in
// `next`, each right after the nearest id before it in `next` that is already shown (first when
// there is none). Ids present in both keep their relative order, even where `next` moved them.
// The result holds exactly the ids of `next`, each once.
QStringList integrateSearchTaskOrder(const QStringList& current, const QStringList& next);

}  // namespace quillane
