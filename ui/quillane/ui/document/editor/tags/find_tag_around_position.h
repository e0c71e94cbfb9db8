#pragma once

#include "kit/editor/model/attributed_text.h"
#include "kit/editor/model/attribution_set.h"
#include "kit/editor/model/tag_rule.h"

#include <QString>

#include <functional>
#include <optional>

namespace quillane {

// A trigger and the characters typed after it; the raw text is both together.
struct DocumentTag {
    QString trigger;
    QString token;

    QString raw() const { return trigger + token; }
    friend bool operator==(const DocumentTag&, const DocumentTag&) = default;
};

// A tag in a text node: the trigger's offset and the offset after the token.
struct IndexedDocumentTag {
    DocumentTag tag;
    QString nodeId;
    int startOffset = 0;

    int endOffset() const { return startOffset + int(tag.raw().size()); }
    friend bool operator==(const IndexedDocumentTag&, const IndexedDocumentTag&) = default;
};

// A tag found around a caret, with the caret's offset.
struct DocumentTagAroundPosition {
    IndexedDocumentTag indexedTag;
    int searchOffset = 0;

    friend bool operator==(const DocumentTagAroundPosition&, const DocumentTagAroundPosition&) = default;
};

// The tag of `rule` around `caretOffset` in a node's text, or none. Typed characters reach back
// from the caret to the trigger (stopping at an excluded character); characters already marked
// as this rule's composing tag extend it past the caret. The trigger must start the text or
// follow white space, and `isTokenCandidate` must accept the attributions over the tag (a
// cancelled trigger is refused there). Moves by whole user-perceived characters.
std::optional<DocumentTagAroundPosition> findTagAroundPosition(
    int caretOffset, const std::function<bool(const kit::editor::AttributionSet&)>& isTokenCandidate,
    const QString& nodeId, const kit::editor::TagRule& rule, const kit::editor::AttributedText& text);

// The standard candidate test: no "tag-cancelled" among the attributions.
bool isUncancelledTagToken(const kit::editor::AttributionSet& attributions);

}  // namespace quillane
