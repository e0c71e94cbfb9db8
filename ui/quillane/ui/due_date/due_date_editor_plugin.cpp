#include "ui/quillane/ui/due_date/due_date_editor_plugin.h"

#include "kit/editor/model/attributed_text.h"
#include "kit/editor/model/command_helpers.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/edit_context.h"
#include "kit/editor/model/editable.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/model/text_requests.h"
#include "ui/quillane/ui/due_date/due_date_attributions.h"

#include <algorithm>

namespace quillane {

using namespace kit::editor;

namespace {

// The plugin's entry of the edit context while it is attached.
class DueDateComposingState final : public Editable {
public:
    explicit DueDateComposingState(DueDateEditorPlugin& plugin) : plugin(&plugin) {}
    DueDateEditorPlugin* plugin;
};

DocumentRange rangeOf(const QString& nodeId, int start, int endExclusive) {
    return DocumentRange{textPosition(nodeId, start), textPosition(nodeId, endExclusive)};
}

// A command that runs a function.
class FunctionCommand final : public EditCommand {
public:
    explicit FunctionCommand(std::function<void(EditContext&, CommandExecutor&)> run) : run_(std::move(run)) {}
    void execute(EditContext& context, CommandExecutor& executor) const override { run_(context, executor); }

private:
    std::function<void(EditContext&, CommandExecutor&)> run_;
};

}  // namespace

// The plugin's commands, with access to its state.
class DueDateCommands {
public:
    // The task items whose titles carry a mark, kept by the document as it changes (typing
    // after every key would otherwise read every title of a long list).
    static MutableDocument::NodeTest marked(const DueDateEditorPlugin& plugin) {
        return [trait = plugin.trait_](const DocumentNode& node) {
            return trait.isTaskItem(node) && !dueDateSpans(trait.title(node), dueDateComposing()).empty();
        };
    }

    static void removeComposingAttributions(DueDateEditorPlugin& plugin, EditContext& context, CommandExecutor& executor) {
        const MutableDocument& document = context.document();
        std::vector<std::pair<int, QString>> lines;
        for (const QString& id : document.idsOfNodesWhere(&plugin, marked(plugin))) lines.emplace_back(document.indexOfNode(id), id);
        std::sort(lines.begin(), lines.end());
        std::vector<std::pair<QString, AttributionSpan>> spans;
        for (const auto& [index, id] : lines)
            for (const AttributionSpan& span : dueDateSpans(plugin.trait_.title(*document.nodeAt(index)), dueDateComposing()))
                spans.emplace_back(id, span);
        plugin.setComposingDueDate(std::nullopt);
        for (const auto& [id, span] : spans)
            executor.executeCommand(commandOf(RemoveTextAttributionsRequest(rangeOf(id, span.start, span.end + 1), {dueDateComposing()})));
    }

    // After every transaction: a caret moved by the user ends every offer; an insertion asks for
    // recognition in its node, at once or (held back) once the frame that shows it is painted.
    static void react(DueDateEditorPlugin& plugin, EditContext& context, RequestDispatcher& dispatcher, const EditEvents& changes) {
        EditRequests requests;
        // A recognition that waits here was let through by keys typed since (see lets()).
        std::optional<DueDateEditorPlugin::HeldRecognition> held = std::exchange(plugin.held_, std::nullopt);
        for (const EditEventPtr& change : changes) {
            if (const auto* selection = dynamic_cast<const SelectionChangeEvent*>(change.get())) {
                if (selection->changeType() != SelectionChangeType::insertContent &&
                    selection->changeType() != SelectionChangeType::deleteContent) {
                    // Whatever the waiting recognition marked, the move takes away.
                    held.reset();
                    requests.push_back(std::make_shared<RemoveDueDateComposingAttributionsRequest>());
                }
            } else if (const auto* edit = dynamic_cast<const DocumentEdit*>(change.get())) {
                const auto* inserted = dynamic_cast<const TextInsertionEvent*>(edit->change().get());
                if (!inserted) continue;
                if (!plugin.later_) {
                    requests.push_back(std::make_shared<UpdateDueDateComposingRequest>(inserted->nodeId()));
                    continue;
                }
                // The tag state is read now, as the key's own recognition would read it.
                const NodePtr node = context.document().nodeById(inserted->nodeId());
                const bool tags = node && plugin.trait_.isTaskItem(*node) && plugin.trait_.tagComposing &&
                                  plugin.trait_.tagComposing(plugin.trait_.title(*node));
                // The later key recognises for both, unless it types elsewhere or starts a tag
                // (its recognition would change nothing, the earlier one's would).
                if (held && (held->nodeId != inserted->nodeId() || (tags && !held->tagComposing)))
                    requests.push_back(std::make_shared<UpdateDueDateComposingRequest>(held->nodeId, held->tagComposing));
                held = DueDateEditorPlugin::HeldRecognition{inserted->nodeId(), tags};
            }
        }
        if (!requests.empty()) dispatcher.execute(requests);
        plugin.held_ = std::move(held);
        if (plugin.held_) plugin.scheduleHeldRecognition();
    }

