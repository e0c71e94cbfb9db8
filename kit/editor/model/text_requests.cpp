/*
 * Carries out the requests that insert, type and style text, each by replacing whole immutable
 * nodes in the document and logging an event for the change. Insertions at a given position go
 * through one helper and typed text through another, which also deletes the selection, applies the
 * typing style and moves the caret. Styling first cuts the requested range into one part per text
 * node and then changes the nodes one after another. Part ends are exclusive while attribution
 * spans include their last character, hence the many "- 1".
 */
#include "kit/editor/model/text_requests.h"

#include "kit/async/exception.h"
#include "kit/editor/model/command_helpers.h"

#include <typeinfo>

namespace kit::editor {

QString InsertTextRequest::describe() const {
    return QStringLiteral("InsertTextRequest(%1, length %2)").arg(documentPosition.describe()).arg(textToInsert.size());
}
QString InsertAttributedTextRequest::describe() const {
    return QStringLiteral("InsertAttributedTextRequest(%1, %2)").arg(documentPosition.describe(), textToInsert.describe());
}
QString InsertPlainTextAtCaretRequest::describe() const {
    return QStringLiteral("InsertPlainTextAtCaretRequest(length %1)").arg(plainText.size());
}
QString TextAttributionsRequest::describeAs(const char* name) const {
    return QStringLiteral("%1(%2, %3)").arg(QString::fromLatin1(name), documentRange.describe(), attributions.describe());
}

// Compares exact dynamic types, so a class derived from one of these four does not count as typing
// style.
bool isTypingStyleKind(const Attribution& attribution) {
    const auto& type = typeid(attribution);
    return type == typeid(NamedAttribution) || type == typeid(ColorAttribution) ||
           type == typeid(BackgroundColorAttribution) || type == typeid(FontSizeAttribution);
}

namespace {

// The offset may equal the length, which is the place behind the last character: a text of 5
// characters takes 0 to 5. Anything else, or a position that is not a text offset, throws before
// the document is touched.
int offsetIn(const TextNode& node, const DocumentPosition& position) {
    const auto offset = position.textOffset();
    if (!offset || *offset < 0 || *offset > node.text().length())
        throw StateError(QStringLiteral("%1 is not a position in the text of %2").arg(position.describe(), node.id()));
    return *offset;
}

void insertAt(const DocumentPosition& position, const AttributedText& text, EditContext& context, CommandExecutor& executor) {
    const auto node = textNodeOf(context.document(), position.nodeId);
    if (!node) throw StateError(QStringLiteral("No text node with the id %1").arg(position.nodeId));
    insertTextInto(context, executor, node->id(), offsetIn(*node, position), text);
}

// Does nothing for empty input, so in that case an expanded selection stays as well. Otherwise the
// order matters: delete the selection, read the caret, change the node, log the insertion, move
// the caret.
void typeAtCaret(const QString& typed, EditContext& context, CommandExecutor& executor) {
    if (typed.isEmpty()) return;
    deleteExpandedSelection(context, executor, TextAffinity::downstream);
    auto& composer = context.composer();
    // Read only after the deletion, since that can move the caret or change the node it stands in.
    const auto caret = caretOf(composer);
    if (!caret) return;
    auto& document = context.document();
    const auto node = textNodeOf(document, caret->nodeId);
    if (!node) return;
    const int offset = offsetIn(*node, *caret);
    // Counted in UTF-16 units, as the offsets are. Two units typed at offset 3 take up 3 to 4
    // inclusive, and the caret ends at 5.
    const int n = int(typed.size());
    const AttributionSet& style = composer.currentAttributions();

    // Spans around the caret widen over the typed text; then the typing style decides exactly
    // which styles it carries (typing inside bold with bold turned off types plain text).
    AttributedText text = node->text().insertString(offset, typed);
    for (const auto& span : text.spansOverlapping(offset, offset + n - 1))
        if (isTypingStyleKind(*span.attribution) && !style.contains(*span.attribution))
            text.removeAttribution(*span.attribution, offset, offset + n - 1);
    for (const auto& a : style) text.addAttribution(a, offset, offset + n - 1);
    // The empty first argument gives no new id, so the node keeps its own and positions that name
    // it still resolve.
    document.replaceNode(node->id(), node->copyTextNodeWith({}, text));
    executor.logChange(documentEdit(std::make_shared<TextInsertionEvent>(node->id(), offset, text.copyText(offset, offset + n))));
    changeSelection(context, executor, DocumentSelection::collapsed(textPosition(node->id(), offset + n)),
                    SelectionChangeType::insertContent, SelectionReason::userInteraction);
}

struct NodePart {
    TextNodePtr node;
    int start;
    int end;  // exclusive
};

// The part of each text node that the range covers, in document order (empty parts skipped).
std::vector<NodePart> partsOf(const Document& document, const DocumentRange& unordered) {
    // Puts the two ends into document order, so a range dragged backwards works as well; without a
    // result there are no parts.
    const auto range = document.normalizedRange(unordered.start, unordered.end);
    std::vector<NodePart> parts;
    if (!range) return parts;
    for (const auto& node : document.nodesInside(range->start, range->end)) {
        const auto text = std::dynamic_pointer_cast<const TextNode>(node);
        if (!text) continue;
        int start = 0;
        int end = text->text().length();
        // Only the first and last node are cut. From offset 4 in a node of length 10 to offset 3
        // two nodes later gives 4 to 10, the whole middle node, and 0 to 3. Within a single node
        // both lines apply.
        if (node->id() == range->start.nodeId) start = range->start.textOffset().value_or(0);
        if (node->id() == range->end.nodeId) end = range->end.textOffset().value_or(end);
        // Skipping empty parts keeps end - 1 from falling below start for the callers.
        if (end > start) parts.push_back({text, start, end});
    }
    return parts;
}

void applyAttributions(const std::vector<NodePart>& parts, const AttributionSet& attributions, AttributionChange change,
                       EditContext& context, CommandExecutor& executor) {
    for (const auto& part : parts) {
        AttributedText text = part.node->text();
        for (const auto& a : attributions) {
            if (change == AttributionChange::added)
                text.addAttribution(a, part.start, part.end - 1);
            else
                text.removeAttribution(*a, part.start, part.end - 1);
        }
        // One replacement and one event per node, after all attributions have been applied to the
        // copied text.
        context.document().replaceNode(part.node->id(), part.node->copyTextNodeWith({}, text));
        executor.logChange(documentEdit(std::make_shared<AttributionChangeEvent>(
            part.node->id(), change, SpanRange{part.start, part.end - 1}, attributions)));
    }
}

}  // namespace

void run(const InsertTextRequest& request, EditContext& context, CommandExecutor& executor) {
    AttributedText text(request.textToInsert);
    // An empty text has no last character; the span would run from 0 to -1.
    if (!text.isEmpty())
        for (const auto& a : request.attributions) text.addAttribution(a, 0, text.length() - 1);
    insertAt(request.documentPosition, text, context, executor);
}

void run(const InsertAttributedTextRequest& request, EditContext& context, CommandExecutor& executor) {
    insertAt(request.documentPosition, request.textToInsert, context, executor);
}

void run(const InsertPlainTextAtCaretRequest& request, EditContext& context, CommandExecutor& executor) {
    typeAtCaret(request.plainText, context, executor);
}

void run(const InsertSoftNewlineAtCaretRequest&, EditContext& context, CommandExecutor& executor) {
    typeAtCaret(QStringLiteral("\n"), context, executor);
}

void run(const AddTextAttributionsRequest& request, EditContext& context, CommandExecutor& executor) {
    applyAttributions(partsOf(context.document(), request.documentRange), request.attributions, AttributionChange::added,
                      context, executor);
}

void run(const RemoveTextAttributionsRequest& request, EditContext& context, CommandExecutor& executor) {
    applyAttributions(partsOf(context.document(), request.documentRange), request.attributions, AttributionChange::removed,
                      context, executor);
}

// One character lacking one of the attributions is enough to make this add. With bold on all of
// one node and half of the next, the first toggle makes both bold and the second clears both. A
// range without text gives no parts, and nothing changes.
void run(const ToggleTextAttributionsRequest& request, EditContext& context, CommandExecutor& executor) {
    const auto parts = partsOf(context.document(), request.documentRange);
    bool everywhere = !parts.empty();
    for (const auto& part : parts)
        for (const auto& a : request.attributions)
            everywhere = everywhere && part.node->text().hasAttributionThroughout(*a, part.start, part.end - 1);
    applyAttributions(parts, request.attributions, everywhere ? AttributionChange::removed : AttributionChange::added,
                      context, executor);
}

}  // namespace kit::editor
