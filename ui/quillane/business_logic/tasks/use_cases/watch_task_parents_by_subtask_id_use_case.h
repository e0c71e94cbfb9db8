#pragma once

#include "kit/async/stream.h"
#include "ui/quillane/business_logic/tasks/models/task_item_model.h"
#include "ui/quillane/business_logic/attachments/zyn_attachment.h"

#include <QString>

#include <memory>
#include <vector>

namespace quillane {

class DocumentsRepository;
class TasksRepository;

// The live parents of a task: its parent tasks (patched from the repository's events, a parent
// added again moving to the end with its new title) followed by the live lists that hold it.
class WatchTaskParentsBySubtaskIdUseCase {
public:
    WatchTaskParentsBySubtaskIdUseCase(std::shared_ptr<TasksRepository> tasks, std::shared_ptr<DocumentsRepository> documents);
    kit::Stream<std::vector<TaskParentModel>> call(QString subtaskId) const;

private:
    std::shared_ptr<TasksRepository> tasks_;
    std::shared_ptr<DocumentsRepository> documents_;
};

// A task's attachments, as the repository watches them.
class WatchAttachmentsByTaskIdUseCase {
public:
    explicit WatchAttachmentsByTaskIdUseCase(std::shared_ptr<TasksRepository> tasks) : tasks_(std::move(tasks)) {}
    kit::Stream<std::vector<ZynAttachment>> call(QString taskId) const;

private:
    std::shared_ptr<TasksRepository> tasks_;
};

}  // namespace quillane
