/*
 * Works out what the formatting toolbar shows for a selection, carries out its link actions, and
 * places it on screen. The link functions start from formatSelectionRange, which turns a selection
 * into inclusive character offsets in one text node, and linkSpansInRange, which finds the links
 * touching them. applyUrl and removeUrl turn those spans into edit requests for the editor, while
 * the query functions only read the document. Style queries walk all the nodes of the selection
 * instead. Placement is plain geometry and depends on no document.
 */
#include "ui/quillane/ui/document/editor/formatting/format_options.h"

#include "kit/editor/model/attribution.h"
#include "kit/editor/model/attribution_set.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/text_node.h"
#include "kit/editor/model/text_requests.h"

#include <algorithm>

namespace quillane {

using namespace kit::editor;

// Built on the first call and kept for the life of the program, so the reference stays valid.
// activeTextEditingAttributions reports its results in this order.
const QStringList& textEditingAttributionIds() {
    static const QStringList ids{AttributionIds::bold, AttributionIds::italics, AttributionIds::strikethrough};
    return ids;
}

std::optional<FormatSelectionRange> formatSelectionRange(const kit::editor::Document& document,
                                                          const std::optional<DocumentSelection>& selection) {
    if (!selection) return std::nullopt;
    const auto base = selection->base.textOffset();
    const auto extent = selection->extent.textOffset();
    if (!base || !extent) return std::nullopt;
    const auto node = std::dynamic_pointer_cast<const TextNode>(document.nodeById(selection->extent.nodeId));
    if (!node) return std::nullopt;
    FormatSelectionRange range;
    range.nodeId = node->id();
    range.collapsed = selection->isCollapsed();
    range.start = std::min(*base, *extent);
    // A selection between offsets 2 and 7 covers characters 2 to 6, so the end drops by one. A
    // caret at 3 gives 3 to 3, which lets the overlap search find a link at the caret.
    range.end = std::max(*base, *extent) - (range.collapsed ? 0 : 1);
    return range;
}

std::vector<LinkSpan> linkSpansInRange(const kit::editor::Document& document, const FormatSelectionRange& range) {
    std::vector<LinkSpan> spans;
    const auto node = std::dynamic_pointer_cast<const TextNode>(document.nodeById(range.nodeId));
    if (!node) return spans;
    for (const auto& span : node->text().spansOverlapping(range.start, range.end))
        if (auto link = std::dynamic_pointer_cast<const LinkAttribution>(span.attribution))
            spans.push_back({span.start, span.end, std::move(link)});
    // Callers take front() as the first link in the text, so the order must not depend on how the
    // spans were stored.
    std::sort(spans.begin(), spans.end(), [](const LinkSpan& a, const LinkSpan& b) { return a.start < b.start; });
    return spans;
}

SelectedLinks selectedLinks(const kit::editor::Document& document, const std::optional<DocumentSelection>& selection) {
    SelectedLinks result;
    const auto range = formatSelectionRange(document, selection);
    if (!range) return result;
    const auto spans = linkSpansInRange(document, *range);
    result.selectionHasLink = !spans.empty();
    // With two links selected the flag is true but no address is given, since neither link speaks
    // for the whole selection.
    if (spans.size() == 1) result.selectedLinkUri = QUrl(spans.front().link->url());
    return result;
}

// In " hi " the range 0 to 3 becomes 1 to 2. Both loops stop when the ends meet, so the range
// never turns empty or inverted.
SpanRange trimSpanRangeWhitespace(const QString& text, SpanRange range) {
    // A caret at the end of the text has an offset equal to its size; the bounds check makes that
    // count as no space instead of reading past the end.
    const auto isSpace = [&](int offset) { return offset >= 0 && offset < text.size() && text.at(offset) == QLatin1Char(' '); };
    while (range.start < range.end && isSpace(range.start)) ++range.start;
    while (range.end > range.start && isSpace(range.end)) --range.end;
    return range;
}

namespace {

// A request over the characters start .. end inclusive (the toolkit's ranges end after the last).
EditRequestPtr linkRequest(bool add, const QString& nodeId, int start, int end, AttributionPtr link) {
    // Characters 2 to 6 become the positions 2 and 7.
    DocumentRange range{textPosition(nodeId, start), textPosition(nodeId, end + 1)};
    AttributionSet attributions{std::move(link)};
    if (add) return std::make_shared<AddTextAttributionsRequest>(range, attributions);
    return std::make_shared<RemoveTextAttributionsRequest>(range, attributions);
}

}  // namespace

ApplyUrlResult applyUrl(Editor& editor, const QUrl& uri) {
    const kit::editor::Document& document = editor.document();
    const auto range = formatSelectionRange(document, editor.composer().selection());
    if (!range) return ApplyUrlResult::nothingSelected;
    // Needs no null check: formatSelectionRange gives a range only when this id names a text node.
    const auto node = std::dynamic_pointer_cast<const TextNode>(document.nodeById(range->nodeId));
    const auto newLink = std::make_shared<LinkAttribution>(uri.toString());
    SpanRange target = trimSpanRangeWhitespace(node->text().text(), {range->start, range->end});
    EditRequests batch;
    const auto spans = linkSpansInRange(document, *range);
    if (range->collapsed) {
        if (!spans.empty()) {
            const auto& old = spans.front();
            // Returns before anything is executed, so choosing the same address again makes no
            // edit.
            if (old.link->equals(*newLink)) return ApplyUrlResult::unchanged;
            batch.push_back(linkRequest(false, range->nodeId, old.start, old.end, old.link));
            // The new link takes over the old one's whole span: with the caret at 5 in a link over
            // 0 to 9, characters 0 to 9 are relinked.
            target = SpanRange{old.start, old.end};
        }
    } else {
        // Unlinking covers each link's full span, but the new link covers only the trimmed
        // selection: with a link over 0 to 9 and characters 4 to 6 selected, the rest of the old
        // link becomes plain text.
        for (const auto& old : spans) batch.push_back(linkRequest(false, range->nodeId, old.start, old.end, old.link));
    }
    // Added last: if the removals followed, one for an equal link would take away the link just
    // set.
    batch.push_back(linkRequest(true, range->nodeId, target.start, target.end, newLink));
    editor.execute(batch);
    return ApplyUrlResult::applied;
}

bool removeUrl(Editor& editor) {
    const auto range = formatSelectionRange(editor.document(), editor.composer().selection());
    if (!range) return false;
    // The spans are collected once, before the first execution. Unlinking changes no characters,
    // so the offsets of the later spans still hold.
    for (const auto& old : linkSpansInRange(editor.document(), *range))
        editor.execute(linkRequest(false, range->nodeId, old.start, old.end, old.link));
    // True also when the selection held no link and nothing was executed.
    return true;
}

bool hasAttributionInSelection(const kit::editor::Document& document, const QString& attributionId, const DocumentSelection& selection) {
    if (!document.nodeById(selection.base.nodeId) || !document.nodeById(selection.extent.nodeId)) return false;
    // The base can lie after the extent when the selection was dragged backwards; the loop below
    // needs the two in document order.
    const auto ordered = document.normalizedRange(selection.base, selection.extent);
    if (!ordered) return false;
    for (const auto& node : document.nodesInside(ordered->start, ordered->end)) {
        const auto* textNode = dynamic_cast<const TextNode*>(node.get());
        if (!textNode) continue;
        const auto& text = textNode->text();
        // The first node counts from its selected offset, the last up to its own, and those
        // between in full. In nodes of 5, 8 and 4 characters, a selection from 3 in the first to 2
        // in the third checks 3 to 4, 0 to 7 and 0 to 1.
        int from = 0;
        int to = text.length();
        if (node->id() == ordered->start.nodeId) from = ordered->start.textOffset().value_or(0);
        if (node->id() == ordered->end.nodeId) to = ordered->end.textOffset().value_or(text.length());
        // Skips nodes with nothing selected, such as empty ones; a caret therefore never reports a
        // style.
        if (to <= from) continue;
        for (const auto& span : text.spansOverlapping(from, to - 1))
            if (span.attribution->id() == attributionId) return true;
    }
    return false;
}

QStringList activeTextEditingAttributions(const kit::editor::Document& document, const std::optional<DocumentSelection>& selection) {
    QStringList active;
    if (!selection) return active;
    for (const auto& id : textEditingAttributionIds())
        if (hasAttributionInSelection(document, id, *selection)) active << id;
    return active;
}

EditorToolbarPosition resolveToolbarPosition(const QRectF& selectionRect, const QRectF& displayBounds) {
    const QPointF centre = displayBounds.center();
    const QPointF point = selectionRect.center();
    const QRectF quarters[] = {
        QRectF(displayBounds.topLeft(), centre),
        QRectF(QPointF(centre.x(), displayBounds.top()), QPointF(displayBounds.right(), centre.y())),
        QRectF(QPointF(displayBounds.left(), centre.y()), QPointF(centre.x(), displayBounds.bottom())),
        QRectF(centre, displayBounds.bottomRight()),
    };
    // Paired with the quarters above by index, so the two lists must keep the same order.
    const EditorToolbarPosition positions[] = {EditorToolbarPosition::topLeft, EditorToolbarPosition::topRight,
                                               EditorToolbarPosition::bottomLeft, EditorToolbarPosition::bottomRight};
    for (int i = 0; i < 4; ++i) {
        const QRectF& q = quarters[i];
        // Left and top edges belong to a quarter, right and bottom ones do not, so no point
        // matches two. In bounds of 100 by 100 the point (50, 50) is bottom-right, while (100, 20)
        // matches none and falls back to top-left.
        if (q.left() <= point.x() && point.x() < q.right() && q.top() <= point.y() && point.y() < q.bottom()) return positions[i];
    }
    return EditorToolbarPosition::topLeft;
}

QPointF editorToolbarPlacement(const QSizeF& toolbarSize, const QRectF& selectionRect, const QRectF& displayBounds) {
    constexpr qreal gap = 4;
    const qreal w = toolbarSize.width();
    const qreal h = toolbarSize.height();
    const auto position = resolveToolbarPosition(selectionRect, displayBounds);
    const bool left = position == EditorToolbarPosition::topLeft || position == EditorToolbarPosition::bottomLeft;
    const bool top = position == EditorToolbarPosition::topLeft || position == EditorToolbarPosition::topRight;
    qreal x = left ? selectionRect.left() : selectionRect.right() - w;
    const qreal y = top ? selectionRect.bottom() + gap : selectionRect.top() - h - gap;
    // In bounds from 0 to 400, a toolbar 240 wide whose selection starts at 180 would reach 420,
    // past the limit of 392, so it moves to 152.
    if (x + w > displayBounds.right() - 8) x = displayBounds.right() - w - 8;
    else if (x < displayBounds.left() + 8) x = displayBounds.left() + 8;
    return {x, y};
}

}  // namespace quillane
