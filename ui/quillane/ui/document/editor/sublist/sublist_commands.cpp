/*
 * Removes sublist lines on request and keeps the lists behind them in step with the document. The
 * command only edits the document; creating and deleting lists happens in two reactions that read
 * the resulting change events and call the functions they were given. Removing a line through the
 * command thus reaches list deletion by way of the events it causes, not by a direct call.
 */
#include "ui/quillane/ui/document/editor/sublist/sublist_commands.h"

#include "kit/editor/model/document_change.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/edit_event.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/editor/commands/editor_events.h"
#include "ui/quillane/ui/document/editor/commands/open_slash_command.h"
#include "ui/quillane/ui/document/editor/conversion/conversion_events.h"
#include "ui/quillane/ui/document/editor/integrations/embed_line_removal.h"
#include "ui/quillane/ui/document/editor/sublist/sublist_node.h"

#include <typeinfo>

namespace quillane {

using namespace kit::editor;

namespace {

class RemoveSublistCommand final : public EditCommand {
public:
    explicit RemoveSublistCommand(RemoveSublistRequest request) : request_(std::move(request)) {}
    void execute(EditContext& context, CommandExecutor& executor) const override {
        // The cast gives null both for an id that is no longer in the document and for a node of
        // another type; either way the command changes nothing.
        const auto node = std::dynamic_pointer_cast<const SublistNode>(context.document().nodeById(request_.nodeId));
        if (!node) return;
        // The conversion event carries the sublist id itself, because once the line has been
        // replaced the id can't be read from the document any more.
        removeEmbedLine(context, executor, node, std::make_shared<SublistConvertedToNodeEvent>(node->id(), node->sublistId()),
                        QStringLiteral("RemoveSublistCommand"));
    }

private:
    RemoveSublistRequest request_;
};

// No title (nullopt) means that the replaced line held no text node; a text line that is empty
// still yields a title, if an empty one.
std::optional<QString> titleFrom(const NodePtr& oldNode) {
    const auto* text = dynamic_cast<const TextNode*>(oldNode.get());
    if (!text) return std::nullopt;
    return withoutOpenSlashCommand(text->text());
}

}  // namespace

EditRequestHandler removeSublistRequestHandler() {
    return handlerFor<RemoveSublistRequest>([](Editor&, const RemoveSublistRequest& r) { return std::make_shared<RemoveSublistCommand>(r); });
}

void CreateSublistReaction::react(EditContext&, RequestDispatcher&, const EditEvents& changes) {
    // An empty function turns the reaction off.
    if (!create_) return;
    for (const auto& event : changes) {
        const auto* edit = dynamic_cast<const DocumentEdit*>(event.get());
        // Exact type match: a class derived from SublistNodeAddedEvent would be skipped. The match
        // is also what makes the static_cast below valid.
        if (!edit || typeid(*edit->change()) != typeid(SublistNodeAddedEvent)) continue;
        const auto& added = static_cast<const SublistNodeAddedEvent&>(*edit->change());
        create_(added.sublistId(), titleFrom(added.oldNode()));
    }
}

void MaybeDeleteSublistsReaction::react(EditContext&, RequestDispatcher&, const EditEvents& changes) {
    if (!delete_) return;
    for (const auto& event : changes) {
        const auto* edit = dynamic_cast<const DocumentEdit*>(event.get());
        if (!edit) continue;
        const DocumentChange* change = edit->change().get();
        // Has to be tested before NodeRemovedEvent, so that a change matching both types leaves
        // the list alone.
        if (dynamic_cast<const NodeRemovedWithoutSideEffectsEvent*>(change)) continue;
        if (const auto* removed = dynamic_cast<const NodeRemovedEvent*>(change)) {
            // Reads the node from the event, since the document no longer holds it. Removed nodes
            // of other types are ignored.
            if (const auto* sublist = dynamic_cast<const SublistNode*>(removed->removedNode().get()))
                delete_(sublist->sublistId(), kSublistRemovedOrigin);
        } else if (const auto* converted = dynamic_cast<const SublistConvertedToNodeEvent*>(change)) {
            delete_(converted->sublistId(), kSublistConvertedOrigin);
        }
    }
}

QString RemoveSublistRequest::describe() const { return QStringLiteral("RemoveSublistRequest{nodeId: %1}").arg(nodeId); }

}  // namespace quillane
