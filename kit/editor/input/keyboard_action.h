#pragma once

#include "kit/editor/input/key_event.h"

#include <functional>
#include <vector>

namespace kit::editor {

class Editor;
class MutableDocument;
class DocumentComposer;
class DocumentLayout;
class CommonEditorOperations;

// What a keyboard action answers: pass the key on to the next action, take it (the chain stops,
// the key is used), or block it (the chain stops, the key is not used: it is never typed and
// goes on to the ancestors' shortcuts and then the parents).
enum class ExecutionInstruction { continueExecution, haltExecution, blocked };

// Scrolling for Page Up and Page Down; the view provides it.
class EditorScroller {
public:
    virtual ~EditorScroller() = default;
    virtual qreal viewportHeight() const = 0;
    virtual void scrollBy(qreal dy) = 0;
};

// What keyboard actions work on.
struct EditorViewContext {
    Editor& editor;
    MutableDocument& document;
    DocumentComposer& composer;
    std::function<const DocumentLayout&()> documentLayout;
    CommonEditorOperations& commonOps;
    EditorScroller* scroller = nullptr;
};

using KeyboardAction = std::function<ExecutionInstruction(EditorViewContext&, const KeyEvent&)>;

// Runs the actions in order until one halts or blocks; an action that throws reports the
// error through `onError` and halts (the key is used up, nothing else runs).
ExecutionInstruction runKeyboardActions(const std::vector<KeyboardAction>& actions, EditorViewContext& context,
                                        const KeyEvent& event,
                                        const std::function<void(std::exception_ptr)>& onError = {});

}  // namespace kit::editor
