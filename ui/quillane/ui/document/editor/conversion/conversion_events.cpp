/*
 * Turns conversion events into single-line texts that show the node id and the ids, flags or
 * origins they carry. Texts with several values use the multi-argument `QString::arg`, which fills
 * the places in one pass, so an id that itself holds something like %2 is not expanded again. An
 * origin shown here is the one given to the event's constructor, not the command tag set through
 * `setOrigin`.
 */
#include "ui/quillane/ui/document/editor/conversion/conversion_events.h"

namespace quillane {

namespace {

// The multi-argument `arg` takes strings, so a bool has to become a word first.
QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
// An added event may have replaced no line, so a null node must not be dereferenced here.
QString nodeText(const kit::editor::NodePtr& node) { return node ? node->describe() : QStringLiteral("null"); }

}  // namespace

QString TaskConvertedToNodeEvent::describe() const {
    return QStringLiteral("TaskConvertedToNodeEvent{nodeId: %1, taskId: %2, draft: %3, origin: %4}")
        .arg(nodeId(), taskId_, flag(draft_), origin_);
}

QString TaskConvertedToSublistEvent::describe() const {
    return QStringLiteral("TaskConvertedToSublistEvent{nodeId: %1, taskId: %2, sublistId: %3, origin: %4}")
        .arg(nodeId(), taskId_, sublistId_, origin_);
}

QString SublistConvertedToNodeEvent::describe() const {
    return QStringLiteral("SublistConvertedToNodeEvent{nodeId: %1, sublistId: %2}").arg(nodeId(), sublistId_);
}

QString AttachmentConvertedToNodeEvent::describe() const {
    return QStringLiteral("AttachmentConvertedToNodeEvent{nodeId: %1, attachmentId: %2}").arg(nodeId(), attachmentId_);
}

QString AttachmentNodeAddedEvent::describe() const {
    // The text opens with NodeConvertedToAttachmentEvent, which differs from the class name, so
    // that is the word to search for in output.
    return QStringLiteral("NodeConvertedToAttachmentEvent{nodeId: %1, attachmentId: %2, isImage: %3, oldNode: %4}")
        .arg(nodeId(), attachmentId_, flag(isImage_), nodeText(oldNode_));
}

QString SublistNodeAddedEvent::describe() const {
    return QStringLiteral("NodeConvertedToSublistEvent{nodeId: %1, sublistId: %2, oldNode: %3}").arg(nodeId(), sublistId_, nodeText(oldNode_));
}

QString NodeConvertedToTaskEvent::describe() const { return QStringLiteral("TaskNodeAddedEvent{nodeId: %1}").arg(nodeId()); }


QString TaskDeletedEvent::describe() const { return QStringLiteral("TaskDeletedEvent{nodeId: %1, origin: %2}").arg(nodeId(), origin_); }

QString TaskRemovedEvent::describe() const { return QStringLiteral("TaskRemovedEvent{nodeId: %1, taskId: %2}").arg(nodeId(), taskId_); }

QString TaskMovedToAnotherDocumentEvent::describe() const {
    return QStringLiteral("TaskMovedToAnotherDocumentEvent{nodeId: %1, taskId: %2, targetDocumentId: %3}")
        .arg(nodeId(), taskId_, targetDocumentId_);
}

QString SublistConvertedToTaskEvent::describe() const {
    return QStringLiteral("SublistConvertedToTaskEvent{nodeId: %1, sublistId: %2, taskId: %3, origin: %4}")
        .arg(nodeId(), sublistId_, taskId_, origin_);
}

}  // namespace quillane