    // Whether `request` may run before a waiting recognition: the keys typed at the caret in
    // its task line (the caret put where it stands, the text, the input method's region).
    static bool lets(const DueDateEditorPlugin& plugin, Editor& editor, const EditRequest& request) {
        const QString& nodeId = plugin.held_->nodeId;
        if (dynamic_cast<const ChangeComposingRegionRequest*>(&request) || dynamic_cast<const ClearComposingRegionRequest*>(&request))
            return true;
        if (const auto* caret = dynamic_cast<const ChangeSelectionRequest*>(&request))
            return caret->changeType == SelectionChangeType::insertContent && caret->newSelection && caret->newSelection->isCollapsed() &&
                   caret->newSelection->extent.nodeId == nodeId;
        if (dynamic_cast<const InsertPlainTextAtCaretRequest*>(&request)) {
            const auto& selection = editor.composer().selection();
            return selection && selection->isCollapsed() && selection->extent.nodeId == nodeId;
        }
        return false;
    }

    // Inside the transaction of a request the waiting recognition may not precede: it runs
    // first, against the document and caret as the keys left them.
    static void runHeldBefore(DueDateEditorPlugin& plugin, Editor& editor, const EditRequest& request) {
        if (!plugin.held_ || lets(plugin, editor, request)) return;
        const DueDateEditorPlugin::HeldRecognition held = *std::exchange(plugin.held_, std::nullopt);
        update(plugin, held.nodeId, held.tagComposing, editor.context(), editor.commandExecutor());
    }

    static void update(DueDateEditorPlugin& plugin, const QString& nodeId, std::optional<bool> tagComposingAtKey, EditContext& context,
                       CommandExecutor& executor) {
        const auto& selection = context.composer().selection();
        const NodePtr node = context.document().nodeById(nodeId);
        if (!selection || !selection->isCollapsed() || selection->extent.nodeId != nodeId || !node || !plugin.trait_.isTaskItem(*node) ||
            !selection->extent.textOffset()) {
            removeComposingAttributions(plugin, context, executor);
            return;
        }
        const AttributedText title = plugin.trait_.title(*node);
        if (tagComposingAtKey ? *tagComposingAtKey : plugin.trait_.tagComposing && plugin.trait_.tagComposing(title)) return;
        const int caret = std::clamp(*selection->extent.textOffset(), 0, title.length());
        // Typing inside a declined expression takes its mark away.
        const std::vector<AttributionSpan> declined = dueDateSpans(title, dueDateCancelled());
        for (const AttributionSpan& span : declined) {
            if (span.start <= caret && span.end >= caret)
                executor.executeCommand(commandOf(RemoveTextAttributionsRequest(rangeOf(nodeId, span.start, span.end + 1), {dueDateCancelled()})));
        }
        const int windowStart = std::max(0, caret - DueDateZynTextFieldPluginWindow);
        const QString window = title.text().mid(windowStart, caret - windowStart);
        const std::vector<DueDateMatch> matches = plugin.finder_.match(window);
        const auto offered = std::find_if(matches.begin(), matches.end(),
                                          [&window](const DueDateMatch& m) { return window.mid(m.end).trimmed().isEmpty(); });
        if (offered == matches.end()) {
            removeComposingAttributions(plugin, context, executor);
            return;
        }
        const int start = windowStart + offered->start;
        const int end = windowStart + offered->end;
        for (const AttributionSpan& span : declined)
            if (span.start == start && span.end == end - 1) return;
        plugin.setComposingDueDate(offered->dueDate);
        executor.executeCommand(commandOf(AddTextAttributionsRequest(rangeOf(nodeId, start, end), {dueDateComposing()})));
    }

