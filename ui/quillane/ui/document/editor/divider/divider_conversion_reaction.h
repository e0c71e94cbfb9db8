#pragma once

#include "kit/editor/model/edit_pipeline.h"

#include <memory>

namespace quillane {

class TaskItemNodeUpdateHandler;

// A line whose text begins with "---" (or an em dash and a hyphen, as the dash reaction leaves
// two of the three, or is exactly a hyphen and an em dash) becomes a divider above it as the user
// types: the dashes leave the line, the divider (of a random style) goes before it and the caret
// stays at the line's start. A task line keeps its task, whose title loses the dashes.
class DividerConversionReaction final : public kit::editor::EditReaction {
public:
    explicit DividerConversionReaction(std::shared_ptr<TaskItemNodeUpdateHandler> taskUpdateHandler)
        : taskUpdateHandler_(std::move(taskUpdateHandler)) {}
    void react(kit::editor::EditContext& context, kit::editor::RequestDispatcher& requestDispatcher,
               const kit::editor::EditEvents& changes) override;

private:
    std::shared_ptr<TaskItemNodeUpdateHandler> taskUpdateHandler_;
};

}  // namespace quillane
