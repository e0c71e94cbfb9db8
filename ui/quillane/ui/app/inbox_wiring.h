#pragma once

// The task pages' services from an engine's container. The Inbox: the inbox box's watch, the task
// and box use cases, the remembered placeholder task, the date recognizers and the hour cycle.
// Search: the watches of all tasks, users and labels, and the same task use cases. A task's
// details: its watches and the engine's title saver. A list's editor: the task use cases, the
// people and labels and a fresh live copy of the body.

#include "ui/quillane/ui/inbox/inbox_page.h"
#include "ui/quillane/ui/search/search_page.h"
#include "ui/quillane/ui/task_details/view/task_details_page.h"
#include "ui/quillane/business_logic/event_sourcing/owner.h"
#include "ui/quillane/ui/document/page/view/list_editor.h"

#include <functional>

namespace kit {
class AppLifecycle;
class EngineInstance;
namespace router {
class Router;
}
}  // namespace kit

namespace quillane {

class DIContainer;
class EngineContext;

InboxPage::Services inboxPageServices(DIContainer& container, EngineContext& engine, kit::router::Router* router);
// Moves the edits of one task that every task page shares out of the Inbox's rows into `into`
// (services with the same names); a new assignee never takes the task out of the Inbox when it
// was put there on purpose.
template <class Edits>
void takeTaskEdits(InboxModel::Services& rows, Edits& into) {
    into.setCompleted = std::move(rows.setCompleted);
    into.changeDueDate = std::move(rows.changeDueDate);
    into.changeReminder = std::move(rows.changeReminder);
    into.changeAssignee = [assign = std::move(rows.changeAssignee)](QString id, std::optional<User> user) {
        return assign(std::move(id), std::move(user), false);
    };
    into.addLabel = std::move(rows.addLabel);
    into.removeLabel = std::move(rows.removeLabel);
    into.clearLabels = std::move(rows.clearLabels);
    into.deleteTasks = std::move(rows.deleteTasks);
}
// The same page as Today: the tasks due today or earlier, grouped by due date at first.
InboxPage::Services todayPageServices(DIContainer& container, EngineContext& engine, kit::router::Router* router);
// The same page as Tasks: every task, by tab and search.
InboxPage::Services allTasksPageServices(DIContainer& container, EngineContext& engine, kit::router::Router* router);
SearchPage::Services searchPageServices(DIContainer& container, EngineContext& engine, kit::router::Router* router);
// A new view model per task details page, over this engine's watches.
std::shared_ptr<TaskDetailsViewModel> makeTaskDetailsViewModel(DIContainer& container);
TaskDetailsPage::Services taskDetailsPageServices(DIContainer& container, EngineContext& engine, kit::router::Router* router,
                                                  const QString& taskId);
// What a list page adds to its editor's uploads: the owner of new attachments (the list's, asked
// at each upload), and how a failed upload is shown.
struct ListUploads {
    std::function<std::optional<Owner>()> owner;
    std::function<void(AttachmentUploadFailure failure)> onFailed;
};
// A list's body editor: the task use cases it reaches, the people and labels, a live body, talk
// at its lines (the dialog following the window's `lifecycle`). A pasted or dropped file's
// attachment gets `uploads.owner` and is added to the list; a failed upload goes to
// `uploads.onFailed`, and its line stays. The tasks of a long list's lines below its first ones
// are read once `engine`'s window has painted the first ones (at once without an engine).
ListEditor::Services listEditorServices(DIContainer& container, kit::router::Router* router, kit::AppLifecycle* lifecycle,
                                        const QString& listId, ListUploads uploads = {}, kit::EngineInstance* engine = nullptr);
// Runs a start at the end of the main window of `engine`'s next painted frame (at once without a
// window).
std::function<void(std::function<void()>)> afterTheNextFrame(kit::EngineInstance* engine);
// A task's notes editor in its details page at `pagePath`: the same, with the task's notes as the
// body and subtask titles saved with the notes as their source.
ListEditor::Services taskNotesEditorServices(DIContainer& container, kit::router::Router* router, kit::AppLifecycle* lifecycle,
                                             const QString& taskId, const QString& pagePath);
// A list's share popover, made each time it opens: its view model from the engine's domains, its
// snackbars over `snackbarHost` (the list page, which outlives the popover), the app's URL
// handler for "E-mail link" and the "shareListLinkSetting" flag as it stands then.
std::function<QWidget*()> sharePopoverMaker(DIContainer& container, kit::router::Router* router, const QString& listId,
                                            QWidget* snackbarHost);

}  // namespace quillane