    static void removeText(DueDateEditorPlugin& plugin, const QString& nodeId, EditContext& context, CommandExecutor& executor) {
        const NodePtr node = context.document().nodeById(nodeId);
        if (!node || !plugin.trait_.isTaskItem(*node)) return;
        const std::vector<AttributionSpan> composing = dueDateSpans(plugin.trait_.title(*node), dueDateComposing());
        if (composing.size() != 1) return;
        const AttributionSpan span = composing.front();
        deleteTextFrom(context, executor, nodeId, span.start, span.end + 1);
        changeSelection(context, executor, DocumentSelection::collapsed(textPosition(nodeId, span.start)),
                        SelectionChangeType::pushCaret, SelectionReason::userInteraction);
        changeComposingRegion(context, executor, std::nullopt);
        plugin.setComposingDueDate(std::nullopt);
    }

    static void cancel(DueDateEditorPlugin& plugin, EditContext& context, CommandExecutor& executor) {
        const auto& selection = context.composer().selection();
        if (!selection || !selection->base.textOffset()) return;
        const QString nodeId = selection->base.nodeId;
        const NodePtr node = context.document().nodeById(nodeId);
        if (!node || !plugin.trait_.isTaskItem(*node)) return;
        const AttributedText title = plugin.trait_.title(*node);
        const int caret = *selection->base.textOffset();
        const std::vector<AttributionSpan> composing = dueDateSpans(title, dueDateComposing());
        const auto picked = std::find_if(composing.begin(), composing.end(), [&](const AttributionSpan& span) {
            return span.end < caret && title.text().mid(span.end + 1, caret - span.end - 1).trimmed().isEmpty();
        });
        if (picked == composing.end()) return;
        const AttributionSpan span = *picked;
        removeComposingAttributions(plugin, context, executor);
        executor.executeCommand(commandOf(AddTextAttributionsRequest(rangeOf(nodeId, span.start, span.end + 1), {dueDateCancelled()})));
    }

    // The offer a task line's title still marks, when the plugin takes over an editor that has
    // one (the page's editor made again for another appearance, say): its date is recognised
    // anew from the marked words, so that Enter takes it.
    static void restore(DueDateEditorPlugin& plugin, const Document& document) {
        for (const NodePtr& node : document.nodes()) {
            if (!plugin.trait_.isTaskItem(*node)) continue;
            const AttributedText title = plugin.trait_.title(*node);
            const std::vector<AttributionSpan> composing = dueDateSpans(title, dueDateComposing());
            if (composing.size() != 1) continue;
            const QString words = title.text().mid(composing.front().start, composing.front().end + 1 - composing.front().start);
            const std::vector<DueDateMatch> matches = plugin.finder_.match(words);
            const auto whole = std::find_if(matches.begin(), matches.end(),
                                            [&words](const DueDateMatch& m) { return words.left(m.start).trimmed().isEmpty() && words.mid(m.end).trimmed().isEmpty(); });
            if (whole != matches.end()) plugin.setComposingDueDate(whole->dueDate);
            return;
        }
    }

