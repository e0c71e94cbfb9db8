/*
 * Assembles a document editor from a set-up: it wires the page's callbacks into a table of request
 * handlers and a list of reactions, then gives both to a new Editor. A handler answers a request
 * with a command or with nullptr, which leaves the request to the next row, so the order of the
 * table decides who gets it. The lambdas in both lists hold the integrations by shared pointer and
 * look up the page's callbacks when they run. They dereference that pointer unchecked, so
 * createZynDocumentEditor replaces a null one before it builds either list.
 */
#include "ui/quillane/ui/document/editor/assembly/create_zyn_document_editor.h"

#include "kit/async/detached.h"
#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/standard_reactions.h"
#include "kit/editor/model/standard_request_handlers.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_commands.h"
#include "ui/quillane/ui/document/editor/blockquote/zyn_blockquote_conversion_reaction.h"
#include "ui/quillane/ui/document/editor/commands/remote_update_commands.h"
#include "ui/quillane/ui/document/editor/commands/task_item_node_update_handler.h"
#include "ui/quillane/ui/document/editor/conversion/add_new_item_command.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_command.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_request.h"
#include "ui/quillane/ui/document/editor/divider/divider_conversion_reaction.h"
#include "ui/quillane/ui/document/editor/html/html_clipboard_commands.h"
#include "ui/quillane/ui/document/editor/list_item/list_item_conversion_reactions.h"
#include "ui/quillane/ui/document/editor/reactions/zyn_header_conversion_reaction.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_commands.h"
#include "ui/quillane/ui/document/editor/task_item/task_commands.h"
#include "ui/quillane/ui/document/editor/task_item/task_conversion_reaction.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_reactions.h"
#include "ui/quillane/ui/document/editor/task_item/task_requests.h"

#include <typeinfo>

