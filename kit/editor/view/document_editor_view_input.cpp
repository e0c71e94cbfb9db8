// The view's keys, input method and pointer.
#include "kit/editor/view/document_editor_view.h"

#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/view/editor_plugin.h"
#include "kit/editor/view/editor_popover.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QStyleHints>

namespace kit::editor {

namespace {

// Shift isn't tested, so Shift+Enter counts as plain too.
bool isPlainEnter(const KeyEvent& key) {
    return key.isEnter() && !(key.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

}  // namespace

// Offers a key to the plugins, the top popover and the keyboard actions, in that order. True means
// the view takes the key: something used it up, or nothing did and it types text or is a plain
// Enter. With fromOverride set, the outcome is also kept in overrideKey_ and overrideResult_,
// which is how keyPressEvent tells a used key from one still to be typed.
bool DocumentEditorView::runKeyChain(QKeyEvent* event, bool fromOverride) {
    if (props_.readOnly || !context_) return false;
    auto* c = composer();
    const KeyEvent key = KeyEvent::fromQKeyEvent(*event, c && c->composingRegion().has_value());
    ExecutionInstruction result = ExecutionInstruction::continueExecution;
    for (const auto& plugin : props_.plugins) {
        // One try per plugin: a plugin that throws is reported and the rest still see the key.
        try {
            plugin->beforeKey(*this, key);
        } catch (...) {
            reportError(std::current_exception());
        }
    }
    if (auto* popover = topPopover(); popover && key.isDownOrRepeat()) {
        // An open popover sees the key first; text it blocks is used up untyped.
        bool taken = false;
        try {
            taken = popover->onKey && popover->onKey(key);
        } catch (...) {
            reportError(std::current_exception());
            // A handler that threw may have done half its work, so the key counts as used.
            taken = true;
        }
        if (taken || (popover->blocksTextInput && key.typesText())) {
            // Without this record the key press that follows would find no result, run the chain
            // again and hand the popover the same key twice.
            if (fromOverride) {
                overrideKey_ = event->key();
                overrideResult_ = ExecutionInstruction::haltExecution;
            }
            return true;
        }
    }
    try {
        result = runKeyboardActions(props_.keyboardActions, *context_, key,
                                    [this](std::exception_ptr e) { reportError(std::move(e)); });
    } catch (...) {
        reportError(std::current_exception());
        result = ExecutionInstruction::haltExecution;
    }
    if (fromOverride) {
        overrideKey_ = event->key();
        overrideResult_ = result;
    }
    // Halt and blocked both bar typing but differ in who gets the key next: halt reports it taken,
    // blocked leaves it to shortcuts and parent widgets.
    if (result == ExecutionInstruction::haltExecution) return true;
    if (result == ExecutionInstruction::blocked) return false;
    // What no action took: a printable key types, Enter is the input client's action.
    return key.typesText() || isPlainEnter(key);
}

// Runs for keys the actions let through. Enter is tested first, so it becomes the configured
// action and not an inserted character.
void DocumentEditorView::typeOrNewline(const KeyEvent& key) {
    auto* client = textInputClient();
    if (!client) return;
    try {
        if (isPlainEnter(key)) client->performAction(props_.inputConfiguration.action);
        else if (key.typesText()) client->insertText(key.character);
    } catch (...) {
        reportError(std::current_exception());
    }
}

bool DocumentEditorView::event(QEvent* event) {
    // Qt sends this ahead of a key press to ask whether the widget wants the key for itself. The
    // actions already run here: accepting makes Qt deliver a normal KeyPress instead of firing a
    // shortcut, ignoring lets a matching shortcut fire.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Drops a result whose key press never arrived, so it can't be taken for this key's.
        overrideResult_.reset();
        if (runKeyChain(key, true)) {
            event->accept();
            overrideTaken_ = true;
            return true;
        }
        overrideTaken_ = false;
        event->ignore();
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        // Tab and Shift+Tab are the editor's keys (they indent and un-indent list items): the
        // window's focus chain, which QWidget::event would hand them to first, never sees them.
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !props_.readOnly && context_) {
            keyPressEvent(key);
            // Overrides an ignore from keyPressEvent, so a Tab that no action wanted still doesn't
            // reach the parent widget.
            event->accept();
            return true;
        }
    }
    return QWidget::event(event);
}

// Finishes what the shortcut override began. For a letter no action takes, the override stored
// continueExecution and accepted; this press finds that result, skips the actions and inserts the
// text. A press with no stored result for its key, such as one sent straight to the widget, runs
// the whole chain here.
void DocumentEditorView::keyPressEvent(QKeyEvent* event) {
    if (props_.readOnly || !context_) return event->ignore();
    auto* c = composer();
    const KeyEvent key = KeyEvent::fromQKeyEvent(*event, c && c->composingRegion().has_value());
    std::optional<ExecutionInstruction> result;
    if (overrideResult_ && overrideKey_ == event->key()) {
        // The actions ran on the shortcut override of this key.
        result = overrideResult_;
        // Used once: the next press of the same key must run the actions again.
        overrideResult_.reset();
    } else {
        const bool take = runKeyChain(event, true);
        result = overrideResult_;
        overrideResult_.reset();
        if (!take) return event->ignore();
    }
    if (result == ExecutionInstruction::haltExecution) return event->accept();
    if (result == ExecutionInstruction::blocked) return event->ignore();
    if (key.typesText() || isPlainEnter(key)) {
        typeOrNewline(key);
        return event->accept();
    }
    event->ignore();
}

void DocumentEditorView::keyReleaseEvent(QKeyEvent* event) {
    if (props_.readOnly || !context_) return event->ignore();
    // Releases run the actions too (a modifier let go ends the interaction mode).
    const KeyEvent key = KeyEvent::fromQKeyEvent(*event);
    try {
        // The result is dropped and the event ignored below, so parent widgets see releases too.
        // Plugins and popovers aren't asked.
        runKeyboardActions(props_.keyboardActions, *context_, key, [this](std::exception_ptr e) { reportError(std::move(e)); });
    } catch (...) {
        reportError(std::current_exception());
    }
    event->ignore();
}

// Turns an input method event into calls on the input client. Qt defines the event as a commit
// followed by a new preedit, and the calls keep that order.
void DocumentEditorView::inputMethodEvent(QInputMethodEvent* event) {
    auto* client = textInputClient();
    auto* c = composer();
    if (!client || !c || props_.readOnly) return event->ignore();
    if (auto* popover = topPopover(); popover && popover->blocksTextInput) return event->accept();
    try {
        const QString commit = event->commitString();
        const QString preedit = event->preeditString();
        std::optional<TextRange> replacement;
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            // Relative to the caret (or to the composition's start while composing).
            int anchor = c->selection() ? c->selection()->extent.textOffset().value_or(0) : 0;
            if (c->composingRegion()) anchor = c->composingRegion()->start.textOffset().value_or(anchor);
            // With the caret at 10, a start of -3 and a length of 3 give the range 7 to 10.
            replacement = TextRange{anchor + event->replacementStart(), anchor + event->replacementStart() + event->replacementLength()};
        }
        // An empty commit with a range still goes through: that is how an input method deletes
        // text near the caret.
        if (!commit.isEmpty() || replacement) client->insertText(commit, replacement);
        // An empty preedit with no commit and no range ends the composition, so the empty string
        // is passed on only while one is open.
        if (!preedit.isEmpty()) client->setComposing(preedit);
        else if (commit.isEmpty() && !replacement && c->composingRegion()) client->setComposing(QString());
    } catch (...) {
        reportError(std::current_exception());
    }
    event->accept();
}

