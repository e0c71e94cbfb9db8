/*
 * Converts one line of the document to another block type, keeping its node id, and reports what
 * that means for the task, sublist or attachment behind it. The command first passes its gates,
 * then builds the replacement node and the new selection, and only then touches the document and
 * composer. Helpers split the work into text targets and embed targets, and pass along whether a
 * "Make: " prefix was added or removed, since the caret depends on it. The events are collected in
 * one log and tagged with the command's origin at the end.
 */
#include "ui/quillane/ui/document/editor/conversion/convert_node_command.h"

#include "kit/async/exception.h"
#include "kit/async/operation_errors.h"
#include "kit/editor/model/attribution.h"
#include "kit/editor/model/command_helpers.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/editor/attachment/attachment_node.h"
#include "ui/quillane/ui/document/editor/block_type_selection/block_type_display.h"
#include "ui/quillane/ui/document/editor/conversion/conversion_events.h"
#include "ui/quillane/ui/document/editor/divider/divider_node.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/document/make/make_prompt.h"
#include "ui/zyn_utils/utc_date_time.h"

namespace quillane {

using namespace kit::editor;

namespace {

// Carried from `convertText` to `selectionAfter`: a changed prefix shifts the text, so the old
// caret offset no longer fits.
enum class TextAdjustment { none, makePrefixAdded, makePrefixRemoved };

// Block types whose line holds editable text. A type missing both here and in `isEmbedBlockType`
// cannot be a target: no node is built for it and `execute` throws.
bool isTextBlockType(BlockType type) {
    switch (type) {
    case BlockType::paragraph:
    case BlockType::make:
    case BlockType::heading1:
    case BlockType::heading2:
    case BlockType::heading3:
    case BlockType::orderedListItem:
    case BlockType::unorderedListItem:
    case BlockType::task:
    case BlockType::blockquote: return true;
    default: return false;
    }
}

bool isEmbedBlockType(BlockType type) {
    return type == BlockType::attachment || type == BlockType::image || type == BlockType::divider || type == BlockType::sublist;
}

// Tests the node itself, where `isEmbedBlockType` tests the requested type. `ImageNode` counts as
// a source here, although a conversion to an image builds an `AttachmentNode`.
bool isEmbedNode(const DocumentNode& node) {
    return dynamic_cast<const SublistNode*>(&node) || dynamic_cast<const DividerNode*>(&node) ||
           dynamic_cast<const AttachmentNode*>(&node) || dynamic_cast<const ImageNode*>(&node);
}

// Replaces just the block type entry, so the other metadata of the line survives a change such as
// paragraph to heading.
NodeMetadata withBlockType(NodeMetadata metadata, const QString& id) {
    metadata.set(kBlockTypeKey, named(id));
    return metadata;
}

struct Converted {
    NodePtr node;
    TextAdjustment adjustment = TextAdjustment::none;
};

// Builds the text node for `target` under the same id, after bringing the prompt prefix in line
// with the target. Headings, paragraphs, prompts and blockquotes keep the given metadata; list
// items and tasks are built without it. A prompt has no block type of its own in the metadata: it
// is a paragraph whose text parses as a prompt, which is why the prefix must be right.
Converted convertText(const QString& id, BlockType target, AttributedText text, const NodeMetadata& metadata,
                      const ConvertNodeIntegrations& integrations) {
    Converted result;
    const bool isPrompt = MakePrompt::parse(text.text()).has_value();
    if (target == BlockType::make && !isPrompt) {
        text = text.insertString(0, QStringLiteral("Make: "));
        result.adjustment = TextAdjustment::makePrefixAdded;
    } else if (target != BlockType::make && isPrompt) {
        // Six is the length of "Make: ", so "Make: tea" becomes "tea". The `min` keeps the region
        // inside a text shorter than that.
        text = text.removeRegion(0, std::min(6, text.length()));
        result.adjustment = TextAdjustment::makePrefixRemoved;
    }
    switch (target) {
    case BlockType::heading1: result.node = std::make_shared<ParagraphNode>(id, text, withBlockType(metadata, AttributionIds::header1)); break;
    case BlockType::heading2: result.node = std::make_shared<ParagraphNode>(id, text, withBlockType(metadata, AttributionIds::header2)); break;
    case BlockType::heading3: result.node = std::make_shared<ParagraphNode>(id, text, withBlockType(metadata, AttributionIds::header3)); break;
    case BlockType::paragraph:
    case BlockType::make: result.node = std::make_shared<ParagraphNode>(id, text, withBlockType(metadata, AttributionIds::paragraph)); break;
    case BlockType::blockquote:
        result.node = std::make_shared<ParagraphNode>(id, text, withBlockType(metadata, AttributionIds::blockquote));
        break;
    case BlockType::orderedListItem: result.node = std::make_shared<ListItemNode>(id, ListItemType::ordered, text); break;
    case BlockType::unorderedListItem: result.node = std::make_shared<ListItemNode>(id, ListItemType::unordered, text); break;
    // A task line gets a fresh task id, separate from the node id. The author stays unset when no
    // user lookup was supplied.
    case BlockType::task: {
        TaskItemFields fields;
        fields.taskId = Editor::newNodeId();
        fields.authorId = integrations.getCurrentUserId ? integrations.getCurrentUserId() : std::nullopt;
        fields.updatedAt = zyn::UtcDateTime::now();
        result.node = std::make_shared<TaskItemNode>(id, fields, text);
        break;
    }
    // The node stays null here, which `execute` turns into an exception before any change.
    default: break;
    }
    return result;
}

// Attachment and image give the same kind of node with a new attachment id; the difference
// survives only as the `isImage` flag of the event logged later. A null result means that the
// target is not an embed.
NodePtr convertToEmbed(const QString& id, BlockType target) {
    switch (target) {
    case BlockType::attachment:
    case BlockType::image: return std::make_shared<AttachmentNode>(id, Editor::newNodeId());
    case BlockType::divider: return DividerNodeGenerator()(id);
    case BlockType::sublist: return std::make_shared<SublistNode>(id, Editor::newNodeId());
    default: return nullptr;
    }
}

DocumentSelection caretAt(const QString& id, int offset) { return DocumentSelection::collapsed(textPosition(id, offset)); }

// Chooses the selection for a request without an override. A sublist clears it, and a switch
// between two text types or two embed types keeps the old one unless the prefix changed.
std::optional<DocumentSelection> selectionAfter(BlockType from, const std::optional<DocumentSelection>& oldSelection,
                                                const DocumentNode& newNode, BlockType target, TextAdjustment adjustment) {
    const QString& id = newNode.id();
    if (target == BlockType::sublist) return std::nullopt;
    if (isTextBlockType(from) && isTextBlockType(target)) {
        // Adding the prefix puts the caret at the end of the text: "tea" becomes "Make: tea" with
        // the caret at 9.
        if (adjustment == TextAdjustment::makePrefixAdded) {
            const auto* text = dynamic_cast<const TextNode*>(&newNode);
            return caretAt(id, text ? text->text().length() : 0);
        }
        if (adjustment == TextAdjustment::makePrefixRemoved) return caretAt(id, 0);
        return oldSelection;
    }
    if (isEmbedBlockType(from) && isEmbedBlockType(target)) return oldSelection;
    // Here an embed becomes text. A sublist titled "Trip" turned into a prompt reads "Make: Trip"
    // with the caret at 6, just before the title; without an added prefix it goes to 0.
    if (isTextBlockType(target)) return caretAt(id, adjustment == TextAdjustment::makePrefixAdded ? 6 : 0);
    if (isEmbedBlockType(target)) return DocumentSelection::collapsed(downstreamPosition(id));
    throw kit::Exception(QStringLiteral("Block type %1 is not supported.").arg(toString(target)));
}

EditEventPtr edit(DocumentChangePtr change) { return std::make_shared<DocumentEdit>(std::move(change)); }

}  // namespace

// Sets the tag on the change objects the events point to, so it is seen by whoever shares them.
// Events that are not document edits, such as selection changes, pass through untagged.
EditEvents enhanceWithOrigin(EditEvents changes, const QString& origin) {
    for (const auto& event : changes)
        if (const auto* documentEdit = dynamic_cast<const DocumentEdit*>(event.get())) documentEdit->change()->setOrigin(origin);
    return changes;
}

ConvertNodeCommand::ConvertNodeCommand(ConvertNodeRequest request, ConvertNodeIntegrations integrations,
                                       std::function<bool()> blockNodeConversion)
    : request_(std::move(request)), integrations_(std::move(integrations)), blockNodeConversion_(std::move(blockNodeConversion)) {}

void ConvertNodeCommand::execute(EditContext& context, CommandExecutor& executor) const {
    const BlockType target = request_.blockType;
    // A missing validator counts as a refusal, so sublists can be made only where one is supplied.
    if (target == BlockType::sublist && !(integrations_.validateAddingSublist && integrations_.validateAddingSublist())) return;
    MutableDocument& document = context.document();
    DocumentComposer& composer = context.composer();
    const auto oldSelection = composer.selection();
    const NodePtr node = document.nodeById(request_.nodeId);
    if (!node) return;

    // A blocked conversion leaves the node as it is: the old selection is put back by a prepended
    // command, and a change event is logged for the line although nothing was replaced.
    if (blockNodeConversion_ && blockNodeConversion_()) {
        executor.prependCommand(std::make_shared<ChangeSelectionCommand>(oldSelection, SelectionChangeType::alteredContent,
                                                                         SelectionReason::userInteraction));
        executor.logChanges(enhanceWithOrigin({edit(std::make_shared<NodeChangeEvent>(node->id()))}, kConvertNodeCommandOrigin));
        return;
    }

    const BlockType from = blockTypeFromDocumentNode(*node);
    if (from == BlockType::sublist && target == BlockType::task)
        throw kit::UnsupportedError(
            QStringLiteral("Cannot convert a %1 node to a node of type %2.").arg(toString(from), toString(target)));

    Converted converted;
    const auto* textNode = dynamic_cast<const TextNode*>(node.get());
    if (textNode && isTextBlockType(target)) {
        converted = convertText(node->id(), target, textNode->text(), node->metadata(), integrations_);
    } else if (isEmbedNode(*node) && isTextBlockType(target)) {
        // The title stays empty for an embed other than a sublist, or when no title lookup is
        // supplied. The new line then starts empty, and the embed's metadata is not carried over.
        QString title;
        if (const auto* sublist = dynamic_cast<const SublistNode*>(node.get()); sublist && integrations_.sublistTitle)
            title = integrations_.sublistTitle(sublist->sublistId());
        converted = convertText(node->id(), target, AttributedText(title), {}, integrations_);
    } else if (isEmbedBlockType(target)) {
        converted.node = convertToEmbed(node->id(), target);
    }
    // This check and the selection below come before `replaceNode`, so an exception from them
    // leaves the document and selection unchanged.
    if (!converted.node)
        throw kit::Exception(QStringLiteral("Cannot convert node of type %1 to type %2.").arg(node->typeName(), toString(target)));

    // An override wins over the computed selection: it either supplies its own or clears the
    // selection. No override at all means `selectionAfter` decides.
    const auto newSelection = request_.selectionOverride
                                  ? std::visit(
                                        [](const auto& override) -> std::optional<DocumentSelection> {
                                            if constexpr (std::is_same_v<std::decay_t<decltype(override)>, ChangeSelectionOverride>)
                                                return override.selection;
                                            else
                                                return std::nullopt;
                                        },
                                        *request_.selectionOverride)
                                  : selectionAfter(from, oldSelection, *converted.node, target, converted.adjustment);

    // `node` still holds the old line after this, and the events below read its ids and pass it on
    // as `oldNode`.
    document.replaceNode(node->id(), converted.node);
    composer.setSelectionWithReason(newSelection, SelectionReason::userInteraction);
    // Read before it is cleared, because the event reports both the old and the new region.
    const auto oldRegion = composer.composingRegion();
    composer.setComposingRegion(std::nullopt);

    EditEvents log;
    log.push_back(std::make_shared<SelectionChangeEvent>(
        oldSelection, newSelection, newSelection ? SelectionChangeType::collapseSelection : SelectionChangeType::clearSelection,
        SelectionReason::userInteraction));
    log.push_back(std::make_shared<ComposingRegionChangeEvent>(oldRegion, std::nullopt));

    const auto* oldTask = dynamic_cast<const TaskItemNode*>(node.get());
    const auto* newSublist = dynamic_cast<const SublistNode*>(converted.node.get());
    // A draft line has no task yet: it becomes a new list, as any other line does, titled by its
    // words; only a task that exists becomes the list that takes its subtasks and notes.
    if (oldTask && newSublist && !oldTask->draft()) {
        // This event is itself a `NodeChangeEvent`, so this branch adds no separate one, unlike
        // the other branch.
        log.push_back(edit(std::make_shared<TaskConvertedToSublistEvent>(node->id(), oldTask->taskId(), newSublist->sublistId(),
                                                                         request_.origin)));
    } else {
        // The log tells first what the old line stopped being, then what the new line is, then
        // that the node changed. A task turned into an attachment gives
        // `TaskConvertedToNodeEvent`, `AttachmentNodeAddedEvent` and `NodeChangeEvent`; a
        // paragraph turned into a heading gives only the last.
        if (oldTask)
            log.push_back(edit(std::make_shared<TaskConvertedToNodeEvent>(node->id(), oldTask->taskId(), oldTask->draft(), request_.origin)));
        else if (const auto* oldAttachment = dynamic_cast<const AttachmentNode*>(node.get()))
            log.push_back(edit(std::make_shared<AttachmentConvertedToNodeEvent>(node->id(), oldAttachment->attachmentId())));
        else if (const auto* oldSublist = dynamic_cast<const SublistNode*>(node.get()))
            log.push_back(edit(std::make_shared<SublistConvertedToNodeEvent>(node->id(), oldSublist->sublistId())));

        const QString& id = converted.node->id();
        if (const auto* attachment = dynamic_cast<const AttachmentNode*>(converted.node.get()))
            log.push_back(edit(std::make_shared<AttachmentNodeAddedEvent>(id, attachment->attachmentId(), target == BlockType::image, node)));
        else if (newSublist)
            log.push_back(edit(std::make_shared<SublistNodeAddedEvent>(id, newSublist->sublistId(), node)));
        else if (dynamic_cast<const TaskItemNode*>(converted.node.get()) && !oldTask)
            log.push_back(edit(std::make_shared<NodeConvertedToTaskEvent>(id)));
        log.push_back(edit(std::make_shared<NodeChangeEvent>(id)));
    }
    executor.logChanges(enhanceWithOrigin(std::move(log), kConvertNodeCommandOrigin));
}

}  // namespace quillane

namespace quillane {

QString ConvertNodeRequest::describe() const {
    // "null" stands for no override, which differs from an override that clears the selection.
    QString override = QStringLiteral("null");
    if (selectionOverride) {
        if (const auto* change = std::get_if<ChangeSelectionOverride>(&*selectionOverride))
            override = QStringLiteral("ChangeSelectionOverride(%1)").arg(change->selection.describe());
        else
            override = QStringLiteral("ClearSelectionOverride()");
    }
    return QStringLiteral("ConvertNodeRequest{nodeId: %1, blockType: %2, selectionOverride: %3, origin: %4}")
        .arg(nodeId, toString(blockType), override, origin);
}

EditRequestHandler convertNodeRequestHandler(ConvertNodeIntegrations integrations, std::function<bool()> blockNodeConversion) {
    // The callbacks are copied into each command and asked when it executes, not when the request
    // is handled.
    return handlerFor<ConvertNodeRequest>([integrations, blockNodeConversion](Editor&, const ConvertNodeRequest& request) {
        return std::make_shared<ConvertNodeCommand>(request, integrations, blockNodeConversion);
    });
}

}  // namespace quillane
