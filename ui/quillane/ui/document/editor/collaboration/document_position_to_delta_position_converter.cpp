/*
 * Turns document positions into offsets in the body's flat text and back, walking the lines from
 * the top and adding up their lengths. Both directions count lines with the same `lineLength` and
 * move offsets with the same `adjustedOffset`, so they must change together. The selection
 * transformer chains them: old document to offset, offset through the delta, new offset to a
 * position in the new document. No state is kept between calls, and each call costs a walk over
 * the lines.
 */
#include "ui/quillane/ui/document/editor/collaboration/document_position_to_delta_position_converter.h"

#include "kit/editor/model/text_node.h"

#include <variant>

namespace quillane {

namespace {

using kit::editor::DocumentPosition;
using kit::editor::TextAffinity;

const kit::editor::TextNode* asText(const kit::editor::DocumentNode& node) { return dynamic_cast<const kit::editor::TextNode*>(&node); }

// Must agree with how the body's delta counts a line: "abc" takes 4 units, a line without text
// takes 1.
qsizetype lineLength(const kit::editor::DocumentNode& node) {
    const auto* text = asText(node);
    return text ? text->text().length() + 1 : 1;
}

// Offsets count UTF-16 units. In "a", an emoji, "b" the emoji takes units 1 and 2, so offset 2
// falls on its low surrogate and becomes 3, while 1 and 3 stay.
int adjustedOffset(int offset, const QString& text) {
    if (offset != 0 && offset != text.size() && offset > 0 && offset < text.size() && text.at(offset).isLowSurrogate()) return offset + 1;
    return offset;
}

}  // namespace

OutOfBoundsError::OutOfBoundsError(int nodeIndex, int offset, int textLength)
    : kit::Exception(QStringLiteral("Text position of node %1 is out of bounds: offset %2 is not within 0 and %3")
                         .arg(nodeIndex)
                         .arg(offset)
                         .arg(textLength)),
      nodeIndex_(nodeIndex),
      offset_(offset),
      textLength_(textLength) {}

QString OutOfBoundsError::typeName() const { return QStringLiteral("OutOfBoundsError"); }

// With the lines "abc", an image and "de", offset 1 in "de" gives 4 + 1 + 1 = 6.
qsizetype DocumentPositionToDeltaPositionConverter::documentPositionToDeltaPosition(const kit::editor::Document& document,
                                                                                    const DocumentPosition& position) {
    qsizetype sum = 0;
    for (int i = 0; i < document.nodeCount(); ++i) {
        const auto node = document.nodeAt(i);
        if (node->id() != position.nodeId) {
            sum += lineLength(*node);
            continue;
        }
        const auto* offset = std::get_if<kit::editor::TextNodePosition>(&position.nodePosition);
        const auto* text = asText(*node);
        // A line without text has one place in the body, its start, so both of its sides give the
        // same offset.
        if (!offset || !text) return sum;
        // An offset equal to the text length is valid: it is the caret at the line's end, just
        // before the newline.
        if (offset->offset < 0 || offset->offset > text->text().length()) throw OutOfBoundsError(i, offset->offset, text->text().length());
        return sum + adjustedOffset(offset->offset, text->text().text());
    }
    return sum;
}

DocumentPosition DocumentPositionToDeltaPositionConverter::deltaPositionToDocumentPosition(qsizetype offset,
                                                                                           const kit::editor::Document& document,
                                                                                           TextAffinity affinity) {
    if (document.isEmpty()) throw kit::StateError(QStringLiteral("Cannot map a delta position into a document without nodes"));
    qsizetype start = 0;
    for (int i = 0; i < document.nodeCount(); ++i) {
        const auto node = document.nodeAt(i);
        const auto* text = asText(*node);
        const qsizetype length = text ? text->text().length() : 0;
        // The end of a line still belongs to that line. With "abc" and "de", offset 3 is the end
        // of "abc"; offset 4 fails here (0 + 3 < 4) and becomes the start of "de".
        if (start + length >= offset) {
            // The offset alone cannot tell the two sides of such a line apart, so the affinity
            // picks one.
            if (!text) {
                return affinity == TextAffinity::upstream ? kit::editor::upstreamPosition(node->id())
                                                          : kit::editor::downstreamPosition(node->id());
            }
            // The difference is below zero only for a negative offset, which lands at the start of
            // the first line.
            return kit::editor::textPosition(node->id(), adjustedOffset(int(std::max<qsizetype>(0, offset - start)), text->text().text()),
                                             affinity);
        }
        start += lineLength(*node);
    }
    const auto last = document.lastNode();
    return {last->id(), last->endPosition()};
}

kit::editor::DocumentSelection DocumentSelectionTransformer::transform(const kit::Delta& change, const kit::editor::Document& newDocument,
                                                                       const kit::editor::Document& oldDocument,
                                                                       const kit::editor::DocumentSelection& selection) {
    using Converter = DocumentPositionToDeltaPositionConverter;
    // Both ends are measured in the old document, as the delta counts from the body before the
    // change. Two characters inserted at the body's start move an end at 6 to 8.
    const qsizetype base = change.transformPosition(Converter::documentPositionToDeltaPosition(oldDocument, selection.base));
    const qsizetype extent = change.transformPosition(Converter::documentPositionToDeltaPosition(oldDocument, selection.extent));
    // The ends meet when, for example, the change deleted all the selected text; what is left is a
    // caret.
    if (base == extent) {
        return kit::editor::DocumentSelection::collapsed(Converter::deltaPositionToDocumentPosition(base, newDocument, TextAffinity::downstream));
    }
    auto affinityOf = [](const DocumentPosition& position) {
        const auto* text = std::get_if<kit::editor::TextNodePosition>(&position.nodePosition);
        return text ? text->affinity : TextAffinity::downstream;
    };
    return {Converter::deltaPositionToDocumentPosition(base, newDocument, affinityOf(selection.base)),
            Converter::deltaPositionToDocumentPosition(extent, newDocument, affinityOf(selection.extent))};
}

}  // namespace quillane
