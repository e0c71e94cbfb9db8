/*
 * Builds a divider node from a randomly drawn color and variant, under the node id the caller
 * gives.
 */
#include "ui/quillane/business_logic/document/utils/divider_randomizer.h"

#include "kit/async/random.h"

namespace quillane {

int DividerRandomizer::colorIndex() const { return static_cast<int>(kit::currentRandom().nextInt(5)); }

int DividerRandomizer::variantIndex() const { return static_cast<int>(kit::currentRandom().nextInt(8)); }

DeltaDocumentNode DividerDeltaNodeGenerator::operator()(const QString& nodeId) const {
    // Drawn in separate statements to fix their order, since C++ leaves the evaluation order of
    // call arguments open.
    const int color = randomizer_.colorIndex();
    const int variant = randomizer_.variantIndex();
    return DeltaDocumentNode::divider(color, nodeId, variant);
}

}  // namespace quillane
