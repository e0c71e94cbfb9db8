#pragma once

#include "kit/editor/model/document_position.h"
#include "kit/editor/model/edit_pipeline.h"
#include "ui/quillane/business_logic/document/models/block_type.h"

#include <optional>
#include <variant>

namespace quillane {

// The selection a conversion leaves behind instead of its own choice.
struct ChangeSelectionOverride {
    kit::editor::DocumentSelection selection;
    friend bool operator==(const ChangeSelectionOverride&, const ChangeSelectionOverride&) = default;
};
struct ClearSelectionOverride {
    friend bool operator==(const ClearSelectionOverride&, const ClearSelectionOverride&) = default;
};
using DocumentSelectionOverride = std::variant<ChangeSelectionOverride, ClearSelectionOverride>;

// Makes the line `nodeId` a line of `blockType`; `origin` says who asked and rides on the events
// the conversion logs ("ZynHeaderConversionReaction", "block type selection menu", ...).
struct ConvertNodeRequest : kit::editor::EditRequest {
    ConvertNodeRequest(QString nodeId, BlockType blockType, std::optional<DocumentSelectionOverride> selectionOverride, QString origin)
        : nodeId(std::move(nodeId)), blockType(blockType), selectionOverride(std::move(selectionOverride)), origin(std::move(origin)) {}
    QString describe() const override;
    bool operator==(const ConvertNodeRequest& other) const {
        return nodeId == other.nodeId && blockType == other.blockType && selectionOverride == other.selectionOverride &&
               origin == other.origin;
    }

    QString nodeId;
    BlockType blockType;
    std::optional<DocumentSelectionOverride> selectionOverride;
    QString origin;
};

}  // namespace quillane
