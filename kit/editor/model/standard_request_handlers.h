#pragma once

#include "kit/editor/model/edit_pipeline.h"

#include <vector>

namespace kit::editor {

// The toolkit's handler table: one handler per standard request, each answering with the
// request's command (selection, composing region, interaction mode, nodes, text, deletion,
// newlines, list items, attributions).
std::vector<EditRequestHandler> defaultRequestHandlers();

}  // namespace kit::editor