    static constexpr int DueDateZynTextFieldPluginWindow = 50;
};

namespace {

class RecognizerDueDateTermReaction final : public EditReaction {
public:
    explicit RecognizerDueDateTermReaction(DueDateEditorPlugin& plugin) : plugin_(&plugin) {}
    void react(EditContext& context, RequestDispatcher& dispatcher, const EditEvents& changes) override {
        DueDateCommands::react(*plugin_, context, dispatcher, changes);
    }

private:
    DueDateEditorPlugin* plugin_;
};

}  // namespace

TaskItemTrait TaskItemTrait::toolkitTasks() {
    TaskItemTrait trait;
    trait.isTaskItem = [](const DocumentNode& node) { return dynamic_cast<const TaskNode*>(&node) != nullptr; };
    trait.title = [](const DocumentNode& node) {
        const auto* text = dynamic_cast<const TextNode*>(&node);
        return text ? text->text() : AttributedText();
    };
    trait.tagComposing = [](const AttributedText&) { return false; };
    return trait;
}

DueDateEditorPlugin::DueDateEditorPlugin(DueDateMatchFinder finder, TaskItemTrait trait)
    : finder_(std::move(finder)), trait_(std::move(trait)) {
    DueDateEditorPlugin* self = this;
    const auto command = [self](auto run) {
        return std::make_shared<FunctionCommand>([self, run](EditContext& context, CommandExecutor& executor) { run(*self, context, executor); });
    };
    handlers_ = {
        // The first handler asked about every request: a recognition that waits runs before
        // anything but the keys typed after it.
        makeRequestHandler([self, command](Editor& editor, const EditRequest& request) -> EditCommandPtr {
            DueDateCommands::runHeldBefore(*self, editor, request);
            const auto* r = dynamic_cast<const UpdateDueDateComposingRequest*>(&request);
            if (!r) return nullptr;
            const QString id = r->nodeId;
            const std::optional<bool> tags = r->tagComposingAtKey;
            return command([id, tags](DueDateEditorPlugin& p, EditContext& c, CommandExecutor& e) { DueDateCommands::update(p, id, tags, c, e); });
        }),
        handlerFor<RemoveDueDateComposingTextRequest>([command](Editor&, const RemoveDueDateComposingTextRequest& r) -> EditCommandPtr {
            const QString id = r.nodeId;
            return command([id](DueDateEditorPlugin& p, EditContext& c, CommandExecutor& e) { DueDateCommands::removeText(p, id, c, e); });
        }),
        handlerFor<RemoveDueDateComposingAttributionsRequest>([command](Editor&, const RemoveDueDateComposingAttributionsRequest&) -> EditCommandPtr {
            return command([](DueDateEditorPlugin& p, EditContext& c, CommandExecutor& e) { DueDateCommands::removeComposingAttributions(p, c, e); });
        }),
        handlerFor<CancelDueDateComposingRequest>([command](Editor&, const CancelDueDateComposingRequest&) -> EditCommandPtr {
            return command([](DueDateEditorPlugin& p, EditContext& c, CommandExecutor& e) { DueDateCommands::cancel(p, c, e); });
        }),
    };
    reactions_ = {std::make_shared<RecognizerDueDateTermReaction>(*this)};
}

DueDateEditorPlugin::~DueDateEditorPlugin() = default;

void DueDateEditorPlugin::setComposingDueDate(std::optional<DueDate> value) {
    if (value == composingDueDate_) return;
    composingDueDate_ = std::move(value);
    notifier_.notifyListeners();
}

void DueDateEditorPlugin::holdRecognitionUntil(std::function<void(std::function<void()>)> later) { later_ = std::move(later); }

void DueDateEditorPlugin::scheduleHeldRecognition() {
    if (scheduled_ || !later_) return;
    scheduled_ = true;
    later_([this, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.lock()) return;
        scheduled_ = false;
        runHeldRecognition();
    });
}

void DueDateEditorPlugin::runHeldRecognition() {
    if (!held_ || !editor_) return;
    // At once outside the editor's work; asked from inside it (a focus change a command caused),
    // right after its reactions.
    const QPointer<Editor> editor = editor_;
    editor->runAfterReactions([this, editor, alive = std::weak_ptr<int>(alive_)] {
        if (!alive.lock() || !editor || !held_) return;
        const HeldRecognition held = *std::exchange(held_, std::nullopt);
        editor->execute(std::make_shared<UpdateDueDateComposingRequest>(held.nodeId, held.tagComposing));
    });
}

void DueDateEditorPlugin::runHeldRecognition(Editor& editor) {
    if (auto* state = editor.context().findAs<DueDateComposingState>(contextKey)) state->plugin->runHeldRecognition();
}

void DueDateEditorPlugin::attach(Editor& editor) {
    // Marked titles are read afresh with this plugin's own view of task items.
    editor.document().forgetNodesWhere(this);
    editor_ = &editor;
    held_.reset();
    editor.context().put(contextKey, std::make_shared<DueDateComposingState>(*this));
    editor.prependRequestHandlers(handlers_);
    editor.prependReactions(reactions_);
    DueDateCommands::restore(*this, editor.document());
}

void DueDateEditorPlugin::detach(Editor& editor) {
    editor.document().forgetNodesWhere(this);
    // The editor goes on without the plugin: what waited goes with it.
    held_.reset();
    editor_.clear();
    editor.context().remove(contextKey);
    editor.removeRequestHandlers(handlers_);
    editor.removeReactions(reactions_);
}

}  // namespace quillane
