/*
 * Tracks the tag being typed around the caret and marks it in the text with attributions. One
 * reaction for each rule looks at the caret's line after edits and selection changes, queues the
 * attribution changes, and publishes the tag found to a state shared with the plugin. Two requests
 * end a tag: submitting deletes its text, and cancelling keeps the text but marks the trigger so
 * that it does not start a tag again. Inserted lines get their triggers cancelled too, so that
 * only typed ones compose.
 */
#include "ui/quillane/ui/document/editor/tags/document_editor_tags_plugin.h"

#include "kit/editor/model/command_helpers.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/editable.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/model/text_requests.h"
#include "ui/quillane/ui/document/editor/tags/tag_composing_attribution.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"

#include <QStringView>

#include <algorithm>

namespace quillane {

using namespace kit::editor;

// The three rules mirror one another: each lists newline and the triggers of the other two next to
// its own trigger. A further trigger would have to be added to all of them to keep this up.
const TagRule& tagRuleAt() {
    static const TagRule rule{QStringLiteral("@"), {QChar('\n'), QChar('/'), QChar('#')}};
    return rule;
}
const TagRule& tagRuleHash() {
    static const TagRule rule{QStringLiteral("#"), {QChar('\n'), QChar('/'), QChar('@')}};
    return rule;
}
const TagRule& tagRuleSlash() {
    static const TagRule rule{QStringLiteral("/"), {QChar('\n'), QChar('#'), QChar('@')}};
    return rule;
}

QString SubmitComposingZynActionTagRequest::describe() const {
    return QStringLiteral("SubmitComposingZynActionTagRequest(%1)").arg(rule.trigger);
}
QString CancelComposingZynActionTagRequest::describe() const {
    return QStringLiteral("CancelComposingZynActionTagRequest(%1)").arg(rule.trigger);
}

namespace {

// The text node holding the selection's base, with the selection.
std::pair<std::shared_ptr<const TextNode>, std::optional<DocumentSelection>> currentTextNode(EditContext& context) {
    const auto& selection = context.composer().selection();
    // The selection is returned even without a node, so that callers can tell "no selection" from
    // "selection not in text".
    if (!selection || !selection->base.textOffset()) return {nullptr, selection};
    return {std::dynamic_pointer_cast<const TextNode>(context.document().nodeById(selection->base.nodeId)), selection};
}

// Adds and removes attributions, either as requests to the editor or as commands of the
// current transaction.
struct AttributionChanges {
    // Decides how a change takes effect: the reaction appends it to a list, while the cancel
    // command runs it at once. This lets reconcile serve both.
    std::function<void(EditRequestPtr)> apply;
    void add(const QString& nodeId, AttributionPtr attribution, int start, int end) {
        apply(std::make_shared<AddTextAttributionsRequest>(DocumentRange{textPosition(nodeId, start), textPosition(nodeId, end)},
                                                           AttributionSet{std::move(attribution)}));
    }
    void remove(const QString& nodeId, AttributionPtr attribution, int start, int end) {
        apply(std::make_shared<RemoveTextAttributionsRequest>(DocumentRange{textPosition(nodeId, start), textPosition(nodeId, end)},
                                                              AttributionSet{std::move(attribution)}));
    }
};

// Only the tag being composed keeps the composing mark; the trigger of a tag left behind is
// cancelled for good.
void reconcile(AttributionChanges& changes, const TextNode& node, const TagRule& rule, const std::optional<IndexedDocumentTag>& tag) {
    const auto composing = std::make_shared<TagComposingAttribution>(rule);
    const QString text = node.text().text();
    for (const auto& span : node.text().spans()) {
        // Marks belonging to other rules are left untouched.
        if (!span.attribution->equals(*composing)) continue;
        // Span ends are inclusive and range ends exclusive, hence the + 1. For "buy @bob" the span
        // 4 to 7 becomes the range 4 to 8.
        changes.remove(node.id(), composing, span.start, span.end + 1);
        // Cancels each trigger that starts inside the span, not the whole span: in "buy @bob" only
        // 4 to 5 gets the cancelled mark.
        for (int at = text.indexOf(rule.trigger, span.start); at >= 0 && at <= span.end; at = text.indexOf(rule.trigger, at + rule.trigger.size()))
            changes.add(node.id(), named(kTagCancelledAttributionId), at, at + int(rule.trigger.size()));
    }
    // Must follow the loop, which strips the composing mark from the current tag as well and
    // cancels its trigger. These two changes put the mark back and lift the cancellation over the
    // tag's range.
    if (tag) {
        changes.add(node.id(), composing, tag->startOffset, tag->endOffset());
        changes.remove(node.id(), named(kTagCancelledAttributionId), tag->startOffset, tag->endOffset());
    }
}

// The "tag-cancelled" marks over every trigger of `rules` in the text of the inserted lines
// `nodeIds` still in `document`: each line's text read once for all the rules, each rule's
// occurrences not overlapping, left to right.
EditRequests cancelledTriggerMarks(const kit::editor::Document& document, const std::vector<QString>& nodeIds, const std::vector<TagRule>& rules) {
    EditRequests marks;
    const auto cancelled = named(kTagCancelledAttributionId);
    // The first character of each trigger, used below to pass over lines and positions that can't
    // match.
    QString firsts;
    for (const auto& rule : rules)
        if (!rule.trigger.isEmpty()) firsts += rule.trigger.front();
    // For each rule, the offset from which its next match may start; this is what keeps matches
    // from overlapping.
    std::vector<qsizetype> nextAt(rules.size());
    for (const auto& id : nodeIds) {
        const auto* node = dynamic_cast<const TextNode*>(document.nodeById(id).get());
        if (!node) continue;
        const QString& text = node->text().text();
        // Most lines hold no trigger: a search for each first character says so fastest.
        if (std::none_of(firsts.begin(), firsts.end(), [&text](QChar first) { return text.contains(first); })) continue;
        std::fill(nextAt.begin(), nextAt.end(), 0);
        for (qsizetype at = 0; at < text.size(); ++at) {
            if (!firsts.contains(text[at])) continue;
            for (std::size_t r = 0; r < rules.size(); ++r) {
                const QString& trigger = rules[r].trigger;
                // An empty trigger would match at every position, so it is skipped. With a trigger
                // "//" and the text "///", the match at 0 sets nextAt to 2; offset 1 is then too
                // early, and at 2 only one character is left, so there is a single mark.
                if (trigger.isEmpty() || at < nextAt[r] || !QStringView(text).sliced(at).startsWith(trigger)) continue;
                nextAt[r] = at + trigger.size();
                marks.push_back(std::make_shared<AddTextAttributionsRequest>(
                    DocumentRange{textPosition(id, int(at)), textPosition(id, int(nextAt[r]))}, AttributionSet{cancelled}));
            }
        }
    }
    return marks;
}

// Handles the two request types that AttributionChanges produces and silently ignores others.
void runNow(EditContext& context, CommandExecutor& executor, const EditRequestPtr& request) {
    if (const auto* add = dynamic_cast<const AddTextAttributionsRequest*>(request.get())) run(*add, context, executor);
    else if (const auto* remove = dynamic_cast<const RemoveTextAttributionsRequest*>(request.get())) run(*remove, context, executor);
}

// Deletes the text of this rule's composing spans in the line that holds the selection's base. It
// finds them by their attribution, not by the published tag.
class SubmitCommand final : public EditCommand {
public:
    explicit SubmitCommand(TagRule rule) : rule_(std::move(rule)) {}
    void execute(EditContext& context, CommandExecutor& executor) const override {
        const auto [node, selection] = currentTextNode(context);
        if (!node) return;
        const TagComposingAttribution composing(rule_);
        // From the last span back, so that earlier offsets stay valid.
        std::vector<AttributionSpan> spans;
        // Collected before the first deletion, as deleting changes the text that the spans
        // describe.
        for (const auto& span : node->text().spans())
            if (span.attribution->equals(composing)) spans.push_back(span);
        std::sort(spans.begin(), spans.end(), [](const auto& a, const auto& b) { return a.start > b.start; });
        for (const auto& span : spans) {
            deleteTextFrom(context, executor, node->id(), span.start, span.end + 1);
            // Puts the caret where the deleted text began: "buy @bob" becomes "buy " with the
            // caret at 4. Since spans are handled from the back, the caret ends up at the leftmost
            // one.
            changeSelection(context, executor, DocumentSelection::collapsed(textPosition(node->id(), span.start)),
                            SelectionChangeType::deleteContent, SelectionReason::userInteraction);
        }
    }

private:
    TagRule rule_;
};

class CancelCommand final : public EditCommand {
public:
    explicit CancelCommand(TagRule rule) : rule_(std::move(rule)) {}
    void execute(EditContext& context, CommandExecutor& executor) const override {
        const auto [node, selection] = currentTextNode(context);
        if (!node) return;
        AttributionChanges changes{[&](EditRequestPtr request) { runNow(context, executor, request); }};
        // Passing no tag makes reconcile drop all composing marks of the rule and cancel their
        // triggers, while the text stays. The published tag is not touched here; the reaction
        // clears it the next time it looks at the line and finds no tag.
        reconcile(changes, *node, rule_, std::nullopt);
    }

private:
    TagRule rule_;
};

}  // namespace

// State held jointly by the plugin and its reactions. There is one tag for all rules, so
// publishing a tag for one rule replaces that of another.
struct DocumentEditorTagsPlugin::Shared {
    std::optional<TagWithRule> composingTag;
    kit::editor::ListenerList<> listeners;