// Answers in terms of the one text node that holds the selection's extent: text, caret and anchor
// all refer to it. Without a selection, or with the extent in a node that isn't text, the text is
// empty and both offsets are 0.
QVariant DocumentEditorView::inputMethodQuery(Qt::InputMethodQuery query) const {
    auto* c = composer();
    const auto selection = c ? c->selection() : std::nullopt;
    const auto node = selection ? std::dynamic_pointer_cast<const TextNode>(document().nodeById(selection->extent.nodeId)) : nullptr;
    const QString text = node ? node->text().text() : QString();
    const int caret = selection ? std::clamp(selection->extent.textOffset().value_or(0), 0, int(text.size())) : 0;
    int anchor = caret;
    // A base in another node has no offset in this text, so it moves to the nearer end: with 12
    // characters, a base in an earlier node gives 0 and one in a later node gives 12.
    if (selection && selection->base.nodeId == selection->extent.nodeId)
        anchor = std::clamp(selection->base.textOffset().value_or(caret), 0, int(text.size()));
    else if (selection && node)
        anchor = document().isBefore(selection->base, selection->extent) ? 0 : int(text.size());
    switch (query) {
        case Qt::ImEnabled: return !props_.readOnly && props_.editor != nullptr;
        case Qt::ImCursorRectangle: {
            const auto rect = caretRectInView();
            return rect ? rect->translated(viewport_->pos()) : QRectF();
        }
        case Qt::ImAnchorRectangle: {
            if (!selection) return QRectF();
            auto rect = rectForPosition(selection->base);
            if (!rect) return QRectF();
            return props_.scrollsItself ? rect->translated(0, -scroll_) : *rect;
        }
        case Qt::ImFont: return props_.stylesheet.textStyle.toFont();
        case Qt::ImCursorPosition: return caret;
        case Qt::ImAnchorPosition: return anchor;
        case Qt::ImSurroundingText: return text;
        // Works for backward selections too: caret 2 and anchor 6 give the four characters from 2.
        case Qt::ImCurrentSelection: return text.mid(std::min(caret, anchor), std::abs(caret - anchor));
        case Qt::ImMaximumTextLength: return QVariant();
        case Qt::ImTextBeforeCursor: return text.left(caret);
        case Qt::ImTextAfterCursor: return text.mid(caret);
        case Qt::ImAbsolutePosition: {
            // Characters of the nodes before the caret's, counting one break after each.
            int before = 0;
            // With "abc" in the node before and the caret at 2, the result is 3 + 1 + 2 = 6. Nodes
            // that aren't text add nothing.
            const Document& doc = document();
            const int index = node ? doc.indexOfNode(node->id()) : 0;
            for (int i = 0; i < index; ++i)
                if (const auto* t = dynamic_cast<const TextNode*>(doc.nodeAt(i).get())) before += t->text().length() + 1;
            return before + caret;
        }
        case Qt::ImHints: {
            Qt::InputMethodHints hints = Qt::ImhMultiLine;
            if (!props_.inputConfiguration.enableSuggestions) hints |= Qt::ImhNoPredictiveText;
            return int(hints);
        }
        case Qt::ImPreferredLanguage: return QVariant();
        case Qt::ImPlatformData: return QVariant();
        case Qt::ImEnterKeyType:
            return int(props_.inputConfiguration.action == TextInputAction::newline ? Qt::EnterKeyReturn : Qt::EnterKeyDone);
        case Qt::ImInputItemClipRectangle: return QRectF(rect());
        case Qt::ImReadOnly: return props_.readOnly;
        default: return QWidget::inputMethodQuery(query);
    }
}

