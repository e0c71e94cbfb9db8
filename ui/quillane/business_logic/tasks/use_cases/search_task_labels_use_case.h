#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/tasks/models/task_values.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>
#include <optional>

namespace quillane {

class TasksRepository;

// The used labels that match what the user types, ignoring case and accents, anywhere in the
// label; all of them for an empty query.
class SearchTaskLabelsUseCase {
public:
    explicit SearchTaskLabelsUseCase(std::shared_ptr<TasksRepository> tasks) : tasks_(std::move(tasks)) {}
    QCoro::Task<TitleSet> call(std::optional<QString> query) const;

private:
    std::shared_ptr<TasksRepository> tasks_;
};

// The used labels, passed on only when the set of labels changed (order aside).
class WatchAvailableTaskLabelsUseCase {
public:
    explicit WatchAvailableTaskLabelsUseCase(std::shared_ptr<TasksRepository> tasks) : tasks_(std::move(tasks)) {}
    kit::Stream<TitleSet> call() const;

private:
    std::shared_ptr<TasksRepository> tasks_;
};

}  // namespace quillane
