/*
 * Turns what an input method or key binding asks for into edits of the document. insertText and
 * setComposing share `replace`, which settles on one range in one text node and sends the
 * deletion, caret move, insertion and composing-region change to the editor as one batch. Named
 * commands take another path: selectorFor turns a key event into a selector, and performSelector
 * looks the selector up and calls the common operations. The names in these two must therefore
 * agree character by character, including the colon at the end.
 */
#include "kit/editor/input/text_input_client.h"

#include "kit/editor/input/common_editor_operations.h"
#include "kit/editor/model/delete_requests.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/selection_requests.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/model/text_requests.h"

#include <QHash>

#include <algorithm>
#include <functional>

namespace kit::editor {

namespace {

// Puts a collapsed selection at the offset. The plain text insertion has no position of its own
// and goes in at the caret, so this request must come before it.
EditRequestPtr caretRequest(const QString& nodeId, int offset) {
    return std::make_shared<const ChangeSelectionRequest>(DocumentSelection::collapsed(textPosition(nodeId, offset)),
                                                          SelectionChangeType::insertContent, SelectionReason::userInteraction);
}

// Gives the range as offsets only if both ends are text positions in the given node. The ends are
// sorted because a selection dragged backwards has its base after its extent: base 4 and extent 1
// give 1..4.
std::optional<TextRange> offsetsIn(const std::optional<DocumentRange>& range, const QString& nodeId) {
    if (!range || range->start.nodeId != nodeId || range->end.nodeId != nodeId) return std::nullopt;
    const auto a = range->start.textOffset();
    const auto b = range->end.textOffset();
    if (!a || !b) return std::nullopt;
    return TextRange{std::min(*a, *b), std::max(*a, *b)};
}

}  // namespace

// The range to replace is the first that applies of: the given replacement, the composing region,
// the selection, the bare caret. With `composing` set, the new text becomes the composing region;
// otherwise an existing region is cleared.
void DocumentTextInputClient::replace(const QString& text, std::optional<TextRange> replacement, bool composing) {
    Editor& editor = ops_.editor();
    auto& composer = editor.composer();
    auto selection = composer.selection();
    if (!selection) return;
    // The flag is up only while this function runs, so isChangingComposition has to be asked
    // during the change, not afterwards. Reset lowers it on each way out, including the early
    // returns and an exception from the editor.
    changing_ = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{changing_};

    // A given replacement or a composing region already says what to replace, so a selection
    // across nodes is deleted only when there is neither.
    if (!replacement && !composer.composingRegion() && selection->base.nodeId != selection->extent.nodeId) {
        // Text typed over a selection across nodes first takes the selection away.
        editor.execute(std::make_shared<const DeleteSelectionRequest>(TextAffinity::upstream));
        // The local selection is a copy from before the deletion and may name a node that is now
        // gone, so it is read again.
        selection = composer.selection();
        if (!selection) return;
    }
    // The node at the selection's moving end is the one edited. A node that is not text makes the
    // cast null, and the input is dropped.
    const auto node = std::dynamic_pointer_cast<const TextNode>(editor.document().nodeById(selection->extent.nodeId));
    if (!node) return;
    const int length = node->text().length();
    // An extent that has no text offset counts as the end of the text.
    const int caret = std::clamp(selection->extent.textOffset().value_or(length), 0, length);

    TextRange range{caret, caret};
    if (replacement) {
        // The input method's offsets may point anywhere: they are held inside the node.
        const int a = std::clamp(std::min(replacement->start, replacement->end), 0, length);
        // Taking the minimum and maximum also accepts a reversed range. In a text of length 5,
        // 3..99 becomes 3..5 and -4..1 becomes 0..1.
        const int b = std::clamp(std::max(replacement->start, replacement->end), 0, length);
        range = {a, b};
    } else if (const auto region = offsetsIn(composer.composingRegion(), node->id())) {
        // A region in another node gives no offsets and the choice falls through to the selection.
        // The offsets are clamped because the region is state kept apart from the text.
        range = {std::clamp(region->start, 0, length), std::clamp(region->end, 0, length)};
    } else if (const auto selected = offsetsIn(DocumentRange{selection->base, selection->extent}, node->id())) {
        range = *selected;
    }

    // The requests run in order, and each relies on the one before. Committing "é" over region
    // 1..3 of 'a´eb' deletes to 'ab', sets the caret to 1 and inserts, giving 'aéb'.
    EditRequests requests;
    if (!range.isCollapsed())
        requests.push_back(std::make_shared<const DeleteContentRequest>(
            DocumentRange{textPosition(node->id(), range.start), textPosition(node->id(), range.end)}));
    // The deletion removes text only from range.start onwards, so this offset means the same place
    // before and after it.
    requests.push_back(caretRequest(node->id(), range.start));
    if (!text.isEmpty()) requests.push_back(std::make_shared<const InsertPlainTextAtCaretRequest>(text));
    // Empty preedit text goes to the other branch: there is nothing to underline, so the region is
    // cleared, not set to an empty range.
    if (composing && !text.isEmpty()) {
        // The request is built before the insertion has run, so the end is computed from the
        // text's length in UTF-16 units: two units put in at 1 give region 1..3.
        requests.push_back(std::make_shared<const ChangeComposingRegionRequest>(
            DocumentRange{textPosition(node->id(), range.start), textPosition(node->id(), range.start + int(text.size()))}));
    } else if (composer.composingRegion()) {
        // Without a region no clear request is sent, so plain typing does not touch the composing
        // state.
        requests.push_back(std::make_shared<const ClearComposingRegionRequest>());
    }
    editor.execute(requests);
}

void DocumentTextInputClient::insertText(const QString& text, std::optional<TextRange> replacement) {
    replace(text, replacement, false);
}

void DocumentTextInputClient::setComposing(const QString& preedit, std::optional<TextRange> replacement) {
    replace(preedit, replacement, true);
}

void DocumentTextInputClient::performAction(TextInputAction action) {
    // The other actions, such as done or search, have no effect on the document; a decorator can
    // give them one.
    if (action == TextInputAction::newline) ops_.insertBlockLevelNewline();
}

// True means that the name is known, not that the document changed: the results of the operations
// are not looked at.
bool DocumentTextInputClient::performSelector(const QString& selector) {
    using Op = std::function<void(CommonEditorOperations&)>;
    // Built once, on the first call. The entries take the operations as an argument and capture
    // nothing, so the one table serves every client.
    static const QHash<QString, Op> table{
        {QStringLiteral("moveLeft:"), [](auto& o) { o.moveCaretUpstream(); }},
        {QStringLiteral("moveRight:"), [](auto& o) { o.moveCaretDownstream(); }},
        {QStringLiteral("moveUp:"), [](auto& o) { o.moveCaretUp(); }},
        {QStringLiteral("moveDown:"), [](auto& o) { o.moveCaretDown(); }},
        {QStringLiteral("moveLeftAndModifySelection:"), [](auto& o) { o.moveCaretUpstream(true); }},
        {QStringLiteral("moveRightAndModifySelection:"), [](auto& o) { o.moveCaretDownstream(true); }},
        {QStringLiteral("moveUpAndModifySelection:"), [](auto& o) { o.moveCaretUp(true); }},
        {QStringLiteral("moveDownAndModifySelection:"), [](auto& o) { o.moveCaretDown(true); }},
        {QStringLiteral("moveWordLeft:"), [](auto& o) { o.moveCaretUpstream(false, MovementModifier::word); }},
        {QStringLiteral("moveWordRight:"), [](auto& o) { o.moveCaretDownstream(false, MovementModifier::word); }},
        {QStringLiteral("moveWordLeftAndModifySelection:"), [](auto& o) { o.moveCaretUpstream(true, MovementModifier::word); }},
        {QStringLiteral("moveWordRightAndModifySelection:"),
         [](auto& o) { o.moveCaretDownstream(true, MovementModifier::word); }},
        {QStringLiteral("moveToBeginningOfLine:"), [](auto& o) { o.moveCaretUpstream(false, MovementModifier::line); }},
        {QStringLiteral("moveToEndOfLine:"), [](auto& o) { o.moveCaretDownstream(false, MovementModifier::line); }},
        {QStringLiteral("moveToBeginningOfLineAndModifySelection:"),
         [](auto& o) { o.moveCaretUpstream(true, MovementModifier::line); }},
        {QStringLiteral("moveToEndOfLineAndModifySelection:"),
         [](auto& o) { o.moveCaretDownstream(true, MovementModifier::line); }},
        {QStringLiteral("deleteBackward:"), [](auto& o) { o.deleteUpstream(); }},
        {QStringLiteral("deleteForward:"), [](auto& o) { o.deleteDownstream(); }},
        {QStringLiteral("deleteWordBackward:"), [](auto& o) { o.deleteUpstream(MovementModifier::word); }},
        {QStringLiteral("deleteWordForward:"), [](auto& o) { o.deleteDownstream(MovementModifier::word); }},
        {QStringLiteral("deleteToBeginningOfLine:"), [](auto& o) { o.deleteUpstream(MovementModifier::line); }},
        {QStringLiteral("deleteToEndOfLine:"), [](auto& o) { o.deleteDownstream(MovementModifier::line); }},
        {QStringLiteral("insertNewline:"), [](auto& o) { o.insertBlockLevelNewline(); }},
        {QStringLiteral("insertLineBreak:"), [](auto& o) { o.insertSoftNewline(); }},
        {QStringLiteral("insertTab:"), [](auto& o) { o.indentListItem(); }},
        {QStringLiteral("insertBacktab:"), [](auto& o) { o.unindentListItem(); }},
        {QStringLiteral("selectAll:"), [](auto& o) { o.selectAll(); }},
        {QStringLiteral("cancelOperation:"), [](auto& o) { o.collapseSelection(); }},
    };
    // The page scrolling selectors that selectorFor can return have no entry here, so they give
    // false and leave the editor alone.
    const auto it = table.constFind(selector);
    if (it == table.constEnd()) return false;
    (*it)(ops_);
    return true;
}

namespace TextInputBindings {

// No value means that the key has no editing command. Releases are refused, and repeats count as
// presses so that a held arrow keeps moving.
std::optional<QString> selectorFor(const KeyEvent& event) {
    if (!event.isDownOrRepeat()) return std::nullopt;
    const bool shift = event.isShiftPressed();
    const bool ctrl = event.isControlPressed();
    // Alt and Super chords are refused before the switch, so no case below has to check for them.
    if (event.isAltPressed() || event.isSuperPressed()) return std::nullopt;
    // Shift is expressed in the name itself: Shift+Ctrl+Left gives "moveWordLeft" plus
    // "AndModifySelection:". Only movement and scrolling names go through `named`; deletions and
    // insertions write out their own.
    const QString modify = shift ? QStringLiteral("AndModifySelection:") : QStringLiteral(":");
    auto named = [&](const char* base) { return QString::fromLatin1(base) + modify; };
    switch (event.key) {
        case Qt::Key_Left: return named(ctrl ? "moveWordLeft" : "moveLeft");
        case Qt::Key_Right: return named(ctrl ? "moveWordRight" : "moveRight");
        // The explicit optional is needed because both arms of the conditional must have one type,
        // and a QString has none in common with nullopt.
        case Qt::Key_Up: return ctrl ? std::nullopt : std::optional(named("moveUp"));
        case Qt::Key_Down: return ctrl ? std::nullopt : std::optional(named("moveDown"));
        case Qt::Key_Home: return ctrl ? std::nullopt : std::optional(named("moveToBeginningOfLine"));
        case Qt::Key_End: return ctrl ? std::nullopt : std::optional(named("moveToEndOfLine"));
        case Qt::Key_Backspace:
            // Shift matters only together with Ctrl; Shift+Backspace deletes a single step like
            // plain Backspace.
            if (ctrl) return QString::fromLatin1(shift ? "deleteToBeginningOfLine:" : "deleteWordBackward:");
            return QStringLiteral("deleteBackward:");
        case Qt::Key_Delete:
            if (ctrl) return QString::fromLatin1(shift ? "deleteToEndOfLine:" : "deleteWordForward:");
            return QStringLiteral("deleteForward:");
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (ctrl) return std::nullopt;
            return QString::fromLatin1(shift ? "insertLineBreak:" : "insertNewline:");
        case Qt::Key_Tab: return ctrl ? std::nullopt : std::optional(QString::fromLatin1(shift ? "insertBacktab:" : "insertTab:"));
        // The key itself already means Shift+Tab, so the modifiers are not consulted.
        case Qt::Key_Backtab: return QStringLiteral("insertBacktab:");
        case Qt::Key_Escape: return QStringLiteral("cancelOperation:");
        // Without Ctrl this is a letter to type, so it must not yield a command.
        case Qt::Key_A: return ctrl && !shift ? std::optional(QStringLiteral("selectAll:")) : std::nullopt;
        case Qt::Key_PageUp: return named("scrollPageUp");
        case Qt::Key_PageDown: return named("scrollPageDown");
        default: return std::nullopt;
    }
}

}  // namespace TextInputBindings

}  // namespace kit::editor
