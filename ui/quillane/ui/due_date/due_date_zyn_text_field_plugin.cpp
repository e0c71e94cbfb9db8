/*
 * Keeps a text field's due-date offer in two places that must agree: a composing mark in the
 * controller's text and the stored date that the notifier announces. An insertion recognises the
 * characters before the caret and sets both; a deletion, or an insertion after which nothing
 * matches, clears both. Declining swaps the composing mark for a declined one, which is the only
 * memory of the refusal, and accepting cuts the marked characters out of the text.
 */
#include "ui/quillane/ui/due_date/due_date_zyn_text_field_plugin.h"

#include "ui/quillane/ui/due_date/due_date_attributions.h"
#include "ui/quillane/ui/textfields/tokenizing_attributed_text_editing_controller.h"

#include <algorithm>

namespace quillane {

using kit::editor::AttributionSet;
using kit::editor::AttributionSpan;
using kit::editor::SpanRange;
using kit::editor::TextRange;
using kit::editor::TextSelection;

namespace {

// Takes the declined mark off every declined span that an edit at [from, to] reached inside.
void reopenDeclinedSpans(TokenizingAttributedTextEditingController& controller, int from, int to) {
    for (const AttributionSpan& span : dueDateSpans(controller.text(), dueDateCancelled())) {
        // The end of a span is inclusive. With "tomorrow" declined at 5..12, an insertion at 8
        // reopens it, but one at 13, right behind the word, fails 12 > 13 and leaves it declined.
        if (span.start <= from && span.end > to)
            controller.removeTextAttributions(AttributionSet{dueDateCancelled()}, SpanRange{span.start, span.end});
    }
}

}  // namespace

DueDateZynTextFieldPlugin::DueDateZynTextFieldPlugin(DueDateMatchFinder finder)
    : finder_(std::make_shared<const DueDateMatchFinder>(std::move(finder))) {}

DueDateZynTextFieldPlugin::DueDateZynTextFieldPlugin(std::shared_ptr<const DueDateMatchFinder> finder)
    : finder_(std::move(finder)) {}

std::optional<DueDate> DueDateZynTextFieldPlugin::composingDueDate() const {
    if (!composingDueDate_) return std::nullopt;
    return *composingDueDate_;
}

zyn::ChangeNotifier& DueDateZynTextFieldPlugin::composingDueDateNotifier() {
    if (!notifier_) notifier_ = std::make_unique<zyn::ChangeNotifier>();
    return *notifier_;
}

void DueDateZynTextFieldPlugin::setComposingDueDate(std::optional<DueDate> value) {
    // An equal value returns early, so listeners are not called again when a further key yields
    // the same date.
    if (value == composingDueDate()) return;
    if (value)
        composingDueDate_ = std::make_unique<DueDate>(std::move(*value));
    else
        composingDueDate_.reset();
    // Comes after the assignment, so a listener that calls composingDueDate() reads the new value.
    if (notifier_) notifier_->notifyListeners();
}

void DueDateZynTextFieldPlugin::onInsertAtCaret(TokenizingAttributedTextEditingController& controller,
                                                const QString& inserted, const TextSelection& before) {
    if (inserted.isEmpty()) return;
    const int insertedAt = before.isValid() ? before.baseOffset : 0;
    reopenDeclinedSpans(controller, insertedAt, insertedAt);
    if (controller.activeComposingToken()) return;

    const QString& plain = controller.text().text();
    const int caret = std::clamp(controller.selection().baseOffset, 0, int(plain.size()));
    // Match offsets count from here, not from the start of the text: with the caret at 60 the
    // window starts at 10, and a match at 42 lies at 52 in the field.
    const int windowStart = std::max(0, caret - kWindow);
    const QString window = plain.mid(windowStart, caret - windowStart);
    const std::vector<DueDateMatch> matches = finder_->match(window);
    // Takes the first match with nothing but whitespace behind it: "tomorrow" and "tomorrow "
    // qualify, "tomorrow x" does not.
    const auto offered = std::find_if(matches.begin(), matches.end(),
                                      [&window](const DueDateMatch& m) { return window.mid(m.end).trimmed().isEmpty(); });
    if (offered == matches.end()) {
        removeDueDateComposingAttributions(controller);
        return;
    }
    const int start = windowStart + offered->start;
    const int end = windowStart + offered->end;
    for (const AttributionSpan& declined : dueDateSpans(controller.text(), dueDateCancelled())) {
        // Only the identical range stays refused. After "tomorrow" is declined at 5..12, "tomorrow
        // at 5" covers 5..17 and is offered as new.
        if (declined.start == start && declined.end == end - 1) return;
    }
    // Matches end exclusively and spans inclusively, hence end - 1. The mark goes in before the
    // date is announced, so listeners find it in the text.
    controller.addTextAttributions(AttributionSet{dueDateComposing()}, SpanRange{start, end - 1});
    setComposingDueDate(offered->dueDate);
}

void DueDateZynTextFieldPlugin::onDelete(TokenizingAttributedTextEditingController& controller, TextRange range) {
    reopenDeclinedSpans(controller, range.start, range.end);
    removeDueDateComposingAttributions(controller);
}

void DueDateZynTextFieldPlugin::removeDueDateComposingAttributions(TokenizingAttributedTextEditingController& controller) {
    // The check also keeps an empty text, which has no spans, from producing the range 0..-1.
    if (!dueDateSpans(controller.text(), dueDateComposing()).empty())
        controller.removeTextAttributions(AttributionSet{dueDateComposing()}, SpanRange{0, controller.text().length() - 1});
    setComposingDueDate(std::nullopt);
}

void DueDateZynTextFieldPlugin::cancelDueDateComposing(TokenizingAttributedTextEditingController& controller) {
    const std::vector<AttributionSpan> composing = dueDateSpans(controller.text(), dueDateComposing());
    if (composing.empty()) return;
    const QString& plain = controller.text().text();
    const int caret = controller.selection().baseOffset;
    const auto picked = std::find_if(composing.begin(), composing.end(), [&](const AttributionSpan& span) {
        // The characters between mark and caret must be blank. For a mark at 9..16 and the caret
        // at 18 this reads the one character at 17; with the caret at 17 it reads none, which
        // passes.
        return span.end < caret && plain.mid(span.end + 1, caret - span.end - 1).trimmed().isEmpty();
    });
    if (picked == composing.end()) return;
    controller.startTransaction();
    controller.addTextAttributions(AttributionSet{dueDateCancelled()}, SpanRange{picked->start, picked->end});
    removeDueDateComposingAttributions(controller);
    controller.endTransaction(true);
}

void DueDateZynTextFieldPlugin::removeComposingText(TokenizingAttributedTextEditingController& controller) {
    setComposingDueDate(std::nullopt);
    const std::vector<AttributionSpan> composing = dueDateSpans(controller.text(), dueDateComposing());
    // With no mark, or several, the text stays as it is, though the offer has already been
    // withdrawn.
    if (composing.size() != 1) return;
    const AttributionSpan span = composing.front();
    controller.startTransaction();
    // removeRegion takes an exclusive end: a mark at 9..16 in "Buy milk tomorrow" removes 9 to 17
    // and leaves "Buy milk " with the caret at 9.
    controller.setText(controller.text().removeRegion(span.start, span.end + 1));
    controller.setSelection(TextSelection::collapsed(span.start));
    controller.setComposingRegion(std::nullopt);
    controller.endTransaction(true);
}

}  // namespace quillane
