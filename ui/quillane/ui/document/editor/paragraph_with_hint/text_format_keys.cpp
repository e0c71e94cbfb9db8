/*
 * Maps three key chords to text styles. Each public function passes its key, modifiers and
 * attribution id to toggle(), which checks the event, then changes either the composer's style at
 * a caret or the document's text under a selection. The result tells the key pipeline whether the
 * event is used up or goes on to other actions.
 */
#include "ui/quillane/ui/document/editor/paragraph_with_hint/text_format_keys.h"

#include "kit/editor/model/attribution.h"
#include "kit/editor/model/document_composer.h"
#include "kit/editor/model/editor.h"
#include "kit/editor/model/mutable_document.h"
#include "kit/editor/model/text_requests.h"

namespace quillane {

namespace {

using kit::editor::ExecutionInstruction;

ExecutionInstruction toggle(kit::editor::EditorViewContext& context, const kit::editor::KeyEvent& event, int key,
                            Qt::KeyboardModifiers modifiers, const QString& attributionId) {
    // Exact modifiers keep chords apart: Ctrl+X without Shift is not strikethrough and passes on.
    if (!event.isDownOrRepeat() || event.key != key || !event.hasExactly(modifiers)) return ExecutionInstruction::continueExecution;
    const auto& selection = context.composer.selection();
    if (!selection) return ExecutionInstruction::continueExecution;
    const auto attribution = kit::editor::named(attributionId);
    // At a caret there is no text to change, so only the composer's state is toggled and no
    // request is sent.
    if (selection->isCollapsed()) {
        context.composer.toggleStyle(attribution);
    } else if (const auto range = context.document.normalizedRange(selection->base, selection->extent)) {
        context.editor.execute(std::make_shared<kit::editor::ToggleTextAttributionsRequest>(*range, kit::editor::AttributionSet{attribution}));
    }
    // Reached even when the selection gives no range: nothing changes then, but the key is still
    // used up.
    return ExecutionInstruction::haltExecution;
}

}  // namespace

// By default Qt reports the Command key on macOS as ControlModifier, so this chord covers Cmd+B
// there too.
ExecutionInstruction cmdBToToggleBold(kit::editor::EditorViewContext& context, const kit::editor::KeyEvent& event) {
    return toggle(context, event, Qt::Key_B, Qt::ControlModifier, kit::editor::AttributionIds::bold);
}

ExecutionInstruction cmdIToToggleItalics(kit::editor::EditorViewContext& context, const kit::editor::KeyEvent& event) {
    return toggle(context, event, Qt::Key_I, Qt::ControlModifier, kit::editor::AttributionIds::italics);
}

ExecutionInstruction cmdShiftXToToggleStrikethrough(kit::editor::EditorViewContext& context, const kit::editor::KeyEvent& event) {
    return toggle(context, event, Qt::Key_X, Qt::ControlModifier | Qt::ShiftModifier, kit::editor::AttributionIds::strikethrough);
}

}  // namespace quillane