// --- pointer ---

std::optional<DocumentPosition> DocumentEditorView::positionAtView(QPointF viewPoint) const {
    return positionNearest(toDocument(viewPoint - viewport_->pos()));
}

// One click places the caret, or with expand keeps the old base and moves only the extent; two
// select the word, three or more the whole node. A component whose word selection isn't text is
// selected whole by a double click. Exceptions pass to the mouse handlers, which report them.
void DocumentEditorView::selectAt(QPointF viewPoint, bool expand, int clickCount) {
    auto* c = composer();
    if (!c || !props_.editor) return;
    const auto position = positionAtView(viewPoint);
    if (!position) return;
    const auto* component = componentByNodeId(position->nodeId);
    DocumentSelection selection = DocumentSelection::collapsed(*position);
    if (clickCount == 2 && component) {
        const NodeSelection word = component->wordSelectionAt(position->nodePosition);
        if (const auto* t = std::get_if<TextNodeSelection>(&word))
            selection = {textPosition(position->nodeId, t->start()), textPosition(position->nodeId, t->end())};
        else
            selection = {DocumentPosition{position->nodeId, component->beginningPosition()},
                         DocumentPosition{position->nodeId, component->endPosition()}};
    } else if (clickCount >= 3 && component) {
        selection = {DocumentPosition{position->nodeId, component->beginningPosition()},
                     DocumentPosition{position->nodeId, component->endPosition()}};
    } else if (expand && c->selection()) {
        selection = {c->selection()->base, *position};
    }
    // The type follows from the resulting selection, not from the click count: a Shift-click on
    // the base itself leaves it collapsed and counts as placing the caret.
    props_.editor->execute(std::make_shared<const ChangeSelectionRequest>(
        selection, selection.isCollapsed() ? SelectionChangeType::placeCaret : SelectionChangeType::expandSelection,
        SelectionReason::userInteraction));
}

