#pragma once

#include "kit/editor/view/component_builder.h"
#include "kit/editor/view/component_view_models.h"
#include "kit/editor/view/document_editor_view.h"
#include "ui/quillane/ui/document/editor/integrations/zyn_document_editor_integrations.h"
#include "ui/quillane/ui/document/editor/view/task_line_animators.h"
#include "ui/quillane/ui/document/editor/view/task_line_popovers.h"
#include "ui/quillane/utils/local_folders.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kit::editor {
class EditorImageLoader;
}

namespace quillane {

class AutoStyleTextPatterns;

// How a divider looks: its colour (one of five) and drawn variant (one of eight). An index the
// node holds outside its range is drawn as 0.
struct DividerComponentViewModel : kit::editor::ViewModelOf<DividerComponentViewModel, kit::editor::ComponentViewModel> {
    int colorIndex = 0;
    int variantIndex = 0;
    QColor color;
    bool selected = false;
    bool sameAs(const DividerComponentViewModel& o) const {
        return baseEquals(o) && colorIndex == o.colorIndex && variantIndex == o.variantIndex && color == o.color && selected == o.selected;
    }
};

// A task line: the toolkit's task line (title, checkbox) with the task's shown state: the unseen
// dot, the metadata row below the title (due date, reminder, labels, subtasks, messages), the
// assignee and the external source at its end, and the hint of a document's only line.
struct TaskLineViewModel : kit::editor::ViewModelOf<TaskLineViewModel, kit::editor::TaskComponentViewModel> {
    QString taskId;
    bool draft = false;
    bool seen = true;
    bool showHint = false;
    QString dueText;
    bool overdue = false;
    bool hasReminder = false;
    QStringList labels;
    int subtasksCount = 0;
    int completedSubtasksCount = 0;
    int newMessagesCount = 0;
    bool assigned = false;
    QString assigneeInitials;  // empty for a user the page does not know
    bool hasExternalSource = false;
    QImage sourceIcon;  // the source's icon once loaded (null: the placeholder)
    std::optional<QString> externalSourceUrl;
    bool popoverOpen = false;  // a popover of the line is open: its controls stay shown
    // The tutorial shows a coachmark: no hint, assignee button or context menu.
    bool coachmarkActive = false;
    // The last link of the title and, once its favicon's address is known, its button: the
    // favicon (null while it loads or when it could not be read: the source placeholder).
    QString faviconLink;
    bool hasFavicon = false;
    QImage favicon;
    bool hasContent = false;   // the task has notes (the row's end shows their mark)
    bool dark = false;
    // The title is struck through: the task is completed, or its completion waits to be committed.
    bool struckThrough = false;
    // How far the row has faded and closed after its completion (0 shown, 1 gone).
    double collapse = 0;
    bool sameAs(const TaskLineViewModel& o) const {
        return TaskComponentViewModel::sameAs(o) && taskId == o.taskId && draft == o.draft && seen == o.seen && showHint == o.showHint &&
               dueText == o.dueText && overdue == o.overdue && hasReminder == o.hasReminder && labels == o.labels &&
               subtasksCount == o.subtasksCount && completedSubtasksCount == o.completedSubtasksCount &&
               newMessagesCount == o.newMessagesCount && assigned == o.assigned && assigneeInitials == o.assigneeInitials &&
               hasExternalSource == o.hasExternalSource && sourceIcon.cacheKey() == o.sourceIcon.cacheKey() &&
               externalSourceUrl == o.externalSourceUrl && popoverOpen == o.popoverOpen && coachmarkActive == o.coachmarkActive &&
               faviconLink == o.faviconLink && hasFavicon == o.hasFavicon && favicon.cacheKey() == o.favicon.cacheKey() && hasContent == o.hasContent &&
               dark == o.dark && struckThrough == o.struckThrough && collapse == o.collapse;
    }
    bool hasMetadataRow() const {
        return !dueText.isEmpty() || hasReminder || !labels.isEmpty() || subtasksCount > 0 || newMessagesCount > 0;
    }
};

// An attachment: a picture once an image's upload has succeeded, else a file row with the
// upload's fill and status; an empty box while the page does not know the attachment.
struct AttachmentComponentViewModel : kit::editor::ViewModelOf<AttachmentComponentViewModel, kit::editor::ComponentViewModel> {
    enum class Kind { unknown, picture, file };
    enum class Status { uploading, failed, done };
    QString attachmentId;
    Kind kind = Kind::unknown;
    QString fileName;
    QString statusText;  // "Uploading...", "Upload failed", "<size> • <EXT>"
    Status status = Status::done;
    double fill = 1;  // the share of the row the progress fill covers
    QImage picture;   // the picture, or its BlurHash placeholder while it loads
    QSize pictureSize;
    bool isImage = false;  // an image's MIME type, whatever its upload
    bool dark = false;
    bool sameAs(const AttachmentComponentViewModel& o) const {
        return baseEquals(o) && attachmentId == o.attachmentId && kind == o.kind && fileName == o.fileName && statusText == o.statusText &&
               status == o.status && fill == o.fill && picture.cacheKey() == o.picture.cacheKey() && pictureSize == o.pictureSize &&
               isImage == o.isImage && dark == o.dark;
    }
};

// A sublist: the list's emoji and title ("Untitled list" without one) and, while the pointer is
// over it, a chevron; an empty box while the page does not know the list.
struct SublistComponentViewModel : kit::editor::ViewModelOf<SublistComponentViewModel, kit::editor::ComponentViewModel> {
    QString sublistId;
    bool known = false;
    QString emoji;
    QString title;
    bool dark = false;
    bool sameAs(const SublistComponentViewModel& o) const {
        return baseEquals(o) && sublistId == o.sublistId && known == o.known && emoji == o.emoji && title == o.title && dark == o.dark;
    }
};

// The end of a task line's row that its controls leave to the editor's decorations: the
// task-details arrow's place (shown on hover, 20 wide and 6 before what follows it) and, for a
// task with notes, the notes mark's (20 wide, 6 after the arrow).
inline constexpr qreal kTaskLineDetailsRoom = 26;
inline constexpr qreal kTaskLineContentMarkRoom = 26;
inline qreal taskLineRowEndRoom(bool hasContent) { return kTaskLineDetailsRoom + (hasContent ? kTaskLineContentMarkRoom : 0); }

// The five divider colours, light or dark.
QColor dividerColor(int colorIndex, bool dark);

// What the components of the application's nodes need from the page that shows them.
struct AppNodeViewOptions {
    bool dark = false;
    // The page's holders of attachments and sublists and its users (for the assignee).
    std::shared_ptr<const ZynDocumentEditorIntegrations> integrations;
    // The folders a picture's "file" address may name (the app's data and cache folders).
    LocalFolders localFolders;
    // Opens a task's external source: the page's URL handler, which opens only web and mail
    // addresses (a line's address comes from a server).
    std::function<void(QString url)> openExternalSource;
    // A task line's favicon: the last link of its title found by `linkPatterns` (none: no
    // favicons), its address asked of the page's `favicon` once per link, its image loaded by
    // `faviconImages` (none: the placeholder), which loads the sources' icons too. The button
    // opens the link through `openExternalSource` ("https://" in front of a link without a scheme).
    std::shared_ptr<const AutoStyleTextPatterns> linkPatterns;
    std::shared_ptr<kit::editor::EditorImageLoader> faviconImages;
    // An attachment line's picture at a web address (an uploaded one's), loaded through it and
    // drawn once it comes (none: the placeholder stays).
    std::shared_ptr<kit::editor::EditorImageLoader> pictureImages;
    // Opens a task's details (a click on a task line off its words and controls).
    std::function<void(QString taskId)> openTask;
    // Whether the tutorial shows a coachmark now (none: never); task lines then show no hint,
    // no assignee button and no context menu.
    std::function<bool()> coachmarkActive;
    // Closes a task's details when they are open (a task line deleted from its menu).
    std::function<void(QString taskId)> closeTaskDetails;
    // Opens a sublist (a click on its row); without it the page's openList.
    std::function<void(QString listId)> openSublist;
    // The editor is a task's notes: a task line's menu offers "Remove from this task".
    bool inTaskNotes = false;
    // The page's view models of a task line's popovers (due date, labels, assignee, list).
    TaskLinePopoverFactories taskLinePopovers;
    // Asked to draw nodes again when what they show changed outside the document (an
    // attachment's upload, a sublist's title); the host points it at its view.
    std::shared_ptr<std::function<void(const QStringList& nodeIds)>> refresh =
        std::make_shared<std::function<void(const QStringList& nodeIds)>>();
    // Hears of a stored value drawn otherwise, once per line ("Invalid color index: 7",
    // "Invalid variant index: 9", "Invalid indent: 14"); the stored value stays.
    std::function<void(QString message)> reportInvalid;
    // The task lines' completion runs (none: the builders make their own over `refresh`).
    std::shared_ptr<TaskLineAnimators> taskAnimators;
    // The sound of a box checked (true) or unchecked (false); none plays nothing.
    std::function<void(bool completed)> playCompletionSound;
};

// The builders of the application's nodes, to stand before the toolkit's: quotes, list items,
// paragraphs and headings (text_block_components.h), task lines (the box completes or reopens
// the task through the editor's task requests once the line's completion run lets it:
// task_line_animators.h), dividers, sublist rows and attachments.
std::vector<kit::editor::ComponentBuilderPtr> appNodeComponentBuilders(const AppNodeViewOptions& options);

// A picture line's hover bar buttons (replace, download, delete) in the component's own
// coordinates; empty for any other component.
QList<QRectF> attachmentHoverButtons(const kit::editor::DocumentComponent& component);

// When a task line's component first painted the line with its task (not a draft), on the
// steady clock in ms since its epoch; none for any other component or before that paint.
std::optional<double> taskLinePaintedAtMs(const kit::editor::DocumentComponent& component);

// The task line's click detector: a tap on a task line that is not a draft, off the title's
// words (their boxes grown by 5 px) and off the checkbox, opens the task and is used up.
std::shared_ptr<kit::editor::ContentTapDelegate> taskLineTapDelegate(kit::editor::EditorViewContext& context,
                                                                     std::function<void(QString taskId)> openTask);

// The task line hints: the document's only line, without and with the caret in it.
inline const QString kDocumentEmptyBodyPlaceholder = QStringLiteral("Click here to add a task, or type '/' to choose a different content type");
inline const QString kDocumentTaskHint = QStringLiteral("Add a task, or type '/' to choose a different content type");
// The only line's hint when it is an empty paragraph ("Heading 1" to "Heading 3" for headings).
inline const QString kDocumentParagraphHint = QStringLiteral("Start typing, or type '/' to choose a different content type");

}  // namespace quillane
