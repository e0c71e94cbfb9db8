#pragma once

#include "kit/editor/model/edit_pipeline.h"

#include <functional>
#include <optional>

namespace quillane {

// A new empty line `nodeId` between two lines (the gutter's "+", a click between lines): after
// `afterNodeId` when given, else before `beforeNodeId`.
struct AddNewItemRequest : kit::editor::EditRequest {
    AddNewItemRequest(QString nodeId, std::optional<QString> afterNodeId, std::optional<QString> beforeNodeId)
        : nodeId(std::move(nodeId)), afterNodeId(std::move(afterNodeId)), beforeNodeId(std::move(beforeNodeId)) {}
    QString describe() const override;
    QString nodeId;
    std::optional<QString> afterNodeId;
    std::optional<QString> beforeNodeId;
};

inline const QString kAddNewItemCommandOrigin = QStringLiteral("AddNewItemCommand");

// The new line is a task line beside a task line (the anchor is one, or the line below is one
// and the line above is absent or not a plain paragraph); a task line comes from `addNewTask`
// (node id and task id both `nodeId`), run inside this command. Otherwise an empty paragraph,
// logged as inserted and tagged "AddNewItemCommand". A missing anchor fails before any change.
class AddNewItemCommand final : public kit::editor::EditCommand {
public:
    using AddNewTask = std::function<kit::editor::EditCommandPtr(const QString& nodeId, const std::optional<QString>& afterNodeId,
                                                                 const std::optional<QString>& beforeNodeId)>;
    AddNewItemCommand(AddNewItemRequest request, AddNewTask addNewTask)
        : request_(std::move(request)), addNewTask_(std::move(addNewTask)) {}
    void execute(kit::editor::EditContext& context, kit::editor::CommandExecutor& executor) const override;

private:
    AddNewItemRequest request_;
    AddNewTask addNewTask_;
};

kit::editor::EditRequestHandler addNewItemRequestHandler(AddNewItemCommand::AddNewTask addNewTask);

}  // namespace quillane
