#pragma once

#include "kit/editor/model/document_node.h"

#include <QString>

#include <cstddef>
#include <memory>
#include <optional>

namespace quillane {

// A decorative divider block: one of the design's divider colours and one of its drawn
// variants. The indices are stored as given; drawing clamps them (see drawnColorIndex).
class DividerNode : public kit::editor::BlockNode {
public:
    static inline const QString kBlockType = QStringLiteral("divider");
    static constexpr int kColorCount = 5;
    static constexpr int kVariantCount = 8;

    DividerNode(QString id, int colorIndex, int variantIndex, kit::editor::NodeMetadata metadata = {});

    int colorIndex() const { return colorIndex_; }
    int variantIndex() const { return variantIndex_; }
    // The indices the view draws: one outside the known range is drawn as 0.
    int drawnColorIndex() const;
    int drawnVariantIndex() const;
    bool hasKnownStyle() const { return drawnColorIndex() == colorIndex_ && drawnVariantIndex() == variantIndex_; }

    // "---" under a non-collapsed node selection, else none.
    std::optional<QString> copyContent(const kit::editor::NodeSelection& selection) const override;
    bool hasEquivalentContent(const kit::editor::DocumentNode& other) const override;
    kit::editor::NodePtr copyWithMetadata(kit::editor::NodeMetadata metadata) const override;
    QString typeName() const override { return QStringLiteral("DividerNode"); }
    QString describe() const override;
    std::size_t hash() const;
    bool operator==(const DividerNode& other) const;

private:
    int colorIndex_;
    int variantIndex_;
};

// Makes dividers with a random style from the context's random source: the colour first, then
// the variant.
class DividerNodeGenerator {
public:
    std::shared_ptr<const DividerNode> operator()(const QString& nodeId) const;
};

}  // namespace quillane
