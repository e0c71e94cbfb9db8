/*
 * Takes a line out of the document, or swaps in an empty paragraph when it is the last one, then
 * logs the matching events under one origin.
 */
#include "ui/quillane/ui/document/editor/integrations/embed_line_removal.h"

#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/edit_event.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_command.h"

namespace quillane {

using namespace kit::editor;

void removeEmbedLine(EditContext& context, CommandExecutor& executor, const NodePtr& line, DocumentChangePtr converted,
                     const QString& origin) {
    MutableDocument& document = context.document();
    EditEvents events;
    // Deleting the last line would leave a document with no node to hold a caret.
    if (document.nodeCount() == 1) {
        document.replaceNode(line->id(), std::make_shared<ParagraphNode>(line->id(), AttributedText()));
        // `converted` is used in this branch alone; reactions see it in place of a removal event.
        events.push_back(documentEdit(std::move(converted)));
        // The node change carries the new kind of line into the body.
        events.push_back(documentEdit(std::make_shared<NodeChangeEvent>(line->id())));
    } else {
        document.deleteNode(line->id());
        events.push_back(documentEdit(std::make_shared<NodeRemovedEvent>(line->id(), line)));
    }
    // Logged after the document has changed, so the events describe its new state.
    executor.logChanges(enhanceWithOrigin(std::move(events), origin));
}

}  // namespace quillane