    void publish(std::optional<TagWithRule> tag) {
        // An unchanged tag wakes no listeners.
        if (composingTag == tag) return;
        // Stored before the listeners are notified, so they read the new value.
        composingTag = std::move(tag);
        listeners.notify();
    }
    void clearIfRule(const TagRule& rule) {
        // The check on the rule matters because each reaction runs on its own: the "@" reaction,
        // finding nothing, must not wipe a "/" tag just published.
        if (composingTag && composingTag->rule == rule) publish(std::nullopt);
    }
};

class DocumentEditorTagsPlugin::ComposingReaction final : public EditReaction {
public:
    // `marksTriggersOf`: the rules whose triggers in inserted lines this reaction cancels (one
    // reaction does it for all of them, so that each inserted line is read once).
    ComposingReaction(std::shared_ptr<Shared> shared, TagRule rule, std::shared_ptr<DocumentEditorTagsPluginDelegate> delegate,
                      std::vector<TagRule> marksTriggersOf)
        : shared_(std::move(shared)), rule_(std::move(rule)), delegate_(std::move(delegate)), marksTriggersOf_(std::move(marksTriggersOf)) {}

    void react(EditContext& context, RequestDispatcher& dispatcher, const EditEvents& changes) override {
        std::vector<QString> insertedNodes;
        bool relevant = false;
        const bool marksTriggers = !marksTriggersOf_.empty();
        for (const auto& event : changes) {
            if (const auto* edit = dynamic_cast<const DocumentEdit*>(event.get())) {
                relevant = true;
                // Only ids are kept, since the lines are read later, after the reactions have run.
                if (marksTriggers && dynamic_cast<const NodeInsertedEvent*>(edit->change().get())) insertedNodes.push_back(edit->change()->nodeId());
            } else if (const auto* selection = dynamic_cast<const SelectionChangeEvent*>(event.get());
                       selection && selection->oldSelection()) {
                // A selection change counts only if there was a selection before it; placing the
                // first caret starts no tag by itself.
                relevant = true;
            }
        }
        if (!relevant) return;
        // The attribution changes go to the editor as one execution, after the checks below.
        EditRequests pending;
        AttributionChanges changesByRequest{[&pending](EditRequestPtr request) { pending.push_back(std::move(request)); }};

        if (!insertedNodes.empty()) {
            // Running work after the reactions needs the editor itself; with another kind of
            // dispatcher the inserted lines are not marked.
            if (auto* editor = dynamic_cast<Editor*>(&dispatcher)) {
                QPointer<Editor> guard(editor);
                editor->runAfterReactions([guard, insertedNodes = std::move(insertedNodes), rules = marksTriggersOf_] {
                    // The work is deferred, so the editor may be gone by the time it runs.
                    if (!guard) return;
                    // Every trigger of the inserted lines is marked in one execution: a list of
                    // thousands of lines with tags in them is one transaction, not one a trigger
                    // or a rule.
                    const EditRequests cancels = cancelledTriggerMarks(guard->document(), insertedNodes, rules);
                    if (!cancels.empty()) guard->execute(cancels);
                });
            }
        }
        compose(context, changesByRequest);
        // Executed only after compose has finished reading the node and its spans, and skipped
        // when there is nothing to change.
        if (!pending.empty()) dispatcher.execute(pending);
    }

private:
    void compose(EditContext& context, AttributionChanges& changesByRequest) {
        const auto [node, selection] = currentTextNode(context);
        if (!selection) {
            // Without a selection no tag can be composed, so the line worked on last is cleaned
            // up.
            if (rememberedNodeId_) leaveRememberedNode(context, changesByRequest);
            return;
        }
        // When the selection's base moves to another line, this pass only cleans up the old one
        // and returns. The new line is looked at the next time the reaction runs, as the
        // remembered id is empty by then.
        if (rememberedNodeId_ && selection->base.nodeId != *rememberedNodeId_) {
            leaveRememberedNode(context, changesByRequest);
            return;
        }
        if (!node) return;
        if (!delegate_) return;
        // For delegates limited to tasks, text lines of other kinds are left alone, and no tag is
        // published for them.
        if (delegate_->composesOnlyInTaskItems() && !dynamic_cast<const TaskItemNode*>(node.get())) return;
        const int caret = selection->extent.textOffset().value_or(0);
        // The filter rejects tokens whose trigger was cancelled, which is how a cancelled or
        // inserted tag stays inactive when the caret returns to it.
        const auto found = findTagAroundPosition(caret, isUncancelledTagToken, node->id(), rule_, node->text());
        const std::optional<IndexedDocumentTag> tag = found ? std::optional(found->indexedTag) : std::nullopt;
        reconcile(changesByRequest, *node, rule_, tag);
        // Listeners are told here, before the queued attribution changes reach the editor.
        if (tag) shared_->publish(TagWithRule{rule_, *tag});
        else shared_->clearIfRule(rule_);
        // Remembered even when no tag was found, so that a later move away from this line is
        // noticed.
        rememberedNodeId_ = node->id();
    }

