#pragma once

// The in-app tutorial's targets on a list page: the title's two steps and the body's first and
// second task lines, with the key limits the body keeps while they show.

#include "kit/editor/input/keyboard_action.h"
#include "ui/quillane/ui/tutorial/coachmark_keys.h"
#include "ui/quillane/ui/tutorial/tutorial_coachmarks.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace kit::editor {
class DocumentEditorView;
class Editor;
}

namespace quillane {

class ActiveCoachmarkBuilder;
class CoachmarkTarget;

// "give this list a title" (card 3, whose suggestions go to `onSuggestion`; Enter picks the
// first) and "commit-list-title" (card 3p2), both around the title field: 32 beyond it at the
// sides and 16 above and below, the card 32 right of and 8 below the hole's bottom left corner.
void attachListTitleCoachmarks(QWidget* titleField, std::function<void(const ListTitleSuggestion&)> onSuggestion);

// The title's text changed: a title while "give this list a title" is current moves on to
// "commit-list-title", an empty one goes back from it.
void followListTitleForTutorial(const QWidget* context, bool empty);

// The body's steps, for as long as it lives (a child of the editor's view): the first line is
// "add-your-first-task" and "commit-your-first-task" (card 4's suggestions and Enter fill it),
// the second "open-blocktype-menu" (Enter types "/" there). The lines' widgets are the targets,
// attached once the tutorial is at one of the body's steps and moved when the lines change.
class ListBodyCoachmarks final : public QObject {
    Q_OBJECT
public:
    // `coachmarkChanged`: the lines look different while a coachmark shows.
    ListBodyCoachmarks(kit::editor::DocumentEditorView* view, kit::editor::Editor* editor, std::function<void()> coachmarkChanged);
    ~ListBodyCoachmarks() override;

    // The body's key limits while a coachmark shows (the editor's first action): halted,
    // blocked (Enter left to the card) or let through.
    kit::editor::ExecutionInstruction limitKey(const kit::editor::KeyEvent& key);
    // A task line was created (Enter in the first task): "open-blocktype-menu" once there are two.
    void taskCreated();

private:
    void schedule();
    void sync();
    void fillFirstTask(const QString& text);
    void typeSlashInSecondTask();
    // Scrolls the first task into view, with room below it of its own height.
    void revealFirstTask(bool roomBelow);
    void retarget(QPointer<CoachmarkTarget>& target, QWidget* element, const CoachmarkKey& key);

    QPointer<kit::editor::DocumentEditorView> view_;
    QPointer<kit::editor::Editor> editor_;
    std::unique_ptr<ActiveCoachmarkBuilder> coachmarks_;
    // Children of the lines' widgets (they go with them).
    QPointer<CoachmarkTarget> addTask_, commitTask_, openMenu_;
    struct Listening;
    std::unique_ptr<Listening> listening_;
    bool scheduled_ = false;
};

}  // namespace quillane
