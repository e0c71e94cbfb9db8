#pragma once

#include "ui/quillane/business_logic/document/utils/delta_document_node.h"

namespace quillane {

// The random style of a new divider, drawn from the context's random source.
class DividerRandomizer {
public:
    // 0 to 4.
    int colorIndex() const;
    // 0 to 7.
    int variantIndex() const;
};

// Makes a divider node with a random style: the colour is drawn first, then the variant.
class DividerDeltaNodeGenerator {
public:
    DeltaDocumentNode operator()(const QString& nodeId) const;

private:
    DividerRandomizer randomizer_;
};

}  // namespace quillane