    void leaveRememberedNode(EditContext& context, AttributionChanges& changes) {
        // The line may have been deleted or turned into something without text; then there are no
        // marks to clean, but the published tag still has to go.
        if (const auto node = std::dynamic_pointer_cast<const TextNode>(context.document().nodeById(*rememberedNodeId_)))
            reconcile(changes, *node, rule_, std::nullopt);
        shared_->clearIfRule(rule_);
        rememberedNodeId_.reset();
    }

    std::shared_ptr<Shared> shared_;
    TagRule rule_;
    std::shared_ptr<DocumentEditorTagsPluginDelegate> delegate_;
    std::vector<TagRule> marksTriggersOf_;
    // The line this reaction examined last, or none before the first one and after leaving a line.
    std::optional<QString> rememberedNodeId_;
};

DocumentEditorTagsPlugin::DocumentEditorTagsPlugin(Delegates delegates)
    : shared_(std::make_shared<Shared>()), delegates_(std::move(delegates)) {
    handlers_.push_back(handlerFor<SubmitComposingZynActionTagRequest>(
        [](Editor&, const SubmitComposingZynActionTagRequest& request) { return std::make_shared<SubmitCommand>(request.rule); }));
    handlers_.push_back(handlerFor<CancelComposingZynActionTagRequest>(
        [](Editor&, const CancelComposingZynActionTagRequest& request) { return std::make_shared<CancelCommand>(request.rule); }));
    // The full list has to exist before the loop below, because the first reaction receives all of
    // it.
    std::vector<TagRule> rules;
    for (const auto& [rule, delegate] : delegates_) rules.push_back(rule);
    // reactions_ is empty only on the first round, so the first reaction marks inserted lines for
    // every rule and the others get an empty list.
    for (const auto& [rule, delegate] : delegates_)
        reactions_.push_back(std::make_shared<ComposingReaction>(shared_, rule, delegate, reactions_.empty() ? rules : std::vector<TagRule>{}));
}

DocumentEditorTagsPlugin::~DocumentEditorTagsPlugin() = default;

// The handlers and reactions are prepended, so they come before those already in the editor.
// detach takes out the same stored lists, so the two must stay in step.
void DocumentEditorTagsPlugin::attach(Editor& editor) {
    editor.context().put(kContextKey, std::make_shared<Editable>());
    editor.prependRequestHandlers(handlers_);
    editor.prependReactions(reactions_);
}

void DocumentEditorTagsPlugin::detach(Editor& editor) {
    editor.context().remove(kContextKey);
    editor.removeRequestHandlers(handlers_);
    editor.removeReactions(reactions_);
    // Detaching also disposes the delegates; a rule may be registered with a null one.
    for (const auto& [rule, delegate] : delegates_)
        if (delegate) delegate->dispose();
}

// The reference follows the shared state and changes with the next publish, so a caller that runs
// requests should copy the value first.
const std::optional<TagWithRule>& DocumentEditorTagsPlugin::composingTag() const { return shared_->composingTag; }

// Listeners receive no argument; they read composingTag(), which already holds the new value when
// they are called.
kit::Subscription DocumentEditorTagsPlugin::addComposingTagListener(std::function<void()> listener) {
    return shared_->listeners.add(std::move(listener));
}

// A null result means either that the rule is not registered or that it was registered without a
// delegate.
std::shared_ptr<DocumentEditorTagsPluginDelegate> DocumentEditorTagsPlugin::delegateForRule(const TagRule& rule) const {
    for (const auto& [r, delegate] : delegates_)
        if (r == rule) return delegate;
    return nullptr;
}

}  // namespace quillane
