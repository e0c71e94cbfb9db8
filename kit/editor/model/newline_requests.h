#pragma once

#include "kit/editor/model/attribution_set.h"
#include "kit/editor/model/edit_pipeline.h"

namespace kit::editor {

// Enter at the caret. In a list item it splits the item (an empty item is unindented, at
// indent 0 it becomes a paragraph); in a "code" paragraph it types "\n"; in a task it splits
// the task (an empty task becomes a paragraph); in any other text node it splits off a
// paragraph `newNodeId` with the caret at its start. An expanded selection is deleted first.
struct InsertNewlineAtCaretRequest : EditRequest {
    explicit InsertNewlineAtCaretRequest(QString newNodeId) : newNodeId(std::move(newNodeId)) {}
    QString describe() const override { return QStringLiteral("InsertNewlineAtCaretRequest(%1)").arg(newNodeId); }
    QString newNodeId;
};

// Splits a text node at `splitOffset`: the tail moves into a new node `newNodeId` right after
// it, and the caret goes to the new node's start. A list item or task gives one like it; any
// other text node gives a paragraph that takes the metadata only from a paragraph (when
// `replicateMetadata`; a header split at its end gives "paragraph"). The typing style becomes
// the members of `attributionsToExtend` that the character before the split carries.
struct SplitParagraphRequest : EditRequest {
    SplitParagraphRequest(QString nodeId, int splitOffset, QString newNodeId, bool replicateMetadata = true,
                          AttributionSet attributionsToExtend = {})
        : nodeId(std::move(nodeId)), splitOffset(splitOffset), newNodeId(std::move(newNodeId)),
          replicateMetadata(replicateMetadata), attributionsToExtend(std::move(attributionsToExtend)) {}
    QString describe() const override;
    QString nodeId;
    int splitOffset;
    QString newNodeId;
    bool replicateMetadata;
    AttributionSet attributionsToExtend;
};

void run(const InsertNewlineAtCaretRequest& request, EditContext& context, CommandExecutor& executor);
void run(const SplitParagraphRequest& request, EditContext& context, CommandExecutor& executor);

using InsertNewlineAtCaretCommand = RequestCommand<InsertNewlineAtCaretRequest>;
using SplitParagraphCommand = RequestCommand<SplitParagraphRequest>;

}  // namespace kit::editor
