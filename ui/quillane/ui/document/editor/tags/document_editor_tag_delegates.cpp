/*
 * Carries out the choice made for a tag being typed: assigning a user, adding a label, or
 * converting the line. submitComposingTag is the entry point; it finds the delegate for the tag's
 * rule, lets it act while the tag text is still in the line, and then asks the editor to remove
 * that text. Block type conversion may wait for a confirmation, so it continues as a detached
 * coroutine after submit has returned.
 */
#include "ui/quillane/ui/document/editor/tags/document_editor_tag_delegates.h"

#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_request.h"
#include "ui/quillane/ui/document/editor/tags/tag_search.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

namespace quillane {

using namespace kit::editor;

// Replaces the whole set, so users missing from the new list are dropped; of two entries with one
// id the later wins.
void DocumentEditorUserTagsDelegate::setUsers(const std::vector<User>& users) {
    users_.clear();
    for (const auto& user : users) users_.insert(user.id, user);
}

std::vector<User> DocumentEditorUserTagsDelegate::search(const QString& token) const { return searchTagUsers(users_, accountId_, token); }

void DocumentEditorUserTagsDelegate::submit(Editor&, const TagWithRule&, const TextNode& node, const std::optional<QString>& value) {
    const auto* task = dynamic_cast<const TaskItemNode*>(&node);
    if (!task) return;
    // Needs both a match for the value and a callback; otherwise the choice has no effect.
    if (const auto user = userForTagValue(users_, value); user && assign_) assign_(task->taskId(), *user);
}

QStringList DocumentEditorLabelTagsDelegate::search(const QString& token) const { return searchTagLabels(labels_, token); }

void DocumentEditorLabelTagsDelegate::submit(Editor&, const TagWithRule& tag, const TextNode& node, const std::optional<QString>& value) {
    const auto* task = dynamic_cast<const TaskItemNode*>(&node);
    if (!task || !addLabel_) return;
    // The typed token stands in only when no value was given. A value that is present but empty is
    // not replaced by the token, and no label is added.
    const QString label = value.value_or(tag.tag.tag.token);
    if (!label.isEmpty()) addLabel_(task->taskId(), label);
}

void DocumentEditorBlockTypeTagsDelegate::submit(Editor& editor, const TagWithRule&, const TextNode& node,
                                                 const std::optional<QString>& value) {
    if (!value) return;
    // Fetches the node again as a shared pointer, which the coroutine can hold on to after submit
    // returns; the reference passed in gives no such ownership.
    const NodePtr current = editor.document().nodeById(node.id());
    kit::startDetached(didSubmitTag(QPointer<Editor>(&editor), current, *value));
}

// Parameters are taken by value so that they live in the coroutine frame across the co_await.
QCoro::Task<> DocumentEditorBlockTypeTagsDelegate::didSubmitTag(QPointer<Editor> editor, NodePtr node, QString value) {
    const auto type = blockTypeForTagValue(itemsBuilder_, value);
    if (!type || !node) co_return;
    // Talk converts nothing, so it asks for no confirmation and ends here.
    if (*type == BlockType::talk) {
        if (!onTalkSelected_)
            throw kit::StateError(QStringLiteral("'onTalkSelected' should not be null, please call registerOnTalkSelectedCallback()"));
        onTalkSelected_(node->id());
        co_return;
    }
    // The id and the callback are copied to locals, and no member is read after the co_await, so
    // resuming does not depend on the delegate still existing.
    const QString nodeId = node->id();
    const auto confirm = confirm_;
    std::optional<bool> answer = true;
    if (confirm) answer = co_await confirm(node);
    // Only an explicit false stops the conversion; an empty optional does not compare equal to
    // false.
    if (answer == false) co_return;
    EditRequestPtr request =
        std::make_shared<ConvertNodeRequest>(nodeId, *type, std::nullopt, QStringLiteral("block type selection menu"));
    // The editor may have been destroyed during the wait, hence the guarded pointer.
    executeIfAlive(editor, EditRequests{request});
}

void submitComposingTag(Editor& editor, const DocumentEditorTagsPlugin& plugin, const std::optional<QString>& value) {
    // A copy, not a reference: the plugin's own tag can change while the delegate acts and the
    // request runs.
    const auto tag = plugin.composingTag();
    if (!tag) return;
    const auto node = std::dynamic_pointer_cast<const TextNode>(editor.document().nodeById(tag->tag.nodeId));
    if (node)
        if (auto submitter = std::dynamic_pointer_cast<DocumentEditorTagSubmitter>(plugin.delegateForRule(tag->rule)))
            submitter->submit(editor, *tag, *node, value);
    // Runs even when the line is not a text node or the rule has no submitter, so the typed tag
    // goes in every case that gets this far.
    EditRequestPtr removeText = std::make_shared<SubmitComposingZynActionTagRequest>(tag->rule);
    editor.execute(EditRequests{removeText});
}

}  // namespace quillane
