#pragma once

#include "kit/async/exception.h"
#include "kit/delta/delta.h"
#include "kit/editor/model/document.h"

#include <optional>

namespace quillane {

// A text position outside its node's text.
class OutOfBoundsError : public kit::Exception {
public:
    OutOfBoundsError(int nodeIndex, int offset, int textLength);
    QString typeName() const override;
    int nodeIndex() const { return nodeIndex_; }
    int offset() const { return offset_; }
    int textLength() const { return textLength_; }
    bool operator==(const OutOfBoundsError& other) const { return offset_ == other.offset_ && textLength_ == other.textLength_; }

private:
    int nodeIndex_;
    int offset_;
    int textLength_;
};

// Document positions as positions in the body's text: a text line counts its text and a
// newline, any other line a newline alone. A position never falls between the halves of a
// surrogate pair (it moves one unit on).
class DocumentPositionToDeltaPositionConverter {
public:
    // The sum over all lines when the node is absent; OutOfBoundsError for an offset outside
    // the node's text.
    static qsizetype documentPositionToDeltaPosition(const kit::editor::Document& document, const kit::editor::DocumentPosition& position);
    // The end of the last node when the offset lies past every line. The document must hold a node.
    static kit::editor::DocumentPosition deltaPositionToDocumentPosition(qsizetype offset, const kit::editor::Document& document,
                                                                         kit::editor::TextAffinity affinity);
};

// Carries a selection across a change of the body: both ends through the delta's position
// transform, mapped into the new document.
class DocumentSelectionTransformer {
public:
    static kit::editor::DocumentSelection transform(const kit::Delta& change, const kit::editor::Document& newDocument,
                                                    const kit::editor::Document& oldDocument,
                                                    const kit::editor::DocumentSelection& selection);
};

}  // namespace quillane
