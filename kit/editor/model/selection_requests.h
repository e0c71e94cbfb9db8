/*
 * Pairs requests that state a wanted selection, composing region or interaction mode with the
 * commands that apply it. The fields of a request are const, so it stays as it was built. A
 * command holds values of its own, not a reference to the request, and does not depend on how long
 * that lives. The expand, collapse and place-caret requests only preset the change type and reason
 * of a ChangeSelectionRequest, so code handling the base class handles them too.
 */
#pragma once

#include "kit/editor/model/edit_pipeline.h"

#include <optional>

namespace kit::editor {

// Moves or clears the selection. notifyListeners false changes it without the composer's
// listeners hearing (the change is still logged).
class ChangeSelectionRequest : public EditRequest {
public:
    ChangeSelectionRequest(std::optional<DocumentSelection> newSelection, SelectionChangeType changeType,
                           QString reason, bool notifyListeners = true)
        : newSelection(std::move(newSelection)), changeType(changeType), reason(std::move(reason)),
          notifyListeners(notifyListeners) {}
    QString describe() const override;

    // No value means that there is to be no selection.
    const std::optional<DocumentSelection> newSelection;
    // More than a label: UpdateComposerTextStylesReaction recomputes the typing style after a
    // selection change unless the type is pushCaret.
    const SelectionChangeType changeType;
    const QString reason;
    const bool notifyListeners;
};

// Presets the type only; whether the selection really is expanded is up to the caller.
class ExpandSelectionRequest : public ChangeSelectionRequest {
public:
    explicit ExpandSelectionRequest(DocumentSelection selection)
        : ChangeSelectionRequest(std::move(selection), SelectionChangeType::expandSelection, SelectionReason::userInteraction) {}
};

// As with ExpandSelectionRequest, the selection is passed on as given and is not collapsed here.
class CollapseSelectionRequest : public ChangeSelectionRequest {
public:
    explicit CollapseSelectionRequest(DocumentSelection selection)
        : ChangeSelectionRequest(std::move(selection), SelectionChangeType::collapseSelection, SelectionReason::userInteraction) {}
};

// Builds the collapsed selection itself, so the caller needs just one position.
class PlaceCaretRequest : public ChangeSelectionRequest {
public:
    explicit PlaceCaretRequest(DocumentPosition position)
        : ChangeSelectionRequest(DocumentSelection::collapsed(std::move(position)), SelectionChangeType::placeCaret,
                                 SelectionReason::userInteraction) {}
};

// Not derived from ChangeSelectionRequest, so a cast to that type does not match it and it has to
// be handled separately.
class ClearSelectionRequest : public EditRequest {
public:
    QString describe() const override { return QStringLiteral("ClearSelectionRequest"); }
};

// execute() is const and passes the stored values on unchanged, so running it again asks for the
// same selection.
class ChangeSelectionCommand : public EditCommand {
public:
    ChangeSelectionCommand(std::optional<DocumentSelection> newSelection, SelectionChangeType changeType, QString reason,
                           bool notifyListeners = true)
        : newSelection_(std::move(newSelection)), changeType_(changeType), reason_(std::move(reason)),
          notifyListeners_(notifyListeners) {}
    void execute(EditContext& context, CommandExecutor& executor) const override;

private:
    std::optional<DocumentSelection> newSelection_;
    SelectionChangeType changeType_;
    QString reason_;
    bool notifyListeners_;
};

class ChangeComposingRegionRequest : public EditRequest {
public:
    explicit ChangeComposingRegionRequest(std::optional<DocumentRange> composingRegion)
        : composingRegion(std::move(composingRegion)) {}
    QString describe() const override;

    // No value means no composing region; describe() writes it as "none".
    const std::optional<DocumentRange> composingRegion;
};

// Stands apart from ChangeComposingRegionRequest, so code that looks for that type does not see
// it.
class ClearComposingRegionRequest : public EditRequest {
public:
    QString describe() const override { return QStringLiteral("ClearComposingRegionRequest"); }
};

// Serves both to set a region and, when built without a value, to clear it.
class ChangeComposingRegionCommand : public EditCommand {
public:
    explicit ChangeComposingRegionCommand(std::optional<DocumentRange> composingRegion)
        : composingRegion_(std::move(composingRegion)) {}
    void execute(EditContext& context, CommandExecutor& executor) const override;

private:
    std::optional<DocumentRange> composingRegion_;
};

// Turns the interaction mode (links clickable while a modifier is held) on or off; logs nothing.
class ChangeInteractionModeRequest : public EditRequest {
public:
    explicit ChangeInteractionModeRequest(bool isInteractionModeDesired) : isInteractionModeDesired(isInteractionModeDesired) {}
    QString describe() const override;

    const bool isInteractionModeDesired;
};

class ChangeInteractionModeCommand : public EditCommand {
public:
    explicit ChangeInteractionModeCommand(bool isInteractionModeDesired) : desired_(isInteractionModeDesired) {}
    void execute(EditContext& context, CommandExecutor& executor) const override;

private:
    bool desired_;
};

}  // namespace kit::editor