void DocumentEditorView::mousePressEvent(QMouseEvent* event) {
    if (props_.readOnly || event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const qint64 now = event->timestamp();
    // Measured against the previous click, so it has to come before lastClickPos_ and lastClickMs_
    // are overwritten. A count of 3 needs a 2 left by mouseDoubleClickEvent; other presses handled
    // here start again at 1.
    const bool near = (event->position() - lastClickPos_).manhattanLength() < QGuiApplication::styleHints()->startDragDistance();
    // Qt reports the second press as a double click; a third press soon after it selects the node.
    clickCount_ = (clickCount_ == 2 && near && now - lastClickMs_ < QGuiApplication::styleHints()->mouseDoubleClickInterval()) ? 3 : 1;
    lastClickMs_ = now;
    lastClickPos_ = event->position();
    const DocumentTapDetails details{toDocument(event->position() - viewport_->pos()), event->button(), event->modifiers(),
                                     clickCount_};
    try {
        // The first delegate that halts ends the press: no focus call, no selection change and no
        // start of a drag.
        for (const auto& delegate : tapDelegates_)
            if (delegate->onTap(details) == TapHandlingInstruction::halt) return event->accept();
        setFocus(Qt::MouseFocusReason);
        selectAt(event->position(), event->modifiers() & Qt::ShiftModifier, std::min(clickCount_, 3));
    } catch (...) {
        reportError(std::current_exception());
    }
    // Only a single click starts a drag. After a double or triple click, the next small move would
    // pull the extent to the pointer and cut the selected word or node short.
    dragging_ = clickCount_ == 1;
    event->accept();
}

void DocumentEditorView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (props_.readOnly || event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    // Kept for mousePressEvent, which counts a quick press near this one as the third click.
    clickCount_ = 2;
    lastClickMs_ = event->timestamp();
    lastClickPos_ = event->position();
    const DocumentTapDetails details{toDocument(event->position() - viewport_->pos()), event->button(), event->modifiers(), 2};
    try {
        for (const auto& delegate : tapDelegates_)
            if (delegate->onTap(details) == TapHandlingInstruction::halt) return event->accept();
        selectAt(event->position(), false, 2);
    } catch (...) {
        reportError(std::current_exception());
    }
    dragging_ = false;
    event->accept();
}

void DocumentEditorView::mouseMoveEvent(QMouseEvent* event) {
    // Without a drag, a move only picks the cursor: the first delegate to name a shape wins, and
    // the I-beam is the fallback. With no delegates the cursor is left alone.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton)) {
        if (!tapDelegates_.empty()) {
            std::optional<Qt::CursorShape> shape;
            if (const auto position = positionAtView(event->position()))
                for (const auto& delegate : tapDelegates_)
                    if ((shape = delegate->mouseCursorForContentHover(*position))) break;
            setCursor(shape.value_or(Qt::IBeamCursor));
        }
        return QWidget::mouseMoveEvent(event);
    }
    // Near the edges the view scrolls along with the drag.
    const qreal edge = 24;
    // The step grows with the depth into the edge: y = 10 scrolls by -14, and in a view 400 high y
    // = 390 scrolls by 14. Scrolling comes before the position lookup, so the extent lands on what
    // is under the pointer afterwards.
    if (event->position().y() < edge) scrollBy(-(edge - event->position().y()));
    else if (event->position().y() > height() - edge) scrollBy(event->position().y() - (height() - edge));
    try {
        auto* c = composer();
        if (const auto position = positionAtView(event->position()); position && c && c->selection())
            props_.editor->execute(std::make_shared<const ChangeSelectionRequest>(
                DocumentSelection{c->selection()->base, *position}, SelectionChangeType::expandSelection,
                SelectionReason::userInteraction));
    } catch (...) {
        reportError(std::current_exception());
    }
    event->accept();
}

void DocumentEditorView::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

}  // namespace kit::editor

namespace kit::editor {

// Removing first keeps one entry per popover and moves a re-added one to the end, which topPopover
// treats as the top.
void DocumentEditorView::addPopover(EditorPopover* popover) {
    removePopover(popover);
    popovers_.emplace_back(popover);
}

// Also sweeps out entries whose popover was destroyed: the list holds QPointers, which own nothing
// and turn null then.
void DocumentEditorView::removePopover(EditorPopover* popover) {
    std::erase_if(popovers_, [popover](const QPointer<EditorPopover>& p) { return !p || p == popover; });
}

EditorPopover* DocumentEditorView::topPopover() const {
    // Hidden popovers are passed over, so one can stay registered while it is closed.
    for (auto it = popovers_.rbegin(); it != popovers_.rend(); ++it)
        if (*it && (*it)->isVisible()) return *it;
    return nullptr;
}

// Looks beyond the view's own focus, so that focus held inside a popover's scope can still count
// as the editor's.
bool DocumentEditorView::isEditorFocused() const {
    return hasFocus() || EditorPopoverScope::around(QApplication::focusWidget(), *this);
}

}  // namespace kit::editor