namespace quillane {

using namespace kit::editor;

namespace {

using Integrations = std::shared_ptr<const ZynDocumentEditorIntegrations>;

TaskCommandsSetUp taskCommandsSetUp(const ZynDocumentEditorSetUp& setUp) {
    // Copying the shared pointer lets the lambdas outlive setUp, which is only borrowed for this
    // call.
    const Integrations page = setUp.integrations;
    TaskCommandsSetUp tasks;
    tasks.updateHandler = setUp.taskItemNodeUpdateHandler;
    tasks.onTaskCreated = [page](TaskItemNodePtr line) {
        if (page->onTaskCreated) page->onTaskCreated(std::move(line));
    };
    // Without the callback the answer is nullopt, an unknown user; calling an empty std::function
    // would throw std::bad_function_call.
    tasks.currentUserId = [page]() -> std::optional<QString> { return page->currentUserId ? page->currentUserId() : std::nullopt; };
    return tasks;
}

ConvertNodeIntegrations conversionIntegrations(const Integrations& page) {
    ConvertNodeIntegrations conversion;
    // A page without mayAddSublist allows the sublist: no callback gives true, a callback that
    // refuses gives false.
    conversion.validateAddingSublist = [page] { return !page->mayAddSublist || page->mayAddSublist(std::nullopt); };
    conversion.getCurrentUserId = [page]() -> std::optional<QString> { return page->currentUserId ? page->currentUserId() : std::nullopt; };
    conversion.sublistTitle = [page](const QString& sublistId) -> QString {
        // Four things can be absent here: the callback, the holder, its value and what that value
        // points to. Each test makes the next dereference valid, so their order matters, and each
        // absence yields an empty title.
        if (!page->sublistHolder) return {};
        const auto holder = page->sublistHolder(sublistId);
        if (!holder || !holder->value() || !*holder->value()) return {};
        return (*holder->value())->title;
    };
    return conversion;
}

// The page's answer whether a line may change kind, asked at the time of the question.
ConfirmNodeConversion confirmation(const Integrations& page) {
    return [page](NodePtr node) -> QCoro::Task<bool> {
        // The coroutine works on a local copy, which lives in its own frame. Captures belong to
        // the lambda object, so reading page after the co_await would fail if that object had been
        // destroyed meanwhile.
        const auto confirm = page->confirmNodeTypeConversion;
        co_return co_await confirmedNodeConversion(confirm, std::move(node));
    };
}

// A paste's task lines become tasks; its attachments are fetched and uploaded, and one whose
// upload fails leaves the document.
PasteNodesHooks pasteHooks(const Integrations& page) {
    PasteNodesHooks hooks;
    hooks.createTask = [page](TaskItemNodePtr line) {
        if (page->onTaskCreated) page->onTaskCreated(std::move(line));
    };
    hooks.handOverAttachment = [page](std::shared_ptr<const AttachmentNode> node, QPointer<Editor> editor) {
        PastedAttachmentHandOver handOver;
        handOver.download = page->downloadPastedFile;
        // With no upload callback the field stays at its default instead of holding a lambda that
        // would call an empty function.
        if (page->uploadAttachment)
            handOver.upload = [page](std::shared_ptr<AttachmentSource> source, QString attachmentId, std::function<void()> onFailed) {
                return page->uploadAttachment(std::move(source), std::move(attachmentId), {}, std::move(onFailed));
            };
        // The id is copied out before node is moved into the detached call, because a failure may
        // be reported long after that.
        const QString nodeId = node->id();
        // A failure can arrive after the editor is destroyed; the QPointer is null by then rather
        // than dangling.
        std::function<void()> onFailed = [editor, nodeId] { executeIfAlive(editor, EditRequests{std::make_shared<DeleteNodeRequest>(nodeId)}); };
        kit::startDetached(handOverPastedAttachment(std::move(node), std::move(handOver), std::move(onFailed)));
    };
    return hooks;
}

}  // namespace

std::vector<EditRequestHandler> zynDocumentEditorRequestHandlers(const ZynDocumentEditorSetUp& setUp) {
    const Integrations page = setUp.integrations;
    const auto conversion = conversionIntegrations(page);
    const auto blockNodeConversion = setUp.blockNodeConversion;
    std::vector<EditRequestHandler> handlers;
    // A backspace at a task line's start makes it a paragraph instead of joining it upwards.
    handlers.push_back(handlerFor<DeleteUpstreamAtBeginningOfNodeRequest>(
        [conversion, blockNodeConversion](Editor&, const DeleteUpstreamAtBeginningOfNodeRequest& request) -> EditCommandPtr {
            // The null test must come first, since typeid evaluates the dereferenced node. The
            // match is on the exact class: a class derived from TaskItemNode would fall through to
            // the toolkit's handlers, as other lines do.
            if (!request.node || typeid(*request.node) != typeid(TaskItemNode)) return nullptr;
            return std::make_shared<ConvertNodeCommand>(ConvertNodeRequest(request.node->id(), BlockType::paragraph, std::nullopt, kBackspaceOrigin),
                                                        conversion, blockNodeConversion);
        }));
    // These rows must follow the one above. For paragraphs "above" and "below" that row returns
    // nullptr and a toolkit handler joins them to "abovebelow"; for a task line it has already
    // answered with a conversion.
    for (auto& handler : defaultRequestHandlers()) handlers.push_back(std::move(handler));
    handlers.push_back(convertNodeRequestHandler(conversion, blockNodeConversion));
    for (auto& handler : attachmentRequestHandlers(page)) handlers.push_back(std::move(handler));
    handlers.push_back(removeSublistRequestHandler());
    for (auto& handler : remoteUpdateRequestHandlers(setUp.errorReportingService)) handlers.push_back(std::move(handler));
    const TaskCommandsSetUp tasks = taskCommandsSetUp(setUp);
    // A task line made by the gutter's "+" has one id for its line and its task.
    handlers.push_back(addNewItemRequestHandler(
        [tasks](const QString& nodeId, const std::optional<QString>& afterNodeId, const std::optional<QString>& beforeNodeId) -> EditCommandPtr {
            return std::make_shared<AddNewTaskCommand>(AddNewTaskRequest(nodeId, afterNodeId, beforeNodeId), nodeId, tasks);
        }));
    for (auto& handler : taskRequestHandlers(tasks)) handlers.push_back(std::move(handler));
    handlers.push_back(pasteNodesRequestHandler(pasteHooks(page)));
    return handlers;
}

// UploadAttachmentReaction stands before the task reactions yet hands its file picker to the
// editor's runAfterReactions, so the picker starts only when this whole list has run.
std::vector<EditReactionPtr> zynDocumentEditorReactions(const ZynDocumentEditorSetUp& setUp) {
    const Integrations page = setUp.integrations;
    // The heading, unordered list and quote shortcuts share this question to the page; the ordered
    // list, task, dash and divider reactions are built without it.
    const auto confirm = confirmation(page);
    return {
        UpdateComposerTextStylesReaction::withStandardStyles(),
        std::make_shared<MaybeExtendSelectionOverMultipleTasksReaction>(),
        std::make_shared<UploadAttachmentReaction>(page),
        std::make_shared<MaybeDeleteAttachmentsReaction>([page](QString attachmentId) {
            // The document edit has been made by the time a reaction runs, so a page without the
            // callback is simply not told.
            if (page->deleteAttachment) page->deleteAttachment(std::move(attachmentId));
        }),
        std::make_shared<TaskEditReaction>(page),
        std::make_shared<MaybeDeleteEmptyTasksOutsideSelectionReaction>(page),
        std::make_shared<CreateSublistReaction>([page](QString id, std::optional<QString> title) {
            if (page->createSublist) page->createSublist(std::move(id), std::move(title));
        }),
        std::make_shared<MaybeDeleteSublistsReaction>([page](QString sublistId, QString origin) {
            if (page->deleteSublist) page->deleteSublist(std::move(sublistId), std::move(origin));
        }),
        std::make_shared<LinkifyReaction>(LinkUpdatePolicy::preserve),
        std::make_shared<ZynHeaderConversionReaction>(confirm),
        std::make_shared<ZynUnorderedListItemConversionReaction>(confirm),
        std::make_shared<ZynOrderedListItemConversionReaction>(),
        std::make_shared<TaskConversionReaction>(),
        std::make_shared<DashConversionReaction>(),
        std::make_shared<ZynBlockquoteConversionReaction>(confirm),
        std::make_shared<DividerConversionReaction>(setUp.taskItemNodeUpdateHandler),
    };
}

std::unique_ptr<Editor> createZynDocumentEditor(std::shared_ptr<DocumentComposer> composer, std::shared_ptr<MutableDocument> document,
                                                ZynDocumentEditorSetUp setUp) {
    if (!setUp.integrations) setUp.integrations = std::make_shared<ZynDocumentEditorIntegrations>();
    auto handlers = zynDocumentEditorRequestHandlers(setUp);
    auto reactions = zynDocumentEditorReactions(setUp);
    return std::make_unique<Editor>(EditContext(std::move(document), std::move(composer)), std::move(handlers), std::move(reactions));
}

}  // namespace quillane
