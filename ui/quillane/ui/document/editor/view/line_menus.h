#pragma once

// The right-click menus of the editor's task lines, attachments and sublist rows, and the
// actions of their buttons. Every change goes back into the editor as an edit request, or to
// the page through its integrations.

#include "ui/quillane/ui/document/editor/integrations/zyn_document_editor_integrations.h"
#include "ui/quillane/ui/document/editor/view/task_line_popovers.h"
#include "ui/quillane/ui/popovers/documents/document_selection_view_model.h"
#include "ui/zyn_design/src/widgets/snackbar/zyn_snackbar.h"

#include <QPoint>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit::editor {
class Editor;
}

namespace quillane {

struct LineMenuItem {
    QString text;  // empty: a separator
    std::function<void()> action;
    bool destructive = false;
    // The line's key for the same action, shown beside the text ("Alt+A"); none: no hint.
    QString keyHint;
};

// Opens the menu at `globalPosition` (a popup named `objectName` in the window of `host`, whose
// look it takes; gone once closed, `onHidden` called then).
void popUpLineMenu(const QString& objectName, const std::vector<LineMenuItem>& items, QPoint globalPosition, QWidget* host,
                   std::function<void()> onHidden = {});

// A line's own menu: the popup's name, its entries (none: no menu at all shows there now, not even
// the editor's), and what the line hears when it opens and once it has gone.
struct LineMenu {
    QString objectName;
    std::vector<LineMenuItem> items;
    std::function<void()> onOpened;
    std::function<void()> onHidden;
};

// A line component with a menu of its own (a task line, an attachment, a sublist row), which its
// right click and a finger held on it open.
class LineMenuSource {
public:
    virtual ~LineMenuSource() = default;
    // The menu at `globalPosition` over `host` (the widget showing the line); none when the line
    // has none of its own there (the editor's menu is then the line's).
    virtual std::optional<LineMenu> lineMenu(QPoint globalPosition, QWidget* host) const = 0;
};

// A right click on a line: its own menu as a popup; false when it has none (the editor's then).
bool popUpOwnLineMenu(const LineMenuSource& line, QPoint globalPosition, QWidget* host);

struct LineMenuContext {
    QPointer<kit::editor::Editor> editor;
    std::shared_ptr<const ZynDocumentEditorIntegrations> integrations;
    bool inTaskNotes = false;  // "Remove from this task" instead of "Remove from this list"
    TaskLinePopoverFactories popovers;
    std::function<void(QString taskId)> closeTaskDetails;  // before a task line is deleted
    QPointer<QWidget> host;  // what the popovers open from
    LineMenuContext over(QWidget* widget) const {
        LineMenuContext copy = *this;
        copy.host = widget;
        return copy;
    }
};

// A task line's menu, opened at `globalPosition`: for a task that is not a draft, its assignee,
// due date and labels (each edited in its popover, and removed when set), "Add to Inbox";
// always "Remove from this list" (or task) and "Move to list..."; "Copy link" (not for a draft,
// where the page makes links) and "Delete" (after the page's confirmation, the task's open
// details closed first).
std::vector<LineMenuItem> taskLineMenuItems(const LineMenuContext& context, const QString& nodeId, QPoint globalPosition);

// An attachment's menu: "Download", "Replace image" (for an image, whatever its upload),
// "Delete" (the line removed).
std::vector<LineMenuItem> attachmentMenuItems(const LineMenuContext& context, const QString& nodeId, const QString& attachmentId,
                                              bool isImage);

// A sublist row's menu, opened at `globalPosition`: "Remove from this list" (the list stays, its
// link here goes), "Move to list..." (the list picker, the lists holding it left out), "Copy
// link" (where the page makes links), "Delete" (once the list's deletion is confirmed in the
// modal naming `title`, the line removed, and with it the list).
std::vector<LineMenuItem> sublistMenuItems(const LineMenuContext& context, const QString& nodeId, const QString& sublistId, const QString& title,
                                           QPoint globalPosition);

// A snackbar with `message` in the host around `host`; none in a window without one.
void showLineSnackbar(QWidget* host, const QString& message, std::vector<zyn::ZynSnackbarAction> actions = {});

// "Moved to: <emoji> <title>" with "Open list" (the page's openList), by `host`.
void showMovedToList(QWidget* host, const std::shared_ptr<const ZynDocumentEditorIntegrations>& integrations, const DocumentStub& list);

// The hover bar's actions of a picture and the file row's download.
void downloadAttachment(const LineMenuContext& context, const QString& attachmentId);
void replaceImageAttachment(const LineMenuContext& context, const QString& nodeId);
void convertAttachmentToParagraph(const LineMenuContext& context, const QString& nodeId);

}  // namespace quillane
