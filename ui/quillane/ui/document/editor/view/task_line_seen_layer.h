#pragma once

// Marks unseen task lines as seen: a line that was wholly in view for a second is marked once it
// leaves the view, or when the view goes.

#include "kit/editor/view/editor_plugin.h"

namespace kit::editor {
class Editor;
}

namespace quillane {

// A layer of the editor's view over `editor` (it draws nothing).
kit::editor::EditorLayerPtr taskLineSeenLayer(kit::editor::Editor& editor);

}  // namespace quillane
