/*
 * Holds the data for edits of whole nodes: a request names its target by id or index and its work
 * is done by the run() overload taking its type. A node to be added travels in the request ready
 * built. Ids are looked up when run() executes, not when the request is made, so a request can
 * name a node that an earlier one is going to add. What an unknown id does depends on the request:
 * some throw StateError, others do nothing.
 */
#pragma once

#include "kit/editor/model/document_node.h"
#include "kit/editor/model/edit_pipeline.h"
#include "kit/editor/model/node_metadata.h"

#include <optional>

namespace kit::editor {

// Requests that add, move, remove, replace or retype whole nodes. Each runs as the command
// RequestCommand<Request> (aliased below as the request's stem + "Command").

struct InsertNodeAtIndexRequest : EditRequest {
    InsertNodeAtIndexRequest(int index, NodePtr node) : index(index), node(std::move(node)) {}
    QString describe() const override;
    // The place the node is to have once inserted, counted from 0.
    int index;
    // describe() writes "none" for a null pointer.
    NodePtr node;
};

// Puts the new node one index below the existing one. An unknown existingNodeId throws StateError
// before anything is inserted.
struct InsertNodeAfterNodeRequest : EditRequest {
    InsertNodeAfterNodeRequest(QString existingNodeId, NodePtr newNode) : existingNodeId(std::move(existingNodeId)), newNode(std::move(newNode)) {}
    QString describe() const override;
    QString existingNodeId;
    NodePtr newNode;
};

// The new node takes the existing node's index and pushes that node down by one. An unknown
// existingNodeId throws StateError.
struct InsertNodeBeforeNodeRequest : EditRequest {
    InsertNodeBeforeNodeRequest(QString existingNodeId, NodePtr newNode) : existingNodeId(std::move(existingNodeId)), newNode(std::move(newNode)) {}
    QString describe() const override;
    QString existingNodeId;
    NodePtr newNode;
};

// An unknown id throws StateError; a node already at newIndex is left alone and nothing is logged.
struct MoveNodeRequest : EditRequest {
    MoveNodeRequest(QString nodeId, int newIndex) : nodeId(std::move(nodeId)), newIndex(newIndex) {}
    QString describe() const override;
    QString nodeId;
    // Handed to the document's moveNode and logged in NodeMovedEvent as the destination.
    int newIndex;
};

// Its run() does not look the id up itself, unlike those for inserting beside a node and moving;
// removeNode decides what an unknown id means.
struct DeleteNodeRequest : EditRequest {
    explicit DeleteNodeRequest(QString nodeId) : nodeId(std::move(nodeId)) {}
    QString describe() const override;
    QString nodeId;
};

// Appends the second text node's text to the first and removes the second.
struct CombineParagraphsRequest : EditRequest {
    CombineParagraphsRequest(QString firstNodeId, QString secondNodeId) : firstNodeId(std::move(firstNodeId)), secondNodeId(std::move(secondNodeId)) {}
    QString describe() const override;
    // The node that stays, with its own id and metadata. If it or the second is missing or has no
    // text, nothing happens.
    QString firstNodeId;
    QString secondNodeId;
};

// Puts `newNode` where `existingNodeId` stands. With the same id: a node change (with the text
// deletion and insertion when the text differs); with another id: a removal and an insertion.
struct ReplaceNodeRequest : EditRequest {
    ReplaceNodeRequest(QString existingNodeId, NodePtr newNode) : existingNodeId(std::move(existingNodeId)), newNode(std::move(newNode)) {}
    QString describe() const override;
    QString existingNodeId;
    // Must not be null, because run() reads its id to choose between the two ways of replacing.
    NodePtr newNode;
};

// Turns a node of whatever kind into an empty paragraph with the same id and default metadata,
// then places the caret at its start. An unknown id does nothing. The caret is placed even if the
// node was already such a paragraph.
struct ReplaceNodeWithEmptyParagraphWithCaretRequest : EditRequest {
    explicit ReplaceNodeWithEmptyParagraphWithCaretRequest(QString nodeId) : nodeId(std::move(nodeId)) {}
    QString describe() const override;
    QString nodeId;
};

// Raises the indent by one, from 0 to 1 for instance. Nodes that are not list items, and unknown
// ids, are ignored.
struct IndentListItemRequest : EditRequest {
    explicit IndentListItemRequest(QString nodeId) : nodeId(std::move(nodeId)) {}
    QString describe() const override;
    QString nodeId;
};

// At indent 0 the item becomes a paragraph.
struct UnindentListItemRequest : EditRequest {
    explicit UnindentListItemRequest(QString nodeId) : nodeId(std::move(nodeId)) {}
    QString describe() const override;
    // An id that does not belong to a list item is ignored.
    QString nodeId;
};

// Makes a text node a paragraph; the metadata is `newMetadata`, else the node's own with
// "blockType" "paragraph".
struct ConvertTextNodeToParagraphRequest : EditRequest {
    explicit ConvertTextNodeToParagraphRequest(QString nodeId, std::optional<NodeMetadata> newMetadata = {})
        : nodeId(std::move(nodeId)), newMetadata(std::move(newMetadata)) {}
    QString describe() const override;
    QString nodeId;
    // No value and an empty NodeMetadata differ: no value keeps the node's own entries, while an
    // empty one replaces them all and leaves no block type.
    std::optional<NodeMetadata> newMetadata;
};

// The overload is chosen by the request type, so one request can run another directly with the
// same context and executor. Enter does this to unindent an empty list item or to convert an empty
// task.
void run(const InsertNodeAtIndexRequest& request, EditContext& context, CommandExecutor& executor);
void run(const InsertNodeAfterNodeRequest& request, EditContext& context, CommandExecutor& executor);
void run(const InsertNodeBeforeNodeRequest& request, EditContext& context, CommandExecutor& executor);
void run(const MoveNodeRequest& request, EditContext& context, CommandExecutor& executor);
void run(const DeleteNodeRequest& request, EditContext& context, CommandExecutor& executor);
void run(const CombineParagraphsRequest& request, EditContext& context, CommandExecutor& executor);
// Throws StateError for an unknown id, whereas the overload below checks first and returns.
void run(const ReplaceNodeRequest& request, EditContext& context, CommandExecutor& executor);
void run(const ReplaceNodeWithEmptyParagraphWithCaretRequest& request, EditContext& context, CommandExecutor& executor);
void run(const IndentListItemRequest& request, EditContext& context, CommandExecutor& executor);
void run(const UnindentListItemRequest& request, EditContext& context, CommandExecutor& executor);
void run(const ConvertTextNodeToParagraphRequest& request, EditContext& context, CommandExecutor& executor);

using InsertNodeAtIndexCommand = RequestCommand<InsertNodeAtIndexRequest>;
using InsertNodeAfterNodeCommand = RequestCommand<InsertNodeAfterNodeRequest>;
using InsertNodeBeforeNodeCommand = RequestCommand<InsertNodeBeforeNodeRequest>;
using MoveNodeCommand = RequestCommand<MoveNodeRequest>;
using DeleteNodeCommand = RequestCommand<DeleteNodeRequest>;
using CombineParagraphsCommand = RequestCommand<CombineParagraphsRequest>;
using ReplaceNodeCommand = RequestCommand<ReplaceNodeRequest>;
using ReplaceNodeWithEmptyParagraphWithCaretCommand = RequestCommand<ReplaceNodeWithEmptyParagraphWithCaretRequest>;
using IndentListItemCommand = RequestCommand<IndentListItemRequest>;
using UnindentListItemCommand = RequestCommand<UnindentListItemRequest>;
using ConvertTextNodeToParagraphCommand = RequestCommand<ConvertTextNodeToParagraphRequest>;

}  // namespace kit::editor
