#pragma once

#include "kit/editor/model/document_node.h"
#include "kit/editor/model/edit_pipeline.h"

namespace kit::editor {

// Requests that delete content. Each runs as RequestCommand<Request>.

// Deletes a range across nodes: the start node's tail, every node reached, and the end node's
// rest joins the start node (after a block the end node loses its head instead). The
// selection is left to the caller.
struct DeleteContentRequest : EditRequest {
    explicit DeleteContentRequest(DocumentRange documentRange) : documentRange(std::move(documentRange)) {}
    QString describe() const override;
    DocumentRange documentRange;
};

// Deletes the expanded selection and puts the caret at its start with `affinity`.
struct DeleteSelectionRequest : EditRequest {
    explicit DeleteSelectionRequest(TextAffinity affinity = TextAffinity::downstream) : affinity(affinity) {}
    QString describe() const override { return QStringLiteral("DeleteSelectionRequest"); }
    TextAffinity affinity;
};

// Backspace and Delete inside a text node: one user-perceived character (an expanded selection
// goes whole).
struct DeleteUpstreamCharacterRequest : EditRequest {
    QString describe() const override { return QStringLiteral("DeleteUpstreamCharacterRequest"); }
};

struct DeleteDownstreamCharacterRequest : EditRequest {
    QString describe() const override { return QStringLiteral("DeleteDownstreamCharacterRequest"); }
};

// Backspace at the start of `node`: a list item becomes a paragraph; a text node after a text
// node joins it; after a block the caret goes onto the block's end (an empty paragraph goes).
struct DeleteUpstreamAtBeginningOfNodeRequest : EditRequest {
    explicit DeleteUpstreamAtBeginningOfNodeRequest(NodePtr node) : node(std::move(node)) {}
    QString describe() const override;
    NodePtr node;
};

void run(const DeleteContentRequest& request, EditContext& context, CommandExecutor& executor);
void run(const DeleteSelectionRequest& request, EditContext& context, CommandExecutor& executor);
void run(const DeleteUpstreamCharacterRequest& request, EditContext& context, CommandExecutor& executor);
void run(const DeleteDownstreamCharacterRequest& request, EditContext& context, CommandExecutor& executor);
void run(const DeleteUpstreamAtBeginningOfNodeRequest& request, EditContext& context, CommandExecutor& executor);

using DeleteContentCommand = RequestCommand<DeleteContentRequest>;
using DeleteSelectionCommand = RequestCommand<DeleteSelectionRequest>;
using DeleteUpstreamCharacterCommand = RequestCommand<DeleteUpstreamCharacterRequest>;
using DeleteDownstreamCharacterCommand = RequestCommand<DeleteDownstreamCharacterRequest>;
using DeleteUpstreamAtBeginningOfNodeCommand = RequestCommand<DeleteUpstreamAtBeginningOfNodeRequest>;

}  // namespace kit::editor
