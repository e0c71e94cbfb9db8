#pragma once

#include "ui/quillane/business_logic/document/models/document_identifier.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>
#include <vector>

namespace quillane {

class DocumentsRepository;
class TasksRepository;

// What holds a task: first the parent tasks (their notes), then the lists, each in the order its
// repository gives them, without repeats.
class GetTaskParentsUseCase {
public:
    GetTaskParentsUseCase(std::shared_ptr<TasksRepository> tasks, std::shared_ptr<DocumentsRepository> documents)
        : tasks_(std::move(tasks)), documents_(std::move(documents)) {}
    QCoro::Task<std::vector<DocumentIdentifier>> call(QString taskId) const;

private:
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<DocumentsRepository> documents_;
};

}  // namespace quillane
