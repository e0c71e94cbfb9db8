/*
 * Implements a divider line that stores a colour and a variant index, and the generator that picks
 * both at random. The stored indexes are kept as given for copying, comparing and printing, and
 * are forced into range only when asked for drawing.
 */
#include "ui/quillane/ui/document/editor/divider/divider_node.h"

#include "ui/quillane/business_logic/document/utils/divider_randomizer.h"
#include "ui/quillane/ui/document/editor/block_node_content.h"

#include "kit/editor/model/attribution.h"

#include <typeinfo>

namespace quillane {

namespace {

// Sets the divider block type on whatever metadata comes in, so a copy made with other metadata is
// still marked as a divider.
kit::editor::NodeMetadata dividerMetadata(kit::editor::NodeMetadata metadata) {
    metadata.set(kit::editor::kBlockTypeKey, kit::editor::named(DividerNode::kBlockType));
    return metadata;
}

// An index outside 0 to count - 1 draws as 0: with a count of 4, both 4 and -1 give 0, while 3
// stays 3.
int drawnIndex(int index, int count) { return index >= 0 && index < count ? index : 0; }

}  // namespace

DividerNode::DividerNode(QString id, int colorIndex, int variantIndex, kit::editor::NodeMetadata metadata)
    : BlockNode(std::move(id), dividerMetadata(std::move(metadata))), colorIndex_(colorIndex), variantIndex_(variantIndex) {}

int DividerNode::drawnColorIndex() const { return drawnIndex(colorIndex_, kColorCount); }

int DividerNode::drawnVariantIndex() const { return drawnIndex(variantIndex_, kVariantCount); }

std::optional<QString> DividerNode::copyContent(const kit::editor::NodeSelection& selection) const {
    return blockNodeClipboardContent(typeName(), selection, QStringLiteral("---"));
}

bool DividerNode::hasEquivalentContent(const kit::editor::DocumentNode& other) const {
    // The exact type match is what makes the static cast below valid.
    if (typeid(other) != typeid(*this)) return false;
    const auto& o = static_cast<const DividerNode&>(other);
    return o.colorIndex_ == colorIndex_ && o.variantIndex_ == variantIndex_ && o.metadata() == metadata();
}

kit::editor::NodePtr DividerNode::copyWithMetadata(kit::editor::NodeMetadata metadata) const {
    return std::make_shared<DividerNode>(id(), colorIndex_, variantIndex_, std::move(metadata));
}

QString DividerNode::describe() const {
    return QStringLiteral("DividerNode{id: %1, color: %2, type: %3}").arg(id()).arg(colorIndex_).arg(variantIndex_);
}

std::size_t DividerNode::hash() const {
    std::size_t seed = qHash(id());
    // Metadata is left out, which is allowed: equal nodes still hash alike. Colour 2 with variant
    // 3 mixes in 19.
    combineHash(seed, std::size_t(colorIndex_) * 8 + std::size_t(variantIndex_));
    return seed;
}

// Adds the id to the content check, so two dividers that look the same on different lines are
// equivalent but not equal.
bool DividerNode::operator==(const DividerNode& other) const { return other.id() == id() && hasEquivalentContent(other); }

std::shared_ptr<const DividerNode> DividerNodeGenerator::operator()(const QString& nodeId) const {
    const DividerRandomizer randomizer;
    const int color = randomizer.colorIndex();
    const int variant = randomizer.variantIndex();
    return std::make_shared<DividerNode>(nodeId, color, variant);
}

}  // namespace quillane
