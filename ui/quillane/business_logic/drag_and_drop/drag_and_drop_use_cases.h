#pragma once

// What a drop or a move-to-list choice does: a task goes into a list, a task's notes or the
// Today list, out of a box, out of a built-in task list or from one document to another; an
// attachment or any other block goes from one document to another. Each move keeps the
// membership (events) and the body (patches) in step, one after the other. A task that is not
// stored here, or a target that takes no tasks, is reported as a warning and the call completes
// without changing anything; every other failure reaches the caller.
#include "ui/quillane/business_logic/app_services/id_generator.h"
#include "ui/quillane/business_logic/boxes/box_values.h"
#include "ui/quillane/business_logic/document/models/document_identifier.h"
#include "ui/quillane/business_logic/document/models/document_values.h"
#include "ui/quillane/business_logic/drag_and_drop/local_drag_data.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

namespace quillane {

class AddAttachmentToDocumentUseCase;
class AddAttachmentToTaskUseCase;
class AddNodeToDocumentUseCase;
class AddSubtaskIdsToTaskUseCase;
class AddTaskIdsToDocumentUseCase;
class ChangeTaskDueDateUseCase;
class DeleteNodeFromDocumentUseCase;
class DeleteTaskNodeFromDocumentUseCase;
class DocumentsRepository;
class ErrorReportingService;
class GetTaskByIdUseCase;
class RemoveAttachmentFromDocumentUseCase;
class RemoveAttachmentFromTaskUseCase;
class RemoveSubtaskFromTaskUseCase;
class RemoveTaskFromBoxUseCase;
class RemoveTaskFromDocumentUseCase;
class TasksRepository;

// Whether a list (its tasks) or a task's notes (its subtasks) holds the task; deleted and
// archived tasks never count.
class DocumentContainsTaskByIdUseCase {
public:
    DocumentContainsTaskByIdUseCase(std::shared_ptr<DocumentsRepository> documents, std::shared_ptr<TasksRepository> tasks)
        : documents_(std::move(documents)), tasks_(std::move(tasks)) {}
    QCoro::Task<bool> call(DocumentIdentifier identifier, QString taskId) const;

private:
    std::shared_ptr<DocumentsRepository> documents_;
    std::shared_ptr<TasksRepository> tasks_;
};

// Only Today takes tasks: the task becomes due today (the date only, no repetition).
class AddTaskToQuillaneUseCase {
public:
    AddTaskToQuillaneUseCase(std::shared_ptr<ChangeTaskDueDateUseCase> changeDueDate, std::shared_ptr<ErrorReportingService> errors)
        : changeDueDate_(std::move(changeDueDate)), errors_(std::move(errors)) {}
    QCoro::Task<> call(QuillaneType target, QString taskId, std::optional<int> targetIndex = std::nullopt) const;

private:
    std::shared_ptr<ChangeTaskDueDateUseCase> changeDueDate_;
    std::shared_ptr<ErrorReportingService> errors_;
};

class MoveTaskFromBoxToQuillaneUseCase {
public:
    MoveTaskFromBoxToQuillaneUseCase(std::shared_ptr<AddTaskToQuillaneUseCase> addToQuillane, std::shared_ptr<RemoveTaskFromBoxUseCase> removeFromBox,
                                     std::shared_ptr<ErrorReportingService> errors)
        : addToQuillane_(std::move(addToQuillane)), removeFromBox_(std::move(removeFromBox)), errors_(std::move(errors)) {}
    QCoro::Task<> call(BoxIdentifier source, QuillaneType target, QString taskId, std::optional<int> targetIndex = std::nullopt) const;

private:
    std::shared_ptr<AddTaskToQuillaneUseCase> addToQuillane_;
    std::shared_ptr<RemoveTaskFromBoxUseCase> removeFromBox_;
    std::shared_ptr<ErrorReportingService> errors_;
};

// What the task moves share: reading the task, the membership test, and adding to or removing
// from a list or a task's notes (event, then line).
struct TaskMoveSteps {
    IdGenerator ids;
    std::shared_ptr<GetTaskByIdUseCase> getTask;
    std::shared_ptr<AddNodeToDocumentUseCase> addNode;
    std::shared_ptr<AddTaskIdsToDocumentUseCase> addTaskIds;
    std::shared_ptr<AddSubtaskIdsToTaskUseCase> addSubtaskIds;
    std::shared_ptr<DocumentContainsTaskByIdUseCase> contains;
    std::shared_ptr<ErrorReportingService> errors;
};

// A task into a list or a task's notes, unless already there; the line at `targetIndex` (none:
// last).
class AddTaskToDocumentUseCase {
public:
    explicit AddTaskToDocumentUseCase(TaskMoveSteps steps) : steps_(std::move(steps)) {}
    QCoro::Task<> call(DocumentIdentifier target, QString taskId, std::optional<int> targetIndex = std::nullopt) const;

private:
    TaskMoveSteps steps_;
};

// The same, then out of the box (also when the target held the task already).
class MoveTaskFromBoxToDocumentUseCase {
public:
    MoveTaskFromBoxToDocumentUseCase(TaskMoveSteps steps, std::shared_ptr<RemoveTaskFromBoxUseCase> removeFromBox)
        : steps_(std::move(steps)), removeFromBox_(std::move(removeFromBox)) {}
    QCoro::Task<> call(BoxIdentifier source, DocumentIdentifier target, QString taskId, std::optional<int> targetIndex = std::nullopt) const;

private:
    TaskMoveSteps steps_;
    std::shared_ptr<RemoveTaskFromBoxUseCase> removeFromBox_;
};

// Afterwards the task is in the target list and in no other: it leaves every other list (their
// lines stay) and joins the target, its line last.
class MoveTaskFromQuillaneToDocumentUseCase {
public:
    MoveTaskFromQuillaneToDocumentUseCase(TaskMoveSteps steps, std::shared_ptr<DocumentsRepository> documents,
                                          std::shared_ptr<RemoveTaskFromDocumentUseCase> removeTask)
        : steps_(std::move(steps)), documents_(std::move(documents)), removeTask_(std::move(removeTask)) {}
    // `sourceType` changes no step.
    QCoro::Task<> call(QString taskId, QuillaneType sourceType, DocumentIdentifier target) const;

private:
    TaskMoveSteps steps_;
    std::shared_ptr<DocumentsRepository> documents_;
    std::shared_ptr<RemoveTaskFromDocumentUseCase> removeTask_;
};

// Into the target unless already there, then out of the source: membership, then its lines.
class MoveTaskBetweenDocumentsUseCase {
public:
    MoveTaskBetweenDocumentsUseCase(TaskMoveSteps steps, std::shared_ptr<DeleteTaskNodeFromDocumentUseCase> deleteTaskNode,
                                    std::shared_ptr<RemoveTaskFromDocumentUseCase> removeTask,
                                    std::shared_ptr<RemoveSubtaskFromTaskUseCase> removeSubtask)
        : steps_(std::move(steps)), deleteTaskNode_(std::move(deleteTaskNode)), removeTask_(std::move(removeTask)),
          removeSubtask_(std::move(removeSubtask)) {}
    QCoro::Task<> call(DocumentIdentifier source, DocumentIdentifier target, QString taskId, std::optional<int> targetIndex = std::nullopt) const;

private:
    TaskMoveSteps steps_;
    std::shared_ptr<DeleteTaskNodeFromDocumentUseCase> deleteTaskNode_;
    std::shared_ptr<RemoveTaskFromDocumentUseCase> removeTask_;
    std::shared_ptr<RemoveSubtaskFromTaskUseCase> removeSubtask_;
};

// The attachment joins the target once the server has accepted it (nothing changes when it
// does not), gets a new line there, then leaves the source with the dragged node.
class MoveAttachmentBetweenDocumentsUseCase {
public:
    struct Collaborators {
        IdGenerator ids;
        std::shared_ptr<AddNodeToDocumentUseCase> addNode;
        std::shared_ptr<AddAttachmentToDocumentUseCase> addToDocument;
        std::shared_ptr<AddAttachmentToTaskUseCase> addToTask;
        std::shared_ptr<DeleteNodeFromDocumentUseCase> deleteNode;
        std::shared_ptr<RemoveAttachmentFromDocumentUseCase> removeFromDocument;
        std::shared_ptr<RemoveAttachmentFromTaskUseCase> removeFromTask;
    };
    explicit MoveAttachmentBetweenDocumentsUseCase(Collaborators collaborators) : c_(std::move(collaborators)) {}
    QCoro::Task<> call(DraggedDocumentNode node, DocumentIdentifier source, DocumentIdentifier target,
                       std::optional<int> targetIndex = std::nullopt) const;

private:
    Collaborators c_;
};

// A block that lives only in bodies: out of the source, into the target with its node id. Task
// lines and attachments are refused ("Instead use <use case>"), also when source and target are
// one.
class MoveNodeBetweenDocumentsUseCase {
public:
    MoveNodeBetweenDocumentsUseCase(std::shared_ptr<AddNodeToDocumentUseCase> addNode, std::shared_ptr<DeleteNodeFromDocumentUseCase> deleteNode)
        : addNode_(std::move(addNode)), deleteNode_(std::move(deleteNode)) {}
    QCoro::Task<> call(DraggedDocumentNode node, DocumentIdentifier source, DocumentIdentifier target,
                       std::optional<int> targetIndex = std::nullopt) const;

private:
    std::shared_ptr<AddNodeToDocumentUseCase> addNode_;
    std::shared_ptr<DeleteNodeFromDocumentUseCase> deleteNode_;
};

}  // namespace quillane
