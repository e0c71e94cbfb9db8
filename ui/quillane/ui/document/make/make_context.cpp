/*
 * Takes a prompt paragraph through one writing session and puts the resulting nodes in its place.
 * The button either inserts a prompt or submits the one at the selection; submitMake() then starts
 * the session, whose closing callback applies the nodes, drops the session and arms Undo, in that
 * order. The editor can vanish at any time, so each method asks editor() afresh and copes with
 * null. Callbacks handed out hold a weak pointer to alive_ and do nothing once the context is
 * gone.
 */
#include "ui/quillane/ui/document/make/make_context.h"

#include "kit/editor/model/document_change.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/edit_event.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/node_requests.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"
#include "ui/quillane/ui/document/make/make_prompt.h"
#include "ui/quillane/ui/document/make/make_suggested_prompts.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <typeinfo>

namespace quillane {

using namespace kit::editor;

namespace {

const ParagraphNode* asParagraph(const NodePtr& node) {
    return node && typeid(*node) == typeid(ParagraphNode) ? static_cast<const ParagraphNode*>(node.get()) : nullptr;
}

std::optional<MakePrompt> promptOf(const NodePtr& node) {
    const auto* paragraph = asParagraph(node);
    return paragraph ? MakePrompt::parse(paragraph->text().text()) : std::nullopt;
}

// A text node ends at its text length in UTF-16 units; any other node has no such offset and takes
// its downstream position.
DocumentPosition endOf(const NodePtr& node) {
    if (const auto* text = dynamic_cast<const TextNode*>(node.get()))
        return textPosition(node->id(), int(text->text().text().size()), TextAffinity::downstream);
    return downstreamPosition(node->id());
}

}  // namespace

MakeContext::MakeContext(Options options) : options_(std::move(options)) {}

// alive_ is declared last and so destroyed first: the weak pointers expire before the other
// members go.
MakeContext::~MakeContext() {
    dispose();
    *alive_ = false;
}

void MakeContext::setEditorContent(std::optional<EditorContent> content) { content_ = std::move(content); }

// The QPointer turns null when the editor is destroyed, even if content_ is still set.
Editor* MakeContext::editor() const { return content_ ? content_->editor.data() : nullptr; }

MakeButtonResult MakeContext::insertMakePromptOrSubmitMake(int nodeIndex) {
    // Focus is requested even when the press ends up ignored.
    if (content_ && content_->requestFocus) content_->requestFocus();
    Editor* editor = this->editor();
    if (!editor) return MakeButtonResult::promptIgnored;
    const auto& selection = editor->composer().selection();
    const NodePtr node = selection ? editor->document().nodeById(selection->base.nodeId) : nullptr;
    if (const auto prompt = promptOf(node)) {
        // A bare "Make:" is already waiting for its prompt, so neither a submit nor a second
        // prompt follows.
        if (!prompt->prompt) return MakeButtonResult::promptIgnored;
        submitMake(node->id());
        return MakeButtonResult::promptSubmitted;
    }
    const QString id = Editor::newNodeId();
    const auto paragraph = std::make_shared<ParagraphNode>(id, AttributedText(MakePrompt::prefix + QLatin1Char(' ')));
    EditRequestPtr insert;
    const auto* existing = asParagraph(node);
    if (!node) {
        // Without a selected node the index decides, held to the document: with 3 nodes, 9 becomes
        // 3 (the end) and -1 becomes 0.
        insert = std::make_shared<InsertNodeAtIndexRequest>(std::clamp(nodeIndex, 0, editor->document().nodeCount()), paragraph);
    } else if (!existing || !existing->text().text().trimmed().isEmpty()) {
        insert = std::make_shared<InsertNodeAfterNodeRequest>(node->id(), paragraph);
    } else {
        // Only a blank paragraph is replaced; anything with content keeps its place and gets the
        // prompt after it.
        insert = std::make_shared<ReplaceNodeRequest>(node->id(), paragraph);
    }
    // Offset 6 is just past the five characters of the prefix and the space. The caret request
    // comes second because its node exists only after the insert.
    editor->execute(EditRequests{std::move(insert), std::make_shared<PlaceCaretRequest>(textPosition(id, 6))});
    return MakeButtonResult::promptInserted;
}

void MakeContext::submitMake(const QString& nodeId) {
    // One generation at a time: a running one ends first, with what it wrote so far.
    if (current_) stopMake();
    Editor* editor = this->editor();
    if (!editor) return;
    // Read after the stop above, which may have changed the document: if nodeId was the running
    // prompt, its paragraph has been replaced and nothing starts.
    const auto prompt = promptOf(editor->document().nodeById(nodeId));
    if (!prompt || !prompt->prompt) return;

    std::weak_ptr<bool> alive = alive_;
    auto session = std::make_shared<MakeSession>(
        nodeId, options_.placeholderText,
        MakeSession::Callbacks{[this, alive] {
                                   if (alive.lock()) sessionListeners_.notify();
                               },
                               [this, alive, nodeId](std::vector<NodePtr> nodes) {
                                   if (!alive.lock()) return;
                                   // armUndo() has to come after this edit, or its document
                                   // listener would see the edit and disarm Undo at once.
                                   applyChanges(nodeId, nodes);
                                   removeCurrentSession();
                                   armUndo();
                               }});
    // Set before the writer is made and started, so a session that ends straight away is found by
    // removeCurrentSession().
    current_ = session;
    sessionListeners_.notify();
    std::unique_ptr<MakeWriter> writer;
    if (options_.makeWriterFactory) writer = options_.makeWriterFactory(*session, *prompt->prompt, options_.location, options_.uuid);
    session->initialize(std::move(writer));
}

void MakeContext::stopMake() {
    if (!current_) return;
    // Held here: finishing hands the session back to the loop, not to this stack.
    const std::shared_ptr<MakeSession> session = current_;
    session->finish();
}

void MakeContext::removeCurrentSession() {
    if (!current_) return;
    // Moving it out empties current_ first, so listeners already see no session and a nested call
    // returns at once.
    std::shared_ptr<MakeSession> session = std::move(current_);
    session->dispose();
    sessionListeners_.notify();
    release(std::move(session));
}

// Without an application there is no loop to wait for, and the session is let go as this call
// ends.
void MakeContext::release(std::shared_ptr<MakeSession> session) {
    // The session (and its writer) may be ending from inside one of its own calls: "done" from
    // the socket reaches finish() through the writer. Destroying it there would free the writer
    // under its own frame, so it goes once the loop turns.
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, [held = std::move(session)]() mutable { held.reset(); }, Qt::QueuedConnection);
}

