#pragma once

#include "kit/editor/model/edit_pipeline.h"
#include "ui/quillane/ui/document/editor/conversion/convert_node_request.h"

#include <functional>
#include <optional>

namespace quillane {

// What a conversion asks of the page: whether a sublist may be added here, who is signed in
// (a new task line's author), and the title a sublist line shows (its list's current title).
struct ConvertNodeIntegrations {
    std::function<bool()> validateAddingSublist;
    std::function<std::optional<QString>()> getCurrentUserId;
    std::function<QString(const QString& sublistId)> sublistTitle;
};

inline const QString kConvertNodeCommandOrigin = QStringLiteral("ConvertNodeCommand");

// Replaces a line by one of another kind under the same node id: text lines keep their text
// (a "Make: " prefix added or removed as the kind asks), embeds become empty text lines or a
// sublist's title, and text lines become fresh attachments, dividers or sublists. It logs the
// selection and composing-region changes, the events that tell the reactions what the line
// stood for before and stands for now, and a node change, all tagged "ConvertNodeCommand".
// A sublist never becomes a task ("Cannot convert a BlockType.sublist node to a node of type
// BlockType.task."); nothing changes then.
class ConvertNodeCommand final : public kit::editor::EditCommand {
public:
    ConvertNodeCommand(ConvertNodeRequest request, ConvertNodeIntegrations integrations,
                       std::function<bool()> blockNodeConversion = {});
    void execute(kit::editor::EditContext& context, kit::editor::CommandExecutor& executor) const override;

private:
    ConvertNodeRequest request_;
    ConvertNodeIntegrations integrations_;
    std::function<bool()> blockNodeConversion_;
};

// The handler-table row that answers a ConvertNodeRequest with its command.
kit::editor::EditRequestHandler convertNodeRequestHandler(ConvertNodeIntegrations integrations,
                                                          std::function<bool()> blockNodeConversion = {});

// Tags every document change of `changes` with `origin` and returns the list (selection and
// composing-region changes are not tagged).
kit::editor::EditEvents enhanceWithOrigin(kit::editor::EditEvents changes, const QString& origin);

}  // namespace quillane
