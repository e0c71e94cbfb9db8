/*
 * Answers where a caret stands, where a move takes it and which box a selection covers, first
 * inside one node and then across the document. DocumentLayout finds the node's component, shifts
 * points and boxes between document and component coordinates by the component's top left, and
 * leaves the rest to the component. When a component answers none to a move, the layout goes on to
 * the nearest selectable node in that direction. Text components work on the layout's list of
 * lines, where affinity decides which line shows an offset at a soft wrap. Blocks know just two
 * positions, before and after.
 */
#include "kit/editor/input/document_layout.h"

#include "kit/editor/model/document.h"
#include "kit/editor/model/text_boundaries.h"

#include <algorithm>
#include <cmath>

namespace kit::editor {

namespace {

// None for a block position. Moves in text then answer none too, while the box and word queries
// fall back to an end of the text.
std::optional<int> offsetOf(const NodePosition& position) {
    if (const auto* t = std::get_if<TextNodePosition>(&position)) return t->offset;
    return std::nullopt;
}

// A text position also answers false, so callers treat it like the downstream side.
bool isUpstreamBlockPosition(const NodePosition& position) {
    const auto* b = std::get_if<UpstreamDownstreamNodePosition>(&position);
    return b && b->isUpstream();
}

// The index of the line that shows `offset` with `affinity`, -1 for text without lines.
int lineIndexFor(const QList<TextLayoutLine>& lines, int offset, TextAffinity affinity) {
    for (int i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        const bool last = i + 1 == lines.size();
        if (offset < line.start) return std::max(0, i - 1);
        if (offset < line.end) return i;
        if (offset == line.end) {
            // The end of a line that wraps softly into the next is the next line's start.
            const bool softWrap = !last && lines[i + 1].start == offset;
            // Downstream at a soft wrap falls through, and the next round finds the offset as the
            // start of the following line.
            if (!softWrap || affinity == TextAffinity::upstream) return i;
        }
        // An offset beyond the last line's end counts as on the last line.
        if (last) return i;
    }
    return -1;
}

}  // namespace

QSizeF ProxyDocumentComponent::size() const {
    const QSizeF s = child().size();
    return {s.width() + childOffset().x(), s.height() + childOffset().y()};
}

// Positions may be older than the text: offset 12 in a text of 9 characters becomes 9 instead of
// reaching past its end.
int TextDocumentComponent::clamp(int offset) const { return std::clamp(offset, 0, textLength()); }

int TextDocumentComponent::offsetNearestOnLine(const TextLayoutLine& line, qreal x) const {
    const TextLayout& layout = *textLayout();
    const QString text = plainText();
    // Walks the line by grapheme boundaries, so the result does not fall inside a character made
    // of several code units. Only a smaller distance replaces the best one, so a tie keeps the
    // earlier offset: with carets at 0, 10 and 20, x = 15 gives the one at 10. An empty line gives
    // its start.
    int best = line.start;
    qreal bestDistance = std::abs(layout.caretRect(line.start).left() - x);
    for (int o = line.start; o < line.end;) {
        o = nextGraphemeBoundary(text, o);
        // A line's end is after its last character also where the line wraps softly.
        const qreal ox = o >= line.end ? line.rect.right() : layout.caretRect(o).left();
        const qreal d = std::abs(ox - x);
        if (d < bestDistance) bestDistance = d, best = o;
    }
    return best;
}

int TextDocumentComponent::lineEdge(const NodePosition& position, int offset, bool start) const {
    const auto lines = textLayout()->lines();
    const auto* text = std::get_if<TextNodePosition>(&position);
    const int index = lineIndexFor(lines, offset, text ? text->affinity : TextAffinity::downstream);
    if (index < 0) return offset;
    return start ? lines[index].start : lines[index].end;
}

std::optional<NodePosition> TextDocumentComponent::movePositionLeft(const NodePosition& position,
                                                                    std::optional<MovementModifier> modifier) const {
    const auto offset = offsetOf(position);
    if (!offset) return std::nullopt;
    const int from = clamp(*offset);
    if (modifier == MovementModifier::line) {
        // The start of the line the caret shows on; at that start the caret stays where it is.
        const int start = lineEdge(position, from, true);
        // Returning the position itself keeps its affinity. The second comparison uses the
        // unclamped offset, so that a position past the text's end is replaced by a valid one.
        if (start == from && start == *offset) return position;
        return TextNodePosition{start, TextAffinity::downstream};
    }
    // None lets DocumentLayout::positionLeft go on to the previous node. Line moves have returned
    // before this, so Home at offset 0 stays in the node.
    if (from == 0) return std::nullopt;
    const QString text = plainText();
    int to = previousGraphemeBoundary(text, from);
    if (modifier == MovementModifier::word) {
        // Skips the spaces before the caret, then takes the start of the word they follow: in "foo
        // bar  " from offset 9, `o` stops at 7 and the move ends at 4. With only spaces before the
        // caret it ends at 0.
        int o = from;
        while (o > 0 && text.at(o - 1).isSpace()) --o;
        to = o > 0 ? wordAt(text, previousGraphemeBoundary(text, o)).start : 0;
        // Ensures a step of at least one character, whatever word boundary was found.
        to = std::min(to, previousGraphemeBoundary(text, from));
    } else if (modifier == MovementModifier::paragraph) {
        to = 0;
    }
    return TextNodePosition{to, TextAffinity::downstream};
}

std::optional<NodePosition> TextDocumentComponent::movePositionRight(const NodePosition& position,
                                                                     std::optional<MovementModifier> modifier) const {
    const auto offset = offsetOf(position);
    if (!offset) return std::nullopt;
    const int from = clamp(*offset);
    if (modifier == MovementModifier::line) {
        // The end of the line the caret shows on; at that end the caret stays where it is.
        const int end = lineEdge(position, from, false);
        // As for the line's start: the position keeps its affinity unless its offset had to be
        // clamped.
        if (end == from && end == *offset) return position;
        // The end of a softly wrapped line shows on that line.
        return TextNodePosition{end, TextAffinity::upstream};
    }
    const int length = textLength();
    // None lets DocumentLayout::positionRight go on to the next node.
    if (from >= length) return std::nullopt;
    const QString text = plainText();
    int to = nextGraphemeBoundary(text, from);
    TextAffinity affinity = TextAffinity::downstream;
    if (modifier == MovementModifier::word) {
        // Skips spaces first, then goes to the end of the word after them: in "foo bar" from
        // offset 3 the word at 4 is found and the move ends at 7.
        int o = from;
        while (o < length && text.at(o).isSpace()) ++o;
        to = o < length ? wordAt(text, o).end : length;
        // The mirror of the move left: at least one character forward.
        to = std::max(to, nextGraphemeBoundary(text, from));
    } else if (modifier == MovementModifier::paragraph) {
        to = length;
    }
    // Unlike a line move, this shows a caret that lands on a soft wrap at the start of the lower
    // line.
    return TextNodePosition{to, affinity};
}

std::optional<NodePosition> TextDocumentComponent::movePositionUp(const NodePosition& position) const {
    const auto offset = offsetOf(position);
    if (!offset) return std::nullopt;
    // The text layout gets the offset alone, without the affinity. If it has no line above, none
    // makes DocumentLayout::positionAbove try the previous node.
    const auto up = textLayout()->getPositionOneLineUp(clamp(*offset));
    if (!up) return std::nullopt;
    return TextNodePosition{*up};
}

std::optional<NodePosition> TextDocumentComponent::movePositionDown(const NodePosition& position) const {
    const auto offset = offsetOf(position);
    if (!offset) return std::nullopt;
    const auto down = textLayout()->getPositionOneLineDown(clamp(*offset));
    if (!down) return std::nullopt;
    return TextNodePosition{*down};
}

NodePosition TextDocumentComponent::positionNearest(QPointF point) const {
    // From component to text coordinates; line boxes and caret boxes are measured from the text's
    // origin.
    const QPointF p = point - textOrigin();
    const auto lines = textLayout()->lines();
    if (lines.isEmpty()) return TextNodePosition{0};
    // A point above the text falls on the first line and one below it on the last. A point exactly
    // on a line's bottom edge belongs to the next line.
    int index = 0;
    while (index + 1 < lines.size() && p.y() >= lines[index].rect.bottom()) ++index;
    const auto& line = lines[index];
    const int offset = offsetNearestOnLine(line, p.x());
    const bool softWrap = index + 1 < lines.size() && lines[index + 1].start == offset;
    return TextNodePosition{offset, softWrap && offset == line.end ? TextAffinity::upstream : TextAffinity::downstream};
}

std::optional<NodePosition> TextDocumentComponent::positionAt(QPointF point) const {
    const QPointF p = point - textOrigin();
    for (const auto& line : textLayout()->lines()) {
        // Passes the original point, because positionNearest subtracts the text's origin itself;
        // passing `p` would shift it twice.
        if (line.rect.contains(p)) return positionNearest(point);
    }
    return std::nullopt;
}

QRectF TextDocumentComponent::caretRect(int offset, TextAffinity affinity) const {
    const TextLayout& layout = *textLayout();
    offset = clamp(offset);
    const auto lines = layout.lines();
    const int index = lineIndexFor(lines, offset, affinity);
    // Right for every case but one: the offset alone cannot tell the two sides of a soft wrap
    // apart, so the upstream side is handled below.
    QRectF rect = layout.caretRect(offset);
    if (index >= 0 && offset == lines[index].end && index + 1 < lines.size() && lines[index + 1].start == offset) {
        // Upstream at a soft wrap: after the upper line's last character.
        const auto& line = lines[index];
        rect = QRectF(line.rect.right(), line.rect.top(), 0, line.rect.height());
    }
    return rect;
}

QRectF TextDocumentComponent::rectForPosition(const NodePosition& position) const {
    const auto* t = std::get_if<TextNodePosition>(&position);
    // A block position on a text node stands for an end of the text: upstream is offset 0,
    // downstream the text's length.
    const int offset = t ? t->offset : (isUpstreamBlockPosition(position) ? 0 : textLength());
    return caretRect(offset, t ? t->affinity : TextAffinity::downstream).translated(textOrigin());
}

QRectF TextDocumentComponent::rectForSelection(const NodePosition& base, const NodePosition& extent) const {
    // The ends may come in either order. Equal offsets after clamping give the caret's box instead
    // of an empty one.
    const int a = clamp(offsetOf(base).value_or(0));
    const int b = clamp(offsetOf(extent).value_or(textLength()));
    if (a == b) return rectForPosition(TextNodePosition{a});
    QRectF bounds;
    for (const QRectF& box : textLayout()->getBoxesForSelection({std::min(a, b), std::max(a, b)})) bounds |= box;
    return bounds.translated(textOrigin());
}

NodeSelection TextDocumentComponent::wordSelectionAt(const NodePosition& position) const {
    const TextRange word = textLayout()->getWordSelectionAt(clamp(offsetOf(position).value_or(0)));
    return TextNodeSelection(word.start, word.end);
}

std::optional<NodePosition> BlockDocumentComponent::movePositionLeft(const NodePosition& position,
                                                                     std::optional<MovementModifier>) const {
    // The modifier plays no part, since a block has a single step: from after it to before it. A
    // caret already before it leaves the node.
    if (isUpstreamBlockPosition(position)) return std::nullopt;
    return UpstreamDownstreamNodePosition::upstream();
}

std::optional<NodePosition> BlockDocumentComponent::movePositionRight(const NodePosition& position,
                                                                      std::optional<MovementModifier>) const {
    if (!isUpstreamBlockPosition(position)) return std::nullopt;
    return UpstreamDownstreamNodePosition::downstream();
}

NodePosition BlockDocumentComponent::positionNearest(QPointF point) const {
    // The vertical position does not count. In a block 100 wide x = 49 gives the side before it, x
    // = 50 the side after it.
    if (point.x() < size_.width() / 2) return UpstreamDownstreamNodePosition::upstream();
    return UpstreamDownstreamNodePosition::downstream();
}

std::optional<NodePosition> BlockDocumentComponent::positionAt(QPointF point) const {
    if (!QRectF(QPointF(), size_).contains(point)) return std::nullopt;
    return positionNearest(point);
}

QRectF BlockDocumentComponent::rectForPosition(const NodePosition& position) const {
    // A caret without width, as high as the block, at its left or right edge.
    const qreal x = isUpstreamBlockPosition(position) ? 0 : size_.width();
    return QRectF(x, 0, 0, size_.height());
}

QRectF BlockDocumentComponent::rectForSelection(const NodePosition& base, const NodePosition& extent) const {
    // A block cannot be selected in part: two different positions cover all of it.
    if (base == extent) return rectForPosition(base);
    return QRectF(QPointF(), size_);
}

NodeSelection BlockDocumentComponent::wordSelectionAt(const NodePosition&) const {
    return UpstreamDownstreamNodeSelection{UpstreamDownstreamNodePosition::upstream(), UpstreamDownstreamNodePosition::downstream()};
}

// --- DocumentLayout ---

std::optional<DocumentPosition> DocumentLayout::positionNearest(QPointF point) const {
    if (document().isEmpty()) return std::nullopt;
    QString id = nodeIdAtY(point.y());
    // A node that cannot be selected gives way to the next selectable one, and to the previous
    // only if none follows, whichever is closer to the point.
    if (!isSelectable(id)) {
        const auto next = selectableNeighbour(id, 1);
        const auto previous = selectableNeighbour(id, -1);
        if (!next && !previous) return std::nullopt;
        id = next ? *next : *previous;
    }
    const auto* component = componentByNodeId(id);
    const auto rect = componentRect(id);
    if (!component || !rect) return std::nullopt;
    // The point may lie outside the chosen component, also after a switch to a neighbour;
    // positionNearest of the component accepts that.
    return DocumentPosition{id, component->positionNearest(point - rect->topLeft())};
}

std::optional<DocumentPosition> DocumentLayout::positionAt(QPointF point) const {
    if (document().isEmpty()) return std::nullopt;
    const QString id = nodeIdAtY(point.y());
    const auto* component = componentByNodeId(id);
    const auto rect = componentRect(id);
    if (!component || !rect) return std::nullopt;
    // Unlike positionNearest, a miss is not moved to another place or node: the component's none
    // is the answer.
    const auto position = component->positionAt(point - rect->topLeft());
    if (!position) return std::nullopt;
    return DocumentPosition{id, *position};
}

std::optional<QRectF> DocumentLayout::rectForPosition(const DocumentPosition& position) const {
    const auto* component = componentByNodeId(position.nodeId);
    const auto rect = componentRect(position.nodeId);
    if (!component || !rect) return std::nullopt;
    return component->rectForPosition(position.nodePosition).translated(rect->topLeft());
}

std::optional<QRectF> DocumentLayout::rectForSelection(const DocumentPosition& base, const DocumentPosition& extent) const {
    const auto range = document().normalizedRange(base, extent);
    if (!range) return std::nullopt;
    // Inside one node the ends go on as given, not in document order, so a component's
    // rectForSelection has to accept both orders.
    if (range->start.nodeId == range->end.nodeId) {
        const auto* component = componentByNodeId(base.nodeId);
        const auto rect = componentRect(base.nodeId);
        if (!component || !rect) return std::nullopt;
        return component->rectForSelection(base.nodePosition, extent.nodePosition).translated(rect->topLeft());
    }
    QRectF bounds;
    for (const auto& node : document().nodesInside(range->start, range->end)) {
        const auto* component = componentByNodeId(node->id());
        const auto rect = componentRect(node->id());
        // A node without a component or a place adds nothing to the box; the others still count.
        if (!component || !rect) continue;
        // The first node counts from the selection's start to its own end, the last from its
        // beginning to the selection's end, and those between in full.
        const NodePosition from = node->id() == range->start.nodeId ? range->start.nodePosition : component->beginningPosition();
        const NodePosition to = node->id() == range->end.nodeId ? range->end.nodePosition : component->endPosition();
        bounds |= component->rectForSelection(from, to).translated(rect->topLeft());
    }
    return bounds;
}

bool DocumentLayout::isSelectable(const QString& nodeId) const {
    const auto* component = componentByNodeId(nodeId);
    return component && component->isVisualSelectionSupported();
}

std::optional<QString> DocumentLayout::selectableNeighbour(const QString& nodeId, int step) const {
    const Document& doc = document();
    // `step` is 1 or -1 and gives the direction; 0 would never leave the loop. If node 3 is not
    // selectable, the search from node 2 with step 1 goes on to node 4.
    for (int i = doc.indexOfNode(nodeId) + step; i >= 0 && i < doc.nodeCount(); i += step) {
        const QString id = doc.nodeAt(i)->id();
        if (isSelectable(id)) return id;
    }
    return std::nullopt;
}

std::optional<DocumentPosition> DocumentLayout::positionAbove(const DocumentPosition& position) const {
    const auto* component = componentByNodeId(position.nodeId);
    if (!component) return std::nullopt;
    // Inside the node first. Block components always answer none here, so from a block the caret
    // goes straight to a neighbour.
    if (const auto up = component->movePositionUp(position.nodePosition)) return DocumentPosition{position.nodeId, *up};
    const auto previous = selectableNeighbour(position.nodeId, -1);
    const auto caret = rectForPosition(position);
    if (!previous || !caret) return std::nullopt;
    const auto rect = componentRect(*previous);
    if (!rect) return std::nullopt;
    const auto* target = componentByNodeId(*previous);
    // Aims just inside the bottom edge to hit the last line, at the caret's x in the target's
    // coordinates: a caret at 120 above a node at left 20 and 40 high gives (100, 39.5). The
    // target is not null, since isSelectable has found its component.
    return DocumentPosition{*previous, target->positionNearest(QPointF(caret->left() - rect->left(), rect->height() - 0.5))};
}

std::optional<DocumentPosition> DocumentLayout::positionBelow(const DocumentPosition& position) const {
    const auto* component = componentByNodeId(position.nodeId);
    if (!component) return std::nullopt;
    if (const auto down = component->movePositionDown(position.nodePosition))
        return DocumentPosition{position.nodeId, *down};
    const auto next = selectableNeighbour(position.nodeId, 1);
    const auto caret = rectForPosition(position);
    if (!next || !caret) return std::nullopt;
    const auto rect = componentRect(*next);
    if (!rect) return std::nullopt;
    const auto* target = componentByNodeId(*next);
    // The mirror of positionAbove: 0.5 below the top edge hits the next node's first line.
    return DocumentPosition{*next, target->positionNearest(QPointF(caret->left() - rect->left(), 0.5))};
}

std::optional<DocumentPosition> DocumentLayout::positionLeft(const DocumentPosition& position,
                                                             std::optional<MovementModifier> modifier) const {
    const auto* component = componentByNodeId(position.nodeId);
    if (!component) return std::nullopt;
    if (const auto left = component->movePositionLeft(position.nodePosition, modifier))
        return DocumentPosition{position.nodeId, *left};
    // A move to the line's start keeps to the node's own lines.
    if (modifier == MovementModifier::line) return std::nullopt;
    const auto previous = selectableNeighbour(position.nodeId, -1);
    if (!previous) return std::nullopt;
    // Crossing into the previous node is a step of its own, whatever the modifier: a word move
    // from offset 0 ends after that node's last character, not at its last word.
    return DocumentPosition{*previous, componentByNodeId(*previous)->endPosition()};
}

std::optional<DocumentPosition> DocumentLayout::positionRight(const DocumentPosition& position,
                                                              std::optional<MovementModifier> modifier) const {
    const auto* component = componentByNodeId(position.nodeId);
    if (!component) return std::nullopt;
    if (const auto right = component->movePositionRight(position.nodePosition, modifier))
        return DocumentPosition{position.nodeId, *right};
    // As in positionLeft, a line move does not cross nodes; a block whose caret is already after
    // it answers none here.
    if (modifier == MovementModifier::line) return std::nullopt;
    const auto next = selectableNeighbour(position.nodeId, 1);
    if (!next) return std::nullopt;
    return DocumentPosition{*next, componentByNodeId(*next)->beginningPosition()};
}

std::optional<DocumentPosition> DocumentLayout::firstSelectablePosition() const {
    // Goes past nodes that cannot be selected. None if the document is empty or has no selectable
    // node.
    for (int i = 0; i < document().nodeCount(); ++i) {
        const QString id = document().nodeAt(i)->id();
        if (isSelectable(id)) return DocumentPosition{id, componentByNodeId(id)->beginningPosition()};
    }
    return std::nullopt;
}

std::optional<DocumentPosition> DocumentLayout::lastSelectablePosition() const {
    // Searches from the end, so nodes at the bottom that cannot be selected are passed over.
    for (int i = document().nodeCount() - 1; i >= 0; --i) {
        const QString id = document().nodeAt(i)->id();
        if (isSelectable(id)) return DocumentPosition{id, componentByNodeId(id)->endPosition()};
    }
    return std::nullopt;
}

}  // namespace kit::editor