void MakeContext::applyChanges(const QString& promptNodeId, const std::vector<NodePtr>& nodes) {
    Editor* editor = this->editor();
    // The prompt may have been deleted during the writing; the nodes then have no place to go and
    // are dropped, with no tasks created.
    if (!editor || !editor->document().nodeById(promptNodeId)) return;
    EditRequests requests;
    // Each node goes directly after the prompt, so they are added last to first: inserting C, B, A
    // leaves A, B, C. The prompt is the anchor and is deleted only afterwards.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) requests.push_back(std::make_shared<InsertNodeAfterNodeRequest>(promptNodeId, *it));
    requests.push_back(std::make_shared<DeleteNodeRequest>(promptNodeId));
    const auto& selection = editor->composer().selection();
    // A selection elsewhere stays put. One based in the prompt would point at a deleted node, so
    // it moves to the end of the last new node, or is cleared when there is none.
    if (selection && selection->base.nodeId == promptNodeId) {
        if (!nodes.empty())
            requests.push_back(std::make_shared<ChangeSelectionRequest>(DocumentSelection::collapsed(endOf(nodes.back())),
                                                                        SelectionChangeType::placeCaret, SelectionReason::contentChange));
        else
            requests.push_back(std::make_shared<ClearSelectionRequest>());
        requests.push_back(std::make_shared<ClearComposingRegionRequest>());
    }
    editor->execute(requests);
    if (!content_ || !content_->createTask) return;
    for (const auto& node : nodes)
        if (typeid(*node) == typeid(TaskItemNode)) content_->createTask(std::static_pointer_cast<const TaskItemNode>(node));
}

void MakeContext::setUndoArmed(bool armed) {
    if (undoArmed_ == armed) return;
    undoArmed_ = armed;
    undoListeners_.notify();
}

void MakeContext::armUndo() {
    setUndoArmed(true);
    // Drops the previous listener first, so arming again never leaves two.
    documentListening_ = {};
    Editor* editor = this->editor();
    if (!editor) return;
    std::weak_ptr<bool> alive = alive_;
    documentListening_ = editor->document().addListener([this, alive](const DocumentChangeLog& changes) {
        if (!alive.lock()) return;
        // Entries that are exactly NodeChangeEvent leave Undo armed; the first of another type
        // disarms it.
        for (const auto& change : changes)
            if (typeid(*change) != typeid(NodeChangeEvent)) {
                setUndoArmed(false);
                return;
            }
    });
}

// Leaves undoArmed_ alone; the document listener lowers it when the undo changes the document.
void MakeContext::undo() {
    if (options_.undo) options_.undo();
}

QString MakeContext::getSuggestedPromptForNodeId(const QString& nodeId) {
    return options_.suggestions ? options_.suggestions->forNode(nodeId) : QString();
}

// A running session is dropped without applying its nodes. The destructor calls this again after
// an explicit call, when no session is left to remove.
void MakeContext::dispose() {
    removeCurrentSession();
    documentListening_ = {};
    if (options_.suggestions) options_.suggestions->clear();
}

}  // namespace quillane
