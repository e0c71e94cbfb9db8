/*
 * Guides a new user through a list's first steps by attaching coachmark targets to the title field
 * and the first two body lines, and by moving the current step as the text changes. The step
 * itself lives in CoachmarkConductor, and the code here reads it afresh instead of keeping a copy
 * to act on. Document and coachmark changes both lead to schedule(), which runs one later sync()
 * to re-attach targets and move between the first task's two steps. Cards and their Enter handlers
 * write into the body through the editor, and that edit comes back as a document change. Keys pass
 * through limitKey(), which holds back those that would break the current step.
 */
#include "ui/quillane/ui/document/page/view/list_tutorial_targets.h"

#include "kit/async/subscription.h"
#include "kit/editor/input/document_layout.h"
#include "kit/editor/input/key_event.h"
#include "kit/editor/input/text_input_client.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/document_position.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/document_editor_view.h"
#include "ui/quillane/ui/document/editor/task_item/task_item_node.h"
#include "ui/quillane/ui/tutorial/coachmark_conductor.h"
#include "ui/quillane/ui/tutorial/coachmark_target.h"
#include "ui/zyn_design/src/widgets/coachmark/coachmark.h"

#include <QRectF>
#include <QTimer>
#include <QWidget>

#include <optional>

namespace quillane {

using namespace kit::editor;

namespace {

// Wraps a card-making callable as a shared builder. The explicit QWidget* return lets each
// callable return its own widget type.
template <class Make>
CoachmarkCardBuilderPtr cardBuilder(Make make) {
    return std::make_shared<CoachmarkCardBuilder>([make](QWidget* parent) -> QWidget* { return make(parent); });
}

// Both title steps use this placement, so the hole and card keep their geometry when one step
// gives way to the other.
CoachmarkTargetConfiguration titleTarget() {
    CoachmarkTargetConfiguration target;
    target.padding = QMarginsF(32, 16, 32, 16);
    target.alignment = QPointF(-1, 1);
    target.offset = QPointF(32, 8);
    return target;
}

// The task lines' holes: 32 beyond the line at the sides, 16 above, 20 below.
CoachmarkTargetConfiguration taskLineTarget(QPointF alignment, QPointF offset) {
    CoachmarkTargetConfiguration target;
    target.padding = QMarginsF(32, 16, 32, 20);
    target.alignment = alignment;
    target.offset = offset;
    return target;
}

// Null when the index is past the end or the node there holds no text. Only the upper bound is
// checked, so the index must not be negative. The pointer is borrowed from the document and must
// not be kept across edits.
const TextNode* textNodeAt(const kit::editor::Document& document, int index) {
    if (index >= document.nodeCount()) return nullptr;
    return dynamic_cast<const TextNode*>(document.nodeAt(index).get());
}

// The index of the node holding the collapsed caret, or -1.
int caretNodeIndex(const Editor& editor) {
    // The casts only reach the accessors; nothing is changed through them.
    const auto& selection = const_cast<Editor&>(editor).composer().selection();
    if (!selection || !selection->isCollapsed()) return -1;
    const kit::editor::Document& document = const_cast<Editor&>(editor).document();
    // Only the first two lines matter to the steps, so a caret on the fifth line gives -1, just
    // like no caret or an expanded selection.
    for (int i = 0; i < document.nodeCount() && i < 2; ++i)
        if (document.nodeAt(i)->id() == selection->extent.nodeId) return i;
    return -1;
}

// Lets limitKey() ignore the press of a modifier on its own: where "/" is typed as Shift+7, the
// Shift must not count as the user's answer to the step.
bool isModifierOnly(int key) {
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta || key == Qt::Key_AltGr ||
           key == Qt::Key_Super_L || key == Qt::Key_Super_R;
}

// The title steps count as well, so the lines' targets already stand when the tutorial moves from
// the title to the body. No step at all compares unequal to each key and gives false.
bool isBodyStep(const std::optional<CoachmarkKey>& key) {
    return key == CoachmarkKeys::addYourFirstTask || key == CoachmarkKeys::commitYourFirstTask || key == CoachmarkKeys::openBlocktypeMenu ||
           key == CoachmarkKeys::giveThisListATitle || key == CoachmarkKeys::commitListTitle;
}

}  // namespace

// Puts two targets on the same field, one per title step. Enter on the first step takes the first
// suggestion, while its card reports through the same callback; with an empty callback Enter does
// nothing.
void attachListTitleCoachmarks(QWidget* titleField, std::function<void(const ListTitleSuggestion&)> onSuggestion) {
    CoachmarkTargetConfiguration give = titleTarget();
    give.onEnter = [onSuggestion] {
        if (onSuggestion) onSuggestion(listTitleSuggestions().front());
    };
    new CoachmarkTarget(titleField, CoachmarkKeys::giveThisListATitle, std::move(give),
                        cardBuilder([onSuggestion](QWidget* parent) { return TutorialCoachmark3(parent, onSuggestion); }));
    new CoachmarkTarget(titleField, CoachmarkKeys::commitListTitle, titleTarget(),
                        cardBuilder([](QWidget* parent) { return TutorialCoachmark3p2(parent); }));
}

// Typing a first letter moves from giving a title to committing it, and clearing the field goes
// back. Repeated calls in the same state, or during another step, change nothing.
void followListTitleForTutorial(const QWidget* context, bool empty) {
    const std::optional<CoachmarkKey> key = CoachmarkConductor::activeOrPendingCoachmark(context);
    if (!empty && key == CoachmarkKeys::giveThisListATitle) CoachmarkConductor::show(context, CoachmarkKeys::commitListTitle);
    else if (empty && key == CoachmarkKeys::commitListTitle) CoachmarkConductor::goBackFrom(context, CoachmarkKeys::commitListTitle);
}

struct ListBodyCoachmarks::Listening {
    kit::Subscription document;
};

// The view is the parent, so this object goes with it at the latest. The callbacks hold a QPointer
// and do nothing once it is gone.
ListBodyCoachmarks::ListBodyCoachmarks(DocumentEditorView* view, Editor* editor, std::function<void()> coachmarkChanged)
    : QObject(view), view_(view), editor_(editor), listening_(std::make_unique<Listening>()) {
    setObjectName(QStringLiteral("listBodyCoachmarks"));
    QPointer<ListBodyCoachmarks> self(this);
    listening_->document = editor->document().addListener([self](const DocumentChangeLog&) {
        if (self) self->schedule();
    });
    // Shared so that the callback can remember the last state between calls. The caller is told
    // only when a card appears or disappears: going from one step straight to another has a value
    // on both sides and is not reported.
    auto shown = std::make_shared<std::optional<CoachmarkKey>>(CoachmarkConductor::activeCoachmark(view));
    coachmarks_ = std::make_unique<ActiveCoachmarkBuilder>(view, [self, shown, coachmarkChanged](const std::optional<CoachmarkKey>& active) {
        if (!self) return;
        self->schedule();
        if (active.has_value() != shown->has_value() && coachmarkChanged) coachmarkChanged();
        *shown = active;
    });
    schedule();
}

// The subscription is dropped first so that no document change arrives during teardown. Targets
// already destroyed with their line read as null here, and deleting null does nothing.
ListBodyCoachmarks::~ListBodyCoachmarks() {
    listening_->document = {};
    delete addTask_.data();
    delete commitTask_.data();
    delete openMenu_.data();
}

// Joins a burst of changes into one pass: three edits before the event loop runs again give one
// sync(). The flag is cleared before sync(), so a change made during the pass can schedule
// another.
void ListBodyCoachmarks::schedule() {
    if (scheduled_) return;
    scheduled_ = true;
    QTimer::singleShot(0, this, [this] {
        scheduled_ = false;
        sync();
    });
}

// Keeps the target when it already sits on this widget, and removes it when the element is null.
// If the line's widget was rebuilt, a new target is made on the new one.
void ListBodyCoachmarks::retarget(QPointer<CoachmarkTarget>& target, QWidget* element, const CoachmarkKey& key) {
    if (target && target->element() == element) return;
    // The new line's target first: the key is handed over rather than removed.
    QPointer<CoachmarkTarget> old = target;
    target = nullptr;
    if (element) {
        if (key == CoachmarkKeys::addYourFirstTask) {
            CoachmarkTargetConfiguration add = taskLineTarget(QPointF(-1, 1), QPointF(60, 8));
            QPointer<ListBodyCoachmarks> self(this);
            add.onEnter = [self] {
                if (self) self->fillFirstTask(taskSuggestions().front());
            };
            target = new CoachmarkTarget(element, key, std::move(add), cardBuilder([self](QWidget* parent) {
                                             return TutorialCoachmark4(parent, [self](const QString& task) {
                                                 if (self) self->fillFirstTask(task);
                                             });
                                         }));
        } else if (key == CoachmarkKeys::commitYourFirstTask) {
            // Shown, the first task scrolls into view; left for the second task's step, it makes
            // room below it, its own height, for the line that step points at.
            CoachmarkTargetConfiguration commit = taskLineTarget(QPointF(-1, 1), QPointF(60, 8));
            QPointer<ListBodyCoachmarks> self(this);
            commit.onShow = [self] {
                if (self) self->revealFirstTask(false);
            };
            // Going back to the emptied first task's step leaves the scroll position alone.
            commit.onHide = [self](const CoachmarkKey& next) {
                if (self && next == CoachmarkKeys::openBlocktypeMenu) self->revealFirstTask(true);
            };
            target = new CoachmarkTarget(element, key, std::move(commit), cardBuilder([](QWidget* parent) { return TutorialCoachmark4p2(parent); }));
        } else {
            CoachmarkTargetConfiguration open = taskLineTarget(QPointF(0, 1), QPointF(0, 8));
            QPointer<ListBodyCoachmarks> self(this);
            open.onEnter = [self] {
                if (self) self->typeSlashInSecondTask();
            };
            target = new CoachmarkTarget(element, key, std::move(open), cardBuilder([](QWidget* parent) { return TutorialCoachmark5(parent); }));
        }
    }
    delete old.data();
}

void ListBodyCoachmarks::sync() {
    if (!view_ || !editor_) return;
    const std::optional<CoachmarkKey> current = CoachmarkConductor::activeOrPendingCoachmark(view_);
    if (!isBodyStep(current)) {
        // Not at (or just before) the body's steps: no targets.
        retarget(addTask_, nullptr, CoachmarkKeys::addYourFirstTask);
        retarget(commitTask_, nullptr, CoachmarkKeys::commitYourFirstTask);
        retarget(openMenu_, nullptr, CoachmarkKeys::openBlocktypeMenu);
        return;
    }
    // The layout must be current before widgets are looked up, since a line just added may not
    // have its widget yet.
    view_->layoutNow();
    const kit::editor::Document& document = editor_->document();
    QWidget* first = document.nodeCount() > 0 ? view_->widgetForNode(document.nodeAt(0)->id()) : nullptr;
    QWidget* second = document.nodeCount() > 1 ? view_->widgetForNode(document.nodeAt(1)->id()) : nullptr;
    // Both first-line steps get their targets before the step is changed below, so the step shown
    // next finds its target in place.
    retarget(addTask_, first, CoachmarkKeys::addYourFirstTask);
    retarget(commitTask_, first, CoachmarkKeys::commitYourFirstTask);
    retarget(openMenu_, second, CoachmarkKeys::openBlocktypeMenu);
    // The first task's text moves the step on, or back once emptied.
    const TextNode* task = textNodeAt(document, 0);
    // A missing first line, or one that is not text, counts as empty and takes the commit step
    // back.
    const bool empty = !task || task->text().text().isEmpty();
    if (!empty && current == CoachmarkKeys::addYourFirstTask) CoachmarkConductor::show(view_, CoachmarkKeys::commitYourFirstTask);
    else if (empty && current == CoachmarkKeys::commitYourFirstTask) CoachmarkConductor::goBackFrom(view_, CoachmarkKeys::commitYourFirstTask);
}

// Call it once the new line is in the document: with fewer than two lines the next step would have
// nothing to point at. Only a commit step that is active, not merely pending, moves on.
void ListBodyCoachmarks::taskCreated() {
    if (!view_ || !editor_ || editor_->document().nodeCount() < 2) return;
    if (CoachmarkConductor::activeCoachmark(view_) == CoachmarkKeys::commitYourFirstTask)
        CoachmarkConductor::show(view_, CoachmarkKeys::openBlocktypeMenu);
}

// Puts the caret at the line's end, so existing text is kept and the suggestion follows it. On an
// empty task the caret goes to 0, the text is inserted, and the document change makes sync() show
// the commit step.
void ListBodyCoachmarks::fillFirstTask(const QString& text) {
    if (!view_ || !editor_ || editor_->document().isEmpty()) return;
    const NodePtr first = editor_->document().firstNode();
    const auto* line = dynamic_cast<const TextNode*>(first.get());
    if (!line) return;
    const int end = int(line->text().text().size());
    editor_->execute(EditRequests{std::make_shared<CollapseSelectionRequest>(DocumentSelection::collapsed(textPosition(first->id(), end)))});
    view_->setFocus(Qt::OtherFocusReason);
    if (TextInputClient* input = view_->textInputClient()) input->insertText(text);
}

void ListBodyCoachmarks::revealFirstTask(bool roomBelow) {
    if (!view_ || !editor_ || editor_->document().isEmpty()) return;
    const QString first = editor_->document().firstNode()->id();
    // No rectangle means the line is not laid out, and nothing is scrolled.
    const std::optional<QRectF> box = view_->documentLayout().componentRect(first);
    if (!box) return;
    view_->revealNode(first, roomBelow ? box->height() : 0);
}

void ListBodyCoachmarks::typeSlashInSecondTask() {
    if (!view_ || !editor_ || editor_->document().nodeCount() < 2) return;
    const NodePtr second = editor_->document().nodeAt(1);
    const auto* line = dynamic_cast<const TextNode*>(second.get());
    if (!line) return;
    const int end = int(line->text().text().size());
    editor_->execute(EditRequests{std::make_shared<CollapseSelectionRequest>(DocumentSelection::collapsed(textPosition(second->id(), end)))});
    view_->setFocus(Qt::OtherFocusReason);
    // The step changes before the slash is typed, so the tutorial is already at the menu's step
    // when the slash takes effect; limitKey() keeps the same order for a typed slash.
    CoachmarkConductor::show(view_, CoachmarkKeys::selectBlocktype);
    if (TextInputClient* input = view_->textInputClient()) input->insertText(QStringLiteral("/"));
}

// Key releases, and all keys while no card shows, go on to the editor untouched. Halting swallows
// a key, while blocking keeps it from the editor but leaves it to the card.
ExecutionInstruction ListBodyCoachmarks::limitKey(const KeyEvent& key) {
    if (!view_ || !editor_ || !key.isDownOrRepeat()) return ExecutionInstruction::continueExecution;
    const std::optional<CoachmarkKey> active = CoachmarkConductor::activeCoachmark(view_);
    if (!active) return ExecutionInstruction::continueExecution;
    // While any coachmark shows, arrow up does nothing in the body.
    if (key.key == Qt::Key_Up) return ExecutionInstruction::haltExecution;
    const int at = caretNodeIndex(*editor_);
    // The keypad flag is masked out so that the number pad's Enter counts too; Shift+Enter does
    // not.
    const bool plainEnter = key.isEnter() && (key.modifiers & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (*active == CoachmarkKeys::addYourFirstTask && at == 0) {
        // Held back even after other text, so the block type menu cannot open before its own step.
        if (key.character == QStringLiteral("/")) return ExecutionInstruction::haltExecution;
        const TextNode* first = textNodeAt(editor_->document(), 0);
        // Only an empty task is guarded: there Backspace would act on the line itself, while in a
        // filled one it just deletes text.
        const bool emptyTask = dynamic_cast<const TaskItemNode*>(first) && first->text().text().isEmpty();
        if (emptyTask && plainEnter) return ExecutionInstruction::blocked;  // the card's Enter
        if (emptyTask && key.key == Qt::Key_Backspace) return ExecutionInstruction::haltExecution;
    }
    if (*active == CoachmarkKeys::openBlocktypeMenu && !isModifierOnly(key.key)) {
        // On the second line only "/" gets through to the step change. With the caret anywhere
        // else, any key but a bare modifier moves the step on.
        if (at == 1) {
            if (plainEnter) return ExecutionInstruction::blocked;  // the card's Enter
            if (key.character != QStringLiteral("/")) return ExecutionInstruction::haltExecution;
        }
        // What passes moves on to the menu's step and is handled as usual ("/" opens it).
        CoachmarkConductor::show(view_, CoachmarkKeys::selectBlocktype);
    }
    return ExecutionInstruction::continueExecution;
}

}  // namespace quillane

#include "moc_list_tutorial_targets.cpp"
