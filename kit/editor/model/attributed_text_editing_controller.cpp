/*
 * Edits one text field's text, selection, composing region and composing attributions together.
 * Typed text enters through insertAtCaret, which applies the composing attributions; insert and
 * deleteText take explicit offsets and carry the selection along through shiftedSelection.
 * deleteCharacter picks a range and hands it to deleteText, while the caret moves work out one
 * target offset and hand it to setSelection. Those inner calls are virtual, so an override of
 * deleteText or setSelection also sees backspaces and caret moves.
 */
#include "kit/editor/model/attributed_text_editing_controller.h"

#include "kit/editor/model/text_boundaries.h"

#include <algorithm>

namespace kit::editor {

QString movementModifierName(MovementModifier modifier) {
    switch (modifier) {
    case MovementModifier::word: return QStringLiteral("word");
    case MovementModifier::line: return QStringLiteral("line");
    case MovementModifier::paragraph: return QStringLiteral("paragraph");
    }
    return {};
}

// The selection is stored as passed, without the clamping that setSelection does, so it has to fit
// the text already.
AttributedTextEditingController::AttributedTextEditingController(AttributedText text, TextSelection selection)
    : text_(std::move(text)), selection_(selection) {}

AttributedTextEditingController::~AttributedTextEditingController() = default;

// Keeps as much of the old state as still fits. With a selection from 2 to 9 and a new text of 5
// characters, the selection becomes 2 to 5. An invalid selection stays invalid, so a field without
// a caret does not gain one.
void AttributedTextEditingController::setText(const AttributedText& text) {
    text_ = text;
    if (selection_.isValid()) {
        const int n = text_.length();
        selection_.baseOffset = std::min(selection_.baseOffset, n);
        selection_.extentOffset = std::min(selection_.extentOffset, n);
    }
    // A region reaching past the new end is dropped whole, not shortened; one that still fits is
    // kept, though the characters under it may differ.
    if (composingRegion_ && composingRegion_->end > text_.length()) composingRegion_.reset();
    notifyListeners();
}

void AttributedTextEditingController::setSelection(const TextSelection& selection) {
    // Offsets past the text would make the next edit fail; they mean its end.
    selection_ = selection;
    if (selection_.isValid()) {
        selection_.baseOffset = std::min(selection_.baseOffset, text_.length());
        selection_.extentOffset = std::min(selection_.extentOffset, text_.length());
    }
    notifyListeners();
}

void AttributedTextEditingController::setComposingRegion(std::optional<TextRange> region) {
    composingRegion_ = region;
    notifyListeners();
}

void AttributedTextEditingController::setComposingAttributions(const AttributionSet& attributions) {
    composingAttributions_ = attributions;
    notifyListeners();
}

void AttributedTextEditingController::addComposingAttributions(const AttributionSet& attributions) {
    composingAttributions_.insertAll(attributions);
    notifyListeners();
}

void AttributedTextEditingController::removeComposingAttributions(const AttributionSet& attributions) {
    composingAttributions_.removeAll(attributions);
    notifyListeners();
}

void AttributedTextEditingController::clearComposingAttributions() {
    composingAttributions_.clear();
    notifyListeners();
}

// Maps both selection ends through an edit at `at`: a positive delta counts inserted characters, a
// negative one deleted characters. It reads selection_, so callers need its result before they
// assign a new selection.
TextSelection AttributedTextEditingController::shiftedSelection(int at, int delta) const {
    if (!selection_.isValid()) return selection_;
    auto move = [&](int offset) {
        // An offset right at the insertion point moves too: with 3 characters inserted at 4, a
        // caret at 4 ends at 7 and one at 3 stays.
        if (delta >= 0) return offset >= at ? offset + delta : offset;
        // A deletion of [at, at - delta).
        if (offset >= at - delta) return offset + delta;
        return offset > at ? at : offset;
    };
    return {move(selection_.baseOffset), move(selection_.extentOffset), selection_.affinity};
}

void AttributedTextEditingController::insertAtCaret(const QString& text, std::optional<TextRange> newComposingRegion) {
    // Returns before the selection is touched, so inserting empty text does not delete an expanded
    // selection.
    if (text.isEmpty()) return;
    int at = text_.length();
    if (selection_.isValid()) {
        at = selection_.start();
        // `at` stays valid after the removal because it is the start of the removed range. With
        // "abcd" and 1 to 3 selected, inserting "X" goes through "ad" to "aXd" with the caret at
        // 2.
        if (!selection_.isCollapsed()) text_ = text_.removeRegion(at, selection_.end());
    }
    text_ = text_.insertString(at, text, composingAttributions_);
    selection_ = TextSelection::collapsed(at + int(text.size()));
    // Without the argument the old region is cleared; its offsets belonged to the text before the
    // edit.
    composingRegion_ = newComposingRegion;
    notifyListeners();
}

void AttributedTextEditingController::insert(const AttributedText& newText, int insertIndex,
                                             std::optional<TextSelection> newSelection,
                                             std::optional<TextRange> newComposingRegion) {
    const TextSelection moved = shiftedSelection(insertIndex, newText.length());
    text_ = text_.insert(insertIndex, newText);
    // A given selection is not clamped, so it must use offsets of the text after the insertion.
    selection_ = newSelection.value_or(moved);
    composingRegion_ = newComposingRegion;
    notifyListeners();
}

void AttributedTextEditingController::deleteText(int from, int to, std::optional<TextSelection> newSelection,
                                                 std::optional<TextRange> newComposingRegion) {
    const TextSelection moved = shiftedSelection(from, -(to - from));
    text_ = text_.removeRegion(from, to);
    selection_ = newSelection.value_or(moved);
    composingRegion_ = newComposingRegion;
    notifyListeners();
}

void AttributedTextEditingController::deleteCharacter(TextAffinity affinity) {
    if (!selection_.isValid()) return;
    if (!selection_.isCollapsed()) {
        const int start = selection_.start();
        deleteText(start, selection_.end(), TextSelection::collapsed(start));
        return;
    }
    const int e = selection_.extentOffset;
    if (affinity == TextAffinity::upstream) {
        if (e < 1) return;
        // Steps by grapheme cluster so that no half character is left: behind a lone emoji of two
        // UTF-16 units with the caret at 5, s is 3 and [3, 5) goes.
        const int s = previousGraphemeBoundary(text_.text(), e);
        deleteText(s, e, TextSelection::collapsed(s));
    } else {
        if (e >= text_.length()) return;
        deleteText(e, nextGraphemeBoundary(text_.text(), e), TextSelection::collapsed(e));
    }
}

void AttributedTextEditingController::addTextAttributions(const AttributionSet& attributions, SpanRange range) {
    // range.end is inclusive here, unlike the `to` of deleteText.
    for (const auto& a : attributions) text_.addAttribution(a, range.start, range.end);
    notifyListeners();
}

void AttributedTextEditingController::removeTextAttributions(const AttributionSet& attributions, SpanRange range) {
    for (const auto& a : attributions) text_.removeAttribution(*a, range.start, range.end);
    notifyListeners();
}

void AttributedTextEditingController::clear() {
    text_ = AttributedText();
    // Leaves a valid caret at 0, and the composing attributions survive, so text typed next still
    // takes them.
    selection_ = TextSelection::collapsed(0);
    composingRegion_.reset();
    notifyListeners();
}

void AttributedTextEditingController::moveCaretHorizontally(bool expandSelection, bool moveLeft,
                                                            std::optional<MovementModifier> movementModifier,
                                                            const TextLayout& textLayout) {
    if (!selection_.isValid()) return;
    const QString& plain = text_.text();
    const int n = text_.length();
    const int e = selection_.extentOffset;
    int target;
    if (!expandSelection && !selection_.isCollapsed() && !movementModifier) {
        // Collapsing an expanded selection goes to the side of the move.
        target = moveLeft ? selection_.start() : selection_.end();
    } else if (!movementModifier) {
        target = moveLeft ? previousGraphemeBoundary(plain, e) : nextGraphemeBoundary(plain, e);
    } else if (*movementModifier == MovementModifier::line) {
        target = moveLeft ? textLayout.getPositionAtStartOfLine(e) : textLayout.getPositionAtEndOfLine(e);
    } else if (*movementModifier == MovementModifier::word) {
        if (moveLeft) {
            // Skips back over spaces and punctuation, then takes the start of the word before. In
            // "foo bar  " from 9, target stops at 7, and the word around offset 6 starts at 4.
            target = e;
            while (target > 0 && !plain[target - 1].isLetterOrNumber()) target = previousGraphemeBoundary(plain, target);
            target = target > 0 ? textLayout.getWordSelectionAt(target - 1).start : 0;
        } else {
            // The mirror case looks at the character after the caret: in "foo  bar" from 3, target
            // stops at 5 and the word there ends at 8.
            target = e;
            while (target < n && !plain[target].isLetterOrNumber()) target = nextGraphemeBoundary(plain, target);
            target = target < n ? textLayout.getWordSelectionAt(target).end : n;
        }
    } else {
        // The paragraph modifier treats the whole text as one paragraph, line breaks included.
        target = moveLeft ? 0 : n;
    }
    target = std::clamp(target, 0, n);
    setSelection(expandSelection ? TextSelection{selection_.baseOffset, target, selection_.affinity}
                                 : TextSelection::collapsed(target));
}

void AttributedTextEditingController::moveCaretVertically(bool expandSelection, bool moveUp, const TextLayout& textLayout) {
    if (!selection_.isValid()) return;
    const int e = selection_.extentOffset;
    // With no line above or below, the caret goes to the very start or end of the text instead of
    // staying put.
    const int target = moveUp ? textLayout.getPositionOneLineUp(e).value_or(0)
                              : textLayout.getPositionOneLineDown(e).value_or(text_.length());
    setSelection(expandSelection ? TextSelection{selection_.baseOffset, target, selection_.affinity}
                                 : TextSelection::collapsed(target));
}

kit::Subscription AttributedTextEditingController::addListener(std::function<void()> listener) {
    return listeners_.add(std::move(listener));
}

void AttributedTextEditingController::notifyListeners() { listeners_.notify(); }

// Drops the listeners only; text and selection remain readable.
void AttributedTextEditingController::dispose() { listeners_.clear(); }

}  // namespace kit::editor
