#pragma once

// A list of task models after a change, told as the change, so that a listener of a list of
// thousands takes in what changed alone.

#include "ui/quillane/business_logic/tasks/models/task_item_model.h"

#include <QtGlobal>

#include <iterator>

namespace quillane {

// `whole`: `models` is the list, every model in order. Otherwise `removed` models from `at` of
// the list before went and `models` stand there instead, and each of `updated` (outside that
// stretch) replaces the model of its task where it stands.
struct TaskModelsChange {
    bool whole = true;
    SharedTaskItemModels models;
    qsizetype at = 0;
    qsizetype removed = 0;
    SharedTaskItemModels updated;
};

// Takes a list of models to the one after `change` (an updated model is looked for through the
// list: for a listener that keeps no index of its own).
inline void applyTaskModelsChange(SharedTaskItemModels& models, const TaskModelsChange& change) {
    if (change.whole) {
        models = change.models;
        return;
    }
    const auto at = models.begin() + std::ptrdiff_t(change.at);
    models.insert(models.erase(at, at + std::ptrdiff_t(change.removed)), change.models.begin(), change.models.end());
    for (const SharedTaskItemModel& model : change.updated)
        for (SharedTaskItemModel& held : models)
            if (held->id == model->id) held = model;
}

}  // namespace quillane
