#pragma once

#include "ui/quillane/database/column_converters.h"

#include <qcoro/qcorotask.h>

#include <QStringList>

#include <memory>
#include <optional>

namespace quillane {

class TasksRepository;

// The descendants of tasks through their subtask links, deepest first: the live links, or with
// deletedAt the links whose subtask was deleted at exactly that instant. Ids already collected
// are not expanded again, so links that loop still end the search.
class GetTasksDependenciesUseCase {
public:
    explicit GetTasksDependenciesUseCase(std::shared_ptr<TasksRepository> tasks) : tasks_(std::move(tasks)) {}
    QCoro::Task<QStringList> call(QStringList taskIds, std::optional<DateTime> deletedAt) const;

private:
    std::shared_ptr<TasksRepository> tasks_;
};

}  // namespace quillane
