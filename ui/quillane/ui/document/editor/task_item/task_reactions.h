#pragma once

#include "kit/editor/model/edit_pipeline.h"
#include "ui/quillane/ui/document/editor/integrations/zyn_document_editor_integrations.h"

#include <memory>

namespace quillane {

// Carries the task events of a transaction out to the page: created, deleted (a task line
// removed by editing, converted to another kind, or deleted by request; never a draft's, never
// one removed to mirror remote content), removed from this list, moved, converted to or from a
// sublist.
class TaskEditReaction final : public kit::editor::EditReaction {
public:
    explicit TaskEditReaction(std::shared_ptr<const ZynDocumentEditorIntegrations> integrations)
        : integrations_(std::move(integrations)) {}
    void react(kit::editor::EditContext& context, kit::editor::RequestDispatcher& dispatcher, const kit::editor::EditEvents& changes) override;

private:
    std::shared_ptr<const ZynDocumentEditorIntegrations> integrations_;
};

inline const QString kMaybeDeleteEmptyTasksOrigin = QStringLiteral("_maybeDeleteEmptyTasksOutsideSelection()");

// When the selection moves, empty task lines of the signed-in user outside it go with their
// tasks (as one deletion each, which the task edit reaction carries out). A document of one
// line keeps it.
class MaybeDeleteEmptyTasksOutsideSelectionReaction final : public kit::editor::EditReaction {
public:
    explicit MaybeDeleteEmptyTasksOutsideSelectionReaction(std::shared_ptr<const ZynDocumentEditorIntegrations> integrations)
        : integrations_(std::move(integrations)) {}
    void react(kit::editor::EditContext& context, kit::editor::RequestDispatcher& dispatcher, const kit::editor::EditEvents& changes) override;

private:
    std::shared_ptr<const ZynDocumentEditorIntegrations> integrations_;
};

// A selection reaching from one line into another covers its task lines whole.
class MaybeExtendSelectionOverMultipleTasksReaction final : public kit::editor::EditReaction {
public:
    void react(kit::editor::EditContext& context, kit::editor::RequestDispatcher& dispatcher, const kit::editor::EditEvents& changes) override;
};

}  // namespace quillane
