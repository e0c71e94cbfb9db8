#pragma once

#include "kit/editor/model/attributed_text.h"
#include "kit/editor/model/document.h"
#include "kit/editor/model/document_position.h"
#include "kit/editor/model/text_range.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

namespace kit::editor {
class Editor;
class LinkAttribution;
}

namespace quillane {

// The styles the formatting toolbar tracks and toggles, in this order.
const QStringList& textEditingAttributionIds();

// The characters a toolbar action works on: from the smaller to the larger offset of the
// selection's two text positions, inclusive (one off the end for an expanded selection, the one
// character at a caret), in the extent's node. None unless both ends are text positions and
// that node is a text node.
struct FormatSelectionRange {
    QString nodeId;
    int start = 0;
    int end = 0;  // inclusive
    bool collapsed = false;
};
std::optional<FormatSelectionRange> formatSelectionRange(const kit::editor::Document& document,
                                                          const std::optional<kit::editor::DocumentSelection>& selection);

// A link's span in a node's text (inclusive ends).
struct LinkSpan {
    int start = 0;
    int end = 0;
    std::shared_ptr<const kit::editor::LinkAttribution> link;
};
// The link spans that overlap the selection range, in text order.
std::vector<LinkSpan> linkSpansInRange(const kit::editor::Document& document, const FormatSelectionRange& range);

// Whether any link touches the selection, and the one link's address when there is exactly one.
struct SelectedLinks {
    bool selectionHasLink = false;
    std::optional<QUrl> selectedLinkUri;
    friend bool operator==(const SelectedLinks&, const SelectedLinks&) = default;
};
SelectedLinks selectedLinks(const kit::editor::Document& document, const std::optional<kit::editor::DocumentSelection>& selection);

// The range without the spaces at its ends (only U+0020 counts); a range of spaces only keeps
// its last character.
kit::editor::SpanRange trimSpanRangeWhitespace(const QString& text, kit::editor::SpanRange range);

enum class ApplyUrlResult {
    nothingSelected,  // no usable selection: nothing done
    unchanged,        // the caret's link already has this address: link editing ends
    applied,          // the link was set: the toolbar closes
};
// Links the selection (spaces at its ends left out) to `uri` in one execution: a caret in a
// link relinks that whole link; an expanded selection first unlinks every link it touches over
// the link's whole span.
ApplyUrlResult applyUrl(kit::editor::Editor& editor, const QUrl& uri);
// Unlinks every link that touches the selection, over its whole span, one execution each.
// False when there was no usable selection.
bool removeUrl(kit::editor::Editor& editor);

// Whether some selected text, in any text node of the selection, carries the style; false when
// an end's node is missing.
bool hasAttributionInSelection(const kit::editor::Document& document, const QString& attributionId,
                               const kit::editor::DocumentSelection& selection);
// The tracked styles present in the selection (none without a selection).
QStringList activeTextEditingAttributions(const kit::editor::Document& document,
                                          const std::optional<kit::editor::DocumentSelection>& selection);

// The quarter of the display bounds that holds the selection's centre (top-left when outside).
enum class EditorToolbarPosition { topLeft, topRight, bottomLeft, bottomRight };
EditorToolbarPosition resolveToolbarPosition(const QRectF& selectionRect, const QRectF& displayBounds);
// Where the toolbar goes: below a selection in the upper half, above one in the lower half, 4
// away from it; aligned with its left edge in the left half, its right edge in the right half;
// kept 8 inside the display bounds horizontally.
QPointF editorToolbarPlacement(const QSizeF& toolbarSize, const QRectF& selectionRect, const QRectF& displayBounds);

}  // namespace quillane
