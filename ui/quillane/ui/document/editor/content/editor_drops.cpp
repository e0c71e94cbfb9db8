/*
 * Decides whether a drag may land on the list editor, where its drop places are, and what the drop
 * does. The geometry helpers turn the layout into anchors; the anchor chosen from them comes back
 * to performEditorDrop as a line id, or as none for the top, and becomes an insertion index. From
 * there, files go to upload, a drag out of this same document becomes a move within it, and a drag
 * from elsewhere goes through the page's integration callbacks. New lines are made by addNewLine,
 * usually after a delay. Callbacks are tested before use, so an unset one turns its step into a
 * no-op.
 */
#include "ui/quillane/ui/document/editor/content/editor_drops.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/node_requests.h"
#include "ui/quillane/business_logic/error_reporting/error_reporting_service.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_commands.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/conversion/add_new_item_command.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_request.h"
#include "ui/quillane/ui/document/editor/serialization/document_serializer.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <typeinfo>

namespace quillane {

using namespace kit::editor;

namespace {

inline const QString kDropOrigin = QStringLiteral("drop");

// Names the document or task notes the drag was taken from, in the same form as an editor's own id
// so that the two can be compared. Boxes and other places that are not documents give none, as
// does a new line, which has no source yet.
std::optional<DocumentIdentifier> sourceOf(const LocalDragData& data) {
    if (const auto* list = data.as<LocalDragData::Document>()) {
        if (const auto* in = list->source.as<DocumentLocation::Document>()) return DocumentIdentifier::document(in->documentId);
        return std::nullopt;
    }
    if (const auto* task = data.as<LocalDragData::Task>()) {
        if (const auto* in = task->source.as<TaskLocation::Document>()) return DocumentIdentifier::document(in->documentId);
        if (const auto* in = task->source.as<TaskLocation::Task>()) return DocumentIdentifier::task(in->taskId);
        return std::nullopt;
    }
    if (const auto* node = data.as<LocalDragData::DocumentNode>()) return node->source.toDocumentIdentifier();
    return std::nullopt;
}

bool isMoveOrCopy(DropOperation operation) { return operation == DropOperation::move || operation == DropOperation::copy; }

// Moves the line that already stands for the drag. A copy within the same document does nothing. A
// missing line is reported rather than thrown, so the drop ends quietly with the document
// unchanged.
void reorder(const EditorDropContext& context, const LocalDragData& data, DropOperation operation, int index) {
    if (operation != DropOperation::move || !context.editor) return;
    const auto nodeId = nodeStandingForDrag(context.editor->document(), data);
    if (!nodeId) {
        if (context.errorReporting) context.errorReporting->report(std::make_exception_ptr(kit::Exception(kCannotReorderMessage)));
        return;
    }
    // The present index is read just before the move because the target must be corrected for the
    // gap the line leaves behind.
    const int current = context.editor->document().indexOfNode(*nodeId);
    context.editor->execute(EditRequests{std::make_shared<MoveNodeRequest>(*nodeId, reorderedIndex(current, index))});
}

// The operation only decides whether anything happens; the callbacks are not told whether it was a
// move or a copy. The task's source picks the callback, since each needs a different origin: a box
// name, a document, a parent task or none. Needs non-null integrations, which performEditorDrop
// has checked.
void droppedTask(const EditorDropContext& context, const LocalDragData::Task& task, DropOperation operation, int index) {
    if (!isMoveOrCopy(operation)) return;
    const auto& page = *context.integrations;
    if (const auto* box = task.source.as<TaskLocation::Box>()) {
        if (page.moveTaskFromBox) page.moveTaskFromBox(box->boxId.name(), context.documentId, task.taskId, index);
    } else if (const auto* list = task.source.as<TaskLocation::Document>()) {
        if (page.moveTaskInFromAnotherDocument) page.moveTaskInFromAnotherDocument(DocumentIdentifier::document(list->documentId), task.taskId, index);
    } else if (task.source.is<TaskLocation::Quillane>()) {
        if (page.addTaskToDocument) page.addTaskToDocument(context.documentId, task.taskId, index);
    } else if (const auto* parent = task.source.as<TaskLocation::Task>()) {
        if (page.moveTaskInFromAnotherDocument) page.moveTaskInFromAnotherDocument(DocumentIdentifier::task(parent->taskId), task.taskId, index);
    }
}

void droppedList(const EditorDropContext& context, const LocalDragData::Document& list, DropOperation operation, int index) {
    if (operation != DropOperation::move) return;
    // canDropOnEditor already refuses a list over a task's notes, so this is reached only when a
    // caller drops without asking it first.
    if (context.documentId.isTask())
        throw kit::StateError(QStringLiteral("Cannot move document %1 into task %2.").arg(list.documentId, context.documentId.id()));
    const auto& page = *context.integrations;
    // An unset mayAddSublist counts as permission; only an explicit refusal stops the move.
    if (page.mayAddSublist && !page.mayAddSublist(list.documentId)) return;
    if (page.moveSublistToOtherDocument) page.moveSublistToOtherDocument(list.documentId, context.documentId.id(), index);
}

void droppedLine(const EditorDropContext& context, const LocalDragData::DocumentNode& line, DropOperation operation, int index) {
    if (!isMoveOrCopy(operation)) return;
    // The dragged line travels in its serialized form, so an editor node has to be built from its
    // JSON before its class can be tested or the page can take it.
    const NodePtr node = DocumentSerializer::deserializeNode(line.node.toJson());
    const auto& page = *context.integrations;
    const DocumentIdentifier source = line.source.toDocumentIdentifier();
    // The typeid test matches the exact class, so a class derived from AttachmentNode would take
    // the other branch. With moveAttachmentNodeIn unset, an attachment is not passed to the
    // general callback instead.
    if (typeid(*node) == typeid(AttachmentNode)) {
        if (page.moveAttachmentNodeIn) page.moveAttachmentNodeIn(node, source, context.documentId, index);
    } else if (page.moveNodeInFromAnotherDocument) {
        page.moveNodeInFromAnotherDocument(node, source, context.documentId, index);
    }
}

void droppedFiles(const EditorDropContext& context, const DropData& data, int index) {
    const auto page = context.integrations;
    if (!page->uploadAttachment) return;
    // The upload can outlive both this call and the editor. The callbacks therefore hold a
    // QPointer that turns null with the editor, and copies of the other values rather than a
    // reference to the context.
    const QPointer<Editor> editor = context.editor;
    const auto newId = context.newNodeId;
    // Every file of one drop goes to the same place, each as its own attachment line.
    data.handleDroppedFiles([page, editor, newId, index](std::shared_ptr<AttachmentSource> file) {
        // One id is drawn per file and shared by the upload and the line, which is how the line
        // finds its attachment.
        const QString attachmentId = newId ? newId() : Editor::newNodeId();
        const auto onCreated = [editor, attachmentId, index] {
            if (editor) editor->execute(EditRequests{std::make_shared<AddNewAttachmentRequest>(attachmentId, index)});
        };
        QCoro::Task<> upload = page->uploadAttachment(std::move(file), attachmentId, onCreated, [] {});
        kit::startDetached(std::move(upload));
    });
}


}  // namespace

void addNewLine(const EditorDropContext& context, BlockType type, const std::optional<QString>& anchor) {
    // Talk from a dropped line is not offered in this application.
    if (type == BlockType::talk || !context.editor) return;
    const kit::editor::Document& document = context.editor->document();
    if (type == BlockType::make) {
        // The prompt opens at once, without the delay below, and works in an empty document too:
        // no anchor gives index 0.
        if (context.insertMakeNode) context.insertMakeNode(anchor ? document.indexOfNode(*anchor) + 1 : 0);
        return;
    }
    const std::optional<QString> before =
        anchor || document.nodeCount() == 0 ? std::nullopt : std::optional<QString>(document.nodeAt(0)->id());
    // A new line at the top of an empty document has nothing to stand beside.
    if (!anchor && !before) return;
    // The delayed work runs after this function has returned, so it needs its own copy of the
    // context. It also keeps line ids rather than an index, because lines may shift during the
    // wait.
    const EditorDropContext later = context;
    const auto make = [later, type, anchor, before] {
        if (!later.editor || (later.isShown && !later.isShown())) return;
        const QString id = later.newNodeId ? later.newNodeId() : Editor::newNodeId();
        // Both requests go in one execute call and in this order: the conversion looks for the id
        // that the first request has just inserted.
        later.editor->execute(EditRequests{std::make_shared<AddNewItemRequest>(id, anchor, before),
                                           std::make_shared<ConvertNodeRequest>(id, type, std::nullopt, kDropOrigin)});
        const bool takesText = type != BlockType::attachment && type != BlockType::image && type != BlockType::divider && type != BlockType::sublist;
        if (takesText && later.requestFocus) later.requestFocus();
    };
    // The new line comes once the drop's frame is over and the drag's picture gone.
    if (context.runLater) {
        context.runLater(100, make);
    } else {
        make();
    }
}

DropAnchorSentinels dropAnchorSentinels(const kit::editor::Document& document, const DocumentLayout& layout) {
    if (document.nodeCount() == 0) return {0.0, 0.0};
    DropAnchorSentinels sentinels;
    // The boundaries stand one unit outside the lines, so they never coincide with a line's edge.
    // With lines from 0 to 120, they are -1 and 121.
    if (const auto first = layout.componentRect(document.nodeAt(0)->id())) sentinels.top = first->top() - 1;
    if (const auto last = layout.componentRect(document.nodeAt(document.nodeCount() - 1)->id())) sentinels.bottom = last->bottom() + 1;
    return sentinels;
}

std::vector<DropAnchorGeometry> editorDropAnchors(const kit::editor::Document& document, const DocumentLayout& layout,
                                                  const std::function<bool(const QString& nodeId)>& isLaidOut) {
    const DropAnchorSentinels sentinels = dropAnchorSentinels(document, layout);
    std::vector<DropAnchorGeometry> anchors;
    anchors.push_back({QRectF(0, sentinels.top.value_or(0), 1, 0), true, QString()});
    for (int i = 0; i < document.nodeCount(); ++i) {
        const QString id = document.nodeAt(i)->id();
        if (!isLaidOut(id)) continue;
        if (const auto rect = layout.componentRect(id)) anchors.push_back({*rect, false, id});
    }
    // In an empty document both boundaries are 0, and when neither end line has a rectangle both
    // are none; either way a single top anchor remains. If just one is missing, both anchors are
    // kept and the missing one is placed at 0.
    if (sentinels.bottom != sentinels.top) anchors.push_back({QRectF(0, sentinels.bottom.value_or(0), 1, 0), true, QString()});
    return anchors;
}

bool canDropOnEditor(const DropData& data, const DocumentIdentifier& documentId) {
    const auto& local = data.localDragData();
    // The refusals come before the test for external items, so a forbidden local drag stays
    // forbidden even if it also carries files or links.
    if (local) {
        if (const auto* task = local->as<LocalDragData::Task>(); task && documentId.isTask() && task->taskId == documentId.id()) return false;
        if (const auto* list = local->as<LocalDragData::Document>()) {
            if (documentId.isDocument() && list->documentId == documentId.id()) return false;
            if (documentId.isTask()) return false;
        }
    }
    if (data.hasExternalDropItems()) return true;
    if (!local) return false;
    return local->is<LocalDragData::NewDocumentNode>() || local->is<LocalDragData::DocumentNode>() || local->is<LocalDragData::Document>() ||
           local->is<LocalDragData::Task>();
}

bool dragComesFromDocument(const LocalDragData& data, const DocumentIdentifier& documentId) {
    const auto source = sourceOf(data);
    return source && *source == documentId;
}

std::optional<QString> nodeStandingForDrag(const kit::editor::Document& document, const LocalDragData& data) {
    for (int i = 0; i < document.nodeCount(); ++i) {
        const NodePtr node = document.nodeAt(i);
        if (const auto* list = data.as<LocalDragData::Document>()) {
            // The exact class is checked first because the static_cast is valid only for a node of
            // that class.
            if (typeid(*node) == typeid(SublistNode) && static_cast<const SublistNode&>(*node).sublistId() == list->documentId) return node->id();
        } else if (const auto* task = data.as<LocalDragData::Task>()) {
            if (typeid(*node) == typeid(TaskItemNode) && static_cast<const TaskItemNode&>(*node).taskId() == task->taskId) return node->id();
        } else if (const auto* line = data.as<LocalDragData::DocumentNode>()) {
            if (node->id() == line->node.id()) return node->id();
        } else {
            // A new line has no counterpart in the document, so the first pass ends the search.
            return std::nullopt;
        }
    }
    return std::nullopt;
}

int dropTargetIndex(const kit::editor::Document& document, const std::optional<QString>& anchor) {
    if (!anchor) return 0;
    return document.indexOfNode(*anchor) + 1;
}

// With lines A B C D, dropping A (0) after C gives target 3 and result 2: B C A D. Dropping D (3)
// after A gives 1 and needs no correction. A line dropped after itself, say 2 with target 3, stays
// at 2.
int reorderedIndex(int currentIndex, int targetIndex) { return currentIndex < targetIndex ? targetIndex - 1 : targetIndex; }

void performEditorDrop(const EditorDropContext& context, const DropData& data, DropOperation operation, const std::optional<QString>& anchor) {
    if (!context.editor || !context.integrations) return;
    // Taken before any callback runs, so it refers to the document as it was at the moment of the
    // drop.
    const int index = dropTargetIndex(context.editor->document(), anchor);
    if (data.hasExternalDropItems()) {
        droppedFiles(context, data, index);
        return;
    }
    const auto& local = data.localDragData();
    if (!local) return;
    if (dragComesFromDocument(*local, context.documentId)) {
        reorder(context, *local, operation, index);
        return;
    }
    if (const auto* task = local->as<LocalDragData::Task>()) {
        droppedTask(context, *task, operation, index);
        // The task may already have a line here, or the page may have just inserted one; that line
        // is then moved to the drop place. One inserted exactly at the index stays put: 2 with
        // target 2 gives 2. On a copy, reorder returns without moving anything.
        if (nodeStandingForDrag(context.editor->document(), *local)) reorder(context, *local, operation, index);
    } else if (const auto* list = local->as<LocalDragData::Document>()) {
        droppedList(context, *list, operation, index);
        if (nodeStandingForDrag(context.editor->document(), *local)) reorder(context, *local, operation, index);
    } else if (const auto* line = local->as<LocalDragData::DocumentNode>()) {
        droppedLine(context, *line, operation, index);
    } else if (const auto* fresh = local->as<LocalDragData::NewDocumentNode>()) {
        addNewLine(context, fresh->blockType, anchor);
    }
}

}  // namespace quillane
