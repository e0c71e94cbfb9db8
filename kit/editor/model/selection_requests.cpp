/*
 * Carries out the selection, composing region and interaction mode commands by passing on the
 * values each one stored when it was built. The first two go through helpers that also take the
 * executor; the interaction mode is set on the composer directly.
 */
#include "kit/editor/model/selection_requests.h"

#include "kit/editor/model/command_helpers.h"

namespace kit::editor {

QString ChangeSelectionRequest::describe() const {
    return QStringLiteral("ChangeSelectionRequest(%1, %2, %3)")
        .arg(describeSelection(newSelection), selectionChangeTypeName(changeType), reason);
}

// A selection without a value clears the current one.
void ChangeSelectionCommand::execute(EditContext& context, CommandExecutor& executor) const {
    changeSelection(context, executor, newSelection_, changeType_, reason_, notifyListeners_);
}

QString ChangeComposingRegionRequest::describe() const {
    return QStringLiteral("ChangeComposingRegionRequest(%1)").arg(composingRegion ? composingRegion->describe() : QStringLiteral("none"));
}

void ChangeComposingRegionCommand::execute(EditContext& context, CommandExecutor& executor) const {
    changeComposingRegion(context, executor, composingRegion_);
}

QString ChangeInteractionModeRequest::describe() const {
    return QStringLiteral("ChangeInteractionModeRequest(%1)").arg(isInteractionModeDesired);
}

// The executor stays unnamed because this command has no change to hand it.
void ChangeInteractionModeCommand::execute(EditContext& context, CommandExecutor&) const {
    context.composer().setInteractionMode(desired_);
}

}  // namespace kit::editor
