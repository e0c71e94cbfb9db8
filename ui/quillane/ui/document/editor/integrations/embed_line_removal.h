#pragma once

#include "kit/editor/model/document_change.h"
#include "kit/editor/model/edit_pipeline.h"

#include <QString>

namespace quillane {

// Removes an attachment or sublist line: it goes, logged as a removal, or, as the only line of
// the document, becomes an empty paragraph under the same node id, logged as `converted` and a
// node change. Either is tagged `origin`.
void removeEmbedLine(kit::editor::EditContext& context, kit::editor::CommandExecutor& executor, const kit::editor::NodePtr& line,
                     kit::editor::DocumentChangePtr converted, const QString& origin);

}  // namespace quillane
