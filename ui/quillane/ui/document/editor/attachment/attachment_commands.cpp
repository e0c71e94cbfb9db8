/*
 * Turns attachment requests into document edits and answers attachment edits by calling the page.
 * An AttachmentNodeAddedEvent starts a detached flow that asks for a file and uploads it; if the
 * picker brings no file or the upload fails, the flow sends a revert request back through the
 * editor, and that command restores the earlier line. An attachment line that is removed or
 * converted ends in the page's delete callback. The upload flow and the revert command both work
 * through the same shared integrations.
 */
#include "ui/quillane/ui/document/editor/attachment/attachment_commands.h"

#include "kit/async/detached.h"
#include "kit/editor/model/document_change.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/edit_event.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/business_logic/attachments/services/file_selector_service.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/commands/editor_events.h"
#include "ui/quillane/ui/document/editor/conversion/conversion_events.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_command.h"
#include "ui/quillane/ui/document/editor/integrations/embed_line_removal.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <QPointer>

#include <algorithm>
#include <typeinfo>

namespace quillane {

using namespace kit::editor;

namespace {

class AddNewAttachmentCommand final : public EditCommand {
public:
    AddNewAttachmentCommand(QString nodeId, AddNewAttachmentRequest request) : nodeId_(std::move(nodeId)), request_(std::move(request)) {}
    void execute(EditContext& context, CommandExecutor& executor) const override {
        MutableDocument& document = context.document();
        // The requested index may lie outside the document, so it is clamped; nodeCount itself is
        // allowed and appends. With three nodes, 7 becomes 3 and -1 becomes 0.
        const int index = std::clamp(request_.index, 0, document.nodeCount());
        document.insertNodeAt(index, std::make_shared<AttachmentNode>(nodeId_, request_.attachmentId));
        executor.logChanges(enhanceWithOrigin({documentEdit(std::make_shared<NodeInsertedEvent>(nodeId_, index))},
                                              QStringLiteral("AddNewAttachmentCommand")));
    }

private:
    QString nodeId_;
    AddNewAttachmentRequest request_;
};

class RemoveAttachmentCommand final : public EditCommand {
public:
    explicit RemoveAttachmentCommand(RemoveAttachmentRequest request) : request_(std::move(request)) {}
    void execute(EditContext& context, CommandExecutor& executor) const override {
        const auto node = std::dynamic_pointer_cast<const AttachmentNode>(context.document().nodeById(request_.nodeId));
        if (!node) return;
        removeEmbedLine(context, executor, node, std::make_shared<AttachmentConvertedToNodeEvent>(node->id(), node->attachmentId()),
                        QStringLiteral("RemoveAttachmentCommand"));
    }

private:
    RemoveAttachmentRequest request_;
};

class RevertConvertNodeToAttachmentNodeCommand final : public EditCommand {
public:
    RevertConvertNodeToAttachmentNodeCommand(RevertConvertNodeToAttachmentNodeRequest request,
                                             std::shared_ptr<const ZynDocumentEditorIntegrations> integrations)
        : request_(std::move(request)), integrations_(std::move(integrations)) {}
    void execute(EditContext& context, CommandExecutor& executor) const override {
        MutableDocument& document = context.document();
        const NodePtr& restored = request_.node;
        // If the line was deleted while the picker or the upload was under way, there is nothing
        // to replace and nothing is undeleted.
        if (!restored || !document.nodeById(restored->id())) return;
        const ZynDocumentEditorIntegrations& page = *integrations_;
        // The conversion may already have had the old task, sublist or attachment deleted on the
        // page, so putting the line back has to undelete it too. A plain text line has no such
        // counterpart and matches no branch.
        if (const auto* task = dynamic_cast<const TaskItemNode*>(restored.get())) {
            if (page.undeleteTask) page.undeleteTask(task->taskId());
        } else if (const auto* sublist = dynamic_cast<const SublistNode*>(restored.get())) {
            if (page.undeleteSublist) page.undeleteSublist(sublist->sublistId());
        } else if (const auto* attachment = dynamic_cast<const AttachmentNode*>(restored.get())) {
            if (page.undeleteAttachment) page.undeleteAttachment(attachment->attachmentId());
        }
        const auto& selection = context.composer().selection();
        // Cleared because the position in it was made for the node now being replaced and need not
        // fit the restored one. Only the extent is compared.
        if (selection && selection->extent.nodeId == restored->id())
            executor.prependCommand(std::make_shared<ChangeSelectionCommand>(std::nullopt, SelectionChangeType::clearSelection,
                                                                             SelectionReason::userInteraction));
        // The restored node has the id it replaces, so this counts as a change to one line.
        // Logging the removal of an attachment node instead would make
        // MaybeDeleteAttachmentsReaction delete that attachment.
        document.replaceNode(restored->id(), restored);
        executor.logChanges(enhanceWithOrigin({documentEdit(std::make_shared<NodeChangeEvent>(restored->id()))},
                                              QStringLiteral("RevertConvertNodeToAttachmentNodeCommand")));
    }

private:
    RevertConvertNodeToAttachmentNodeRequest request_;
    std::shared_ptr<const ZynDocumentEditorIntegrations> integrations_;
};

// Asks for a file and uploads it; puts `oldNode` back when there is none or the upload fails.
QCoro::Task<> pickAndUpload(QPointer<Editor> editor, std::shared_ptr<const ZynDocumentEditorIntegrations> integrations,
                            QString attachmentId, bool isImage, NodePtr oldNode) {
    // Copies of both pointers let this outlive the coroutine, as the uploader may call it later.
    // The editor may be destroyed by then, and without an oldNode there is nothing to restore.
    const auto revert = [editor, oldNode] {
        if (!editor || !oldNode) return;
        EditRequestPtr request = std::make_shared<RevertConvertNodeToAttachmentNodeRequest>(oldNode);
        editor->execute(EditRequests{request});
    };
    if (!integrations->pickAttachment) co_return;
    const FileType type = isImage ? FileType::image : FileType::any;
    // The wait can be long. The coroutine's parameters are taken by value and so stay alive in its
    // frame until the picker answers.
    const std::shared_ptr<AttachmentSource> file = co_await integrations->pickAttachment(type);
    if (!file) {
        revert();
        co_return;
    }
    if (!integrations->uploadAttachment) co_return;
    std::function<void()> onCreated = [] {};
    std::function<void()> onFailed = revert;
    co_await integrations->uploadAttachment(file, attachmentId, onCreated, onFailed);
}

}  // namespace

std::vector<EditRequestHandler> attachmentRequestHandlers(std::shared_ptr<const ZynDocumentEditorIntegrations> integrations) {
    return {
        handlerFor<AddNewAttachmentRequest>([](Editor&, const AddNewAttachmentRequest& r) {
            // The id is drawn once per command, so executing that command again would insert the
            // node under the same id.
            return std::make_shared<AddNewAttachmentCommand>(Editor::newNodeId(), r);
        }),
        handlerFor<RemoveAttachmentRequest>([](Editor&, const RemoveAttachmentRequest& r) { return std::make_shared<RemoveAttachmentCommand>(r); }),
        handlerFor<RevertConvertNodeToAttachmentNodeRequest>([integrations](Editor&, const RevertConvertNodeToAttachmentNodeRequest& r) {
            return std::make_shared<RevertConvertNodeToAttachmentNodeCommand>(r, integrations);
        }),
    };
}

void UploadAttachmentReaction::react(EditContext&, RequestDispatcher& dispatcher, const EditEvents& changes) {
    // Null when the dispatcher isn't an Editor; the flow then starts at once and its revert has no
    // editor to act on.
    auto* editor = dynamic_cast<Editor*>(&dispatcher);
    for (const auto& event : changes) {
        const auto* edit = dynamic_cast<const DocumentEdit*>(event.get());
        // The exact type test is what makes the static_cast below valid; events of other classes,
        // derived ones included, are passed over.
        if (!edit || typeid(*edit->change()) != typeid(AttachmentNodeAddedEvent)) continue;
        const auto& added = static_cast<const AttachmentNodeAddedEvent&>(*edit->change());
        // The flow starts once this pass's reactions are done: a picker that answers at once
        // must not undelete what the task reaction is still to delete.
        auto start = [editor = QPointer<Editor>(editor), integrations = integrations_, id = added.attachmentId(),
                      isImage = added.isImage(), oldNode = added.oldNode()] {
            // Works on captured copies, as the events may be gone when it runs, and doesn't hold
            // up react while the user picks a file.
            kit::startDetached(pickAndUpload(editor, integrations, id, isImage, oldNode));
        };
        if (editor)
            editor->runAfterReactions(start);
        else
            start();
    }
}

void MaybeDeleteAttachmentsReaction::react(EditContext&, RequestDispatcher&, const EditEvents& changes) {
    if (!deleteAttachment_) return;
    for (const auto& event : changes) {
        const auto* edit = dynamic_cast<const DocumentEdit*>(event.get());
        if (!edit) continue;
        const DocumentChange* change = edit->change().get();
        // Must stay ahead of the NodeRemovedEvent test, so that a removal marked this way never
        // reaches the delete call.
        if (dynamic_cast<const NodeRemovedWithoutSideEffectsEvent*>(change)) continue;
        if (const auto* removed = dynamic_cast<const NodeRemovedEvent*>(change)) {
            if (const auto* attachment = dynamic_cast<const AttachmentNode*>(removed->removedNode().get()))
                deleteAttachment_(attachment->attachmentId());
        } else if (const auto* converted = dynamic_cast<const AttachmentConvertedToNodeEvent*>(change)) {
            // This event brings the attachment id itself, so no node has to be looked up;
            // RemoveAttachmentCommand builds the same kind of event for the line it takes out.
            deleteAttachment_(converted->attachmentId());
        }
    }
}

QString AddNewAttachmentRequest::describe() const {
    return QStringLiteral("AddNewAttachmentRequest{attachmentId: %1, index: %2}").arg(attachmentId).arg(index);
}
QString RemoveAttachmentRequest::describe() const { return QStringLiteral("RemoveAttachmentRequest{nodeId: %1}").arg(nodeId); }
QString RevertConvertNodeToAttachmentNodeRequest::describe() const {
    return QStringLiteral("RevertConvertNodeToAttachmentNodeRequest{node: %1}").arg(node ? node->describe() : QStringLiteral("null"));
}

}  // namespace quillane
