#pragma once

#include "kit/editor/model/document_change.h"

#include <QString>

namespace quillane {

// What a change of a line's kind means outside the editor: the reactions create, convert or
// release the task, sublist or attachment behind the line. Each names the request's origin
// (`conversionOrigin`, apart from the change's own command tag, `origin()`).

// A task line became another kind of line (not a sublist).
class TaskConvertedToNodeEvent : public kit::editor::DocumentChange {
public:
    TaskConvertedToNodeEvent(QString nodeId, QString taskId, bool draft, QString origin)
        : DocumentChange(std::move(nodeId)), taskId_(std::move(taskId)), draft_(draft), origin_(std::move(origin)) {}
    const QString& taskId() const { return taskId_; }
    bool draft() const { return draft_; }
    const QString& conversionOrigin() const { return origin_; }
    QString describe() const override;

private:
    QString taskId_;
    bool draft_;
    QString origin_;
};

// A task line became a sublist.
class TaskConvertedToSublistEvent : public kit::editor::NodeChangeEvent {
public:
    TaskConvertedToSublistEvent(QString nodeId, QString taskId, QString sublistId, QString origin)
        : NodeChangeEvent(std::move(nodeId)), taskId_(std::move(taskId)), sublistId_(std::move(sublistId)), origin_(std::move(origin)) {}
    const QString& taskId() const { return taskId_; }
    const QString& sublistId() const { return sublistId_; }
    const QString& conversionOrigin() const { return origin_; }
    QString describe() const override;

private:
    QString taskId_;
    QString sublistId_;
    QString origin_;
};

class SublistConvertedToNodeEvent : public kit::editor::DocumentChange {
public:
    SublistConvertedToNodeEvent(QString nodeId, QString sublistId) : DocumentChange(std::move(nodeId)), sublistId_(std::move(sublistId)) {}
    const QString& sublistId() const { return sublistId_; }
    QString describe() const override;

private:
    QString sublistId_;
};

class AttachmentConvertedToNodeEvent : public kit::editor::DocumentChange {
public:
    AttachmentConvertedToNodeEvent(QString nodeId, QString attachmentId)
        : DocumentChange(std::move(nodeId)), attachmentId_(std::move(attachmentId)) {}
    const QString& attachmentId() const { return attachmentId_; }
    QString describe() const override;

private:
    QString attachmentId_;
};

// An attachment line appeared; `oldNode` is the line it replaced, if any.
class AttachmentNodeAddedEvent : public kit::editor::DocumentChange {
public:
    AttachmentNodeAddedEvent(QString nodeId, QString attachmentId, bool isImage, kit::editor::NodePtr oldNode)
        : DocumentChange(std::move(nodeId)), attachmentId_(std::move(attachmentId)), isImage_(isImage), oldNode_(std::move(oldNode)) {}
    const QString& attachmentId() const { return attachmentId_; }
    bool isImage() const { return isImage_; }
    const kit::editor::NodePtr& oldNode() const { return oldNode_; }
    QString describe() const override;

private:
    QString attachmentId_;
    bool isImage_;
    kit::editor::NodePtr oldNode_;
};

// A sublist line appeared; `oldNode` is the line it replaced, if any.
class SublistNodeAddedEvent : public kit::editor::DocumentChange {
public:
    SublistNodeAddedEvent(QString nodeId, QString sublistId, kit::editor::NodePtr oldNode)
        : DocumentChange(std::move(nodeId)), sublistId_(std::move(sublistId)), oldNode_(std::move(oldNode)) {}
    const QString& sublistId() const { return sublistId_; }
    const kit::editor::NodePtr& oldNode() const { return oldNode_; }
    QString describe() const override;

private:
    QString sublistId_;
    kit::editor::NodePtr oldNode_;
};

// Another kind of line became a task line: its task is to be created.
class NodeConvertedToTaskEvent : public kit::editor::DocumentChange {
public:
    using DocumentChange::DocumentChange;
    QString describe() const override;
};

// A task line left the document because its task was deleted (`removedNode` is the line).
class TaskDeletedEvent : public kit::editor::NodeRemovedEvent {
public:
    TaskDeletedEvent(QString nodeId, kit::editor::NodePtr removedNode, QString origin)
        : NodeRemovedEvent(std::move(nodeId), std::move(removedNode)), origin_(std::move(origin)) {}
    const QString& deletionOrigin() const { return origin_; }
    QString describe() const override;

private:
    QString origin_;
};

// A task line left the document while its task stays (only its link to this list or task goes).
// It is a removal, so that the body loses the line; the reactions that delete what a removed
// line stood for test for it first.
class TaskRemovedEvent : public kit::editor::NodeRemovedEvent {
public:
    TaskRemovedEvent(QString nodeId, kit::editor::NodePtr removedNode, QString taskId)
        : NodeRemovedEvent(std::move(nodeId), std::move(removedNode)), taskId_(std::move(taskId)) {}
    const QString& taskId() const { return taskId_; }
    QString describe() const override;

private:
    QString taskId_;
};

// A task line's task is to move to another list; its line goes with the body update that follows.
class TaskMovedToAnotherDocumentEvent : public kit::editor::DocumentChange {
public:
    TaskMovedToAnotherDocumentEvent(QString nodeId, QString taskId, QString targetDocumentId)
        : DocumentChange(std::move(nodeId)), taskId_(std::move(taskId)), targetDocumentId_(std::move(targetDocumentId)) {}
    const QString& taskId() const { return taskId_; }
    const QString& targetDocumentId() const { return targetDocumentId_; }
    QString describe() const override;

private:
    QString taskId_;
    QString targetDocumentId_;
};

// A sublist line became a task line.
class SublistConvertedToTaskEvent : public kit::editor::DocumentChange {
public:
    SublistConvertedToTaskEvent(QString nodeId, QString sublistId, QString taskId, QString origin)
        : DocumentChange(std::move(nodeId)), sublistId_(std::move(sublistId)), taskId_(std::move(taskId)), origin_(std::move(origin)) {}
    const QString& sublistId() const { return sublistId_; }
    const QString& taskId() const { return taskId_; }
    const QString& conversionOrigin() const { return origin_; }
    QString describe() const override;

private:
    QString sublistId_;
    QString taskId_;
    QString origin_;
};

}  // namespace quillane
